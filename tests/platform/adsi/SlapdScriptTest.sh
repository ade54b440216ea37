#!/usr/bin/env bash
# scripts/servers/slapd against a throwaway folder: a second start on a running server prints
# the same lines and replaces nothing (certificate, database, server), and stop ends it.
set -uo pipefail
root=${VELMORA_SOURCE_DIR:-$(cd "$(dirname "$0")/../../.." && pwd)}
script=$root/scripts/servers/slapd
dir=$(mktemp -d /tmp/velmora-slapd-script.XXXXXX)
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
cleanup() { "$script" stop "$dir" >/dev/null 2>&1; rm -rf "$dir"; }
trap cleanup EXIT
# The servers started on this test's configuration.
servers() { pgrep -f -- "-f $dir/slapd.conf" | wc -l; }

first=$("$script" start "$dir") || { echo "FAILED: the first start"; exit 1; }
pid=$(cat "$dir/slapd.pid")
crt=$(sha256sum <"$dir/server.crt")
second=$("$script" start "$dir") || fail "the second start failed"
[ "$second" = "$first" ] || fail "the second start printed other lines: '$second', not '$first'"
[ "$(cat "$dir/slapd.pid")" = "$pid" ] || fail "the server was replaced"
[ "$(sha256sum <"$dir/server.crt")" = "$crt" ] || fail "the certificate was replaced"
[ "$(servers)" -eq 1 ] || fail "$(servers) servers run on the configuration"
kill -0 "$pid" 2>/dev/null || fail "the first server is gone"
# The lines still point at a server that answers.
eval "$second"
ldapwhoami -x -H "$VELMORA_TEST_LDAP_URI" -D "$VELMORA_TEST_LDAP_ROOTDN" \
  -w "$VELMORA_TEST_LDAP_ROOTPW" >/dev/null 2>&1 || fail "the printed server does not answer"
"$script" stop "$dir"
[ "$(servers)" -eq 0 ] || fail "stop left $(servers) servers running"
echo "$((failures == 0 ? 1 : 0)) passed, $failures failed"
exit $((failures > 0))
