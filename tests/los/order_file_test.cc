// Order files: read with a bound (Point's only as far as its first line) and only from inside
// their drive.
#include "los/order_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/file_claim.h"
#include "platform/host_fs.h"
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

  // Reads the order file as the scan does: through a claim on it when `claimed`, else by path.
  std::optional<std::string> Read(const std::string& path, bool first_line, bool claimed) {
    FileClaim claim;
    if (claimed) {
      std::optional<FileClaim> taken = FileClaim::Try(*sandbox_.Files().ToHost(path));
      if (taken) claim = std::move(*taken);
    }
    return ReadOrderFile(sandbox_.Files(), claim, path, first_line);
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
    for (const bool claimed : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (claimed ? ", claimed" : ""));
      WriteOrder(c.head, c.size);
      if (c.read) {
        EXPECT_EQ(Read("C:\\Export\\ORDER.EXP", c.first_line, claimed), c.read);
      } else {
        try {
          Read("C:\\Export\\ORDER.EXP", c.first_line, claimed);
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
  }
  EXPECT_EQ(Read("C:\\Export\\MISSING.EXP", true, false), std::nullopt);
}

TEST_F(OrderFileTest, LinksAreFollowedOnlyInsideTheDrive) {
  sandbox_.Write("drive_c/Export/real.833", "ST~833\r\n");
  sandbox_.Write("elsewhere/secret.txt", "secret\r\n");
  fs::create_symlink(sandbox_.DriveC() / "Export/real.833", sandbox_.DriveC() / "Export/in.833");
  fs::create_symlink(sandbox_.Root() / "elsewhere/secret.txt",
                     sandbox_.DriveC() / "Export/out.833");
  // A folder on the way that is a link out of the drive: the file in it can be claimed (only a
  // last link stops a claim), and is still not read.
  fs::create_directory_symlink(sandbox_.Root() / "elsewhere", sandbox_.DriveC() / "Linked");
  EXPECT_EQ(Read("C:\\Export\\in.833", false, false), "ST~833\r\n");
  const struct {
    const char* path;
    bool claimed;
  } outside[] = {{"C:\\Export\\out.833", false},
                 {"C:\\Export\\out.833", true},
                 {"C:\\Linked\\secret.txt", false},
                 {"C:\\Linked\\secret.txt", true}};
  for (const auto& c : outside) {
    SCOPED_TRACE(std::string(c.path) + (c.claimed ? ", claimed" : ""));
    try {
      Read(c.path, false, c.claimed);
      ADD_FAILURE() << "a link out of the drive was read";
    } catch (const ControlError& error) {
      EXPECT_THAT(error.Description(),
                  HasSubstr(std::string(c.path) +
                            " is a link that leads out of "
                            "its folder's drive (to " +
                            (sandbox_.Root() / "elsewhere/secret.txt").string()));
    }
  }
  EXPECT_TRUE(fs::is_symlink(sandbox_.DriveC() / "Export/out.833"));
}

}  // namespace
}  // namespace tarnwick
