#include <gtest/gtest.h>

#include <fstream>

#include "platform/adsi/ActiveDs.h"
#include "platform/adsi/LdapTestServer.h"
#include "platform/com/ComObj.h"
#include "platform/ldapgate/LdapGate_TLB.h"
#include "support/LdapGateRegistration.h"

using namespace platform::com;
using namespace platform::ldapgate;

namespace {

// The server registered with the project's script and configured for the test directory.
class LdapGateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_LDAP_SERVER(S);
    ASSERT_TRUE(Gate.Start(LDAPGATE_LIBRARY));
    WriteConfig();
    CoInitialize();
  }
  void TearDown() override { CoUninitialize(); }

  std::string Section(const std::string& Name, const std::string& Uri,
                      const std::string& Extra = "") const {
    return "[" + Name + "]\nuri = " + Uri + "\nbase = " + S.Base +
           "\nbind_dn = " + ldaptest::kGateDnRdn + "," + S.Base +
           "\nbind_password = " + ldaptest::kGatePassword + "\ncacert = " + S.CaCert + "\n" +
           Extra + "\n";
  }
  void WriteConfig() {
    std::ofstream(Gate.ConfigPath())
        << "# test domains\n"
        << Section("VELMORA", S.Uri) << Section("PLAIN", S.Uri, "tls = none")
        << Section("DOWN", "ldap://127.0.0.1:" + std::to_string(ldaptest::ClosedPort()))
        << Section("PROBE", "ldap://" + Probe.HostPort())
        << Section("BADCA", S.Uri, "cacert = /etc/ssl/certs/ca-certificates.crt")
        << Section("BADSERVICE", S.Uri, "bind_password = not-the-one")
        << Section("BADBASE", S.Uri, "base = not a dn") << "[ANONYMOUS]\nuri = " << S.Uri
        << "\nbase = " << S.Base << "\ncacert = " << S.CaCert << "\n";
  }

  IAuthenticationClasss* Create() {
    IAuthenticationClasss* Obj = nullptr;
    EXPECT_EQ(CoCreateInstance(CLASS_AuthenticationClasss, nullptr,
                               CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                               IID_IAuthenticationClasss, reinterpret_cast<void**>(&Obj)),
              S_OK);
    return Obj;
  }
  HRESULT Authenticate(const std::string& Domain, const std::string& User,
                       const std::string& Password, bool& Result) {
    IAuthenticationClasss* Obj = Create();
    if (!Obj) return E_UNEXPECTED;
    VARIANT_BOOL Answer = 7;
    const HRESULT Hr = Obj->Authenticate(StringToWide(Domain).c_str(), StringToWide(User).c_str(),
                                         StringToWide(Password).c_str(), &Answer);
    EXPECT_TRUE(Answer == VARIANT_TRUE || Answer == VARIANT_FALSE);
    Result = Answer != VARIANT_FALSE;
    Obj->Release();
    return Hr;
  }
  int LiveObjects() const { return Gate.LiveObjects(); }

  ldaptest::TLdapTestServer S;
  ldaptest::TProbeListener Probe;
  testsupport::TLdapGateRegistration Gate;
};

}  // namespace

TEST_F(LdapGateTest, AcceptsOnlyTheUsersOwnPassword) {
  struct Case {
    const char* Domain;
    const char* User;
    const char* Password;
    bool Expected;
  };
  const Case kCases[] = {
      {"VELMORA", "alice", ldaptest::kAlicePassword, true},
      {"velmora", "alice", ldaptest::kAlicePassword, true},
      {"PLAIN", "bob", ldaptest::kBobPassword, true},
      {"VELMORA", ldaptest::kOBrienUid, ldaptest::kOBrienPassword, true},
      {"VELMORA", "alice", "alice-pw-2", false},
      {"VELMORA", "alice", ldaptest::kBobPassword, false},
      {"VELMORA", "alice", "", false},
      {"VELMORA", "nobody", "x", false},
      {"VELMORA", ldaptest::kOBrienUid, ldaptest::kAlicePassword, false},
      {"OTHER", "alice", ldaptest::kAlicePassword, false},
      {"", "alice", ldaptest::kAlicePassword, false},
      {"", "", "", false},
      // Anonymous searches see nothing in this directory.
      {"ANONYMOUS", "alice", ldaptest::kAlicePassword, false},
  };
  for (const auto& C : kCases) {
    bool Result = !C.Expected;
    EXPECT_EQ(Authenticate(C.Domain, C.User, C.Password, Result), S_OK)
        << C.Domain << " " << C.User;
    EXPECT_EQ(Result, C.Expected) << C.Domain << " " << C.User;
  }
  EXPECT_EQ(LiveObjects(), 0);
}

TEST_F(LdapGateTest, FilterAndDnSpecialsInTheNameCannotReachAnotherEntry) {
  // Each name, used unescaped, would match alice (or every entry) and bind as the first.
  const char* kNames[] = {
      "*",
      "ali*",
      "alice)(uid=*",
      "*)(|(uid=*",
      "alice\\2a",
      "uid=alice,ou=people,dc=velmora,dc=test",
      "alice,ou=people",
  };
  for (const char* Name : kNames) {
    bool Result = true;
    EXPECT_EQ(Authenticate("VELMORA", Name, ldaptest::kAlicePassword, Result), S_OK) << Name;
    EXPECT_FALSE(Result) << Name;
  }
}

TEST_F(LdapGateTest, EmptyPasswordIsRefusedWithoutContactingTheDirectory) {
  bool Result = true;
  EXPECT_EQ(Authenticate("PROBE", "alice", "", Result), S_OK);
  EXPECT_FALSE(Result);
  EXPECT_EQ(Probe.Connections(), 0);
}

TEST_F(LdapGateTest, DirectoriesThatCannotBeAskedAnswerFailures) {
  struct Case {
    const char* Domain;
    HRESULT Expected;
  };
  const Case kCases[] = {
      {"DOWN", platform::adsi::ADS_SERVER_DOWN},
      {"BADCA", platform::adsi::ADS_UNTRUSTED_ROOT},
      {"BADSERVICE", E_ACCESSDENIED},
      {"BADBASE", E_FAIL},  // the search itself is refused
  };
  for (const auto& C : kCases) {
    bool Result = true;
    EXPECT_EQ(Authenticate(C.Domain, "alice", ldaptest::kAlicePassword, Result), C.Expected)
        << C.Domain;
    EXPECT_FALSE(Result) << C.Domain;
  }
  EXPECT_EQ(LiveObjects(), 0);
}

TEST_F(LdapGateTest, OffersTheInterfaceShapeTheToolIndexes) {
  IAuthenticationClasss* Obj = Create();
  ASSERT_NE(Obj, nullptr);
  EXPECT_EQ(Obj->Unused1(), E_NOTIMPL);
  EXPECT_EQ(Obj->Unused2(), E_NOTIMPL);
  EXPECT_EQ(Obj->Authenticate(u"VELMORA", u"alice", u"x", nullptr), E_POINTER);
  IDispatch* Disp = nullptr;
  EXPECT_EQ(Obj->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&Disp)), S_OK);
  EXPECT_EQ(LiveObjects(), 1);
  Disp->Release();
  EXPECT_EQ(Obj->Release(), 0u);
  EXPECT_EQ(LiveObjects(), 0);

  void* Other = nullptr;
  EXPECT_EQ(CoCreateInstance(CLASS_AuthenticationClasss, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IClassFactory, &Other),
            E_NOINTERFACE);
  EXPECT_EQ(Other, nullptr);
  EXPECT_EQ(LiveObjects(), 0);
}
