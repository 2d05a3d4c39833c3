// The sandbox provider's endpoints, reached over HTTP on 127.0.0.1 with the workstation's own
// HTTP client: login, password change, product list, product file and the static pages.
#include "testing/sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <pugixml.hpp>

#include "app/sandbox/sandbox_endpoints.h"
#include "app/sandbox/sandbox_server.h"
#include "platform/http_client.h"
#include "platform/http_client_encoding.h"

namespace tarnwick::sandbox {
namespace {

// The identity document, built with the DOM as the workstation builds it.
std::string IdentityDocument(const std::string& provider, const std::string& subscriber,
                             const std::string& user, const std::string& password) {
  // The DOM escapes any special characters in the values. The malformed-document test sends the
  // same values without that escaping.
  pugi::xml_document document;
  pugi::xml_node node = document.append_child("root")
                            .append_child("interfaces")
                            .append_child("interface")
                            .append_child("subscriber");
  node.append_child("providerid").text().set(provider.c_str());
  node.append_child("subscriberid").text().set(subscriber.c_str());
  node.append_child("userid").text().set(user.c_str());
  node.append_child("password").text().set(password.c_str());
  std::ostringstream text;
  // Raw format with no indent writes no whitespace between the elements.
  document.save(text, "", pugi::format_raw);
  return text.str();
}

// The text of the first node the path selects, or "(none)".
std::string Text(const pugi::xml_document& document, const char* xpath) {
  // "(none)" lets a missing element be told apart from an empty one. For example, a failed login
  // has no usertype at all.
  pugi::xpath_node hit = document.select_node(xpath);
  return hit ? hit.node().text().get() : "(none)";
}

class SandboxTest : public ::testing::Test {
 protected:
  // A default argument, so the data-folder fixture can start the server with its own accounts
  // instead.
  explicit SandboxTest(SandboxData data = DefaultSandboxData()) : server_(std::move(data)) {
    server_.Start();
  }

  HttpClientResponse Send(HttpClientRequest request) { return client_->Send(request); }

  // Posts to an endpoint and parses the answer, which must be XML.
  pugi::xml_document PostXml(const std::string& path, const std::string& body,
                             std::vector<HttpHeader> headers = {}) {
    HttpClientRequest request = HttpClientRequest::Post(server_.BaseUrl() + path, body);
    // Assigning replaces the request's whole header list with the caller's.
    request.headers = std::move(headers);
    return Parse(Send(request).body);
  }
  pugi::xml_document GetXml(const std::string& path, const std::vector<FormField>& query) {
    return Parse(Send(HttpClientRequest::Get(WithQuery(server_.BaseUrl() + path, query))).body);
  }
  // A parse failure is recorded together with the body. The empty document is still returned, so
  // later lookups give "(none)".
  static pugi::xml_document Parse(const std::string& body) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(body.c_str())) << body;
    return document;
  }

  pugi::xml_document Login(const std::string& subscriber, const std::string& user,
                           const std::string& password) {
    // The provider is always DEMO. Only the subscriber, user and password vary.
    return PostXml(kLoginPath, IdentityDocument("DEMO", subscriber, user, password));
  }
  pugi::xml_document ChangePassword(const std::string& user, const std::string& old_password,
                                    const std::string& new_password,
                                    const std::string& confirmation) {
    // A form body, unlike login's XML. The Content-Type header is set explicitly so the server
    // reads it as a form.
    return PostXml(kChangePasswordPath,
                   EncodeForm({{"PID", "DEMO"},
                               {"SID", "1001"},
                               {"UID", user},
                               {"OldPass", old_password},
                               {"NewPass", new_password},
                               {"NewPass2", confirmation}}),
                   {{"Content-Type", "application/x-www-form-urlencoded"}});
  }
  // Always the officer of DEMO/1001. Only the password and the workstation's copy time vary.
  pugi::xml_document ProductIni(const std::string& password, const std::string& modified) {
    return GetXml(kProductListIniPath, {{"ProviderID", "DEMO"},
                                        {"SubscriberID", "1001"},
                                        {"UserID", "officer"},
                                        {"Password", password},
                                        {"Modified", modified}});
  }

  SandboxServer server_;
  std::unique_ptr<HttpClient> client_ = MakeCurlHttpClient();
};

