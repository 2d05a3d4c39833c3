// The login exchange against the sandbox provider: the identity document, every field of the
// answer, the once-a-day expiry prompt, the forced password change and transport failures.
#include "server/login_exchange.h"

#include "server/stored_date.h"
#include "server_fixture.h"
#include "settings/user_settings.h"
#include "support/control_error.h"

namespace tarnwick {
namespace {

using sandbox::SandboxFault;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// BuildLoginXml writes its elements in one fixed order, so the whole document can be compared as a
// string. An empty LOS id leaves out the losid element altogether, and a given one goes after
// subscriber inside interface.
TEST(LoginDocumentTest, HoldsTheIdentityAndTheLosOnlyWhenGiven) {
  const SessionIdentity identity{"12", "0", "jsmith", "secret", "https://p.example/"};
  EXPECT_EQ(BuildLoginXml(identity, ""),
            "<?xml version=\"1.0\"?><root><interfaces><interface><subscriber>"
            "<providerid>12</providerid><subscriberid>0</subscriberid><userid>jsmith</userid>"
            "<password>secret</password></subscriber></interface></interfaces></root>");
  // Only the position of losid is checked here; the rest of the document matches the exact string
  // above.
  EXPECT_THAT(BuildLoginXml(identity, "point43"),
              HasSubstr("</subscriber><losid>point43</losid></interface>"));

  // Reserved characters are escaped, so the server reads back exactly what was typed.
  XmlDocument document;
  // The built text is parsed back and compared field by field, not matched as a string, so the
  // check holds whatever escape form each reserved character is given.
  ASSERT_TRUE(document.LoadXml(BuildLoginXml(testing::kReservedIdentity, "")));
  const auto subscriber = document.SelectSingleNode("root/interfaces/interface/subscriber");
  EXPECT_EQ(subscriber.child_value("providerid"), testing::kReservedIdentity.provider_id);
  EXPECT_EQ(subscriber.child_value("subscriberid"), testing::kReservedIdentity.subscriber_id);
  EXPECT_EQ(subscriber.child_value("userid"), testing::kReservedIdentity.user_id);
  EXPECT_EQ(subscriber.child_value("password"), testing::kReservedIdentity.password);
}

// ReadLoginAnswer takes the parsed answer, the table of known card codes and the session's
// subscriber id. The id is needed because provider rights come from it and not from the answer.
TEST(LoginAnswerTest, ReadsTheVerdictRightsCardTypesAndMessage) {
  // Codes in answers are matched against these keys in any letter case, so "visa", "Mc" and "AmEx"
  // all resolve.
  const CardTypeTable known = {
      {"MC", "Mastercard"}, {"VISA", "Visa"}, {"DISC", "Discover"}, {"AMEX", "American Express"}};
  using V = LoginVerdict;
  using Names = std::vector<std::string>;
  struct Case {
    std::string answer, subscriber;
    V verdict;
    bool provider_rights, supervisor_rights;
    // An answer with no cardtype element gives nullopt. One whose cardtype elements are all
    // unknown gives an empty list, as in the JCB case, so the caller can tell "no list sent" from
    // "nothing usable sent".
    std::optional<Names> card_types;
    // An answer that carries no message gets a default: kExpiringPasswordDefault when the login is
    // accepted, kInvalidAccountDefault when it is refused, and "" when the answer is unreadable.
    std::string message;
  } cases[] = {
      {"<root><result>Success</result><usertype>User</usertype></root>", "1001", V::kAccepted,
       false, false, std::nullopt, kExpiringPasswordDefault},
      // Subscriber "0" is the provider's own staff; the user type alone gives supervision.
      {"<root><result>Success</result><usertype>User</usertype></root>", "0", V::kAccepted, true,
       false, std::nullopt, kExpiringPasswordDefault},
      {"<root><result>Success</result><a><usertype>sUpErViSoR</usertype></a></root>", "1001",
       V::kAccepted, false, true, std::nullopt, kExpiringPasswordDefault},
      {"<root><result>Success</result><usertype>ADMINISTRATOR</usertype></root>", "0", V::kAccepted,
       true, true, std::nullopt, kExpiringPasswordDefault},
      // Card codes in any letter case; unknown codes left out, repeats repeated.
      {"<root><result>Success</result><cardtypes><cardtype>visa</cardtype><cardtype>Mc</cardtype>"
       "<cardtype>JCB</cardtype><cardtype>AmEx</cardtype><cardtype>VISA</cardtype></cardtypes>"
       "</root>",
       "1001", V::kAccepted, false, false, Names{"Visa", "Mastercard", "American Express", "Visa"},
       kExpiringPasswordDefault},
      {"<root><result>Success</result><cardtype>JCB</cardtype></root>", "1001", V::kAccepted, false,
       false, Names{}, kExpiringPasswordDefault},
      {"<root><result>Success</result><code>2</code><message>Expires Friday.</message></root>",
       "1001", V::kPasswordExpiring, false, false, std::nullopt, "Expires Friday."},
      // Refusals give no rights and no card types, whatever else the answer holds.
      {"<root><result>success</result><usertype>Supervisor</usertype><cardtype>MC</cardtype>"
       "</root>",
       "0", V::kRefused, false, false, std::nullopt, kInvalidAccountDefault},
      {"<root><result>Failure</result><code>-1</code></root>", "1001", V::kPasswordExpired, false,
       false, std::nullopt, kInvalidAccountDefault},
      {"<root><result>Failure</result><code>-4</code><message>On hold.</message></root>", "1001",
       V::kInvalidAccount, false, false, std::nullopt, "On hold."},
      {"<root><result>Failure</result><code>-2</code></root>", "1001", V::kInvalidAccount, false,
       false, std::nullopt, kInvalidAccountDefault},
      {"<root><result>Failure</result><code>-5</code></root>", "1001", V::kRefused, false, false,
       std::nullopt, kInvalidAccountDefault},
      {"<html><body>Service Unavailable<br></body></html>", "0", V::kUnreadable, false, false,
       std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer + " for subscriber " + c.subscriber);
    XmlDocument document;
    // The load result is ignored on purpose. The last case is not well-formed (its br is never
    // closed), so the load fails, and the reader must still report kUnreadable from the document
    // it is left with.
    document.LoadXml(c.answer);
    // Elements are found wherever they sit, as the usertype nested in a and the lone cardtype
    // under root show. Verdicts: only "Success" in that exact case accepts, and code 2 turns an
    // acceptance into kPasswordExpiring. Codes -1, -2 and -4 pick their refusals, and -5 is a
    // plain refusal.
    const LoginAnswer read = ReadLoginAnswer(document, known, c.subscriber);
    EXPECT_EQ(read.verdict, c.verdict);
    EXPECT_EQ(read.rights.ProviderRights, c.provider_rights);
    EXPECT_EQ(read.rights.SupervisorRights, c.supervisor_rights);
    EXPECT_EQ(read.accepted_card_types, c.card_types);
    EXPECT_EQ(read.message, c.message);
  }
}

// Uses the fixture's sandbox server, session, clock, store and ports unchanged.
class LoginExchangeTest : public testing::ServerFixture {};

TEST_F(LoginExchangeTest, EachAnswerSetsResultRightsCardTypesAndMessages) {
  struct Case {
    std::string subscriber, user, password;
    bool result, provider_rights, supervisor_rights;
    std::vector<std::string> card_types;  // AcceptedCardTypes afterwards
    std::string box;                      // "title|text" of the one message box, or ""
  };
  // Placed in the session before each login, so the expectations show which fields a login
  // overwrites and which it leaves.
  const std::vector<std::string> before = {"Discover"};
  const Case cases[] = {
      {"1001",
       "officer",
       "Pass1234",
       true,
       false,
       false,
       {"Visa", "Mastercard", "American Express", "Discover"},
       ""},
      // An unknown code is left out.
      {"1002", "clerk", "Clerk123", true, false, false, {"Visa", "American Express"}, ""},
      {"1001",
       "super",
       "Super123",
       true,
       false,
       true,
       {"Visa", "Mastercard", "American Express", "Discover"},
       ""},
      {"1001",
       "boss",
       "Boss1234",
       true,
       false,
       true,
       {"Visa", "Mastercard", "American Express", "Discover"},
       ""},
      // The provider's staff; an answer without card types keeps the list as it was.
      {"0", "admin", "Admin123", true, true, true, before, ""},
      {"0", "admin", "wrong", false, false, false, before, ""},
      {"1001", "officer", "wrong", false, false, false, before, ""},
      {"1001", "suspended", "Pass1234", false, false, false, before,
       "Error|This user has been suspended. Please call your administrator."},
      {"1001", "invalid", "Pass1234", false, false, false, before, "Error|Your Account is invalid"},
      {"1002", "onhold", "Pass1234", false, false, false, before,
       "Error|Your company's account is on hold. Please call customer service."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user + "/" + c.password);
    // A fresh host for each case keeps each case's message boxes separate. The ports still share
    // the fixture's files, clock, store and transport.
    TestHost host;
    ServerPorts ports{host, sandbox_.Files(), clock_, store_, transport_};
    // Provider rights follow the subscriber id: "0" gives them, as the admin case shows.
    session_.identity.subscriber_id = c.subscriber;
    LogInAs(c.user, c.password);
    // Both rights are set to true before every call, so each false expected afterwards proves that
    // the login cleared it, refusals included. A card list equal to before proves the answer
    // carried no card types.
    session_.AcceptedCardTypes = before;
    session_.Rights.ProviderRights = true;
    session_.Rights.SupervisorRights = true;
    // The queued answer is used by the one box; its title, text and flags are checked below from
    // the record.
    if (!c.box.empty()) host.ExpectMsgBox(kVbOk);
    // Passing false allows message boxes. A wrong password is refused without a box, while account
    // states (suspended, invalid, on hold) each show one critical box titled Error.
    EXPECT_EQ(ValidateLogin(session_, ports, false), c.result);
    EXPECT_EQ(session_.Rights.ProviderRights, c.provider_rights);
    EXPECT_EQ(session_.Rights.SupervisorRights, c.supervisor_rights);
    EXPECT_EQ(session_.AcceptedCardTypes, c.card_types);
    if (c.box.empty()) {
      EXPECT_TRUE(host.MessageBoxes().empty());
    } else {
      ASSERT_EQ(host.MessageBoxes().size(), 1u);
      const auto& box = host.MessageBoxes()[0];
      EXPECT_EQ(box.title + "|" + box.text, c.box);
      EXPECT_EQ(box.flags, kVbCritical);
    }
    // Checked for every case, whether or not a box was shown.
    EXPECT_TRUE(host.Failures().empty());
  }
}

// The reserved identity is sent to the live sandbox. Acceptance with no box means the server read
// back the same values the session holds.
TEST_F(LoginExchangeTest, ReservedCharactersReachTheServerIntact) {
  session_.identity = testing::kReservedIdentity;
  session_.identity.url = server_.BaseUrl();
  EXPECT_TRUE(ValidateLogin(session_, ports_, false));
  EXPECT_TRUE(host_.MessageBoxes().empty());
}

// Passing true silences every refusal: all three accounts that show a box on a normal login, the
// expired one included, are refused here without one.
TEST_F(LoginExchangeTest, ASilentRefusalShowsNothing) {
  for (const char* user : {"suspended", "invalid", "expired"}) {
    SCOPED_TRACE(user);
    // The expired account has its own password, so each refusal comes from the account's state and
    // not from a wrong password.
    LogInAs(user, user == std::string("expired") ? "Old12345" : "Pass1234");
    EXPECT_FALSE(ValidateLogin(session_, ports_, true));
  }
  // Checked once after the loop on the shared host, so a box from any of the three users fails the
  // test.
  EXPECT_TRUE(host_.MessageBoxes().empty());
}

TEST_F(LoginExchangeTest, OnlySuccessInItsExactCaseAcceptsTheLogin) {
  // The recording client returns client.answer without any network traffic and keeps each request
  // it was given, which is why the canned URL below is never contacted.
  testing::RecordingHttpClient client;
  ServerTransport transport(client);
  ServerPorts ports{host_, sandbox_.Files(), clock_, store_, transport};
  session_.identity = {"DEMO", "0", "admin", "x", "http://canned.example/"};
  // Only the last spelling is accepted. Wrong case or a leading blank is treated as a refusal and,
  // with code -3, shows "Your Account is invalid".
  for (const char* result : {"success", "SUCCESS", " Success", "Success"}) {
    SCOPED_TRACE(result);
    const bool accepted = result == std::string("Success");
    client.answer = std::string("<root><result>") + result + "</result><code>-3</code></root>";
    if (!accepted) host_.ExpectMsgBox(kVbOk, "Your Account is invalid");
    EXPECT_EQ(ValidateLogin(session_, ports, false), accepted);
    // Subscriber "0" makes provider rights follow acceptance exactly: set for "Success", cleared
    // for the other spellings.
    EXPECT_EQ(session_.Rights.ProviderRights, accepted);
  }
  // Every queued box was used, so each of the three refusals did show its box.
  EXPECT_TRUE(host_.Unused().empty());
  // The login goes to the identity's URL followed by "Tarnwick/Login.asp"; back() is the request
  // from the last pass.
  EXPECT_EQ(client.sent.back().url, "http://canned.example/Tarnwick/Login.asp");
}

// The expiry prompt: once per calendar day, never on a silent login.
class ExpiryPromptTest : public testing::ServerFixture {
 protected:
  // Each expiry test starts logged in as the account whose answer reports an expiring password.
  ExpiryPromptTest() { LogInAs("expiring", "Soon1234"); }
  // Returns "" when no prompt date has been stored yet.
  std::string PromptDate() { return store_.GetSetting("LastLogin", "PasswordPromptDate", ""); }
};

TEST_F(ExpiryPromptTest, AsksOnceEachCalendarDay) {
  host_.ExpectMsgBox(kVbNo,
                     "Your password will expire in 3 days.\r\nWould you like to update it now?");
  // The login is accepted although No was answered, since the prompt only offers a change.
  EXPECT_TRUE(ValidateLogin(session_, ports_, false));
  ASSERT_EQ(host_.MessageBoxes().size(), 1u);
  EXPECT_EQ(host_.MessageBoxes()[0].title, "Change Password?");
  EXPECT_EQ(host_.MessageBoxes()[0].flags, kVbYesNo | kVbQuestion);
  // The fixture's clock starts at 3/14/2026 9:30, and the prompt time is stored in month/day/year
  // form with a 12-hour clock.
  EXPECT_EQ(PromptDate(), "3/14/2026 9:30:00 AM");

  // Late the same day: not again.
  clock_.Set(LocalTimePoint(2026, 3, 14, 23, 59, 30));
  EXPECT_TRUE(ValidateLogin(session_, ports_, false));
  // Still one box: 23:59:30 falls on the same calendar day as the stored 9:30 prompt.
  EXPECT_EQ(host_.MessageBoxes().size(), 1u);

  // Just after midnight is another day, although not 24 hours later.
  clock_.Set(LocalTimePoint(2026, 3, 15, 0, 1));
  // The second argument needs only to appear in the box text, so part of the question is enough.
  host_.ExpectMsgBox(kVbNo, "Would you like to update it now?");
  EXPECT_TRUE(ValidateLogin(session_, ports_, false));
  EXPECT_EQ(host_.MessageBoxes().size(), 2u);
  // The stored date moves to the new prompt time, so the next day is counted from 3/15.
  EXPECT_EQ(PromptDate(), "3/15/2026 12:01:00 AM");

  // A silent login the next day neither asks nor records a prompt.
  clock_.Set(LocalTimePoint(2026, 3, 16, 8, 0));
  // A silent login is accepted without a box, and the stored date stays at 3/15, so the next
  // normal login will still ask.
  EXPECT_TRUE(ValidateLogin(session_, ports_, true));
  EXPECT_EQ(host_.MessageBoxes().size(), 2u);
  EXPECT_EQ(PromptDate(), "3/15/2026 12:01:00 AM");
  EXPECT_TRUE(host_.Unused().empty());
}

// Yes opens frmChangePassword, where the handler types the old password and the new one twice and
// presses OK; the server then confirms the change in a box.
TEST_F(ExpiryPromptTest, YesOpensThePasswordChangeAndTheLoginStandsEitherWay) {
  host_.ExpectMsgBox(kVbYes, "expire");
  host_.ExpectMsgBox(kVbOk, "Your password has been changed.");
  host_.ExpectModal("frmChangePassword", host_.TypeAndClick({{"txtOld", kNoIndex, "Soon1234"},
                                                             {"txtNew1", kNoIndex, "Fresh123"},
                                                             {"txtNew2", kNoIndex, "Fresh123"}},
                                                            "OKButton"));
  EXPECT_TRUE(ValidateLogin(session_, ports_, false));
  // After the change the session keeps the new password for later requests.
  EXPECT_EQ(session_.identity.password, "Fresh123");
  EXPECT_TRUE(host_.Unused().empty());
}

TEST_F(ExpiryPromptTest, AnUnreadablePromptDateCountsAsNeverPrompted) {
  // StoredDateDay throws on this text (see the date tests), and the prompt logic treats that as no
  // earlier prompt.
  store_.SaveSetting("LastLogin", "PasswordPromptDate", "the ides of March");
  host_.ExpectMsgBox(kVbNo, "expire");
  EXPECT_TRUE(ValidateLogin(session_, ports_, false));
  // The unreadable value is replaced by the time of the new prompt.
  EXPECT_EQ(PromptDate(), "3/14/2026 9:30:00 AM");
}

TEST_F(LoginExchangeTest, AnExpiredPasswordIsChangedThenTheLoginRepeatedSilently) {
  LogInAs("expired", "Old12345");
  // Answering OK to the expiry question is what opens the password dialog.
  host_.ExpectMsgBox(kVbOk, "Your password has expired. Please click OK to change it now");
  // The handler runs while the dialog is open. It queues the two boxes its submissions will cause,
  // then submits twice in the same form, so a refused change must leave the dialog open.
  host_.ExpectModal("frmChangePassword", [this](Form& form) {
    // The server's rules decide: a confirmation that differs is refused by it.
    host_.ExpectMsgBox(kVbOk,
                       "There was an error setting your password.\r\nThe new password "
                       "and its confirmation differ.");
    host_.ExpectMsgBox(kVbOk, "Your password has been changed.");
    host_.TypeAndClick({{"txtOld", kNoIndex, "Old12345"},
                        {"txtNew1", kNoIndex, "New12345"},
                        {"txtNew2", kNoIndex, "New54321"}},
                       "OKButton")(form);
    // The second attempt's confirmation matches, so the change is made and the dialog closes.
    host_.TypeAndClick({{"txtOld", kNoIndex, "Old12345"},
                        {"txtNew1", kNoIndex, "New12345"},
                        {"txtNew2", kNoIndex, "New12345"}},
                       "OKButton")(form);
  });
  // After the change the login is repeated and accepted with the new password.
  EXPECT_TRUE(ValidateLogin(session_, ports_, false));
  EXPECT_EQ(session_.identity.password, "New12345");
  // The first box is the expiry question itself, offering OK or Cancel with the critical icon.
  EXPECT_EQ(host_.MessageBoxes()[0].title, "Password expired!");
  EXPECT_EQ(host_.MessageBoxes()[0].flags, kVbOkCancel | kVbCritical);
  EXPECT_TRUE(host_.Unused().empty());
}

TEST_F(LoginExchangeTest, AnExpiredPasswordLeftUnchangedRefusesTheLogin) {
  LogInAs("expired", "Old12345");
  // Cancel on the question: no dialog.
  host_.ExpectMsgBox(kVbCancel, "has expired");
  EXPECT_FALSE(ValidateLogin(session_, ports_, false));
  // No modal form was shown, so Cancel on the question ends the login without opening the dialog.
  EXPECT_TRUE(host_.ModalForms().empty());
  // Cancel in the dialog: the repeated login is silent and still refused.
  host_.ExpectMsgBox(kVbOk, "has expired");
  host_.ExpectModal("frmChangePassword", host_.TypeAndClick({}, "CancelButton"));
  EXPECT_FALSE(ValidateLogin(session_, ports_, false));
  // One box from each attempt: after the dialog was cancelled, the repeated login added no box of
  // its own.
  EXPECT_EQ(host_.MessageBoxes().size(), 2u);
  // Neither path changed the stored password.
  EXPECT_EQ(session_.identity.password, "Old12345");
}

// An HTML page or an empty body is an unreadable answer and shows nothing. A hang or a refused
// connection shows an Error box even on a silent login.
TEST_F(LoginExchangeTest, TransportFailuresAreReportedEvenWhenSilentAndUnreadableAnswersAreNot) {
  const std::string port = std::to_string(server_.Port());
  struct Case {
    SandboxFault fault;
    bool stop_server;
    std::string report;  // "" for no message
  } cases[] = {
      {SandboxFault::kHtmlPage, false, ""},
      {SandboxFault::kEmptyBody, false, ""},
      {SandboxFault::kHang, false,
       "Error -2146697205: no answer from 127.0.0.1:" + port + " within "},
      {SandboxFault::kNone, true,
       "Error -2146697212: connection refused by 127.0.0.1:" + port +
           " in Send XML.ValidateLogin:Tarnwick/Login.asp"},
  };
  // A client that gives up quickly on a server that never answers.
  auto impatient = MakeCurlHttpClient({.connect_timeout = std::chrono::milliseconds(2000),
                                       .total_timeout = std::chrono::milliseconds(300)});
  // The transport wraps the quick client, so the hang case ends after about 300 ms instead of
  // waiting.
  ServerTransport transport(*impatient);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    // Each fault applies to the login page's path.
    server_.Faults().Set(c.fault, "Tarnwick/Login.asp");
    // The stopped server is the last case, since nothing in the loop starts it again.
    if (c.stop_server) server_.Stop();
    // Each fault is tried both normally and silently, so silence is shown to hide unreadable
    // answers and not transport failures.
    for (bool silent : {false, true}) {
      TestHost host;
      ServerPorts ports{host, sandbox_.Files(), clock_, store_, transport};
      if (!c.report.empty()) host.ExpectMsgBox(kVbOk);
      EXPECT_FALSE(ValidateLogin(session_, ports, silent));
      if (c.report.empty()) {
        EXPECT_TRUE(host.MessageBoxes().empty());
        continue;
      }
      ASSERT_EQ(host.MessageBoxes().size(), 1u);
      EXPECT_THAT(host.MessageBoxes()[0].text, HasSubstr(c.report));
      // Every report names where it arose, whatever the fault.
      EXPECT_THAT(host.MessageBoxes()[0].text, HasSubstr("in Send XML.ValidateLogin:"));
      EXPECT_EQ(host.MessageBoxes()[0].title, "Error");
      EXPECT_EQ(host.MessageBoxes()[0].flags, kVbCritical);
    }
    // Called after each case, so a request held by the hang fault is let go before the next fault
    // is set.
    server_.Faults().ReleaseHangs();
  }
}

// StoredDateDay reduces a stored date text to a year_month_day; any time of day in the text is
// checked and then dropped.
TEST(StoredDateTest, ReadsTheFormsOfAWindowsDateConversion) {
  using std::chrono::year_month_day;
  using namespace std::chrono_literals;
  const struct {
    const char* text;
    year_month_day day;
  } cases[] = {
      {"3/14/2026 9:30:00 AM", {2026y, std::chrono::March, 14d}},
      {"12/5/2026", {2026y, std::chrono::December, 5d}},
      {"2026-03-14 21:30", {2026y, std::chrono::March, 14d}},
      {"2026/3/14", {2026y, std::chrono::March, 14d}},
      // Two-digit years in the window 1930 to 2029.
      {"6/1/26", {2026y, std::chrono::June, 1d}},
      {"6/1/29", {2029y, std::chrono::June, 1d}},
      {"6/1/30", {1930y, std::chrono::June, 1d}},
      {"1/1/00", {2000y, std::chrono::January, 1d}},
      {"6-1-26", {2026y, std::chrono::June, 1d}},
      {"6.1.2026", {2026y, std::chrono::June, 1d}},
      // Month names, whole or in three letters, in any case.
      {"Jun 1, 2026", {2026y, std::chrono::June, 1d}},
      {"June 1 2026", {2026y, std::chrono::June, 1d}},
      {"1 June 2026", {2026y, std::chrono::June, 1d}},
      {"1-jun-26", {2026y, std::chrono::June, 1d}},
      {"Jun. 1, 2026 3:00 PM", {2026y, std::chrono::June, 1d}},
      {"2026 SEP 30", {2026y, std::chrono::September, 30d}},
      // A first number that cannot be a month is the day.
      {"13/1/2026", {2026y, std::chrono::January, 13d}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StoredDateDay(c.text), c.day);
  }
  // Each of these throws ControlError: a missing year, a day the month lacks (February 30), hour
  // 13 with PM, trailing text, words, a month name without a year, two month names, no number that
  // can be a month, a month name in another language, and month zero.
  for (const char* bad :
       {"", "3/14", "2/30/2026", "3/14/2026 13:00:00 PM", "3/14/2026 x", "the ides of March",
        "Jun 1", "Jun Jul 2026", "13/13/2026", "Juni 1, 2026", "0/1/2026"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(StoredDateDay(bad), ControlError);
  }
}

// CalendarDaysBetween returns the second day minus the first, so it is negative when the second is
// earlier. It counts across a year end: 12/31/2025 to 1/1/2026 is 1.
TEST(StoredDateTest, CountsCalendarDays) {
  EXPECT_EQ(CalendarDaysBetween(StoredDateDay("12/31/2025"), StoredDateDay("1/1/2026")), 1);
  EXPECT_EQ(CalendarDaysBetween(StoredDateDay("3/14/2026"), StoredDateDay("3/14/2026")), 0);
  EXPECT_EQ(CalendarDaysBetween(StoredDateDay("3/15/2026"), StoredDateDay("3/14/2026")), -1);
}

}  // namespace
}  // namespace tarnwick
