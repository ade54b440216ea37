#include <gtest/gtest.h>
#include <ldap.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <tuple>
#include <vector>

#include "platform/adsi/ActiveDs.h"
#include "platform/adsi/LdapSession.h"
#include "platform/adsi/LdapTestServer.h"
#include "platform/com/ComObj.h"
#include "support/ForeignCa.h"
#include "support/TempDir.h"
#include "support/TlsFakeServer.h"

using namespace platform::adsi;
using namespace platform::com;
using ldaptest::TLdapTestServer;

TEST(ParseADsPath, SplitsHostPortAndDn) {
  struct Case {
    const char* Path;
    const char* Host;
    int Port;
    const char* Dn;
  };
  const Case kCases[] = {
      {"LDAP://dir.example.com/dc=example,dc=com", "dir.example.com", 0, "dc=example,dc=com"},
      {"LDAP://127.0.0.1:3890/ou=people,dc=x", "127.0.0.1", 3890, "ou=people,dc=x"},
      {"LDAP://host", "host", 0, ""},
      {"LDAP://host:1/", "host", 1, ""},
      {"LDAP://[::1]:389/dc=x", "[::1]", 389, "dc=x"},
      {"LDAP://host/cn=a/b,dc=x", "host", 0, "cn=a/b,dc=x"},
      // A URI's scheme is read in any case, as ldapgate.conf's "ldap://" is.
      {"ldap://host:389/dc=x", "host", 389, "dc=x"},
      {"Ldap://host/dc=x", "host", 0, "dc=x"},
  };
  for (const auto& C : kCases) {
    TADsPath P;
    ASSERT_TRUE(ParseADsPath(C.Path, P)) << C.Path;
    EXPECT_EQ(P.Host, C.Host) << C.Path;
    EXPECT_EQ(P.Port, C.Port) << C.Path;
    EXPECT_EQ(P.Dn, C.Dn) << C.Path;
  }
}

TEST(ParseADsPath, RefusesMalformedPaths) {
  const char* kBad[] = {
      "",
      "ldaps://host/dc=x",
      "LDAP:/host",
      "LDAP:///dc=x",
      "LDAP://host:0/",
      "LDAP://host:70000/",
      "LDAP://host:/",
      "LDAP://host:12a/",
      "LDAP://ho st/",
      "LDAP://user@host/",
      "LDAP://h?x/",
      "GC://host/dc=x",
  };
  for (const char* Path : kBad) {
    TADsPath P;
    EXPECT_FALSE(ParseADsPath(Path, P)) << Path;
  }
}

TEST(EscapeFilterValue, EscapesTheFilterSpecials) {
  EXPECT_EQ(EscapeFilterValue("alice"), "alice");
  EXPECT_EQ(EscapeFilterValue("*"), "\\2a");
  EXPECT_EQ(EscapeFilterValue("a)(uid=*"), "a\\29\\28uid=\\2a");
  EXPECT_EQ(EscapeFilterValue("o,brien (x)*\\"), "o,brien \\28x\\29\\2a\\5c");
  EXPECT_EQ(EscapeFilterValue(std::string("a\0b", 3)), "a\\00b");
}

TEST(EscapeDnValue, EscapesWhatAnAttributeValueOfADnCannotHoldAsItIs) {
  const std::pair<std::string, std::string> kCases[] = {
      {"alice", "alice"},
      {"alice,ou=people", "alice\\,ou\\=people"},
      {"o,brien (x)*\\", "o\\,brien (x)*\\\\"},
      {"a+b", "a\\+b"},
      {"\"q\"", "\\\"q\\\""},
      {"<a>;", "\\<a\\>\\;"},
      {"#x#", "\\#x#"},  // only a leading "#"
      {" a b ", "\\ a b\\ "},
      {" ", "\\ "},
      {"  ", "\\ \\ "},
      {std::string("a\0b", 3), "a\\00b"},
      {"\talice\r\n", "\\09alice\\0d\\0a"},  // control characters as hex pairs
      {"a\x7f\x1f", "a\\7f\\1f"},
      {"", ""},
      {"\xC3\xB1"
       "and\xC3\xBA",
       "\xC3\xB1"
       "and\xC3\xBA"},  // UTF-8 stays as it is
  };
  for (const auto& [Value, Escaped] : kCases) EXPECT_EQ(EscapeDnValue(Value), Escaped) << Value;
}

