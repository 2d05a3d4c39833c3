// LOS.ini: loading the current LOS's link settings and recording the user's choice.
#include "settings/los_settings.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "platform/host_fs.h"
#include "settings/los_state.h"
#include "settings/session_identity.h"
#include "testing/sandbox.h"
#include "testing/test_host.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using ::testing::IsEmpty;

// "%I%" in a text stands for the install directory of the case.
std::string Expand(std::string text, const std::string& install_dir) {
  // Searches from the start after each replacement until no "%I%" is left.
  for (size_t at; (at = text.find("%I%")) != std::string::npos;) text.replace(at, 3, install_dir);
  return text;
}

// Only these seven fields of the settings can hold paths or commands, so only they are expanded.
LosLinkSettings Expand(LosLinkSettings s, const std::string& install_dir) {
  for (std::string* field : {&s.ExportFolder, &s.ImportFolder, &s.ScanPath, &s.ScanFile,
                             &s.PostlinkCommand, &s.SetupCommand, &s.PrelinkCommand}) {
    *field = Expand(*field, install_dir);
  }
  return s;
}

// What an earlier load left.
const LosLinkSettings kEarlier{"C:\\Old\\Export\\", "C:\\Old\\Import\\", "C:\\Old\\Scan\\",
                               "old.833",           "old\\post.exe",     "old\\setup.exe",
                               "old\\pre.exe"};

// The sections of an LOS of type ABC as its setup package writes them, with the blanks,
// letter cases, quotes, comments and stray lines such files carry.
constexpr const char* kAbcSettings =
    "; written by the ABC setup package\r\n"
    "[ABC Settings]\r\n"
    "PreLink Export Path=%I%Export\\\r\n"
    "  PostLink Import Path =  %I%Import\\  \r\n"
    "Scan Path=\"%I%Scan\\\"\r\n"
    "this line has no value\r\n"
    "scan file=*.833\r\n"
    "\r\n";

class LosSettingsTest : public testing::SandboxTest {
 protected:
};

