// The preparation after login: export folder, import and export templates, other LOSes.
#include "los/prepare_los.h"

#include <gtest/gtest.h>

#include "los/point_fixture.h"
#include "los/resources.h"
#include "platform/host_fs.h"

namespace tarnwick {
namespace {

using testing::PointInstallation;

// Every hook logs its name in calls_, so tests check which hooks ran and in what order; reload
// returns settings_, and load_los_settings returns los_settings_incomplete_, which the result
// reports inverted as LosReady.
class PrepareLosTest : public testing::SandboxTest {
 protected:
  PrepareLosResult Prepare(const PrepareLosContext& context) {
    PrepareLosHooks hooks;
    hooks.reload_user_settings = [this] {
      calls_.push_back("reload");
      return settings_;
    };
    hooks.refresh_product_file = [this] { calls_.push_back("products"); };
    hooks.load_los_settings = [this] {
      calls_.push_back("los settings");
      return los_settings_incomplete_;
    };
    hooks.disable_scan_timer = [this] { calls_.push_back("timer off"); };
    hooks.close_browser_window = [this] { calls_.push_back("close window"); };
    hooks.show_message = [this](const std::string& text, const std::string& title,
                                LosMessageIcon icon) {
      calls_.push_back("message");
      messages_.push_back({text, title, icon});
    };
    return PrepareLos(sandbox_.Files(), context, hooks);
  }

  // DiscoverPointEnvironment reads the sandbox, so a PointInstallation must exist before this is
  // called.
  PrepareLosContext PointContext() {
    return {.install_dir = "C:\\Program Files\\Tarnwick\\",
            .provider_id = "400",
            .user_id = "jdoe",
            .point = DiscoverPointEnvironment(sandbox_.Files())};
  }

  std::string Bytes(const std::string& path) {
    return sandbox_.Files().ReadFile(path).value_or("<none>");
  }

  struct Message {
    std::string text, title;
    LosMessageIcon icon;
  };
  LosUserSettings settings_{.LOS = "point36", .InterfaceFile = "kavronet.vnd"};
  bool los_settings_incomplete_ = false;
  std::vector<std::string> calls_;
  std::vector<Message> messages_;
  // Install folder plus provider id: the common export folder.
  const std::string kExport = "C:\\Program Files\\Tarnwick\\400\\";
};

// The credit folder starts with the other version's template under the vendor's name, plus a stale
// TELMARO.EXP order. Version 4.2 gets KAVRONET.EXP with the IMP and NEWIMP import templates; 4.3,
// 5.2 and 5.3 get KAVRONET2.EXP, KAVRO2.IMP and KAVRO2NEW.IMP, the template also in the service
// folder. The scan timer goes off before the message, the browser window closes after it, and the
// stale order is deleted.
TEST(PrepareLosVersionTest, WritesTheTemplatesOfThePointVersion) {
  const std::string first_text =
      "Your export template file was incorrect for this version of Point. YOUR TEMPLATE HAS "
      "NOW BEEN UPDATED. ";
  const std::string second_text =
      "If you had exported a file from Point, please re-export that credit request since the "
      "exported file may not be valid.";
  struct Case {
    const char* version;
    bool is43;
  };
  for (const Case& c :
       {Case{"4.2", false}, Case{"4.3", true}, Case{"5.2", true}, Case{"5.3", true}}) {
    SCOPED_TRACE(c.version);
    testing::Sandbox sandbox;
    PointInstallation install(sandbox, {.version = c.version});
    // The other Point version's template under the chosen name, and an order made through it.
    sandbox.Files().WriteFile(install.CreditDir() + "KAVRONET.EXP",
                              *ResourceBytes(c.is43 ? "KAVRONET.EXP" : "KAVRONET2.EXP"));
    sandbox.Write("drive_c/Program Files/Tarnwick/400/TELMARO.EXP", "stale order");

    std::vector<std::string> calls;
    std::vector<std::string> texts;
    PrepareLosHooks hooks{
        .reload_user_settings = [] { return LosUserSettings{.InterfaceFile = "kavronet.vnd"}; },
        .disable_scan_timer = [&] { calls.push_back("timer off"); },
        .close_browser_window = [&] { calls.push_back("close window"); },
        .show_message =
            [&](const std::string& text, const std::string& title, LosMessageIcon icon) {
              EXPECT_EQ(title, "Incompatible Template Found");
              EXPECT_EQ(icon, LosMessageIcon::kExclamation);
              calls.push_back("message");
              texts.push_back(text);
            }};
    PrepareLosContext context{.install_dir = "C:\\Program Files\\Tarnwick\\",
                              .provider_id = "400",
                              .user_id = "jdoe",
                              .point = DiscoverPointEnvironment(sandbox.Files())};
    PrepareLosResult result = PrepareLos(sandbox.Files(), context, hooks);

    const std::string folder = "C:\\Program Files\\Tarnwick\\400\\";
    EXPECT_TRUE(result.ScanReady);
    EXPECT_EQ(result.ExportFolder, folder);
    EXPECT_EQ(sandbox.Files().ReadFile(folder + "KAVRO.IMP"),
              ResourceBytes(c.is43 ? "KAVRO2.IMP" : "IMP"));
    EXPECT_EQ(sandbox.Files().ReadFile(folder + "KAVRONEW.IMP"),
              ResourceBytes(c.is43 ? "KAVRO2NEW.IMP" : "NEWIMP"));
    const auto export_template = ResourceBytes(c.is43 ? "KAVRONET2.EXP" : "KAVRONET.EXP");
    EXPECT_EQ(sandbox.Files().ReadFile(install.CreditDir() + "kavronet.EXP"), export_template);
    if (c.is43) {
      EXPECT_EQ(sandbox.Files().ReadFile(install.ServiceDir() + "kavronet.EXP"), export_template);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"timer off", "message", "close window"}));
    // The two message parts are joined by a newline only for the versions that use the
    // KAVRONET2.EXP template.
    EXPECT_EQ(texts, std::vector<std::string>{first_text + (c.is43 ? "\n" : "") + second_text});
    EXPECT_FALSE(sandbox.Files().IsFile(folder + "TELMARO.EXP"));
  }
}