namespace {

// The value of "uid" that libldap's own DN parser (the one slapd uses too) reads from
// "uid=<Escaped>,dc=x", or why it did not read exactly one such value.
std::string ParsedUidValue(const std::string& Escaped) {
  const std::string Dn = "uid=" + Escaped + ",dc=x";
  LDAPDN Parsed = nullptr;
  if (const int Rc = ldap_str2dn(Dn.c_str(), &Parsed, LDAP_DN_FORMAT_LDAPV3); Rc != LDAP_SUCCESS)
    return std::string("<refused: ") + ldap_err2string(Rc) + ">";
  std::string Value = "<not one uid value>";
  if (Parsed[0] && Parsed[1] && !Parsed[2] && Parsed[0][0] && !Parsed[0][1]) {
    const LDAPAVA* Ava = Parsed[0][0];
    const std::string Attr(Ava->la_attr.bv_val, Ava->la_attr.bv_len);
    if (Attr == "uid" && !(Ava->la_flags & LDAP_AVA_BINARY))
      Value.assign(Ava->la_value.bv_val, Ava->la_value.bv_len);
  }
  ldap_dnfree(Parsed);
  return Value;
}

std::string Printable(const std::string& Value) {
  std::string Out;
  for (const unsigned char C : Value) {
    char Hex[5];
    std::snprintf(Hex, sizeof Hex, C < 0x20 || C >= 0x7F ? "<%02x>" : "%c", C);
    Out += Hex;
  }
  return Out;
}

}  // namespace

// Whatever the typed name holds, the DN parser reads back exactly its bytes: nothing it
// would strip (blanks, TAB, CR, LF at either end), take as structure (the specials) or as
// a BER value (a leading "#").
TEST(EscapeDnValue, TheParserReadsBackExactlyTheTypedBytes) {
  std::vector<std::string> Names;
  for (int B = 0; B < 0x100; ++B) {
    const std::string C(1, static_cast<char>(B));
    for (const std::string& Name : {C, C + C, C + "alice", "alice" + C, "al" + C + "ice"})
      Names.push_back(Name);
  }
  const char* kOthers[] = {
      "\t",
      "\talice",
      "alice\r",
      "alice\r\n",
      "\n",
      " \t \r\n ",
      "  alice  ",
      "#",
      "##alice",
      "#616c696365",
      "\xC3\xB1"
      "and\xC3\xBA",
      " \xC3\xB1 ",
      "\xE5\x90\x8D\xE5\x89\x8D",
      "\xF0\x9F\x98\x80",
      "\xC2\xA0"
      "alice\xC2\xA0",  // no-break spaces are not blanks to the parser
      "o,brien (x)*\\",
      "uid=alice,ou=people",
      "a+sn=b",
      "\"q\"",
      "<a>;=",
  };
  for (const char* Name : kOthers) Names.emplace_back(Name);
  for (const std::string& Name : Names)
    EXPECT_EQ(ParsedUidValue(EscapeDnValue(Name)), Name)
        << Printable(Name) << " escaped as " << Printable(EscapeDnValue(Name));
}

namespace {

class ADsOpenObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_LDAP_SERVER(S);
    setenv(LdapCaCertVariable, S.CaCert.c_str(), 1);
  }
  void TearDown() override { unsetenv(LdapCaCertVariable); }

  HRESULT Open(const std::string& Path, const std::string& User, const std::string& Password,
               uint32_t Flags, IADs** Object = nullptr) {
    IADs* Obj = nullptr;
    const HRESULT Hr = ADsOpenObject(StringToWide(Path).c_str(), StringToWide(User).c_str(),
                                     StringToWide(Password).c_str(), Flags, IID_IADs,
                                     reinterpret_cast<void**>(&Obj));
    if (Failed(Hr)) {
      EXPECT_EQ(Obj, nullptr);
    }
    if (Object)
      *Object = Obj;
    else if (Obj)
      Obj->Release();
    return Hr;
  }
  std::string BasePath() const { return "LDAP://" + S.HostPort + "/" + S.Base; }
  TLdapTestServer S;
};

}  // namespace

