// The file dialog form: browsing folders, choosing by list or by name, the checks of the
// open and save options. The drive map is stood in for by a few paths in memory.
#include "ui/file_dialog_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "support/ascii_text.h"
#include "testing/manual_clocks.h"
#include "testing/test_host.h"
#include "ui/controls.h"
#include "ui/event_loop.h"

namespace tarnwick {
namespace {

using ::testing::ElementsAre;

// Names compare without regard to case, as on the drive map.
struct CaseLess {
  // Both names are lowered before comparing, so the path set orders and matches names regardless
  // of case: "SMITH.BRW" and "smith.brw" count as one path.
  bool operator()(const std::string& a, const std::string& b) const { return Lower(a) < Lower(b); }
};

// Folders end in "\"; patterns are "*.*" or "*.ext".
class MemoryFileSystem : public DialogFileSystem {
 public:
  explicit MemoryFileSystem(std::set<std::string, CaseLess> paths) : paths_(std::move(paths)) {}

  std::vector<std::string> Drives() const override { return {"C:\\", "D:\\"}; }
  // Keeps only direct children ending in a backslash and strips it, so under "C:\POINT\BORROWER\"
  // the entry "OLD\" gives "OLD".
  std::vector<std::string> Folders(const std::string& folder) const override {
    std::vector<std::string> names;
    for (const std::string& name : Children(folder)) {
      if (name.back() == '\\') names.push_back(name.substr(0, name.size() - 1));
    }
    return names;
  }
  std::vector<std::string> Files(const std::string& folder,
                                 const std::string& pattern) const override {
    std::vector<std::string> names;
    // The extension runs from the pattern's first dot: "*.brw" gives ".brw", and "*.*" gives ".*",
    // which matches every file.
    std::string extension = pattern.substr(pattern.find('.'));
    for (const std::string& name : Children(folder)) {
      if (name.back() == '\\') continue;
      // The comparison ignores case, so "*.PRS" matches "LEAD.PRS" and ".brw" matches "SMITH.BRW".
      bool match =
          extension == ".*" ||
          (name.size() >= extension.size() &&
           EqualNoCase(std::string_view(name).substr(name.size() - extension.size()), extension));
      if (match) names.push_back(name);
    }
    return names;
  }
  bool IsFolder(const std::string& path) const override {
    // A trailing backslash is added if missing; any path that is then three characters long, such
    // as "D:\", counts as a folder without being in the set.
    std::string folder = path.back() == '\\' ? path : path + "\\";
    return folder.size() == 3 || paths_.count(folder) > 0;
  }
  // Lookup goes through CaseLess, so "C:\POINT\BORROWER\SMITH.brw" finds the stored "SMITH.BRW".
  bool IsFile(const std::string& path) const override { return paths_.count(path) > 0; }

 private:
  // Returns only direct children of folder, which must end in a backslash: the rest after the
  // prefix may hold a backslash only as its last character. Under "C:\POINT\" the path
  // "C:\POINT\BORROWER\OLD\" leaves "BORROWER\OLD\" and is skipped; the folder itself fails the
  // length check.
  std::vector<std::string> Children(const std::string& folder) const {
    std::vector<std::string> names;
    for (const std::string& path : paths_) {
      if (path.size() <= folder.size() || !StartsWithNoCase(path, folder)) {
        continue;
      }
      std::string rest = path.substr(folder.size());
      size_t slash = rest.find('\\');
      if (slash == std::string::npos || slash == rest.size() - 1) names.push_back(rest);
    }
    return names;
  }

  std::set<std::string, CaseLess> paths_;
};

class FileDialogFixture : public ::testing::Test {
 protected:
  FileDialogFixture() {
    // The filter alternates description and pattern; the second pattern is upper case, which the
    // file system matches regardless of case.
    options_.filter = "Point Borrower Files (*.brw)|*.brw|Point Prospect Files (*.prs)|*.PRS";
    options_.default_ext = "brw";
    // Given without a trailing backslash; Folder() reports it with one.
    options_.initial_dir = "C:\\POINT\\BORROWER";
  }

  std::vector<std::string> Listed(const FileDialogForm& dialog) {
    return dialog.Get<ListBox>("lstFiles").Items();
  }

  // Shows the dialog modally with the script and returns its answer.
  std::string Run(bool save, ModalAction script) {
    // A new dialog per run, so each run reads options_ as the test has set them by then.
    FileDialogForm dialog(host_, files_, options_, save);
    // The script must be registered before ShowModal, which runs it while the dialog is up;
    // Result() is read after it closes and is empty after Cancel or Close.
    host_.ExpectModal("FileDialog", std::move(script));
    host_.ShowModal(dialog);
    return dialog.Result();
  }

