#!/usr/bin/env bash
# scripts/demo making a demo in a throwaway folder: a folder whose path makes the connection
# string longer than the run-time library hands out is refused when the demo is made, with
# nothing made; a short one makes the demo.
set -uo pipefail
root=${VELMORA_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
base=$(mktemp -d /tmp/velmora-demo-script.XXXXXX)
trap 'rm -rf "$base"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
unset TESSRT_CONFIG VELMORA_COM_REGISTRY VELMORA_LDAPGATE_CONFIG

# "Data Source=" and "/app.db" around the folder: 256 bytes, one more than fits.
long=$base/$(printf 'd%.0s' $(seq 1 $((256 - 12 - 7 - ${#base} - 1))))
out=$(VELMORA_DEMO_DIR=$long "$root/scripts/demo" --prepare-only 2>&1)
status=$?
[ "$status" -ne 0 ] || fail "a 256-byte connection string was accepted"
case "$out" in
  *"256 bytes"*"at most 255"*) ;;
  *) fail "the refusal does not say the length: $out" ;;
esac
[ ! -e "$long/app.db" ] && [ ! -e "$long/tessrt.conf" ] || fail "a refused demo was made"

# 255 bytes fit.
fits=${long%d}
VELMORA_DEMO_DIR=$fits "$root/scripts/demo" --prepare-only >/dev/null 2>&1 ||
  fail "a 255-byte connection string was refused"
grep -qx "ConnectionString=Data Source=$fits/app.db" "$fits/tessrt.conf" 2>/dev/null ||
  fail "the demo's settings do not name its database"
echo "$((failures == 0 ? 1 : 0)) passed, $failures failed"
exit $((failures > 0))