TEST_F(ADsOpenObjectTest, BindsWithTheRightPasswordOnEitherRoad) {
  struct Case {
    const char* Name;
    std::string User;
    const char* Password;
    uint32_t Flags;
    HRESULT Expected;
  };
  const std::string Alice = ldaptest::UserDn(S, "alice");
  const Case kCases[] = {
      {"fast bind", Alice, ldaptest::kAlicePassword, ADS_FAST_BIND, S_OK},
      {"secure", Alice, ldaptest::kAlicePassword, ADS_SECURE_AUTHENTICATION, S_OK},
      {"no flags is a plain bind", Alice, ldaptest::kAlicePassword, 0, S_OK},
      {"special characters in the DN",
       std::string(ldaptest::kOBrienRdn) + "," + ldaptest::PeopleDn(S), ldaptest::kOBrienPassword,
       ADS_SECURE_AUTHENTICATION, S_OK},
      {"wrong password", Alice, "alice-pw-2", ADS_FAST_BIND, ADS_LOGON_FAILURE},
      {"wrong password, secure", Alice, "nope", ADS_SECURE_AUTHENTICATION, ADS_LOGON_FAILURE},
      {"another user's password", Alice, ldaptest::kBobPassword, ADS_FAST_BIND, ADS_LOGON_FAILURE},
      {"unknown user", ldaptest::UserDn(S, "nobody"), "x", ADS_FAST_BIND, ADS_LOGON_FAILURE},
  };
  for (const auto& C : kCases)
    EXPECT_EQ(Open(BasePath(), C.User, C.Password, C.Flags), C.Expected) << C.Name;
}

TEST_F(ADsOpenObjectTest, AnswersTheObjectOfThePathUntilItsLastRelease) {
  IADs* Obj = nullptr;
  const std::string Path = "LDAP://" + S.HostPort + "/" + ldaptest::PeopleDn(S);
  ASSERT_EQ(Open(Path, ldaptest::UserDn(S, "bob"), ldaptest::kBobPassword,
                 ADS_SECURE_AUTHENTICATION, &Obj),
            S_OK);
  std::u16string Text;
  EXPECT_EQ(Obj->get_ADsPath(&Text), S_OK);
  EXPECT_EQ(WideToString(Text), Path);
  EXPECT_EQ(Obj->get_Name(&Text), S_OK);
  EXPECT_EQ(WideToString(Text), "ou=people");
  EXPECT_EQ(Obj->AddRef(), 2u);
  EXPECT_EQ(Obj->Release(), 1u);
  EXPECT_EQ(Obj->Release(), 0u);

  const std::string Nowhere = "LDAP://" + S.HostPort + "/ou=nowhere," + S.Base;
  EXPECT_EQ(
      Open(Nowhere, ldaptest::UserDn(S, "bob"), ldaptest::kBobPassword, ADS_SECURE_AUTHENTICATION),
      ADS_NO_SUCH_OBJECT);
  // A fast bind does not read the object, so only the bind itself decides.
  EXPECT_EQ(Open(Nowhere, ldaptest::UserDn(S, "bob"), ldaptest::kBobPassword, ADS_FAST_BIND), S_OK);
}

TEST_F(ADsOpenObjectTest, EmptyPasswordFailsWithoutContactingTheServer) {
  ldaptest::TProbeListener Probe;
  const std::string Path = "LDAP://" + Probe.HostPort() + "/" + S.Base;
  for (uint32_t Flags : {ADS_FAST_BIND, ADS_SECURE_AUTHENTICATION}) {
    EXPECT_EQ(Open(Path, ldaptest::UserDn(S, "alice"), "", Flags), ADS_LOGON_FAILURE);
    EXPECT_EQ(Open(Path, "", "", Flags), ADS_LOGON_FAILURE);
  }
  EXPECT_EQ(Probe.Connections(), 0);
  // The real server would have taken the name without password as anonymous.
  EXPECT_EQ(Open(BasePath(), ldaptest::UserDn(S, "alice"), "", ADS_FAST_BIND), ADS_LOGON_FAILURE);
}