// A first install shows nothing and calls only reload and products; LosReady stays empty for
// Point, and a template patched afterwards is not replaced at the next login.
TEST_F(PrepareLosTest, FirstInstallIsSilentAndAPatchedTemplateSurvivesTheNextLogin) {
  PointInstallation install(sandbox_, {.version = "5.3"});
  auto context = PointContext();
  PrepareLosResult result = Prepare(context);
  EXPECT_TRUE(result.ScanReady);
  EXPECT_FALSE(result.LosReady.has_value());
  EXPECT_EQ(calls_, (std::vector<std::string>{"reload", "products"}));
  EXPECT_EQ(Bytes(install.ServiceDir() + "kavronet.EXP"), *ResourceBytes("KAVRONET2.EXP"));

  // The options dialog patches the vendor's template; the next login keeps it.
  PatchInterfaceFiles(sandbox_.Files(), context.point, "kavronet.vnd", "https://credit.example/",
                      kExport, [](auto&&...) { ADD_FAILURE() << "patch failed"; });
  // The patch's message callback fails the test on any message, and the patched template must
  // differ from the stock one for the check below to mean anything.
  std::string patched = Bytes(install.CreditDir() + "kavronet.EXP");
  ASSERT_NE(patched, *ResourceBytes("KAVRONET2.EXP"));
  calls_.clear();
  EXPECT_TRUE(Prepare(context).ScanReady);
  EXPECT_EQ(calls_, (std::vector<std::string>{"reload", "products"}));
  EXPECT_EQ(Bytes(install.CreditDir() + "kavronet.EXP"), patched);
}

// With no vendor file chosen, the existing export template is left as it is and none is written to
// the service folder, but the import templates are still written.
TEST_F(PrepareLosTest, NoVendorChosenInstallsNoExportTemplate) {
  PointInstallation install(sandbox_, {.version = "4.3"});
  sandbox_.Files().WriteFile(install.CreditDir() + "KAVRONET.EXP", "old template");
  settings_.InterfaceFile = "";
  EXPECT_TRUE(Prepare(PointContext()).ScanReady);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(Bytes(install.CreditDir() + "KAVRONET.EXP"), "old template");
  EXPECT_FALSE(sandbox_.Files().IsFile(install.ServiceDir() + "kavronet.EXP"));
  EXPECT_TRUE(sandbox_.Files().IsFile(kExport + "KAVRO.IMP"));
}

// Without the common export folder the user id adds one folder level.
TEST_F(PrepareLosTest, EachUserGetsAFolderWithoutTheCommonExportFolder) {
  PointInstallation install(sandbox_);
  settings_.UseCommonExportDir = false;
  PrepareLosResult result = Prepare(PointContext());
  EXPECT_EQ(result.ExportFolder, kExport + "jdoe\\");
  EXPECT_TRUE(sandbox_.Files().IsFile(kExport + "jdoe\\KAVRO.IMP"));
}

// A LOS other than Point also loads its link settings; LosReady is the inverse of the incomplete
// flag, and no export folder or template is made.
TEST_F(PrepareLosTest, OtherLosLoadsItsLinkSettingsOnly) {
  PointInstallation install(sandbox_);
  settings_.LOS = "acmelos";
  for (bool incomplete : {true, false}) {
    SCOPED_TRACE(incomplete);
    calls_.clear();
    los_settings_incomplete_ = incomplete;
    PrepareLosResult result = Prepare(PointContext());
    EXPECT_TRUE(result.ScanReady);
    EXPECT_EQ(result.LosReady, !incomplete);
    EXPECT_EQ(calls_, (std::vector<std::string>{"reload", "products", "los settings"}));
  }
  EXPECT_FALSE(sandbox_.Files().IsDirectory(kExport));
  EXPECT_FALSE(sandbox_.Files().IsFile(install.CreditDir() + "kavronet.EXP"));
}

// A failure sends one message and leaves ScanReady false: a folder that cannot be made gives an
// untitled message with no icon.
TEST_F(PrepareLosTest, FailuresLeaveScanningOff) {
  // A drive that does not exist.
  auto context = PointContext();
  context.install_dir = "Q:\\Tarnwick\\";
  PrepareLosResult result = Prepare(context);
  EXPECT_FALSE(result.ScanReady);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, "Cant create directory Q:\\Tarnwick\\400\\");
  EXPECT_EQ(messages_[0].title, "");
  EXPECT_EQ(messages_[0].icon, LosMessageIcon::kNone);

  // An import template that cannot be written: a folder stands in its place.
  messages_.clear();
  // A directory at the import template's path makes its write fail, giving error 75 with the place
  // it happened at the end of the text.
  std::filesystem::create_directories(*sandbox_.Files().ToHost(kExport + "KAVRO.IMP") / "x");
  result = Prepare(PointContext());
  EXPECT_FALSE(result.ScanReady);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].title, "An Error has occurred");
  EXPECT_EQ(messages_[0].icon, LosMessageIcon::kCritical);
  EXPECT_TRUE(messages_[0].text.starts_with("Error 75: Path/File access error: cannot write "))
      << messages_[0].text;
  EXPECT_TRUE(messages_[0].text.ends_with(" in ImportTemplates.PrepareLos:FileSystem"))
      << messages_[0].text;
}

}  // namespace
}  // namespace tarnwick