TEST_F(LosSettingsTest, TheLoadFollowsTheFileAndStopsAtTheFirstGap) {
  struct Case {
    std::string label;
    std::optional<std::string> ini;  // LOS.ini; nullopt: none
    std::vector<std::string> files;  // made in the install directory first
    bool incomplete;
    LosLinkSettings settings;
  };
  // With no LOS type, export, import, postlink and prelink are cleared. Scan path, scan file and
  // setup keep what the earlier load left.
  const LosLinkSettings kNothingRead{
      "", "", kEarlier.ScanPath, kEarlier.ScanFile, "", kEarlier.SetupCommand, ""};
  // What the ABC Settings section yields once blanks and quotes are trimmed. Keys such as "scan
  // file" match without case.
  const LosLinkSettings kFolders{"%I%Export\\", "%I%Import\\", "%I%Scan\\", "*.833", "", "", ""};
  auto with = [&](std::string post, std::string setup, std::string pre) {
    LosLinkSettings s = kFolders;
    s.PostlinkCommand = std::move(post);
    s.SetupCommand = std::move(setup);
    s.PrelinkCommand = std::move(pre);
    return s;
  };
  // A lowercase section name, key and blanks around the value show that these are matched without
  // case and trimmed.
  const std::string kCurrent = "[current los]\nLOSFILETYPE =  ABC \n";
  const std::string kPrograms =
      "[ABC Postlink]\r\nCommand1=bin\\post.exe\r\n[ABC Setup]\r\nCommand1=bin\\setup.exe\r\n"
      "[ABC Prelink]\r\nCommand1=bin\\pre.exe\r\n[ABC Install]\r\nDate=3/1/2024\r\n";
  // bin/setup.exe is never made, yet "complete" reads the setup command, so the load does not
  // require that program to exist.
  const std::vector<std::string> kAll = {"Scan/", "bin/post.exe", "bin/pre.exe"};

  const Case cases[] = {
      {"no LOS.ini", std::nullopt, {}, false, kNothingRead},
      {"no LOS type", std::string("[Current LOS]\r\n\r\n") + kAbcSettings + kPrograms, kAll, false,
       kNothingRead},
      {"empty LOS type", "[Current LOS]\r\nLOSFILETYPE=\r\n" + std::string(kAbcSettings), kAll,
       false, kNothingRead},
      {"complete", kCurrent + kAbcSettings + kPrograms, kAll, false,
       with("bin\\post.exe", "bin\\setup.exe", "bin\\pre.exe")},
      {"program names in another case",
       kCurrent + kAbcSettings + kPrograms,
       {"Scan/", "BIN/POST.EXE", "BIN/Pre.Exe"},
       false,
       with("bin\\post.exe", "bin\\setup.exe", "bin\\pre.exe")},
      {"missing postlink stops before setup and prelink",
       kCurrent + kAbcSettings + kPrograms,
       {"Scan/", "bin/pre.exe"},
       true,
       with("bin\\post.exe", kEarlier.SetupCommand, "")},
      {"no postlink is fine",
       kCurrent + kAbcSettings + "[ABC Prelink]\r\nCommand1=bin\\pre.exe\r\n", kAll, false,
       with("", "", "bin\\pre.exe")},
      {"empty prelink",
       kCurrent + kAbcSettings +
           "[ABC Setup]\r\nCommand1=bin\\setup.exe\r\n[ABC Prelink]\r\n"
           "Command1=\r\n",
       kAll, true, with("", "bin\\setup.exe", "")},
      {"missing prelink",
       kCurrent + kAbcSettings + kPrograms,
       {"Scan/", "bin/post.exe"},
       true,
       with("bin\\post.exe", "bin\\setup.exe", "bin\\pre.exe")},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case gets its own folder, so files made for one case cannot satisfy another.
    const std::string install_dir = fmt::format("C:\\Case{}\\", ++number);
    const fs::path folder = sandbox_.DriveC() / fmt::format("Case{}", number);
    fs::create_directories(folder);
    if (c.ini) sandbox_.Write(folder / "LOS.ini", Expand(*c.ini, install_dir));
    for (const std::string& file : c.files) {
      // A trailing slash marks a folder. Anything else is written as a small file whose content
      // does not matter.
      if (file.back() == '/') {
        fs::create_directories(folder / file);
      } else {
        sandbox_.Write(folder / file, "#!/bin/sh\n");
      }
    }

    // Starting from kEarlier shows which fields the load overwrites and which it leaves alone.
    LosLinkSettings settings = kEarlier;
    const LosSettingsLoad load = LoadLosSettings(sandbox_.Files(), install_dir, settings);
    EXPECT_EQ(load.incomplete, c.incomplete);
    EXPECT_EQ(load.error, std::nullopt);
    EXPECT_EQ(settings, Expand(c.settings, install_dir));
    // The LOS's export and import folders are made when they are read.
    EXPECT_EQ(fs::is_directory(folder / "Export"), !settings.ExportFolder.empty());
    EXPECT_EQ(fs::is_directory(folder / "Import"), !settings.ImportFolder.empty());
  }
}

// A scan path that does not exist, an empty one and a missing line all give the same error. Scan
// File comes before the scan line in the file yet is not read. So settings are read in a fixed
// order of keys, not in file order. The import folder is made, but the missing scan folder is not.
TEST_F(LosSettingsTest, AScanFolderThatIsNotThereIsAnError) {
  const std::string install_dir = "C:\\Program Files\\Tarnwick\\";
  for (const std::string scan_line : {"Scan Path=C:\\ABC\\Nowhere\\", "Scan Path=", ""}) {
    SCOPED_TRACE(scan_line);
    sandbox_.Write(
        "drive_c/Program Files/Tarnwick/LOS.ini",
        "[Current LOS]\r\nLOSFILETYPE=ABC\r\n[ABC Settings]\r\n"
        "PreLink Export Path=C:\\ABC\\Export\\\r\nPostLink Import Path=C:\\ABC\\Import\\"
        "\r\nScan File=order.833\r\n" +
            scan_line +
            "\r\n[ABC Prelink]\r\nCommand1=pre.exe\r\n[ABC Setup]\r\nCommand1=s.exe\r\n");
    LosLinkSettings settings = kEarlier;
    const LosSettingsLoad load = LoadLosSettings(sandbox_.Files(), install_dir, settings);
    EXPECT_TRUE(load.incomplete);
    EXPECT_EQ(load.error,
              "Error -1024: Scan/Prelink Import directory does not exist or the path is not valid "
              "in Tarnwick");
    // What was read before the error stays; nothing after it is read.
    EXPECT_EQ(settings.ExportFolder, "C:\\ABC\\Export\\");
    EXPECT_EQ(settings.ImportFolder, "C:\\ABC\\Import\\");
    EXPECT_EQ(settings.ScanFile, kEarlier.ScanFile);
    EXPECT_EQ(settings.SetupCommand, kEarlier.SetupCommand);
    EXPECT_EQ(settings.PrelinkCommand, "");
    EXPECT_TRUE(fs::is_directory(sandbox_.DriveC() / "ABC" / "Import"));
    EXPECT_FALSE(fs::exists(sandbox_.DriveC() / "ABC" / "Nowhere"));
  }
}