TEST_F(ADsOpenObjectTest, UnreachableOrUntrustedServersFail) {
  const std::string Closed =
      "LDAP://127.0.0.1:" + std::to_string(ldaptest::ClosedPort()) + "/" + S.Base;
  EXPECT_EQ(Open(Closed, ldaptest::UserDn(S, "alice"), ldaptest::kAlicePassword, ADS_FAST_BIND),
            ADS_SERVER_DOWN);
  EXPECT_EQ(Open(Closed, ldaptest::UserDn(S, "alice"), ldaptest::kAlicePassword,
                 ADS_SECURE_AUTHENTICATION),
            ADS_SERVER_DOWN);
  // Secure authentication with a CA that did not sign the server's certificate, and with a
  // CA file that is not there.
  testsupport::TForeignCa Foreign;
  ASSERT_TRUE(Foreign.Made());
  const std::string Missing = Foreign.Path() + ".missing";
  const struct {
    std::string CaFile;
    HRESULT Hr;
    std::string Description;
  } Cases[] = {
      {Foreign.Path(), ADS_UNTRUSTED_ROOT,
       "StartTLS: the server's certificate does not verify against CA file '" + Foreign.Path() +
           "'"},
      {Missing, E_FAIL,
       "TLS set-up: cannot read CA file '" + Missing + "': No such file or directory"},
  };
  for (const auto& C : Cases) {
    setenv(LdapCaCertVariable, C.CaFile.c_str(), 1);
    EXPECT_EQ(Open(BasePath(), ldaptest::UserDn(S, "alice"), ldaptest::kAlicePassword,
                   ADS_SECURE_AUTHENTICATION),
              C.Hr)
        << C.CaFile;
    int Error = 0;
    std::string Description;
    ADsGetLastError(Error, Description);
    EXPECT_EQ(Description, C.Description);
  }
  // TLS from the first byte to a server that only speaks plain LDAP.
  setenv(LdapCaCertVariable, S.CaCert.c_str(), 1);
  EXPECT_TRUE(Failed(Open(BasePath(), ldaptest::UserDn(S, "alice"), ldaptest::kAlicePassword,
                          ADS_SECURE_AUTHENTICATION | ADS_USE_SSL)));
}

TEST_F(ADsOpenObjectTest, BadPathsAndInterfacesFailBeforeAnyBind) {
  EXPECT_EQ(Open("ldap:/" + S.HostPort, ldaptest::UserDn(S, "alice"), ldaptest::kAlicePassword,
                 ADS_FAST_BIND),
            E_ADS_BAD_PATHNAME);
  void* Obj = reinterpret_cast<void*>(1);
  EXPECT_EQ(ADsOpenObject(StringToWide(BasePath()).c_str(), u"", u"x", ADS_FAST_BIND,
                          IID_IClassFactory, &Obj),
            E_NOINTERFACE);
  EXPECT_EQ(Obj, nullptr);
  EXPECT_EQ(ADsOpenObject(nullptr, nullptr, nullptr, ADS_FAST_BIND, IID_IADs, &Obj),
            E_ADS_BAD_PATHNAME);
}

TEST_F(ADsOpenObjectTest, FailureTextsNeverHoldThePassword) {
  const std::string Secret = "s3cret-Pa55";
  EXPECT_EQ(Open(BasePath(), ldaptest::UserDn(S, "alice"), Secret, ADS_SECURE_AUTHENTICATION),
            ADS_LOGON_FAILURE);
  int Error = 0;
  std::string Text;
  ADsGetLastError(Error, Text);
  EXPECT_EQ(Error, 49);
  EXPECT_NE(Text, "");
  EXPECT_EQ(Text.find(Secret), std::string::npos) << Text;
}

TEST_F(ADsOpenObjectTest, EmptyUserNameIsNeverSent) {
  // An empty name with a password is an anonymous bind to servers that allow one.
  ldaptest::TProbeListener Probe;
  const std::string Path = "LDAP://" + Probe.HostPort() + "/" + S.Base;
  for (uint32_t Flags : {ADS_FAST_BIND, ADS_SECURE_AUTHENTICATION, ADS_USE_SSL}) {
    EXPECT_EQ(Open(Path, "", ldaptest::kAlicePassword, Flags), ADS_LOGON_FAILURE);
    int Error = 0;
    std::string Text;
    ADsGetLastError(Error, Text);
    EXPECT_EQ(Text, "empty user name refused without contacting the server");
  }
  EXPECT_EQ(Probe.Connections(), 0);
}