  // Declared in this order because the loop takes the clock and the host takes the loop.
  ManualLoopClock clock_;
  EventLoop loop_{clock_};
  TestHost host_{&loop_};
  MemoryFileSystem files_{{"C:\\POINT\\", "C:\\POINT\\BORROWER\\", "C:\\POINT\\BORROWER\\OLD\\",
                           "C:\\POINT\\BORROWER\\SMITH.BRW", "C:\\POINT\\BORROWER\\jones.brw",
                           "C:\\POINT\\BORROWER\\LEAD.PRS", "C:\\POINT\\BORROWER\\notes.txt"}};
  FileDialogOptions options_;
};

TEST_F(FileDialogFixture, ListsFoldersThenTheFilesOfTheChosenType) {
  FileDialogForm dialog(host_, files_, options_, false);
  dialog.Show();
  EXPECT_EQ(dialog.Folder(), "C:\\POINT\\BORROWER\\");
  // The parent entry comes first, then subfolders, then files of the first type; notes.txt and
  // LEAD.PRS are left out.
  EXPECT_THAT(Listed(dialog), ElementsAre("..\\", "OLD\\", "SMITH.BRW", "jones.brw"));
  EXPECT_THAT(dialog.Get<ComboBox>("cmbFolder").Items(),
              ElementsAre("C:\\", "C:\\POINT\\", "C:\\POINT\\BORROWER\\", "D:\\"));

  dialog.Deliver(UserEvent::Select("cmbFileType", 1));
  EXPECT_THAT(Listed(dialog), ElementsAre("..\\", "OLD\\", "LEAD.PRS"));
  dialog.Deliver(UserEvent::Select("cmbFolder", 1));
  EXPECT_EQ(dialog.Folder(), "C:\\POINT\\");
  UserEvent into = UserEvent::DblClick("lstFiles");
  into.list_index = 1;
  dialog.Deliver(into);
  EXPECT_EQ(dialog.Folder(), "C:\\POINT\\BORROWER\\");
}

TEST_F(FileDialogFixture, AFilePickedFromTheListIsTheAnswer) {
  EXPECT_EQ(Run(false,
                [&](Form& form) {
                  // It opens with the name box focused, ready for typing.
                  EXPECT_EQ(form.ActiveControl(), form.Find("txtFileName"));
                  // Item 3 is jones.brw, after "..\", "OLD\" and SMITH.BRW.
                  host_.Perform(form, UserEvent::Select("lstFiles", 3));
                  host_.Perform(form, UserEvent::Click("OKButton"));
                }),
            "C:\\POINT\\BORROWER\\jones.brw");
  EXPECT_EQ(Run(false, [&](Form& form) { host_.Perform(form, UserEvent::Click("CancelButton")); }),
            "");
  EXPECT_EQ(Run(false, [&](Form& form) { host_.Perform(form, UserEvent::Close()); }), "");
}

TEST_F(FileDialogFixture, TypedNamesGetTheDefaultExtensionAndAreChecked) {
  options_.flags = kOfnFileMustExist;
  host_.ExpectMsgBox(kVbOk, "File not found");
  EXPECT_EQ(Run(false,
                [&](Form& form) {
                  // "brown" becomes brown.brw, which does not exist, so OK shows the one expected
                  // message and the dialog stays open.
                  host_.Perform(form, UserEvent::Change("txtFileName", "brown"));
                  host_.Perform(form, UserEvent::Click("OKButton"));
                  EXPECT_TRUE(form.Visible());
                  // "OLD" names a folder, so Enter moves into it instead of answering; "..\SMITH"
                  // from there resolves back to BORROWER and gets the default extension in its own
                  // case.
                  host_.Perform(form, UserEvent::Change("txtFileName", "OLD"));
                  host_.Perform(form, UserEvent::KeyPress("txtFileName", kKeyEnter));
                  host_.Perform(form, UserEvent::Change("txtFileName", "..\\SMITH"));
                  host_.Perform(form, UserEvent::Click("OKButton"));
                }),
            "C:\\POINT\\BORROWER\\SMITH.brw");
}

TEST_F(FileDialogFixture, SavingOverAnExistingFileAsksFirst) {
  options_.flags = kOfnOverwritePrompt | kOfnHideReadOnly | kOfnPathMustExist;
  options_.file_name = "SMITH.BRW";
  // Answers are queued in order: No to the first prompt keeps the dialog open, Yes to the second
  // accepts.
  host_.ExpectMsgBox(kVbNo, "already exists").ExpectMsgBox(kVbYes, "already exists");
  EXPECT_EQ(Run(true,
                [&](Form& form) {
                  host_.Perform(form, UserEvent::Click("OKButton"));
                  EXPECT_TRUE(form.Visible());
                  host_.Perform(form, UserEvent::Click("OKButton"));
                }),
            "C:\\POINT\\BORROWER\\SMITH.BRW");
  EXPECT_EQ(Run(true,
                [&](Form& form) {
                  // NEWNAME does not exist, so no prompt is shown.
                  host_.Perform(form, UserEvent::Change("txtFileName", "NEWNAME"));
                  host_.Perform(form, UserEvent::Click("OKButton"));
                }),
            "C:\\POINT\\BORROWER\\NEWNAME.brw");
  host_.ExpectMsgBox(kVbOk, "Path does not exist");
  EXPECT_EQ(Run(true,
                [&](Form& form) {
                  // The folder part does not exist, so OK shows the message, and the Cancel that
                  // follows leaves the answer empty.
                  host_.Perform(form, UserEvent::Change("txtFileName", "C:\\NOWHERE\\X.BRW"));
                  host_.Perform(form, UserEvent::Click("OKButton"));
                  host_.Perform(form, UserEvent::Click("CancelButton"));
                }),
            "");
}

}  // namespace
}  // namespace tarnwick
