// Writing X12 reports: the numbered file names, the 864 print image beside the report, what
// is logged, and the bytes the LOS reads.
#include "los/x12_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "support/control_error.h"
#include "testing/sandbox.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

class X12ReportTest : public testing::SandboxTest {
 protected:
  X12ReportTest() { fs::create_directories(sandbox_.DriveC() / "LOS" / "in"); }

  std::string Save(const MailboxImport& report) {
    StepTrail steps;
    return SaveX12Report(
        sandbox_.Files(), report, "C:\\LOS\\in",
        [this](const std::string& line) { log_.push_back(line); }, steps);
  }
  bool There(const std::string& name) const {
    return fs::exists(sandbox_.DriveC() / "LOS" / "in" / name);
  }

  std::vector<std::string> log_;
};

TEST_F(X12ReportTest, NamesTakeTheFirstFreeNumber) {
  sandbox_.Write("drive_c/LOS/in/0.200", "a");
  sandbox_.Write("drive_c/LOS/in/1.200", "b");
  sandbox_.Write("drive_c/LOS/in/3.200", "d");
  EXPECT_EQ(Save({"r", {}}), "C:\\LOS\\in\\2.200");
  // A name the LOS has freed is used again.
  fs::remove(sandbox_.DriveC() / "LOS" / "in" / "0.200");
  EXPECT_EQ(Save({"r", {}}), "C:\\LOS\\in\\0.200");
  EXPECT_EQ(Save({"r", {}}), "C:\\LOS\\in\\4.200");
  // A folder named like a report is not overwritten.
  fs::create_directory(sandbox_.DriveC() / "LOS" / "in" / "5.200");
  EXPECT_EQ(NextX12ReportFile(sandbox_.Files(), "C:\\LOS\\in\\"), "C:\\LOS\\in\\6.200");
}

TEST_F(X12ReportTest, TheReportsOfOneDownloadAreNumberedOnFromTheLastGiven) {
  sandbox_.Write("drive_c/LOS/in/1.200", "b");
  X12ReportNumbers numbers;
  StepTrail steps;
  auto save = [&](const char* folder) {
    return SaveX12Report(
        sandbox_.Files(), {"r", {}}, folder, [](const std::string&) {}, steps, &numbers);
  };
  EXPECT_EQ(save("C:\\LOS\\in"), "C:\\LOS\\in\\0.200");
  EXPECT_EQ(save("C:\\LOS\\in\\"), "C:\\LOS\\in\\2.200");
  // Within the download the numbers below the last given are not looked at again.
  fs::remove(sandbox_.DriveC() / "LOS" / "in" / "0.200");
  EXPECT_EQ(save("C:\\LOS\\in"), "C:\\LOS\\in\\3.200");
  // Another folder starts from 0.
  fs::create_directories(sandbox_.DriveC() / "LOS" / "other");
  EXPECT_EQ(save("C:\\LOS\\other"), "C:\\LOS\\other\\0.200");
}

TEST_F(X12ReportTest, PrintImageOf864IsWrittenOthersLogged) {
  const MailboxImport report{"ST*200*1~\nBGN*11~",
                             {{"864", "REPORT FOR SMITH\nPage 1"}, {"PDF", "%PDF"}}};
  EXPECT_EQ(Save(report), "C:\\LOS\\in\\0.200");
  EXPECT_EQ(sandbox_.Read("drive_c/LOS/in/0.200"), "ST*200*1~\nBGN*11~\r\n");
  EXPECT_EQ(sandbox_.Read("drive_c/LOS/in/0.864"), "REPORT FOR SMITH\nPage 1\r\n");
  EXPECT_FALSE(There("0.PDF"));
  EXPECT_THAT(
      log_, ElementsAre("Saving C:\\LOS\\in\\0.200", "Found 2 printimages", "Found 864 printimage",
                        "Saving C:\\LOS\\in\\0.864", "Found PDF printimage"));
}

TEST_F(X12ReportTest, ReportWithoutImagesAndItsBytes) {
  // Windows-1252 for the LOS; the data's own line breaks as they came, then CR LF.
  Save({"Jos\xC3\xA9\r\nline\rend \xE2\x82\xAC \xE4\xB8\xAD", {}});
  EXPECT_EQ(sandbox_.Read("drive_c/LOS/in/0.200"), "Jos\xE9\r\nline\rend \x80 ?\r\n");
  EXPECT_FALSE(There("0.864"));
  EXPECT_THAT(log_, ElementsAre("Saving C:\\LOS\\in\\0.200", "Found 0 printimages"));
  // Nothing but the report in the folder: no temporary file left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(sandbox_.DriveC() / "LOS" / "in"),
                          fs::directory_iterator()),
            1);
}

TEST(X12FileBytesTest, DataKeepsItsLineBreaksAndEndsInCrLf) {
  const struct {
    const char* data;
    const char* bytes;
  } cases[] = {
      {"", "\r\n"},
      {"ST*200*1~", "ST*200*1~\r\n"},
      {"a~\nb~", "a~\nb~\r\n"},
      {"a~\rb~", "a~\rb~\r\n"},
      {"a~\r\nb~\n", "a~\r\nb~\n\r\n"},
      {"\n\n", "\n\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(X12FileBytes(c.data), c.bytes);
  }
}

TEST_F(X12ReportTest, MissingFolderRaisesWithTheStep) {
  StepTrail steps;
  try {
    SaveX12Report(
        sandbox_.Files(), {"r", {}}, "C:\\NoSuch\\in", [](const std::string&) {}, steps);
    FAIL() << "no error";
  } catch (const ControlError& error) {
    EXPECT_EQ(error.Number(), kErrPathFileAccess);
    EXPECT_NE(error.Description().find("0.200"), std::string::npos) << error.Description();
  }
  EXPECT_EQ(steps.Current(), "SaveImportFile");
}

}  // namespace
}  // namespace tarnwick
