// The interface vendor list from Point's credit folder.
#include "los/vendor_list.h"

#include <gtest/gtest.h>

#include "testing/sandbox.h"

namespace tarnwick {
namespace {

class VendorListTest : public testing::SandboxTest {
 protected:
  // Writes a file into the sandbox folder that kCredit names in Windows form.
  void Vendor(const std::string& file, const std::string& text) {
    sandbox_.Write("drive_c/CREDIT/" + file, text);
  }
  const std::string kCredit = "C:\\CREDIT\\";
};

TEST_F(VendorListTest, ListsNamedVendorsSortedWithoutRegardToCase) {
  Vendor("kavronet.vnd", "[Interface]\r\nVendor=Tarnwick Credit Services\r\n");
  // The section and key match without regard to case, and the value is trimmed of surrounding
  // spaces.
  Vendor("ir.vnd", "; odd spacing and case\n[interface]\n   vendor  =   Acme Reports  \n");
  Vendor("quoted.vnd", "[Interface]\nVendor=\"beta corp\"\n");
  Vendor("blank.vnd", "[Interface]\nVendor=\n");
  Vendor("tab.vnd", "[Interface]\nVendor=Zed\tCo\n");
  Vendor("nokey.vnd", "[Interface]\nBrowserBased=1\n");
  Vendor("othersection.vnd", "[Other]\nVendor=Hidden\n");
  Vendor("literal.vnd", "[Interface]\nVendor=??\n");
  Vendor("empty.vnd", "");
  Vendor("binary.vnd", std::string("\xFF\xFE\0\0[Interface", 14));
  // The .ini file is skipped because .vnd files exist.
  Vendor("ignored.ini", "[Interface]\nVendor=Only read without vnd files\n");

  VendorList list = LoadVendorList(sandbox_.Files(), kCredit, "", "7");
  // A blank Vendor value is listed as an empty name. Quotes are removed and an inner tab is kept.
  // Sorting ignores case, so "beta corp" falls between Acme and Tarnwick, and files keeps the same
  // order as names.
  EXPECT_EQ(list.names, (std::vector<std::string>{"", "Acme Reports", "beta corp",
                                                  "Tarnwick Credit Services", "Zed\tCo"}));
  EXPECT_EQ(list.files, (std::vector<std::string>{"blank.vnd", "ir.vnd", "quoted.vnd",
                                                  "kavronet.vnd", "tab.vnd"}));
  EXPECT_EQ(list.interface_file, "kavronet.vnd");
  // With no file chosen and provider "7", kavronet.vnd is taken, which sits at index 3 in the
  // sorted list.
  EXPECT_EQ(list.selected, 3);
}

TEST_F(VendorListTest, SelectsTheChosenFileOrTheProvidersDefault) {
  Vendor("KAVRONET.VND", "[Interface]\nVendor=Tarnwick\n");
  Vendor("ir.vnd", "[Interface]\nVendor=Acme\n");
  struct Case {
    const char* interface_file;
    const char* provider;
    const char* chosen;
    int selected;
  };
  // A chosen file matches a listed file without regard to case and comes back spelled as given.
  // With none chosen, provider 400 gets ir.vnd and provider 7 gets KAVRONET.VND. A chosen file
  // that is not listed is kept, but selected is -1.
  const Case cases[] = {
      {"kavronet.vnd", "400", "kavronet.vnd", 1},
      {"IR.VND", "7", "IR.VND", 0},
      {"", "400", "ir.vnd", 0},
      {"", "7", "KAVRONET.VND", 1},
      {"gone.vnd", "7", "gone.vnd", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.interface_file) + "/" + c.provider);
    VendorList list = LoadVendorList(sandbox_.Files(), kCredit, c.interface_file, c.provider);
    EXPECT_EQ(list.interface_file, c.chosen);
    EXPECT_EQ(list.selected, c.selected);
  }
}

TEST_F(VendorListTest, FallsBackToIniFilesWhenThereIsNoVendorFile) {
  Vendor("alpha.ini", "[Interface]\nVendor=Alpha\n");
  // notes.ini has no [Interface] section, so only Alpha is listed. With .ini files no default file
  // is chosen and selected stays -1.
  Vendor("notes.ini", "[Notes]\nx=1\n");
  VendorList list = LoadVendorList(sandbox_.Files(), kCredit, "", "7");
  EXPECT_EQ(list.names, std::vector<std::string>{"Alpha"});
  EXPECT_EQ(list.interface_file, "");
  EXPECT_EQ(list.selected, -1);

  // A folder that does not exist, or an empty folder path, gives an empty list rather than an
  // error.
  EXPECT_TRUE(LoadVendorList(sandbox_.Files(), "C:\\MISSING\\", "", "7").names.empty());
  EXPECT_TRUE(LoadVendorList(sandbox_.Files(), "", "", "7").names.empty());
}

}  // namespace
}  // namespace tarnwick