TEST_F(SandboxTest, LoginAnswersEveryAccountState) {
  struct Case {
    const char* subscriber;
    const char* user;
    const char* password;
    const char* result;
    const char* code;
    const char* message;
    const char* user_type;
    const char* card_types;
  };
  // Failed logins carry no usertype and no card types. The "-3" state also has no message. The
  // admin under subscriber "0" is an Administrator with no cards. The last row's user and password
  // are full of XML and form characters, and they must survive the DOM and still log in.
  const Case cases[] = {
      {"1001", "officer", "Pass1234", "Success", "0",
       "Welcome, Ren\xC3\xA9"
       "e M\xC3\xBCller.",
       "User", "VISA MC AMEX DISC"},
      {"1001", "officer", "pass1234", "Failure", "-5", "Invalid user name or password.", "(none)",
       ""},
      {"1001", "nobody", "Pass1234", "Failure", "-5", "Invalid user name or password.", "(none)",
       ""},
      {"1001", "expiring", "Soon1234", "Success", "2", "Your password will expire in 3 days.",
       "User", "VISA MC AMEX DISC"},
      {"1001", "expired", "Old12345", "Failure", "-1", "Your password has expired.", "(none)", ""},
      {"1001", "suspended", "Pass1234", "Failure", "-2",
       "This user has been suspended. Please call your administrator.", "(none)", ""},
      {"1001", "invalid", "Pass1234", "Failure", "-3", "(none)", "(none)", ""},
      {"1002", "onhold", "Pass1234", "Failure", "-4",
       "Your company's account is on hold. Please call customer service.", "(none)", ""},
      {"1002", "clerk", "Clerk123", "Success", "0", "Welcome, Carl Clerk.", "User",
       "VISA XYZ AMEX"},
      {"0", "admin", "Admin123", "Success", "0", "Welcome, Ada Admin.", "Administrator", ""},
      {"1001", "o'neil & co", "&=+% <x1", "Success", "0", "Welcome, Owen O'Neil.", "User",
       "VISA MC AMEX DISC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " / " + c.password);
    pugi::xml_document answer = Login(c.subscriber, c.user, c.password);
    EXPECT_EQ(Text(answer, "root/result"), c.result);
    EXPECT_EQ(Text(answer, "root/code"), c.code);
    EXPECT_EQ(Text(answer, "root/message"), c.message);
    EXPECT_EQ(Text(answer, "//usertype"), c.user_type);
    std::string card_types;
    // Joins every cardtype in document order, with single spaces, so the order of the types is
    // checked too.
    for (pugi::xpath_node hit : answer.select_nodes("//cardtype")) {
      card_types += (card_types.empty() ? "" : " ") + std::string(hit.node().text().get());
    }
    EXPECT_EQ(card_types, c.card_types);
  }
}

TEST_F(SandboxTest, MalformedIdentityDocumentIsRefused) {
  // What a workstation that pastes values into the text sends for the user "o'neil & co".
  pugi::xml_document answer =
      PostXml(kLoginPath,
              "<?xml version='1.0'?><root><interfaces><interface><subscriber><providerid>DEMO"
              "</providerid><subscriberid>1001</subscriberid><userid>o'neil & co</userid><password>"
              "&=+% <x1</password></subscriber></interface></interfaces></root>");
  EXPECT_EQ(Text(answer, "root/result"), "Failure");
  EXPECT_EQ(Text(answer, "root/code"), "-9");
}

TEST_F(SandboxTest, PasswordChangeKeepsTheServersRulesThenTakesTheNewPassword) {
  struct Refusal {
    const char* old_password;
    const char* new_password;
    const char* confirmation;
    const char* message;
  };
  // Every refusal is tried on the expired account. None of them may change its password, because
  // the successful change below still uses the old one.
  const Refusal refusals[] = {
      {"Wrong123", "Fresh123", "Fresh123", "The old password is not correct."},
      {"Old12345", "Fresh123", "Fresh124", "The new password and its confirmation differ."},
      {"Old12345", "Ab1", "Ab1", "The new password must be 6 to 10 characters long."},
      {"Old12345", "Abcdefgh1234", "Abcdefgh1234",
       "The new password must be 6 to 10 characters long."},
      {"Old12345", "Abcdefgh", "Abcdefgh",
       "The new password must hold at least one letter and one digit."},
      {"Old12345", "Old12345", "Old12345", "The new password must differ from the old one."},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.new_password);
    pugi::xml_document answer =
        ChangePassword("expired", r.old_password, r.new_password, r.confirmation);
    EXPECT_EQ(Text(answer, "response/loschangepassword"), "FAILURE");
    EXPECT_EQ(Text(answer, "response/message"), r.message);
  }

  // A new password with every character a form body must encode reaches the server intact.
  const std::string fresh = "N&w =+%1";
  pugi::xml_document changed = ChangePassword("expired", "Old12345", fresh, fresh);
  EXPECT_EQ(Text(changed, "response/loschangepassword"), "SUCCESS");
  // After the change, the new password logs in with code 0. The old one gets -5, the same code as
  // a wrong password.
  EXPECT_EQ(Text(Login("1001", "expired", fresh), "root/code"), "0");
  EXPECT_EQ(Text(Login("1001", "expired", "Old12345"), "root/code"), "-5");
}