// A server that stalls at any step: the bind fails as a server that is down, well within
// the 10-second timeout plus a margin for a slow machine, whatever step it stalls at.
TEST(ADsOpenObjectStall, EveryStalledStepEndsWithinTheTimeout) {
  ldaptest::TStallingServer AfterStartTls(1), Silent(0), AfterBind(1);
  ldaptest::TProbeListener NeverAnswers;  // connections are accepted by the system only
  struct Case {
    const char* Name;
    std::string HostPort;
    uint32_t Flags;
    std::string Description;
  };
  const Case Cases[] = {
      {"TLS handshake after StartTLS", AfterStartTls.HostPort(), ADS_SECURE_AUTHENTICATION,
       "StartTLS: Connect error (no answer within 10 seconds) (Error in the pull function.)"},
      {"ldaps handshake", NeverAnswers.HostPort(), ADS_USE_SSL,
       "bind: Can't contact LDAP server (no answer within 10 seconds) (Error in the pull "
       "function.)"},
      {"answer to the bind", Silent.HostPort(), ADS_FAST_BIND,
       "bind: Timed out (no answer within 10 seconds)"},
      {"reading the object after the bind", AfterBind.HostPort(), 0,
       "search: Timed out (no answer within 10 seconds)"},
  };
  constexpr auto kBound = std::chrono::seconds(10 + 5);
  struct Outcome {
    HRESULT Hr;
    void* Object;
    std::string Description;
    std::chrono::steady_clock::duration Took;
  };
  // All at once: each one waits out the timeout.
  std::vector<std::future<Outcome>> Runs;
  for (const auto& C : Cases) {
    Runs.push_back(std::async(std::launch::async, [&C] {
      const auto Start = std::chrono::steady_clock::now();
      Outcome O{};
      O.Hr = ADsOpenObject(StringToWide("LDAP://" + C.HostPort + "/dc=x").c_str(),
                           u"uid=alice,dc=x", u"alice-pw-1", C.Flags, IID_IADs, &O.Object);
      O.Took = std::chrono::steady_clock::now() - Start;
      int Error = 0;
      ADsGetLastError(Error, O.Description);
      return O;
    }));
  }
  for (size_t I = 0; I < std::size(Cases); ++I) {
    const Outcome O = Runs[I].get();
    EXPECT_EQ(O.Hr, ADS_SERVER_DOWN) << Cases[I].Name;
    EXPECT_EQ(O.Object, nullptr) << Cases[I].Name;
    EXPECT_EQ(O.Description, Cases[I].Description) << Cases[I].Name;
    EXPECT_LT(O.Took, kBound) << Cases[I].Name;
  }
}

namespace {

// What ADsOpenObject answers for a bind as alice to the server at HostPort.
struct TBindOutcome {
  HRESULT Hr;
  std::string Description;
};

TBindOutcome BindTo(const std::string& HostPort, uint32_t Flags) {
  void* Object = nullptr;
  TBindOutcome O{};
  O.Hr = ADsOpenObject(StringToWide("LDAP://" + HostPort + "/dc=x").c_str(), u"uid=alice,dc=x",
                       u"alice-pw-1", Flags, IID_IADs, &Object);
  EXPECT_EQ(Object, nullptr);
  int Error = 0;
  ADsGetLastError(Error, O.Description);
  return O;
}

// The process can die of a write to a closed connection: nothing ignores or blocks SIGPIPE.
void ExpectSigpipeDeadly() {
  struct sigaction Action {};
  sigaction(SIGPIPE, nullptr, &Action);
  EXPECT_EQ(Action.sa_handler, SIG_DFL);
  sigset_t Blocked, Pending;
  pthread_sigmask(SIG_BLOCK, nullptr, &Blocked);
  EXPECT_FALSE(sigismember(&Blocked, SIGPIPE));
  sigpending(&Pending);
  EXPECT_FALSE(sigismember(&Pending, SIGPIPE));
}

}  // namespace

// A directory that completes the TLS handshake and hangs up: the bind fails as a server that
// went away, and what is written after (the request, the closing alert of the unbind) meets
// the closed connection without ending the process.
TEST(ADsOpenObjectTls, AServerThatHangsUpAfterTheHandshakeFailsTheBindAndTheProcessLives) {
  ExpectSigpipeDeadly();
  const struct {
    const char* Name;
    testsupport::TTlsEntry Entry;
    uint32_t Flags;
    const char* Description;
  } Cases[] = {
      {"StartTLS", testsupport::TTlsEntry::StartTls, ADS_SECURE_AUTHENTICATION,
       "bind: Can't contact LDAP server (the server closed the connection after the TLS "
       "handshake)"},
      {"ldaps", testsupport::TTlsEntry::Ldaps, ADS_USE_SSL,
       "bind: Can't contact LDAP server (the server closed the connection after the TLS "
       "handshake)"},
      {"ldaps, fast bind", testsupport::TTlsEntry::Ldaps, ADS_USE_SSL | ADS_FAST_BIND,
       "bind: Can't contact LDAP server (the server closed the connection after the TLS "
       "handshake)"},
  };
  for (const auto& C : Cases) {
    testsupport::TTlsFakeServer Server(C.Entry);
    ASSERT_TRUE(Server.Made());
    setenv(LdapCaCertVariable, Server.CaPath().c_str(), 1);
    // Several times: whether the peer's reset has arrived before a write is a race.
    for (int Round = 0; Round < 5; ++Round) {
      const TBindOutcome O = BindTo(Server.HostPort(), C.Flags);
      EXPECT_EQ(O.Hr, ADS_SERVER_DOWN) << C.Name;
      EXPECT_EQ(O.Description, C.Description) << C.Name;
    }
    EXPECT_EQ(Server.Handshakes(), 5) << C.Name << ": the handshake is not re-tried";
  }
  unsetenv(LdapCaCertVariable);
  ExpectSigpipeDeadly();
}

