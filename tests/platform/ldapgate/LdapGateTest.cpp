/*
 * Drives the LdapGate COM authentication class end to end against a local test LDAP server,
 * listeners that count or record connections, stalling servers and fake TLS servers. For each case
 * it checks the HRESULT, the yes/no answer, the exact text written to standard error, and whether
 * anything reached the directory. The fixture starts the server, registers the gate library,
 * writes a settings file with one section per domain scenario and initialises COM. Each test may
 * append to or rewrite that file before calling Authenticate on a freshly created object. Most
 * tests drive a table of cases and end by checking that LiveObjects is back at zero.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/adsi/ActiveDs.h"
#include "platform/adsi/LdapTestServer.h"
#include "platform/com/ComObj.h"
#include "platform/ldapgate/LdapGate_TLB.h"
#include "support/ForeignCa.h"
#include "support/LdapGateRegistration.h"

using namespace platform::com;
using namespace platform::ldapgate;

namespace {

// The server registered with the project's script and configured for the test directory.
class LdapGateTest : public ::testing::Test {
 protected:
  // Each step asserts before the next, so a test body never runs without its server, foreign CA or
  // started gate. COM is initialised last and released again in TearDown.
  void SetUp() override {
    REQUIRE_LDAP_SERVER(S);
    ASSERT_TRUE(Foreign.Made());
    ASSERT_TRUE(Gate.Start(LDAPGATE_LIBRARY));
    WriteConfig();
    CoInitialize();
  }
  void TearDown() override { CoUninitialize(); }

  // A section for the test directory's service account; a line of Extra ("key = value")
  // takes the place of the default line of its key (a key given twice is a mistake), the
  // others follow.
  std::string Section(const std::string& Name, const std::string& Uri,
                      const std::string& Extra = "") const {
    // The defaults point at the test directory with the gate's service account and CA. Extra
    // replaces lines or adds to them. For example, "cacert = X" replaces the fifth line in place,
    // while "tls = none" matches no default and is added after cacert.
    std::vector<std::string> Lines = {
        "uri = " + Uri, "base = " + S.Base,
        "bind_dn = " + std::string(ldaptest::kGateDnRdn) + "," + S.Base,
        "bind_password = " + std::string(ldaptest::kGatePassword), "cacert = " + S.CaCert};
    std::istringstream In(Extra);
    for (std::string Line; std::getline(In, Line);) {
      // The key is the text before the first space, in lower case. So "TLS = StartTLS" is matched
      // as "tls", and "cacert /path" (with no '=') still counts as key "cacert" and replaces the
      // default cacert line.
      const auto Key = [](const std::string& L) {
        std::string K = L.substr(0, L.find(' '));
        std::transform(K.begin(), K.end(), K.begin(), ::tolower);
        return K;
      };
      const auto Same = std::find_if(Lines.begin(), Lines.end(),
                                     [&](const std::string& L) { return Key(L) == Key(Line); });
      if (Same != Lines.end())
        *Same = Line;
      else
        Lines.push_back(Line);
    }
    // The trailing empty line keeps appended sections apart. A section with no added key is
    // therefore 7 lines: the header, five keys and a blank line; each added key makes it one line
    // longer.
    std::string Text = "[" + Name + "]\n";
    for (const std::string& Line : Lines) Text += Line + "\n";
    return Text + "\n";
  }
  // The default ofstream mode truncates the file, and the temporary stream is flushed and closed
  // at the end of the statement. DOWN targets a closed port and PROBE the counting listener. BADCA
  // swaps in the foreign CA, BADSERVICE a wrong password and BADBASE a base that is not a DN.
  // ANONYMOUS is written by hand without bind_dn or bind_password.
  void WriteConfig() {
    std::ofstream(Gate.ConfigPath())
        << "# test domains\n"
        << Section("VELMORA", S.Uri) << Section("PLAIN", S.Uri, "tls = none")
        << Section("DOWN", "ldap://127.0.0.1:" + std::to_string(ldaptest::ClosedPort()))
        << Section("PROBE", "ldap://" + Probe.HostPort())
        << Section("BADCA", S.Uri, "cacert = " + Foreign.Path())
        << Section("BADSERVICE", S.Uri, "bind_password = not-the-one")
        << Section("BADBASE", S.Uri, "base = not a dn") << "[ANONYMOUS]\nuri = " << S.Uri
        << "\nbase = " << S.Base << "\ncacert = " << S.CaCert << "\n";
  }

  // A failed CoCreateInstance is recorded as a test failure, but the pointer is still returned, so
  // callers must check it for null.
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
    // E_UNEXPECTED makes a creation failure show up as a mismatched HRESULT in every case table.
    if (!Obj) return E_UNEXPECTED;
    // 7 is neither VARIANT_TRUE nor VARIANT_FALSE. If Authenticate returns without writing its out
    // parameter, the check that follows catches it.
    VARIANT_BOOL Answer = 7;
    const HRESULT Hr = Obj->Authenticate(StringToWide(Domain).c_str(), StringToWide(User).c_str(),
                                         StringToWide(Password).c_str(), &Answer);
    EXPECT_TRUE(Answer == VARIANT_TRUE || Answer == VARIANT_FALSE);
    // Any value other than VARIANT_FALSE counts as accepted.
    Result = Answer != VARIANT_FALSE;
    // The release happens before returning so that LiveObjects can drop back to zero after each
    // call.
    Obj->Release();
    return Hr;
  }
  int LiveObjects() const { return Gate.LiveObjects(); }

  ldaptest::TLdapTestServer S;
  // Its connection count proves, in several tests, that a refused case never opened a connection.
  ldaptest::TProbeListener Probe;
  testsupport::TForeignCa Foreign;  // signed nothing the test directory presents
  // Supplies the settings file path that tests rewrite and the live-object count that tests check.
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
    // Result starts as the opposite of the expected value, so a case passes only if Authenticate
    // actually wrote its answer.
    bool Result = !C.Expected;
    EXPECT_EQ(Authenticate(C.Domain, C.User, C.Password, Result), S_OK)
        << C.Domain << " " << C.User;
    EXPECT_EQ(Result, C.Expected) << C.Domain << " " << C.User;
  }
  EXPECT_EQ(LiveObjects(), 0);
}

// Every name is tried with the right password for the real user, so an acceptance here would mean
// the name had reached another entry.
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
  // PROBE's URI is the probe listener. Zero connections shows the empty password was refused
  // before any network contact.
  EXPECT_EQ(Authenticate("PROBE", "alice", "", Result), S_OK);
  EXPECT_FALSE(Result);
  EXPECT_EQ(Probe.Connections(), 0);
}

// Each unusable directory maps to its own HRESULT, and the answer stays false in every case.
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
  // The two placeholder methods answer E_NOTIMPL, and a null out pointer gives E_POINTER rather
  // than a crash.
  EXPECT_EQ(Obj->Unused1(), E_NOTIMPL);
  EXPECT_EQ(Obj->Unused2(), E_NOTIMPL);
  EXPECT_EQ(Obj->Authenticate(u"VELMORA", u"alice", u"x", nullptr), E_POINTER);
  IDispatch* Disp = nullptr;
  // The IDispatch pointer is a second reference to the same live object, so the count stays 1
  // until both references are released. The last Release returns 0.
  EXPECT_EQ(Obj->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&Disp)), S_OK);
  EXPECT_EQ(LiveObjects(), 1);
  Disp->Release();
  EXPECT_EQ(Obj->Release(), 0u);
  EXPECT_EQ(LiveObjects(), 0);

  void* Other = nullptr;
  // Asking the class itself for IClassFactory is refused, and the out pointer is left null.
  EXPECT_EQ(CoCreateInstance(CLASS_AuthenticationClasss, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IClassFactory, &Other),
            E_NOINTERFACE);
  EXPECT_EQ(Other, nullptr);
  EXPECT_EQ(LiveObjects(), 0);
}

namespace {

// What Authenticate answers for one case and what the server wrote to standard error.
struct TReported {
  HRESULT Hr;
  bool Result;
  std::string Stderr;
};

}  // namespace

// BOGUS is appended with a tls value the gate does not accept. Run captures standard error around
// one call, checks that the user's password never appears in it and that nothing is accepted.
TEST_F(LdapGateTest, SetUpMistakesAndUnreachableDirectoriesAreReportedOnStandardError) {
  const std::string Conf = Gate.ConfigPath();
  std::ofstream(Conf, std::ios::app)
      << "[BOGUS]\nuri = " << S.Uri << "\nbase = " << S.Base << "\ntls = bogus\n";
  auto Run = [&](const std::string& Domain) {
    TReported R{};
    ::testing::internal::CaptureStderr();
    R.Hr = Authenticate(Domain, "alice", ldaptest::kAlicePassword, R.Result);
    R.Stderr = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(R.Stderr.find(ldaptest::kAlicePassword), std::string::npos) << R.Stderr;
    EXPECT_FALSE(R.Result) << Domain;
    return R;
  };
  const std::string Service = std::string(ldaptest::kGateDnRdn) + "," + S.Base;
  const struct {
    const char* Domain;
    HRESULT Hr;
    std::string Stderr;
  } Cases[] = {
      {"OTHER", S_OK, "LdapGate: no section [OTHER] in settings file '" + Conf + "'\n"},
      {"BADSERVICE", E_ACCESSDENIED,
       "LdapGate: service account '" + Service + "' refused by " + S.Uri +
           ": bind: Invalid credentials\n"},
      {"BOGUS", E_INVALIDARG,
       "LdapGate: section [BOGUS] of settings file '" + Conf +
           "': tls is 'bogus'; it must be starttls, ldaps or none\n"},
  };
  for (const auto& C : Cases) {
    const TReported R = Run(C.Domain);
    EXPECT_EQ(R.Hr, C.Hr) << C.Domain;
    EXPECT_EQ(R.Stderr, C.Stderr) << C.Domain;
  }
  const TReported BadCa = Run("BADCA");
  EXPECT_EQ(BadCa.Hr, platform::adsi::ADS_UNTRUSTED_ROOT);
  EXPECT_EQ(BadCa.Stderr, "LdapGate: directory " + S.Uri +
                              " cannot be asked: StartTLS: the server's certificate does not "
                              "verify against CA file '" +
                              Foreign.Path() + "'\n");
  const TReported Down = Run("DOWN");
  EXPECT_EQ(Down.Hr, platform::adsi::ADS_SERVER_DOWN);
  // Only the prefix is compared; the rest of the message is not fixed by this test.
  EXPECT_EQ(Down.Stderr.rfind("LdapGate: directory ldap://127.0.0.1:", 0), 0u) << Down.Stderr;

  // The settings file itself: missing, or a FIFO that would block a reader.
  std::filesystem::remove(Conf);
  EXPECT_EQ(Run("VELMORA").Stderr,
            "LdapGate: cannot read settings file '" + Conf + "': No such file or directory\n");
  // The same path now names a FIFO with mode 0600, so the gate must reject it by its file type
  // instead of opening it.
  ASSERT_EQ(mkfifo(Conf.c_str(), 0600), 0);
  EXPECT_EQ(Run("VELMORA").Stderr,
            "LdapGate: cannot read settings file '" + Conf + "': not a regular file\n");
}

// A key the file does not know, or a key a section needs and lacks, is a set-up mistake:
// told with the file, the line and the key (never the value), and nothing is sent.
TEST_F(LdapGateTest, UnknownAndMissingKeysAreToldWithTheirLinesAndNothingIsSent) {
  const std::string Conf = Gate.ConfigPath();
  // Every section added here, except UPPER, points at the probe listener, so a single connection
  // would show in the final check.
  const std::string Uri = "ldap://" + Probe.HostPort();
  const std::string Added = "[NOBASE]\nuri = " + Uri + "\n" +                     //
                            "[BSE]\nuri = " + Uri + "\nbse = " + S.Base + "\n" +  //
                            "[NOURI]\nbase = " + S.Base + "\n" +                  //
                            "[BLANKBASE]\nuri = " + Uri + "\nbase =\n" +          //
                            Section("ATRIBUTE", Uri, "atribute = cn") +           //
                            Section("CACRT", Uri, "cacrt = " + Foreign.Path()) +  //
                            Section("UPPER", S.Uri, "TLS = StartTLS\nATTRIBUTE = uid");
  std::ofstream(Conf, std::ios::app) << Added;
  std::ifstream In(Conf);
  const std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  // The line of the Nth (from 1) line that starts with Start.
  const auto Line = [&](const std::string& Start, int Nth = 1) {
    size_t At = std::string::npos;
    // The search starts at At + 1, and npos + 1 wraps to 0 in unsigned arithmetic, so the first
    // search starts at the beginning of the text. Each later search starts just after the previous
    // match.
    for (int I = 0; I < Nth; ++I) At = Text.find("\n" + Start, At + 1);
    // At is the newline that ends the line before the match. With k newlines before it, that
    // newline ends line k + 1, so the match is on line k + 2. For "a\nbse = x", At is 1, k is 0,
    // and the result is 2.
    return std::to_string(std::count(Text.begin(), Text.begin() + static_cast<long>(At), '\n') + 2);
  };
  // Every unknown-key message ends with this list of the accepted keys.
  const std::string Keys =
      "; its keys are uri, base, attribute, bind_dn, bind_password, tls "
      "and cacert\n";
  const auto Told = [&](const std::string& At, const std::string& What) {
    return "LdapGate: settings file '" + Conf + "' line " + At + ": " + What;
  };
  const struct {
    const char* Domain;
    HRESULT Hr;
    std::string Stderr;
  } Cases[] = {
      {"NOBASE", E_INVALIDARG, Told(Line("[NOBASE]"), "section [NOBASE] has no key 'base'\n")},
      {"BSE", E_INVALIDARG,
       Told(Line("bse = "), "unknown key 'bse'" + Keys) +
           Told(Line("[BSE]"), "section [BSE] has no key 'base'\n")},
      {"NOURI", E_INVALIDARG, Told(Line("[NOURI]"), "section [NOURI] has no key 'uri'\n")},
      {"BLANKBASE", E_INVALIDARG,
       "LdapGate: section [BLANKBASE] of settings file '" + Conf + "': base is empty\n"},
      {"ATRIBUTE", E_INVALIDARG, Told(Line("atribute = "), "unknown key 'atribute'" + Keys)},
      {"CACRT", E_INVALIDARG, Told(Line("cacrt = "), "unknown key 'cacrt'" + Keys)},
      {"UPPER", S_OK, ""},  // names in any case are the keys
  };
  for (const auto& C : Cases) {
    // As before, Result starts as the opposite of the expected answer.
    bool Result = C.Hr != S_OK;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Authenticate(C.Domain, "alice", ldaptest::kAlicePassword, Result), C.Hr) << C.Domain;
    const std::string Stderr = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Stderr, C.Stderr) << C.Domain;
    EXPECT_EQ(Result, C.Hr == S_OK) << C.Domain;
  }
  EXPECT_EQ(Probe.Connections(), 0);
}

// Lines of the domain's section that would be skipped or taken other than meant: each is
// told with its line, and the section sends nothing. Mistakes of another section are that
// domain's, those of no section everybody's.
TEST_F(LdapGateTest, MisreadLinesOfTheSectionAreToldAndNothingIsSent) {
  const std::string Conf = Gate.ConfigPath();
  const std::string Uri = "ldap://" + Probe.HostPort();
  // Sections of 7 lines each (a header, five keys, a blank line) after line 1.
  std::ofstream(Conf) << "top words\n"
                      << Section("NOEQUALS", Uri, "cacert " + S.CaCert)  // cacert: line 7
                      << Section("TWICE", Uri, "tls = starttls")         // tls: line 15
                      << Section("QUOTED", Uri, "bind_password = \"gate-search-pw\"")  // line 21
                      << Section("OTHERS", S.Uri) << "[twice]\nTLS = none\nnot this one\n";
  // The stray first line is told to every domain, before that domain's own messages, including
  // OTHERS, which succeeds.
  const std::string Top = "LdapGate: settings file '" + Conf + "' line 1: 'top ...' has no '='\n";
  const auto Told = [&](int Line, const std::string& What) {
    return "LdapGate: settings file '" + Conf + "' line " + std::to_string(Line) + ": " + What +
           "\n";
  };
  const struct {
    const char* Domain;
    HRESULT Hr;
    std::string Stderr;
  } Cases[] = {
      {"NOEQUALS", E_INVALIDARG, Top + Told(7, "'cacert ...' has no '='")},
      {"TWICE", E_INVALIDARG,
       Top + Told(32, "key 'TLS' is given again (first on line 15)") +
           Told(33, "'not ...' has no '='")},
      {"QUOTED", E_INVALIDARG,
       Top + Told(21,
                  "the value of 'bind_password' is in double quotes, which are not removed: "
                  "write it without them")},
      {"OTHERS", S_OK, Top},
  };
  for (const auto& C : Cases) {
    bool Result = C.Hr != S_OK;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Authenticate(C.Domain, "alice", ldaptest::kAlicePassword, Result), C.Hr) << C.Domain;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), C.Stderr) << C.Domain;
    EXPECT_EQ(Result, C.Hr == S_OK) << C.Domain;
  }
  EXPECT_EQ(Probe.Connections(), 0);
}

TEST_F(LdapGateTest, ADomainIsToldWithItsControlBytesAsEscapes) {
  bool Result = true;
  ::testing::internal::CaptureStderr();
  // The domain carries a control byte, and the message shows it as an escape rather than writing
  // the raw byte.
  EXPECT_EQ(Authenticate("VEL\x1b[2JMORA", "alice", ldaptest::kAlicePassword, Result), S_OK);
  EXPECT_EQ(
      ::testing::internal::GetCapturedStderr(),
      "LdapGate: no section [VEL\\x1b[2JMORA] in settings file '" + Gate.ConfigPath() + "'\n");
  EXPECT_FALSE(Result);
}

// A section that asks for TLS gets it, or nothing at all goes to the directory and the
// reason names the setting.
TEST_F(LdapGateTest, ASectionThatAsksForTlsGetsItOrNothingIsSent) {
  // The recording listener stands in for a plain directory. The final checks show it got no
  // connection and never saw the service password.
  ldaptest::TRecordingListener Plain;
  const std::string Conf = Gate.ConfigPath();
  const std::string Missing = Conf + ".missing-ca.pem";
  const std::string PlainUri = "ldap://" + Plain.HostPort();
  const std::string Mixed = "ldaps://" + Plain.HostPort() + " " + PlainUri;
  std::ofstream(Conf, std::ios::app) << Section("LDAPSPLAIN", PlainUri, "tls = ldaps")
                                     << Section("LDAPSMIXED", Mixed, "tls = LDAPS")
                                     << Section("NOCA", S.Uri, "cacert = " + Missing);
  const auto Problem = [&](const std::string& Domain, const std::string& Text) {
    return "LdapGate: section [" + Domain + "] of settings file '" + Conf + "': " + Text + "\n";
  };
  const struct {
    const char* Domain;
    std::string Stderr;
  } Cases[] = {
      {"LDAPSPLAIN", Problem("LDAPSPLAIN", "tls is 'ldaps', but uri '" + PlainUri +
                                               "' is not ldaps:// throughout")},
      {"LDAPSMIXED",
       Problem("LDAPSMIXED", "tls is 'LDAPS', but uri '" + Mixed + "' is not ldaps:// throughout")},
      {"NOCA",
       Problem("NOCA", "cacert '" + Missing + "' cannot be read: No such file or directory")},
  };
  for (const auto& C : Cases) {
    bool Result = true;
    ::testing::internal::CaptureStderr();
    // All three are refused as set-up mistakes before any connection is made.
    EXPECT_EQ(Authenticate(C.Domain, "alice", ldaptest::kAlicePassword, Result), E_INVALIDARG)
        << C.Domain;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), C.Stderr) << C.Domain;
    EXPECT_FALSE(Result) << C.Domain;
  }
  EXPECT_EQ(Plain.Connections(), 0);
  EXPECT_EQ(Plain.Received().find(ldaptest::kGatePassword), std::string::npos)
      << "the service account's password went out in the clear";
}

TEST_F(LdapGateTest, AnEmptyDomainIsUnknownAndAHeaderNamingNoSectionIsReported) {
  // The lines of a section written above the first header and again under "[]".
  const std::string Velmora = Section("VELMORA", S.Uri);
  // Drops the header line, leaving the five keys and the blank line.
  const std::string Body = Velmora.substr(Velmora.find('\n') + 1);
  const std::string Conf = Gate.ConfigPath();
  const std::string Head = Body + Velmora;
  std::ofstream(Conf) << Head << "[]\n" << Body;
  const std::string Line = std::to_string(std::count(Head.begin(), Head.end(), '\n') + 1);
  const std::string Reported = "LdapGate: settings file '" + Conf + "' line " + Line +
                               ": '[]' names no section; the lines under it belong to none\n";
  const struct {
    const char* Domain;
    bool Accepted;
    std::string Stderr;
  } Cases[] = {
      {"", false,
       Reported + "LdapGate: an empty domain names no section of settings file '" + Conf + "'\n"},
      {"VELMORA", true, Reported},
  };
  for (const auto& C : Cases) {
    bool Result = !C.Accepted;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Authenticate(C.Domain, "alice", ldaptest::kAlicePassword, Result), S_OK);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), C.Stderr) << "'" << C.Domain << "'";
    EXPECT_EQ(Result, C.Accepted) << "'" << C.Domain << "'";
  }
}

TEST_F(LdapGateTest, BlanksAroundNamesAndValuesAndAByteOrderMarkAreIgnored) {
  // Covers a byte order mark, blanks inside the brackets, tabs, CRLF endings and trailing blanks.
  // The bind succeeds only if each value reaches the server without them.
  std::ofstream(Gate.ConfigPath())
      << "\xEF\xBB\xBF  [ VELMORA ]  \r\n\turi\t=\t" << S.Uri << "  \r\n base = " << S.Base
      << " \n bind_dn =  " << ldaptest::kGateDnRdn << "," << S.Base
      << "\nbind_password = " << ldaptest::kGatePassword << "   \ncacert=" << S.CaCert << "\t\n";
  bool Result = false;
  EXPECT_EQ(Authenticate("VELMORA", "alice", ldaptest::kAlicePassword, Result), S_OK);
  EXPECT_TRUE(Result);
}

// Directories that stall at any step: each answer is a failure, well within the 10-second
// timeout plus a margin for a slow machine.
TEST_F(LdapGateTest, StalledDirectoriesEndWithinTheTimeout) {
  ldaptest::TStallingServer AfterStartTls(1), AfterServiceBind(1), Silent(0);
  ldaptest::TProbeListener NeverAnswers;
  const std::string Service = std::string("bind_dn = ") + ldaptest::kGateDnRdn + "," + S.Base +
                              "\nbind_password = " + ldaptest::kGatePassword + "\n";
  // STALLTLS has no tls key, and its reason shows the StartTLS step was tried. STALLSEARCH and
  // STALLBIND carry the service account; STALLTLS and STALLLDAPS do not.
  std::ofstream(Gate.ConfigPath(), std::ios::app)
      << "[STALLTLS]\nuri = ldap://" << AfterStartTls.HostPort() << "\nbase = " << S.Base << "\n"
      << "[STALLSEARCH]\nuri = ldap://" << AfterServiceBind.HostPort()
      << "\ntls = none\nbase = " << S.Base << "\n"
      << Service << "[STALLBIND]\nuri = ldap://" << Silent.HostPort()
      << "\ntls = none\nbase = " << S.Base << "\n"
      << Service << "[STALLLDAPS]\nuri = ldaps://" << NeverAnswers.HostPort()
      << "\ntls = ldaps\nbase = " << S.Base << "\n";
  const struct {
    const char* Domain;
    std::string Reason;
  } Cases[] = {
      {"STALLTLS",
       "StartTLS: Connect error (no answer within 10 seconds) (Error in the pull "
       "function.)"},
      {"STALLSEARCH", "search: Timed out (no answer within 10 seconds)"},
      {"STALLBIND", "bind: Timed out (no answer within 10 seconds)"},
      // Without a service account the search is the first request, which starts TLS.
      {"STALLLDAPS",
       "search: Can't contact LDAP server (no answer within 10 seconds) (Error in "
       "the pull function.)"},
  };
  // A 15-second bound: the 10-second timeout plus a 5-second margin.
  constexpr auto kBound = std::chrono::seconds(10 + 5);
  ::testing::internal::CaptureStderr();
  // All four calls run at once on their own threads, so the test waits about one timeout, not
  // four. Each run measures its own duration.
  std::vector<std::future<std::pair<HRESULT, std::chrono::steady_clock::duration>>> Runs;
  for (const auto& C : Cases) {
    Runs.push_back(std::async(std::launch::async, [this, &C] {
      CoInitialize();  // each thread of its own
      const auto Start = std::chrono::steady_clock::now();
      bool Result = true;
      const HRESULT Hr = Authenticate(C.Domain, "alice", ldaptest::kAlicePassword, Result);
      EXPECT_FALSE(Result) << C.Domain;
      CoUninitialize();
      return std::make_pair(Hr, std::chrono::steady_clock::now() - Start);
    }));
  }
  std::vector<std::pair<HRESULT, std::chrono::steady_clock::duration>> Outcomes;
  // Results are collected in launch order, so Outcomes[I] belongs to Cases[I].
  for (auto& R : Runs) Outcomes.push_back(R.get());
  // Standard error is captured once around all four threads, so their messages may interleave.
  // Each reason is therefore searched for anywhere in the text rather than compared exactly.
  const std::string Stderr = ::testing::internal::GetCapturedStderr();
  for (size_t I = 0; I < std::size(Cases); ++I) {
    EXPECT_EQ(Outcomes[I].first, platform::adsi::ADS_SERVER_DOWN) << Cases[I].Domain;
    EXPECT_LT(Outcomes[I].second, kBound) << Cases[I].Domain;
    EXPECT_NE(Stderr.find(" cannot be asked: " + Cases[I].Reason + "\n"), std::string::npos)
        << Cases[I].Domain << "\n"
        << Stderr;
  }
  EXPECT_EQ(LiveObjects(), 0);
}

#include "support/TlsFakeServer.h"

// Directories whose TLS goes wrong, on either road: each answer is a failure, and standard
// error says what failed; a directory that hangs up after the handshake does not end the
// process.
TEST_F(LdapGateTest, TlsFailuresAreReportedAsWhatFailed) {
  using testsupport::TTlsEntry;
  using testsupport::TTlsFakeServer;
  TTlsFakeServer HangUp(TTlsEntry::StartTls), HangUpLdaps(TTlsEntry::Ldaps);
  TTlsFakeServer OtherName(TTlsEntry::StartTls, {.Names = {"DNS:other.test"}});
  TTlsFakeServer OtherNameLdaps(TTlsEntry::Ldaps, {.Names = {"DNS:other.test"}});
  // Each fake server must have made its certificate and listener before its section is written.
  for (const TTlsFakeServer* Fake : {&HangUp, &HangUpLdaps, &OtherName, &OtherNameLdaps})
    ASSERT_TRUE(Fake->Made());
  const std::string Conf = Gate.ConfigPath();
  const std::string NotPem = Conf + ".not-pem";
  // The file has text but no PEM certificate.
  std::ofstream(NotPem) << "trust the directory\n";
  // Builds a full section with the service account, an explicit TLS mode and the fake server's own
  // CA.
  const auto Tls = [&](const std::string& Name, const std::string& Uri, const std::string& Mode,
                       const std::string& CaCert) {
    return "[" + Name + "]\nuri = " + Uri + "\nbase = " + S.Base +
           "\nbind_dn = " + ldaptest::kGateDnRdn + "," + S.Base +
           "\nbind_password = " + ldaptest::kGatePassword + "\ntls = " + Mode +
           "\ncacert = " + CaCert + "\n";
  };
  const std::string HangUpUri = "ldap://" + HangUp.HostPort();
  const std::string HangUpLdapsUri = "ldaps://" + HangUpLdaps.HostPort();
  const std::string OtherNameUri = "ldap://" + OtherName.HostPort();
  const std::string OtherNameLdapsUri = "ldaps://" + OtherNameLdaps.HostPort();
  std::ofstream(Conf, std::ios::app)
      << Tls("HANGUP", HangUpUri, "starttls", HangUp.CaPath())
      << Tls("HANGUPLDAPS", HangUpLdapsUri, "ldaps", HangUpLdaps.CaPath())
      << Tls("OTHERNAME", OtherNameUri, "starttls", OtherName.CaPath())
      << Tls("OTHERNAMELDAPS", OtherNameLdapsUri, "ldaps", OtherNameLdaps.CaPath())
      << Tls("NOTPEM", S.Uri, "starttls", NotPem);
  const std::string Closed =
      "bind: Can't contact LDAP server (the server closed the connection after the TLS "
      "handshake)";
  // The fakes present a certificate for another name, while the URIs use 127.0.0.1.
  const std::string ForOther = "the server's certificate is for 'other.test', not for '127.0.0.1'";
  const struct {
    const char* Domain;
    HRESULT Hr;
    std::string Stderr;
  } Cases[] = {
      {"HANGUP", platform::adsi::ADS_SERVER_DOWN,
       "LdapGate: directory " + HangUpUri + " cannot be asked: " + Closed + "\n"},
      {"HANGUPLDAPS", platform::adsi::ADS_SERVER_DOWN,
       "LdapGate: directory " + HangUpLdapsUri + " cannot be asked: " + Closed + "\n"},
      {"OTHERNAME", platform::adsi::SEC_E_WRONG_PRINCIPAL,
       "LdapGate: directory " + OtherNameUri + " cannot be asked: StartTLS: " + ForOther + "\n"},
      {"OTHERNAMELDAPS", platform::adsi::SEC_E_WRONG_PRINCIPAL,
       "LdapGate: directory " + OtherNameLdapsUri + " cannot be asked: bind: " + ForOther + "\n"},
      {"NOTPEM", E_INVALIDARG,
       "LdapGate: section [NOTPEM] of settings file '" + Conf + "': cacert '" + NotPem +
           "' cannot be read: it holds no certificate in PEM form\n"},
  };
  for (const auto& C : Cases) {
    bool Result = true;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Authenticate(C.Domain, "alice", ldaptest::kAlicePassword, Result), C.Hr) << C.Domain;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), C.Stderr) << C.Domain;
    EXPECT_FALSE(Result) << C.Domain;
  }
  EXPECT_EQ(LiveObjects(), 0);
}
