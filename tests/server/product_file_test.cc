// The product file: refreshed from the server only when newer and only with a real product
// file, failures reported by step, and the three reads an order makes of it.
#include "server/product_file.h"

#include "platform/file_primitives.h"
#include "platform/host_fs.h"
#include "server_fixture.h"
#include "support/control_error.h"
#include "ui/controls.h"

namespace tarnwick {
namespace {

using sandbox::SandboxFault;
using ::testing::ElementsAre;

class ProductFileTest : public testing::ServerFixture {
 protected:
  std::string Copy() {
    return sandbox_.Files().ReadFile(ProductIniFile(session_)).value_or("<none>");
  }
  void WriteCopy(const std::string& text) {
    sandbox_.Files().WriteFile(ProductIniFile(session_), text);
  }
  // The server's product file as the copy holds it: the XML parser turns the line ends of
  // the answer's text into line feeds, as every XML parser must.
  std::string ServerFile() {
    return LineFeeds(server_.State().Read(
        [](const sandbox::SandboxData& data) { return sandbox::ProductIniText(data); }));
  }
  // Erases the carriage return of each CR LF pair and keeps any lone CR; "a\r\nb" becomes "a\nb".
  static std::string LineFeeds(std::string text) {
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
      text.erase(at, 1);
    }
    return text;
  }
};

TEST_F(ProductFileTest, TheCopyIsReplacedOnlyWhenTheServerHasANewerOne) {
  // The first download reports no error (nullopt) and writes the server's file as the copy.
  EXPECT_EQ(DownloadINIProductList(session_, ports_), std::nullopt);
  EXPECT_EQ(Copy(), ServerFile());

  // Same time stamp: the server sends nothing and a local note survives.
  WriteCopy(ServerFile() + "; kept\n");
  DownloadINIProductList(session_, ports_);
  EXPECT_EQ(Copy(), ServerFile() + "; kept\n");

  // A later time stamp makes the server's file newer. The last product is also dropped, so the
  // replaced copy visibly differs from the old one.
  server_.State().Change([](sandbox::SandboxData& data) {
    data.product_timestamp = "3/15/2024 8:00:00 AM";
    data.products.pop_back();
  });
  DownloadINIProductList(session_, ports_);
  EXPECT_EQ(Copy(), ServerFile());
  EXPECT_TRUE(host_.MessageBoxes().empty());
}

// A served text is written only if it begins with a Description section header, in any letter
// case; leading blanks or other text mean nothing is written.
TEST_F(ProductFileTest, OnlyAnAnswerStartingWithTheDescriptionSectionIsWritten) {
  struct Case {
    std::string served;
    bool written;
  } cases[] = {
      {"[DESCRIPTION]\r\nTimeStamp=1/1/2030\r\n", true},
      {"[description]", true},
      {"  [Description]\r\nTimeStamp=1/1/2030\r\n", false},
      {"No newer product file.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.served);
    // Each case starts from the same copy, so a case that writes nothing leaves a text that
    // differs from the served one.
    WriteCopy("[Description]\r\nTimeStamp=3/14/2024 9:30:00 AM\r\n");
    server_.State().Change([&c](sandbox::SandboxData& data) { data.product_ini = c.served; });
    DownloadINIProductList(session_, ports_);
    // The written copy has line feeds, so it is compared with the served text converted by
    // LineFeeds.
    EXPECT_EQ(Copy() == LineFeeds(c.served), c.written);
  }
  EXPECT_TRUE(host_.MessageBoxes().empty());
}

// ReadNewerProductFile finds availableproducts at any depth and reads plain text or CDATA alike.
// It returns the text only when it starts with a Description header; a leading blank or empty
// content gives nullopt.
TEST(ProductFileAnswerTest, OnlyAProductFileIsNewer) {
  struct Case {
    std::string answer;
    std::optional<std::string> newer;
  } cases[] = {
      {"<root><availableproducts>[Description]\nTimeStamp=1/1/2030</availableproducts></root>",
       "[Description]\nTimeStamp=1/1/2030"},
      {"<x><y><availableproducts><![CDATA[[DESCRIPTION]]]></availableproducts></y></x>",
       "[DESCRIPTION]"},
      {"<root><availableproducts> [Description]</availableproducts></root>", std::nullopt},
      {"<root><availableproducts/></root>", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    XmlDocument document;
    ASSERT_TRUE(document.LoadXml(c.answer));
    EXPECT_EQ(ReadNewerProductFile(document), c.newer);
  }
  XmlDocument refused;
  ASSERT_TRUE(refused.LoadXml("<root><result>Failure</result></root>"));
  // try and catch are used instead of EXPECT_THROW so that the error's number can be checked.
  try {
    ReadNewerProductFile(refused);
    ADD_FAILURE() << "an answer without the product file was read";
  } catch (const ControlError& error) {
    EXPECT_EQ(error.Number(), 91);
  }
}

TEST_F(ProductFileTest, TheCopyIsWindows1252Text) {
  server_.State().Change([](sandbox::SandboxData& data) {
    data.product_ini = "[Description]\r\nTimeStamp=1/1/2030\r\n[Crédit € GUID]\r\nGuid=g1\r\n";
  });
  DownloadINIProductList(session_, ports_);
  // The copy is Windows-1252: é is the byte E9 and € the byte 80. The literal is split after \xE9,
  // since otherwise the escape would also take in the hex digit "d".
  EXPECT_EQ(Copy(),
            "[Description]\nTimeStamp=1/1/2030\n[Cr\xE9"
            "dit \x80 GUID]\nGuid=g1\n");
  // Looking up a UTF-8 section name finds the section, so the INI reader converts between the two
  // encodings.
  EXPECT_EQ(GetIniValue(sandbox_.Files(), ProductIniFile(session_), "Crédit € GUID", "Guid", ""),
            "g1");
}

// Failures come back as "number: text in function.step" and show no box, and the copy written
// before each case stays as it was.
TEST_F(ProductFileTest, FailuresAreReportedByStepAndLeaveTheCopy) {
  struct Case {
    std::function<void()> arrange;
    std::string message;
  } cases[] = {
      {[this] { server_.Faults().Set(SandboxFault::kHtmlPage); },
       "-1004: Error Downloading Product List in DownloadINIProductList.LoadResponse"},
      // Refused by the server: the answer has no product file element.
      {[this] { session_.identity.password = "wrong"; },
       "91: Error Downloading Product List in DownloadINIProductList.ParseResponse"},
      {[this] { server_.Stop(); },
       "-1004: Error Downloading Product List in DownloadINIProductList.LoadResponse"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    WriteCopy("[Description]\r\nTimeStamp=1/1/2001\r\n");
    TestHost host;
    ServerPorts ports{host, sandbox_.Files(), clock_, store_, transport_};
    // Faults are cleared before each case, so a fault set by an earlier case does not carry over.
    // The stopped server is the last case.
    server_.Faults().Clear();
    c.arrange();
    EXPECT_EQ(DownloadINIProductList(session_, ports), c.message);
    EXPECT_TRUE(host.MessageBoxes().empty());
    EXPECT_EQ(Copy(), "[Description]\r\nTimeStamp=1/1/2001\r\n");
  }
}

TEST_F(ProductFileTest, AnInstallFolderThatCannotBeWrittenIsReportedAtSaveINI) {
  session_.InstallDir = "C:\\Missing\\";
  // The download and parse steps succeed; only the write fails, reported as 75 at SaveINI.
  EXPECT_EQ(DownloadINIProductList(session_, ports_),
            "75: Error Downloading Product List in DownloadINIProductList.SaveINI");
}

TEST_F(ProductFileTest, ThePasswordInTheQueryArrivesAsTyped) {
  session_.identity = testing::kReservedIdentity;
  session_.identity.url = server_.BaseUrl();
  DownloadINIProductList(session_, ports_);
  // A copy equal to the server's file shows that the server accepted the reserved password sent in
  // the query.
  EXPECT_EQ(Copy(), ServerFile());
}

// The product name is the text after "REF~55~" up to the next "\r". CheckProductGuid then needs a
// non-empty Guid in the "<name> GUID" section, or it throws kErrProductMissing.
TEST_F(ProductFileTest, OrdersNameTheirProductAfterTheMarker) {
  // SINGLE has a Guid, TRIMERGE's is empty, and there is no section for UNKNOWN or the empty name.
  WriteCopy("[SINGLE GUID]\r\nGuid={1}\r\n[TRIMERGE GUID]\r\nGuid=\r\n");
  struct Case {
    std::string order;
    std::string name;
    long error;  // of CheckProductGuid, 0 for none
  } cases[] = {
      {"ST~833~0001\r\nREF~55~SINGLE\r\nSE~4\r\n", "SINGLE", 0},
      {"REF~55~TRIMERGE\r", "TRIMERGE", kErrProductMissing},
      {"REF~55~UNKNOWN\r", "UNKNOWN", kErrProductMissing},
      {"REF~55~\r", "", kErrProductMissing},
      // The letter case of the marker matters.
      {"ref~55~SINGLE\r", "", 0},
      {"no product here", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    EXPECT_EQ(ProductNameFromOrder(c.order), c.name);
    try {
      CheckProductGuid(sandbox_.Files(), session_, c.order);
      EXPECT_EQ(c.error, 0);
    } catch (const ControlError& error) {
      EXPECT_EQ(error.Number(), c.error);
      EXPECT_EQ(error.Description(), "Product is missing or truncated");
    }
  }
  // A name with no carriage return after it cannot be read.
  EXPECT_THROW(ProductNameFromOrder("REF~55~SINGLE"), ControlError);
  EXPECT_THROW(CheckProductGuid(sandbox_.Files(), session_, "REF~55~SINGLE"), ControlError);
  // An empty name looks up the section "[ GUID]", so once that section has a Guid the order
  // passes.
  WriteCopy("[ GUID]\r\nGuid={0}\r\n");
  EXPECT_NO_THROW(CheckProductGuid(sandbox_.Files(), session_, "REF~55~\r"));
}

// The order panel's card fields that ApplyProductOptions changes.
class ProductOptionsTest : public ProductFileTest {
 protected:
  // The name box starts filled so that the colour test can tell a filled box from an empty one.
  ProductOptionsTest() { fields_.txtCCName.SetText("R. Reserved"); }
  // The callback counts how many times the card fields were laid out.
  bool Apply(const std::string& description) {
    return ApplyProductOptions(sandbox_.Files(), fields_, session_, description,
                               [this] { layouts_++; });
  }
  Control& Get(const char* name) { return *panel_.Find(name); }

  Form panel_{"MainForm", nullptr};
  // The fields refer to controls owned by panel_, which is why panel_ is declared first.
  ProductCardFields fields_{.txtCCAcount = panel_.Add<TextBox>("txtCCAcount"),
                            .txtCCName = panel_.Add<TextBox>("txtCCName"),
                            .chkUseCreditCard = panel_.Add<CheckBox>("chkUseCreditCard"),
                            .frmCC = panel_.Add<Frame>("frmCC")};
  int layouts_ = 0;
};

// The option is read from the part after ".asp?", split on "&". The key and ".asp" must match in
// exact case, while the value "y" counts in any case. When the reading stops at a part without
// "=", the fields are not laid out again.
TEST_F(ProductOptionsTest, TheProductsOptionsDecideWhetherACardIsRequired) {
  struct Case {
    std::string options;
    bool requires_card;
    bool laid_out;
  } cases[] = {
      {"x.asp?a=1&RequireCreditCard=y", true, true},
      {"x.asp?RequireCreditCard=N", false, true},
      {"RequireCreditCard=Y", false, true},
      {"x.ASP?RequireCreditCard=Y", false, true},
      {"x.asp?requirecreditcard=Y", false, true},
      // A part without "=" ends the reading, keeping what was found before it.
      {"x.asp?RequireCreditCard=Y&broken", true, false},
      {"x.asp?broken&RequireCreditCard=Y", false, false},
      {"", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    // Both descriptions share their first 20 characters, and so their section.
    WriteCopy("[Single Bureau Report UI Options]\r\nOptions=" + c.options + "\r\n");
    layouts_ = 0;
    // "Single Bureau Report" is exactly 20 characters, so both descriptions read the same section.
    EXPECT_EQ(Apply("Single Bureau Report"), c.requires_card);
    EXPECT_EQ(Apply("Single Bureau Report, Joint"), c.requires_card);
    // Two calls to Apply, so two layouts when the reading completes and none when it stops early.
    EXPECT_EQ(layouts_, c.laid_out ? 2 : 0);
    // The checkbox and the card frame are opposites: the checkbox shows only when a card is not
    // required.
    EXPECT_EQ(Get("chkUseCreditCard").Visible(), !c.requires_card);
    EXPECT_EQ(Get("frmCC").Visible(), c.requires_card);
  }
}

TEST_F(ProductOptionsTest, TheCardChoiceFollowsTheSettingsAndLocks) {
  WriteCopy("");
  session_.Settings.PromptForCreditCard = true;
  // An empty product file requires no card, so the choice falls to the settings.
  EXPECT_FALSE(Apply("Tri-Merge Report"));
  EXPECT_TRUE(Get("chkUseCreditCard").Visible());
  EXPECT_TRUE(panel_.Get<CheckBox>("chkUseCreditCard").Checked());
  EXPECT_TRUE(Get("frmCC").Visible());
  // An empty card box is marked yellow, a filled one white.
  EXPECT_EQ(Get("txtCCAcount").BackColor(), kColorYellow);
  EXPECT_EQ(Get("txtCCName").BackColor(), kColorWhite);

  // With prompting off the box is left unchecked and the card frame is hidden.
  session_.Settings.PromptForCreditCard = false;
  Apply("Tri-Merge Report");
  EXPECT_FALSE(panel_.Get<CheckBox>("chkUseCreditCard").Checked());
  EXPECT_FALSE(Get("frmCC").Visible());

  // FCC hides the choice altogether.
  session_.Settings.FCC = true;
  Apply("Tri-Merge Report");
  EXPECT_FALSE(Get("chkUseCreditCard").Visible());
}

}  // namespace
}  // namespace tarnwick
