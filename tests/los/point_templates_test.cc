// Installing the export template and patching the vendor's files.
#include "los/point_templates.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "los/point_fixture.h"
#include "los/resources.h"
#include "los/template_bytes.h"
#include "los/template_file.h"
#include "platform/file_primitives.h"
#include "platform/host_fs.h"
#include "support/control_error.h"

namespace tarnwick {
namespace {

using testing::PointInstallation;

class PointTemplatesTest : public testing::SandboxTest {
 protected:
  // The value of the first record `id` in the template at `path`.
  std::string RecordValue(const std::string& path, uint16_t id) const {
    std::string bytes = *sandbox_.Files().ReadFile(path);
    for (const auto& item : WalkTemplate(bytes)) {
      if (item.kind == TemplateItem::Kind::kRecord && item.id == id) return std::string(item.value);
    }
    return "<none>";
  }

  struct Message {
    std::string text, title;
    LosMessageIcon icon;
  };
  // Gathers each message the patch shows, in order, into messages_ for the tests to compare.
  ShowLosMessage Recorder() {
    return [this](const std::string& text, const std::string& title, LosMessageIcon icon) {
      messages_.push_back({text, title, icon});
    };
  }
  std::vector<Message> messages_;
};

// The provider and user name folders under the install folder: the page cannot climb out.
TEST(PointExportFolderTest, PageNamesBecomeOneFolderEach) {
  // Each name becomes one folder under the install folder: slashes, backslashes, colons and <|>?
  // are dropped while dots stay, so "..\..\x" gives "....x" and "a/../b" gives "a..b"; in these
  // cases a name of only dots becomes empty, leaving a doubled backslash, and the common folder
  // leaves the user out.
  struct Case {
    const char* provider;
    const char* user;
    bool common;
    const char* folder;
  };
  const Case cases[] = {
      {"DEMO", "officer", false, "C:\\Tarnwick\\DEMO\\officer\\"},
      {"DEMO", "officer", true, "C:\\Tarnwick\\DEMO\\"},
      {"..\\..\\x", "a/../b", false, "C:\\Tarnwick\\....x\\a..b\\"},
      {"..", "C:\\windows", false, "C:\\Tarnwick\\\\Cwindows\\"},
      {"<P|1>?", ".", false, "C:\\Tarnwick\\P1\\\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.provider) + " / " + c.user);
    EXPECT_EQ(PointExportFolder("C:\\Tarnwick\\", c.provider, c.user, c.common), c.folder);
  }
}

TEST_F(PointTemplatesTest, InstallKeepsATemplateWithin1024BytesOfTheResource) {
  // Only sizes are compared: the existing file is filled with 'o', so a same-size file with other
  // bytes is kept. The result is true only when an existing file is overwritten; a first install
  // writes the file but returns false.
  const long resource = static_cast<long>(ResourceBytes("KAVRONET2.EXP")->size());
  struct Case {
    const char* name;
    long existing;  // size of the file there before; -1 for none
    bool force;
    bool written;
    bool replaced;
  };
  const Case cases[] = {
      {"first install", -1, false, true, false},
      {"same size", resource, false, false, false},
      {"1024 bytes larger", resource + 1024, false, false, false},
      {"1024 bytes smaller", resource - 1024, false, false, false},
      {"1025 bytes larger", resource + 1025, false, true, true},
      {"1025 bytes smaller", resource - 1025, false, true, true},
      {"forced", resource, true, true, true},
  };
  // Creates C:\CREDIT so the interface folder exists; a folder that is missing is skipped.
  sandbox_.Write("drive_c/CREDIT/keep.txt", "");
  const std::string target = "C:\\CREDIT\\kavronet.EXP";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removed at the start of each case so every case sees only the file it sets up.
    sandbox_.Files().RemoveFile(target);
    std::string before = c.existing < 0 ? "" : std::string(c.existing, 'o');
    if (c.existing >= 0) sandbox_.Files().WriteFile(target, before);
    EXPECT_EQ(
        InstallTemplate(sandbox_.Files(), "C:\\CREDIT\\", "kavronet.vnd", "KAVRONET2.EXP", c.force),
        c.replaced);
    EXPECT_EQ(*sandbox_.Files().ReadFile(target),
              c.written ? *ResourceBytes("KAVRONET2.EXP") : before);
  }
}

TEST_F(PointTemplatesTest, InstallNamesTheTemplateAfterTheVendorFile) {
  std::filesystem::create_directories(sandbox_.DriveC() / "CREDIT");
  // The vendor file's last extension becomes .EXP, one already .exp in any case is kept as
  // written, and a name without an extension gets .EXP appended, so two.dots.ini gives
  // two.dots.EXP.
  const std::pair<const char*, const char*> cases[] = {
      {"kavronet.vnd", "kavronet.EXP"}, {"Vendor.exp", "Vendor.exp"},
      {"Other.eXp", "Other.eXp"},       {"plain", "plain.EXP"},
      {"two.dots.ini", "two.dots.EXP"},
  };
  for (const auto& [vendor, file] : cases) {
    SCOPED_TRACE(vendor);
    // False because no existing file is replaced.
    EXPECT_FALSE(InstallTemplate(sandbox_.Files(), "C:\\CREDIT\\", vendor, "KAVRONET.EXP", false));
    EXPECT_TRUE(std::filesystem::exists(sandbox_.DriveC() / "CREDIT" / file));
  }
  // A missing interface folder is skipped.
  EXPECT_FALSE(
      InstallTemplate(sandbox_.Files(), "C:\\NOFOLDER\\", "kavronet.vnd", "KAVRONET.EXP", true));
  // Even when forced, the missing folder is neither created nor written into.
  EXPECT_FALSE(std::filesystem::exists(sandbox_.DriveC() / "NOFOLDER"));
}

// An existing file is kept unless overwriting is asked for, a missing one is written either way,
// and an unknown resource name raises ControlError 326.
TEST_F(PointTemplatesTest, WriteResourceFileKeepsAFileUnlessOverwriting) {
  const std::string target = "C:\\EXPORT\\KAVRO.IMP";
  sandbox_.Write("drive_c/EXPORT/KAVRO.IMP", "old");
  WriteResourceFile(sandbox_.Files(), target, "IMP", false);
  EXPECT_EQ(sandbox_.Read("drive_c/EXPORT/KAVRO.IMP"), "old");
  WriteResourceFile(sandbox_.Files(), target, "IMP", true);
  EXPECT_EQ(sandbox_.Read("drive_c/EXPORT/KAVRO.IMP"), *ResourceBytes("IMP"));
  WriteResourceFile(sandbox_.Files(), "C:\\EXPORT\\NEW.IMP", "NEWIMP", false);
  EXPECT_EQ(sandbox_.Read("drive_c/EXPORT/NEW.IMP"), *ResourceBytes("NEWIMP"));
  try {
    WriteResourceFile(sandbox_.Files(), "C:\\EXPORT\\X", "NOSUCH", true);
    FAIL() << "no error for a missing resource";
  } catch (const ControlError& error) {
    EXPECT_EQ(error.Number(), 326);
  }
}

TEST_F(PointTemplatesTest, PatchRewritesTheVendorsFilesInBothFolders) {
  // The IEXPLORE.EXE placed under Program Files is what the launch-program record must name; both
  // Point folders start with the stock template.
  PointInstallation install(sandbox_, {.version = "5.3"});
  sandbox_.Write("drive_c/Program Files/Internet Explorer/IEXPLORE.EXE", "MZ");
  const std::string export_folder = "C:\\Program Files\\Tarnwick\\400\\";
  EnsureDirectory(sandbox_.Files(), export_folder, true);
  PointEnvironment point = DiscoverPointEnvironment(sandbox_.Files());
  for (const auto& dir : {point.PointCreditDir, point.PointServiceDir}) {
    sandbox_.Files().WriteFile(dir + "KAVRONET.EXP", *ResourceBytes("KAVRONET2.EXP"));
  }

  EXPECT_TRUE(PatchInterfaceFiles(sandbox_.Files(), point, "kavronet.vnd",
                                  "https://credit.example/", export_folder, Recorder()));
  EXPECT_TRUE(messages_.empty());
  for (const auto& dir : {point.PointCreditDir, point.PointServiceDir}) {
    SCOPED_TRACE(dir);
    std::string exp = dir + "KAVRONET.EXP";
    // The template's document address joins with a backslash, the INI's DocToLink with a forward
    // slash; the output file is the export folder plus TELMARO.EXP.
    EXPECT_EQ(RecordValue(exp, kTemplateLaunchProgram),
              "C:\\Program Files\\Internet Explorer\\IEXPLORE.EXE");
    EXPECT_EQ(RecordValue(exp, kTemplateOpenDocument),
              "https://credit.example/TARNWICK\\TARNWICK.ASP");
    EXPECT_EQ(RecordValue(exp, kTemplateOutputFile), export_folder + "TELMARO.EXP");
    // FindTemplateEnd must still land three bytes before the end of the patched file, so the patch
    // leaves nothing after the template's end.
    EXPECT_EQ(FindTemplateEnd(*sandbox_.Files().ReadFile(exp)),
              sandbox_.Files().ReadFile(exp)->size() - 3);
    std::string ini = dir + "kavronet.INI";
    EXPECT_EQ(GetIniValue(sandbox_.Files(), ini, "Interface", "DocToLink", "?"),
              "https://credit.example/TARNWICK/TARNWICK.ASP");
    EXPECT_EQ(GetIniValue(sandbox_.Files(), ini, "Interface", "OutputDataFile", "?"),
              export_folder + "TELMARO.EXP");
    EXPECT_EQ(GetIniValue(sandbox_.Files(), ini, "Interface", "ExeToLaunch", "?"), "");
    EXPECT_EQ(GetIniValue(sandbox_.Files(), ini, "Interface", "BrowserBased", "?"), "1");
    EXPECT_EQ(GetIniValue(sandbox_.Files(), dir + "kavronet.vnd", "Interface", "BrowserBased", "?"),
              "1");
    EXPECT_EQ(GetIniValue(sandbox_.Files(), dir + "kavronet.vnd", "Interface", "Vendor", "?"),
              "Tarnwick Credit Services");
  }

  // The next control's load patches them again to the same values: no file is written anew.
  auto identities = [&] {
    // Inode and nanosecond modification time of every patched file; equal lists before and after
    // mean no file was rewritten or replaced.
    std::vector<std::pair<ino_t, std::int64_t>> files;
    for (const auto& dir : {point.PointCreditDir, point.PointServiceDir}) {
      for (const char* name : {"KAVRONET.EXP", "kavronet.INI", "kavronet.vnd"}) {
        struct stat info {};
        EXPECT_EQ(::stat(sandbox_.Files().ToHost(dir + name)->c_str(), &info), 0) << name;
        files.emplace_back(info.st_ino, info.st_mtim.tv_sec * 1'000'000'000 + info.st_mtim.tv_nsec);
      }
    }
    return files;
  };
  const auto before = identities();
  EXPECT_TRUE(PatchInterfaceFiles(sandbox_.Files(), point, "kavronet.vnd",
                                  "https://credit.example/", export_folder, Recorder()));
  EXPECT_EQ(identities(), before);
}

TEST_F(PointTemplatesTest, PatchRefusesAnAddressTooLongForARecord) {
  PointInstallation install(sandbox_, {.version = "4.3"});
  PointEnvironment point = DiscoverPointEnvironment(sandbox_.Files());
  // The credit folder's template is a good one; the service folder's has no end marker.
  std::string good = *ResourceBytes("KAVRONET2.EXP");
  std::string unended = testing::Rec(kTemplateName, "x") + testing::Rec(102, "old");
  sandbox_.Files().WriteFile(point.PointCreditDir + "kavronet.exp", good);
  sandbox_.Files().WriteFile(point.PointServiceDir + "kavronet.exp", unended);
  // The address is 23 + 240 + 1 = 264 bytes; with TARNWICK\TARNWICK.ASP, 21 bytes, appended the
  // record value is 285 bytes, over the 255-byte limit in both folders.
  const std::string long_url = "https://credit.example/" + std::string(240, 'p') + "/";

  EXPECT_TRUE(PatchInterfaceFiles(sandbox_.Files(), point, "kavronet.vnd", long_url, "C:\\EXPORT\\",
                                  Recorder()));
  // One message per folder: the overflow is reported for the template without an end marker as
  // well, and neither template is written.
  ASSERT_EQ(messages_.size(), 2u);
  for (const auto& message : messages_) {
    EXPECT_EQ(message.title, "Error Modifying Point Template");
    EXPECT_EQ(message.icon, LosMessageIcon::kCritical);
    EXPECT_EQ(message.text,
              "Error 6: Overflow: a template field holds at most 255 bytes, this value has 285");
  }
  // Neither template was touched; the settings files were still done.
  EXPECT_EQ(*sandbox_.Files().ReadFile(point.PointCreditDir + "kavronet.exp"), good);
  EXPECT_EQ(*sandbox_.Files().ReadFile(point.PointServiceDir + "kavronet.exp"), unended);
  EXPECT_EQ(GetIniValue(sandbox_.Files(), point.PointServiceDir + "kavronet.vnd", "Interface",
                        "BrowserBased", "?"),
            "1");

  // With an address that fits, the template without an end marker is written whole.
  messages_.clear();
  // Without an end marker the whole file is taken as records: record 102 receives the new document
  // address and nothing is added after it.
  PatchInterfaceFiles(sandbox_.Files(), point, "kavronet.vnd", "https://c.example/", "C:\\EXPORT\\",
                      Recorder());
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(*sandbox_.Files().ReadFile(point.PointServiceDir + "kavronet.exp"),
            testing::Rec(kTemplateName, "x") +
                testing::Rec(102, "https://c.example/TARNWICK\\TARNWICK.ASP"));
}

// Three stray bytes before the first record put every record out of step; the credit folder's file
// is reported with error 321 and left as it was, while the service folder's template and the
// settings files are still patched.
TEST_F(PointTemplatesTest, PatchReportsATemplateOutOfRecordLayoutAndKeepsIt) {
  PointInstallation install(sandbox_, {.version = "4.3"});
  PointEnvironment point = DiscoverPointEnvironment(sandbox_.Files());
  // A few bytes before the first record put every record out of step.
  const std::string shifted = "\x01\x02\x03" + *ResourceBytes("KAVRONET2.EXP");
  const std::string good = *ResourceBytes("KAVRONET2.EXP");
  sandbox_.Files().WriteFile(point.PointCreditDir + "kavronet.exp", shifted);
  sandbox_.Files().WriteFile(point.PointServiceDir + "kavronet.exp", good);

  EXPECT_TRUE(PatchInterfaceFiles(sandbox_.Files(), point, "kavronet.vnd", "https://c.example/",
                                  "C:\\EXPORT\\", Recorder()));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].title, "Error Modifying Point Template");
  EXPECT_EQ(messages_[0].icon, LosMessageIcon::kCritical);
  EXPECT_EQ(messages_[0].text,
            "Error 321: Invalid file format: " + point.PointCreditDir +
                "kavronet.EXP is not laid out as a Point export template and was left as it "
                "was. Delete it, log in again to have it installed afresh, then confirm the "
                "options again.");
  EXPECT_EQ(*sandbox_.Files().ReadFile(point.PointCreditDir + "kavronet.exp"), shifted);
  // The other folder's template and the settings files were still done.
  EXPECT_EQ(RecordValue(point.PointServiceDir + "kavronet.exp", kTemplateOpenDocument),
            "https://c.example/TARNWICK\\TARNWICK.ASP");
  EXPECT_EQ(GetIniValue(sandbox_.Files(), point.PointCreditDir + "kavronet.vnd", "Interface",
                        "BrowserBased", "?"),
            "1");
}

}  // namespace
}  // namespace tarnwick