TEST_F(SandboxTest, ProductListForKnownUsersOnly) {
  // The list needs no password, only the identity.
  pugi::xml_document known =
      GetXml(kProductListXmlPath,
             {{"ProviderID", "DEMO"}, {"SubscriberID", "1001"}, {"UserID", "officer"}});
  std::vector<std::string> listed;
  for (pugi::xpath_node product : known.select_nodes("root/products/product")) {
    listed.push_back(std::string(product.node().child_value("productid")) + " " +
                     product.node().child_value("description"));
  }
  EXPECT_EQ(listed,
            (std::vector<std::string>{"101 Single Bureau Report", "102 Tri-Merge Report",
                                      "103 Rapid Rescore", "104 Pre-Qualification Report"}));

  // An unknown user still gets the products element, only empty. So the list is readable, but it
  // offers nothing.
  pugi::xml_document unknown = GetXml(
      kProductListXmlPath, {{"ProviderID", "DEMO"}, {"SubscriberID", "1001"}, {"UserID", "x"}});
  EXPECT_TRUE(unknown.select_node("root/products"));
  EXPECT_FALSE(unknown.select_node("root/products/product"));
}

TEST_F(SandboxTest, ProductFileIsSentOnlyWhenNewerThanTheWorkstationsCopy) {
  struct Case {
    const char* modified;
    bool sent;
  };
  // The server's file carries its own TimeStamp. It is sent when Modified is empty, unparsable, or
  // earlier (even by one second, or a date with no time). It is not sent when Modified is equal or
  // later; the PM case is twelve hours after the stamp.
  const Case cases[] = {
      {"", true},
      {"3/14/2024 9:30:00 AM", false},
      {"3/14/2024 9:29:59 AM", true},
      {"3/14/2024 10:00:00 AM", false},
      {"3/14/2024 9:30:00 PM", false},
      {"1/1/2024", true},
      {"not a date", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modified);
    pugi::xml_document answer = ProductIni("Pass1234", c.modified);
    // With the right password the element is always present. Empty text means the workstation's
    // copy is current.
    ASSERT_TRUE(answer.select_node("//availableproducts"));
    const std::string file = Text(answer, "//availableproducts");
    if (!c.sent) {
      EXPECT_EQ(file, "");
      continue;
    }
    // rfind at position 0 only checks the start, so this asserts the file begins with its
    // Description section.
    EXPECT_EQ(file.rfind("[Description]", 0), 0u) << file;
    // Includes the option line that marks product 103 as needing a credit card, which the order
    // tests refuse without a card.
    for (const char* line : {"TimeStamp=3/14/2024 9:30:00 AM", "[Rapid Rescore UI Options]",
                             "Options=ProductOptions.asp?ProductID=103&RequireCreditCard=Y",
                             "[Tri-Merge Report UI Options]", "[TRIMERGE GUID]",
                             "Guid={6F1C2A10-0002-4B7E-9A3C-5D2E8F7A0102}"}) {
      EXPECT_NE(file.find(line), std::string::npos) << line;
    }
  }
  // A wrong password gets no product file element: the workstation reports a failure.
  EXPECT_FALSE(ProductIni("Wrong123", "").select_node("//availableproducts"));
}

TEST_F(SandboxTest, PagesAnswerToTheirExactSpellingStaticFilesToAny) {
  struct Case {
    const char* path;
    long status;
  };
  // The two .xml spellings differ only in case and both are found. The .asp pages are found only
  // under the spelling that exists: TARNWICK/TARNWICK.ASP answers 200, while the lower-case
  // spelling of login.asp and the unknown page answer 404.
  const Case cases[] = {
      {"Tarnwick/LOSList.XML", 200}, {"TARNWICK/loslist.xml", 200}, {"TARNWICK/TARNWICK.ASP", 200},
      {"tarnwick/login.asp", 404},   {"Tarnwick/Nothing.asp", 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Send(HttpClientRequest::Get(server_.BaseUrl() + c.path)).status, c.status);
  }
  pugi::xml_document list =
      Parse(Send(HttpClientRequest::Get(server_.BaseUrl() + kLosListPath)).body);
  // The list served at kLosListPath names its first LOS and the Point help page.
  EXPECT_EQ(Text(list, "root/loslist/los/name"), "x12demo");
  EXPECT_EQ(Text(list, "//pointhelp"), "help/point.html");
}