TEST(CertificateHostName, IsThisMachinesOwnForLocalhostAndTheHostOtherwise) {
  char Name[256] = {};
  ASSERT_EQ(gethostname(Name, sizeof Name - 1), 0);
  const std::string Machine = CertificateHostName("localhost");
  EXPECT_FALSE(Machine.empty());
  // Made canonical, the name may grow a domain; it starts as the machine's own.
  EXPECT_EQ(Machine.rfind(Name, 0), 0u) << Machine << " for " << Name;
  EXPECT_EQ(CertificateHostName("LocalHost"), Machine);
  for (const char* Host : {"127.0.0.1", "dir.example.com", "localhost.localdomain"})
    EXPECT_EQ(CertificateHostName(Host), Host);
}

// libldap refuses a certificate with no reason ("(unknown error code)"): the failure says
// what was tried, and what failed where that can be told. For "localhost" libldap checks the
// certificate against this machine's name, not "localhost".
TEST(ADsOpenObjectTls, ARefusalWithoutAReasonSaysWhatWasTriedAndWhatFailed) {
  const std::string Machine = CertificateHostName("localhost");
  if (Machine == "localhost") GTEST_SKIP() << "this machine's name is localhost";
  for (const auto& [Entry, Flags, Where, Road, Said] :
       {std::tuple{testsupport::TTlsEntry::StartTls, ADS_SECURE_AUTHENTICATION, "StartTLS",
                   "StartTLS", "Connect error"},
        std::tuple{testsupport::TTlsEntry::Ldaps, ADS_USE_SSL, "bind", "ldaps",
                   "Can't contact LDAP server"}}) {
    testsupport::TTlsFakeServer ForLocalhost(Entry, {.Names = {"DNS:localhost", "IP:127.0.0.1"}});
    ASSERT_TRUE(ForLocalhost.Made());
    setenv(LdapCaCertVariable, ForLocalhost.CaPath().c_str(), 1);
    const TBindOutcome Local = BindTo("localhost:" + std::to_string(ForLocalhost.Port()), Flags);
    EXPECT_EQ(Local.Hr, SEC_E_WRONG_PRINCIPAL) << Road;
    EXPECT_EQ(Local.Description,
              std::string(Where) +
                  ": the server's certificate is for 'localhost' and '127.0.0.1', not for '" +
                  Machine +
                  "' (libldap checks a certificate of 'localhost' against this "
                  "machine's name)")
        << Road;

    // The certificate cannot be looked at a second time: only what was tried is known.
    testsupport::TTlsFakeServer Gone(Entry, {.Names = {"DNS:other.test"}, .Once = true});
    ASSERT_TRUE(Gone.Made());
    setenv(LdapCaCertVariable, Gone.CaPath().c_str(), 1);
    const TBindOutcome Tried = BindTo(Gone.HostPort(), Flags);
    EXPECT_EQ(Tried.Description, std::string(Where) + ": " + Said +
                                     ", and libldap gives no reason; tried " + Road +
                                     " to 127.0.0.1, port " + std::to_string(Gone.Port()) +
                                     ", trusting CA file '" + Gone.CaPath() + "'")
        << Road;
  }
  unsetenv(LdapCaCertVariable);
}