TEST_F(LosSettingsTest, ReloadingSetsLosReadyToTheNegation) {
  const std::string install_dir = "C:\\Program Files\\Tarnwick\\";
  LosState state;
  // No LOS.ini: nothing to load counts as complete.
  EXPECT_FALSE(ReloadLosLink(sandbox_.Files(), install_dir, state).incomplete);
  EXPECT_TRUE(state.LosReady);
  sandbox_.Write("drive_c/Program Files/Tarnwick/LOS.ini",
                 "[Current LOS]\r\nLOSFILETYPE=ABC\r\n[ABC Settings]\r\nScan Path=C:\\\r\n");
  EXPECT_TRUE(ReloadLosLink(sandbox_.Files(), install_dir, state).incomplete);
  EXPECT_FALSE(state.LosReady);
  EXPECT_EQ(state.link.ScanPath, "C:\\");
}

TEST_F(LosSettingsTest, TheChoiceAndThePageAddressAreRecorded) {
  const std::string install_dir = "C:\\Program Files\\Tarnwick\\";
  const fs::path ini = "drive_c/Program Files/Tarnwick/LOS.ini";
  const std::string original =
      "[Current LOS]\r\nLOSFILETYPE=ABC\r\n[ABC Install]\r\nDate=3/1/2024\r\n";
  sandbox_.Write(ini, original);
  // Recording the type that is already there leaves the file byte for byte as it was.
  EXPECT_TRUE(RecordLosType(sandbox_.Files(), install_dir, "ABC"));
  EXPECT_EQ(sandbox_.Read(ini), original);
  // The date comes from the Install section of the named type. A type with no such section gives
  // "".
  EXPECT_EQ(InstalledLosDate(sandbox_.Files(), install_dir, "ABC"), "3/1/2024");
  EXPECT_EQ(InstalledLosDate(sandbox_.Files(), install_dir, "XYZ"), "");

  EXPECT_TRUE(RecordLosType(sandbox_.Files(), install_dir, "XYZ"));
  SessionIdentity identity;
  identity.provider_id = "DEMO";
  identity.subscriber_id = "1001";
  identity.user_id = "jsmith";
  identity.url = "https://credit.example/";
  EXPECT_TRUE(RecordLosPageUrl(sandbox_.Files(), install_dir, identity));
  // Only the type value changed. The page address went into a new section appended at the end,
  // built from the identity's url followed by TARNWICK/TARNWICK.ASP and the P, S and U parameters.
  EXPECT_EQ(sandbox_.Read(ini),
            "[Current LOS]\r\nLOSFILETYPE=XYZ\r\n[ABC Install]\r\nDate=3/1/2024\r\n"
            "[Tarnwick Settings]\r\n"
            "URL=https://credit.example/TARNWICK/TARNWICK.ASP?P=DEMO&S=1001&U=jsmith\r\n");

  // Values that would break the query travel encoded.
  identity.user_id = "o'neil & co";
  // The apostrophe becomes %27, each space %20 and the ampersand %26.
  EXPECT_EQ(LosPageUrl(identity),
            "https://credit.example/TARNWICK/TARNWICK.ASP?P=DEMO&S=1001&U=o%27neil%20%26%20co");
}

}  // namespace
}  // namespace tarnwick
