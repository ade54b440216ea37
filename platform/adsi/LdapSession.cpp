#include "platform/adsi/LdapSession.h"

#include <ldap.h>
#include <sys/time.h>

#include <cstdlib>

namespace platform::adsi {

TLdapSession::~TLdapSession() { Close(); }

void TLdapSession::Close() {
  if (FLd) ldap_unbind_ext_s(FLd, nullptr, nullptr);
  FLd = nullptr;
}

int TLdapSession::Fail(int Code, std::string_view Where) {
  FErrorText = std::string(Where) + ": " + ldap_err2string(Code);
  char* Diagnostic = nullptr;
  if (FLd && ldap_get_option(FLd, LDAP_OPT_DIAGNOSTIC_MESSAGE, &Diagnostic) == LDAP_OPT_SUCCESS &&
      Diagnostic) {
    if (*Diagnostic) FErrorText += std::string(" (") + Diagnostic + ")";
    ldap_memfree(Diagnostic);
  }
  return Code;
}

int TLdapSession::Open(const std::string& Uri, TLdapTransport Transport,
                       const std::string& CaCertFile, int TimeoutSeconds) {
  Close();
  FErrorText.clear();
  FTlsFailed = false;
  if (int Rc = ldap_initialize(&FLd, Uri.c_str()); Rc != LDAP_SUCCESS) {
    FLd = nullptr;
    return Fail(Rc, "connect");
  }
  const int Version = LDAP_VERSION3;
  ldap_set_option(FLd, LDAP_OPT_PROTOCOL_VERSION, &Version);
  // A referral would carry the credentials to a server nobody configured.
  ldap_set_option(FLd, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
  timeval Timeout{TimeoutSeconds, 0};
  ldap_set_option(FLd, LDAP_OPT_NETWORK_TIMEOUT, &Timeout);
  ldap_set_option(FLd, LDAP_OPT_TIMEOUT, &Timeout);
  if (Transport == TLdapTransport::Plain) return LDAP_SUCCESS;

  const int Demand = LDAP_OPT_X_TLS_DEMAND;
  ldap_set_option(FLd, LDAP_OPT_X_TLS_REQUIRE_CERT, &Demand);
  std::string Ca = CaCertFile;
  if (Ca.empty())
    if (const char* Env = std::getenv(LdapCaCertVariable)) Ca = Env;
  if (!Ca.empty()) ldap_set_option(FLd, LDAP_OPT_X_TLS_CACERTFILE, Ca.c_str());
  const int IsServer = 0;
  if (int Rc = ldap_set_option(FLd, LDAP_OPT_X_TLS_NEWCTX, &IsServer); Rc != LDAP_OPT_SUCCESS) {
    FTlsFailed = true;
    return Fail(LDAP_LOCAL_ERROR, "TLS set-up");
  }
  if (Transport == TLdapTransport::StartTls) {
    if (int Rc = ldap_start_tls_s(FLd, nullptr, nullptr); Rc != LDAP_SUCCESS) {
      // A server that answered but whose certificate failed reports a connect error.
      FTlsFailed = Rc == LDAP_CONNECT_ERROR;
      return Fail(Rc, "StartTLS");
    }
  }
  return LDAP_SUCCESS;
}

int TLdapSession::SimpleBind(const std::string& Dn, const std::string& Password) {
  if (!FLd) return Fail(LDAP_PARAM_ERROR, "bind");
  if (Password.empty()) {
    FErrorText = "bind: empty password refused";
    return LDAP_INAPPROPRIATE_AUTH;
  }
  berval Cred{static_cast<ber_len_t>(Password.size()), const_cast<char*>(Password.data())};
  const int Rc =
      ldap_sasl_bind_s(FLd, Dn.c_str(), LDAP_SASL_SIMPLE, &Cred, nullptr, nullptr, nullptr);
  if (Rc != LDAP_SUCCESS) {
    // On ldaps the TLS handshake happens with the first request.
    if (Rc == LDAP_CONNECT_ERROR) FTlsFailed = true;
    return Fail(Rc, "bind");
  }
  return LDAP_SUCCESS;
}

int TLdapSession::Search(const std::string& Base, int Scope, const std::string& Filter,
                         std::vector<std::string>& Dns, int SizeLimit) {
  Dns.clear();
  if (!FLd) return Fail(LDAP_PARAM_ERROR, "search");
  char NoAttrs[] = LDAP_NO_ATTRS;
  char* Attrs[] = {NoAttrs, nullptr};
  LDAPMessage* Result = nullptr;
  const int Rc = ldap_search_ext_s(FLd, Base.c_str(), Scope, Filter.c_str(), Attrs, 0, nullptr,
                                   nullptr, nullptr, SizeLimit, &Result);
  if (Result) {
    for (LDAPMessage* E = ldap_first_entry(FLd, Result); E; E = ldap_next_entry(FLd, E)) {
      if (char* Dn = ldap_get_dn(FLd, E)) {
        Dns.emplace_back(Dn);
        ldap_memfree(Dn);
      }
    }
    ldap_msgfree(Result);
  }
  if (Rc != LDAP_SUCCESS) return Fail(Rc, "search");
  return LDAP_SUCCESS;
}

int TLdapSession::EntryExists(const std::string& Dn) {
  std::vector<std::string> Dns;
  const int Rc = Search(Dn, LDAP_SCOPE_BASE, "(objectClass=*)", Dns, 1);
  if (Rc == LDAP_SUCCESS && Dns.empty()) return Fail(LDAP_NO_SUCH_OBJECT, "open");
  return Rc;
}

std::string EscapeFilterValue(std::string_view Value) {
  std::string Out;
  Out.reserve(Value.size());
  for (const char C : Value) {
    switch (C) {
      case '*':
        Out += "\\2a";
        break;
      case '(':
        Out += "\\28";
        break;
      case ')':
        Out += "\\29";
        break;
      case '\\':
        Out += "\\5c";
        break;
      case '\0':
        Out += "\\00";
        break;
      default:
        Out += C;
    }
  }
  return Out;
}

}  // namespace platform::adsi
