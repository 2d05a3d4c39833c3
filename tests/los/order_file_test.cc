// Order files: read with a bound (Point's only as far as its first line) and only from inside
// their drive.
#include "los/order_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/control_error.h"
#include "testing/sandbox.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class OrderFileTest : public testing::SandboxTest {
 protected:
  // Writes `head`, then grows the file to `size` bytes of zeros (sparse: costs no disk).
  fs::path WriteOrder(const std::string& head, std::uintmax_t size = 0) {
    const fs::path path = sandbox_.Write("drive_c/Export/ORDER.EXP", head);
    if (size > head.size()) fs::resize_file(path, size);
    return path;
  }
};

TEST_F(OrderFileTest, BoundsAndFirstLines) {
  constexpr std::uintmax_t kOver = kMaxOrderFileBytes + 1;
  struct Case {
    const char* what;
    std::string head;
    std::uintmax_t size;
    bool first_line;
    std::optional<std::string> read;  // nullopt: refused as too large
  };
  const Case cases[] = {
      {"a whole order", "ST~833\r\nSE~1\r\n", 0, false, "ST~833\r\nSE~1\r\n"},
      {"a whole order, just at the bound", "ST~833\r\n", kMaxOrderFileBytes, false,
       "ST~833\r\n" + std::string(kMaxOrderFileBytes - 8, '\0')},
      {"a whole order over the bound", "ST~833\r\n", kOver, false, std::nullopt},
      {"Point's record with a long tail", "1\tSMITH\r\n", kOver, true, "1\tSMITH\r"},
      {"Point's record ending in LF", "1\tSMITH\nmore", 0, true, "1\tSMITH\n"},
      {"Point's record without a line end", "1\tSMITH", 0, true, "1\tSMITH"},
      {"Point's record longer than the bound", "1\tSMITH", kOver, true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteOrder(c.head, c.size);
    if (c.read) {
      EXPECT_EQ(ReadOrderFile("C:\\Export\\ORDER.EXP", c.first_line), c.read);
    } else {
      try {
        ReadOrderFile("C:\\Export\\ORDER.EXP", c.first_line);
        ADD_FAILURE() << "read";
      } catch (const ControlError& error) {
        EXPECT_EQ(error.Number(), kErrPathFileAccess);
        EXPECT_THAT(error.Description(), HasSubstr("C:\\Export\\ORDER.EXP is " +
                                                   std::string(c.first_line ? "a record " : "") +
                                                   "larger than 16 MB, far beyond any order"));
      }
      EXPECT_EQ(fs::file_size(sandbox_.DriveC() / "Export/ORDER.EXP"), c.size);
    }
  }
  EXPECT_EQ(ReadOrderFile("C:\\Export\\MISSING.EXP", true), std::nullopt);
}

TEST_F(OrderFileTest, LinksAreFollowedOnlyInsideTheDrive) {
  sandbox_.Write("drive_c/Export/real.833", "ST~833\r\n");
  sandbox_.Write("elsewhere/secret.txt", "secret\r\n");
  fs::create_symlink(sandbox_.DriveC() / "Export/real.833", sandbox_.DriveC() / "Export/in.833");
  fs::create_symlink(sandbox_.Root() / "elsewhere/secret.txt",
                     sandbox_.DriveC() / "Export/out.833");
  EXPECT_EQ(ReadOrderFile("C:\\Export\\in.833", false), "ST~833\r\n");
  try {
    ReadOrderFile("C:\\Export\\out.833", false);
    ADD_FAILURE() << "a link out of the drive was read";
  } catch (const ControlError& error) {
    EXPECT_THAT(error.Description(),
                HasSubstr("C:\\Export\\out.833 is a link that leads out of "
                          "its folder's drive (to " +
                          (sandbox_.Root() / "elsewhere/secret.txt").string()));
  }
  EXPECT_TRUE(fs::is_symlink(sandbox_.DriveC() / "Export/out.833"));
}

}  // namespace
}  // namespace tarnwick