TEST_F(SandboxTest, HostPageEmbedsTheAgentsControlWithTheIdentity) {
  // The agent's control URL with the identity, the server's URL and the host page as its query.
  const std::string control =
      WithQuery("http://127.0.0.1:8765/control", {{"ProviderID", "DEMO"},
                                                  {"SubscriberID", "1001"},
                                                  {"UserID", "o'neil & co"},
                                                  {"URL", server_.BaseUrl()},
                                                  {"PageURL", server_.BaseUrl() + kHostPagePath}});
  std::string escaped;
  // Only "&" is replaced, as it must be inside an HTML attribute. The rest of the URL is expected
  // verbatim.
  for (char c : control) escaped += c == '&' ? std::string("&amp;") : std::string(1, c);
  // The agent's address as printed (with its "/") or as typed without it.
  for (const char* agent : {"http://127.0.0.1:8765", "http://127.0.0.1:8765/"}) {
    SCOPED_TRACE(agent);
    const std::string page =
        Send(HttpClientRequest::Get(
                 WithQuery(server_.BaseUrl() + kHostPagePath,
                           {{"P", "DEMO"}, {"S", "1001"}, {"U", "o'neil & co"}, {"agent", agent}})))
            .body;
    EXPECT_NE(page.find("<iframe id=\"tarnwick\" src=\"" + escaped + "\""), std::string::npos)
        << page;
    // The user name in the page text is HTML-escaped: the apostrophe as &#39; and the ampersand as
    // &amp;.
    EXPECT_NE(page.find("user o&#39;neil &amp; co."), std::string::npos) << page;
  }
}

// The help page the dialogs' "Instructions and Help" opens is there, and names the accounts
// a newcomer tries.
TEST_F(SandboxTest, HelpPageTellsTheAccountsToTry) {
  // The path is spelled out here rather than taken from an endpoint constant.
  const HttpClientResponse reply =
      Send(HttpClientRequest::Get(server_.BaseUrl() + "kavro3help/tarnwick/frame.html"));
  EXPECT_EQ(reply.status, 200);
  for (const char* shown : {"officer", "Pass1234", "super", "Super123", "expiring", "Soon1234"}) {
    EXPECT_NE(reply.body.find(shown), std::string::npos) << shown;
  }
}

// A data folder: its accounts, products and files replace the built-in ones.
class SandboxDataFolderTest : public SandboxTest {
 protected:
  // Writes both files into the sandbox folder and loads them within this function. The result is
  // handed to the base constructor, which starts the server with it.
  static SandboxData FolderData() {
    testing::Sandbox sandbox;
    const std::filesystem::path folder = sandbox.Root();
    std::ofstream(folder / "sandbox.json") << R"({
      "subscribers": [{"provider": "ACME", "subscriber": "7", "card_types": ["AMEX"]}],
      "accounts": [{"provider": "ACME", "subscriber": "7", "user": "pat", "password": "Secret12",
                    "user_type": "Supervisor", "state": "expiring", "message": "Soon."}]
    })";
    // The file is written with CRLF line ends. The parsed answer is compared with LF line ends
    // further down.
    std::ofstream(folder / "Product.ini") << "[Description]\r\nTimeStamp=6/1/2025 8:00:00 AM\r\n";
    return LoadSandboxData(folder);
  }
  SandboxDataFolderTest() : SandboxTest(FolderData()) {}
};

TEST_F(SandboxDataFolderTest, AccountsAndProductFileComeFromTheFolder) {
  // The folder account's "expiring" state gives code 2 with the folder's own message, user type
  // and only card type.
  pugi::xml_document answer = PostXml(kLoginPath, IdentityDocument("ACME", "7", "pat", "Secret12"));
  EXPECT_EQ(Text(answer, "root/code"), "2");
  EXPECT_EQ(Text(answer, "root/message"), "Soon.");
  EXPECT_EQ(Text(answer, "//usertype"), "Supervisor");
  EXPECT_EQ(Text(answer, "//cardtype"), "AMEX");
  // The built-in officer no longer logs in, so the folder's accounts replace the built-in ones
  // rather than add to them.
  EXPECT_EQ(Text(Login("1001", "officer", "Pass1234"), "root/code"), "-5");

  auto product_file = [&](const char* modified) {
    return Text(GetXml(kProductListIniPath, {{"ProviderID", "ACME"},
                                             {"SubscriberID", "7"},
                                             {"UserID", "pat"},
                                             {"Password", "Secret12"},
                                             {"Modified", modified}}),
                "//availableproducts");
  };
  // An earlier copy gets the folder's file; a copy with the file's own stamp gets nothing.
  EXPECT_EQ(product_file("3/14/2024 9:30:00 AM"), "[Description]\nTimeStamp=6/1/2025 8:00:00 AM\n");
  EXPECT_EQ(product_file("6/1/2025 8:00:00 AM"), "");
}

TEST(SandboxDataTest, BadDataFileIsNamedInTheError) {
  testing::Sandbox sandbox;
  const std::filesystem::path folder = sandbox.Root();
  // An account holding nothing but a provider.
  std::ofstream(folder / "sandbox.json") << R"({"accounts": [{"provider": "A"}]})";
  try {
    // Must throw a std::runtime_error that names the file. Reaching the next line means nothing
    // was thrown.
    LoadSandboxData(folder);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("sandbox.json"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace tarnwick::sandbox