// Each way the TLS set-up goes wrong is told as what it is, on either road: the host name
// against the certificate's names, the chain against the CA file, or the CA file itself (a
// server that hangs up after the handshake: above).
TEST(ADsOpenObjectTls, EachTlsFailureIsToldAsWhatFailed) {
  testsupport::TForeignCa Foreign;  // signed none of the fakes' certificates
  ASSERT_TRUE(Foreign.Made());
  testsupport::TTempDir Dir("velmora-ca-files");
  ASSERT_TRUE(Dir.Made());
  const std::string Empty = Dir.Path() + "/empty.pem", Text = Dir.Path() + "/text.pem",
                    Der = Dir.Path() + "/ca.der", Damaged = Dir.Path() + "/damaged.pem";
  std::ofstream(Empty).flush();
  std::ofstream(Text) << "trust the directory\n";
  std::ofstream(Der) << std::string("\x30\x82\x01\x0a\x02\x82\x01\x01\x00", 9);
  std::ofstream(Damaged) << "-----BEGIN CERTIFICATE-----\nnot base64!\n-----END CERTIFICATE-----\n";
  const std::string Untrusted = "the server's certificate does not verify against CA file '";
  const std::string OtherName = "the server's certificate is for 'other.test', not for '127.0.0.1'";
  const struct {
    const char* Name;
    testsupport::TFakeCertificate Certificate;
    std::string CaFile;  // "": the fake's own CA
    HRESULT Hr;
    std::string Reason;  // after "<where>: "
  } Cases[] = {
      {"another host's name", {.Names = {"DNS:other.test"}}, "", SEC_E_WRONG_PRINCIPAL, OtherName},
      {"several names, none the host's",
       {.Names = {"DNS:other.test", "DNS:*.example.org", "IP:10.0.0.1"}},
       "",
       SEC_E_WRONG_PRINCIPAL,
       "the server's certificate is for 'other.test', '*.example.org' and '10.0.0.1', not for "
       "'127.0.0.1'"},
      {"a CA that did not sign it",
       {},
       Foreign.Path(),
       ADS_UNTRUSTED_ROOT,
       Untrusted + Foreign.Path() + "'"},
      {"a CA that did not sign it, for another host's name",
       {.Names = {"DNS:other.test"}},
       Foreign.Path(),
       ADS_UNTRUSTED_ROOT,
       Untrusted + Foreign.Path() + "', and is for 'other.test', not for '127.0.0.1'"},
      {"expired",
       {.Expired = true},
       "",
       ADS_UNTRUSTED_ROOT,
       "the server's certificate does not verify (certificate has expired)"},
  };
  // Mistakes of the CA file itself, found before anything is sent.
  const struct {
    std::string CaFile;
    std::string Why;
  } Files[] = {
      {Empty, "it holds no certificate in PEM form"},
      {Text, "it holds no certificate in PEM form"},
      {Der, "it holds no certificate in PEM form"},
      {Damaged, "it holds a damaged certificate (bad base64 decode)"},
  };
  const struct {
    const char* Name;
    testsupport::TTlsEntry Entry;
    uint32_t Flags;
    const char* Where;
  } Roads[] = {
      {"StartTLS", testsupport::TTlsEntry::StartTls, ADS_SECURE_AUTHENTICATION, "StartTLS"},
      {"ldaps", testsupport::TTlsEntry::Ldaps, ADS_USE_SSL, "bind"},
  };
  for (const auto& R : Roads) {
    for (const auto& C : Cases) {
      testsupport::TTlsFakeServer Server(R.Entry, C.Certificate);
      ASSERT_TRUE(Server.Made());
      setenv(LdapCaCertVariable, (C.CaFile.empty() ? Server.CaPath() : C.CaFile).c_str(), 1);
      const TBindOutcome O = BindTo(Server.HostPort(), R.Flags);
      EXPECT_EQ(O.Hr, C.Hr) << R.Name << ", " << C.Name;
      EXPECT_EQ(O.Description, std::string(R.Where) + ": " + C.Reason) << R.Name << ", " << C.Name;
    }
    for (const auto& F : Files) {
      ldaptest::TProbeListener Probe;
      setenv(LdapCaCertVariable, F.CaFile.c_str(), 1);
      const TBindOutcome O = BindTo(Probe.HostPort(), R.Flags);
      EXPECT_EQ(O.Hr, E_FAIL) << R.Name << ", " << F.CaFile;
      EXPECT_EQ(O.Description, "TLS set-up: cannot read CA file '" + F.CaFile + "': " + F.Why)
          << R.Name;
      EXPECT_EQ(Probe.Connections(), 0) << R.Name << ", " << F.CaFile;
    }
  }
  unsetenv(LdapCaCertVariable);
}
