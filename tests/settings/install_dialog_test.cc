// The install-directory dialog: which drives it takes, the folder it makes on them, and the
// removal of the old folder.
#include "settings/install_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>

#include "platform/drive_map.h"
#include "settings/install_dir.h"
#include "testing/manual_clocks.h"
#include "testing/sandbox.h"
#include "testing/test_host.h"
#include "ui/controls.h"
#include "ui/event_loop.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Drives C: and D: of the sandbox (plain folders, "Fixed"), R: on the RAM disk of the host,
// and E:, N:, U:, W: whose types (CD-ROM, network, removable, unknown) no folder of a test
// can have: the lookup reports those for them and asks the host for the others.
class InstallDialogTest : public testing::SandboxTest {
 protected:
  // Maps C: and D: to the sandbox drives, gives E:, N:, U: and W: real folders so the host finds
  // them, and maps F: to a folder nothing creates. R: is mapped only when a temporary folder under
  // /dev/shm can be made. The HostFiles built from the map are installed last, so every later
  // lookup goes through these letters.
  InstallDialogTest() {
    DriveMap map;
    map.Map('C', sandbox_.DriveC());
    map.Map('D', sandbox_.DriveD());
    for (char letter : {'E', 'N', 'U', 'W'}) {
      fs::path folder = sandbox_.Root() / (std::string("drive_") + letter);
      fs::create_directories(folder);
      map.Map(letter, folder);
    }
    map.Map('F', sandbox_.Root() / "unplugged");
    // mkdtemp fills in the trailing XXXXXX in place and needs a writable buffer, hence the
    // std::string. When /dev/shm is missing or mkdtemp fails, ram_disk_ stays empty, R: is never
    // mapped, and the tests leave R: out of what they expect.
    std::string pattern = "/dev/shm/tarnwick-ram-XXXXXX";
    if (fs::is_directory("/dev/shm") && mkdtemp(pattern.data()) != nullptr) {
      ram_disk_ = pattern;
      map.Map('R', ram_disk_);
    }
    sandbox_.Files() = HostFiles(map);
  }
  // The RAM-disk folder lies outside the sandbox, so it is removed here. The error_code overload
  // keeps a failed removal from throwing out of the destructor.
  ~InstallDialogTest() override {
    std::error_code ignored;
    if (!ram_disk_.empty()) fs::remove_all(ram_disk_, ignored);
  }

  // Asks the sandbox's host files for the drive and then overrides only the type, and only for
  // letters in types_. Other letters keep what the host reports. The lambda captures this, so it
  // must not outlive the fixture.
  DriveInfoLookup Lookup() {
    return [this](char letter) {
      hostfs::DriveInfo info = sandbox_.Files().GetDriveInfo(letter);
      if (auto it = types_.find(letter); it != types_.end()) info.type = it->second;
      return info;
    };
  }

  // Opens the dialog; `work` acts on it and must leave it closed.
  void Open(ModalAction work) {
    // The tests read install_dir_ and custom_install_dir_ after the dialog closes to see what it
    // wrote to them.
    frmInstall dialog(*host_, sandbox_.Files(), install_dir_, custom_install_dir_, Lookup());
    host_->ExpectModal("frmInstall", std::move(work));
    host_->ShowModal(dialog);
  }

  // Picks the drive, sets the Program Files box and presses Save.
  ModalAction Save(char letter, bool program_files) {
    // letter and program_files are captured by value because the action runs later, inside
    // ShowModal. The Program Files box starts cleared on each showing, so one click ticks it.
    return [this, letter, program_files](Form& form) {
      Pick(form, letter);
      if (program_files) host_->Perform(form, UserEvent::Click("chkUsePF"));
      host_->Perform(form, UserEvent::Click("cmdSave"));
    };
  }
  // Save, refused: the dialog stays up and the user cancels.
  ModalAction SaveRefused(char letter) {
    return [this, letter](Form& form) {
      // A refusal is recognised by the form still being visible after Save. Cancel then closes it
      // so that ShowModal returns.
      Save(letter, false)(form);
      EXPECT_TRUE(form.Visible());
      host_->Perform(form, UserEvent::Click("cmdCancel"));
    };
  }
  // Items read "X: [folder]", so the first character identifies the drive. Selecting through the
  // host runs the dialog's selection handling as a user's pick would. When no item matches, the
  // test fails but goes on, and the selection stays as it was.
  void Pick(Form& form, char letter) {
    auto& drives = form.Get<ComboBox>("DriveList");
    for (int i = 0; i < drives.ListCount(); ++i) {
      if (drives.List(i).front() == letter) {
        host_->Perform(form, UserEvent::Select("DriveList", i));
        return;
      }
    }
    ADD_FAILURE() << "no drive " << letter << " in the list";
  }

  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (const auto& box : host_->MessageBoxes()) titles.push_back(box.title);
    return titles;
  }

  // Members are built in declaration order. The loop needs clock_, and host_ needs loop_, so this
  // order must be kept.
  ManualLoopClock clock_;
  EventLoop loop_{clock_};
  // Held by pointer so that looping tests can swap in a fresh TestHost. This empties its recorded
  // message boxes and queued answers between cases.
  std::unique_ptr<TestHost> host_ = std::make_unique<TestHost>(&loop_);
  // W: reports "Tape", which is none of the named types. The dialog refuses it as "Unknown Drive
  // Not Valid".
  std::map<char, std::string> types_{
      {'E', "CD-ROM"}, {'N', "Network"}, {'U', "Removable"}, {'W', "Tape"}};
  fs::path ram_disk_;
  std::string install_dir_ = kDefaultInstallDir;
  std::string custom_install_dir_;
};

TEST_F(InstallDialogTest, TheDialogShowsItsControlsAndTheMappedDrives) {
  Open([&](Form& form) {
    EXPECT_EQ(form.Caption(), "Select Drive");
    EXPECT_EQ(form.Get<Label>("Label1").Caption(), "Which Drive do you wish to use?");
    EXPECT_EQ(form.Get<CheckBox>("chkUsePF").Caption(), "Use Window's Program Files Directory");
    EXPECT_EQ(form.Get<Button>("cmdSave").Caption(), "&Save");
    EXPECT_EQ(form.Get<Button>("cmdCancel").Caption(), "&Cancel");
    const auto& drives = form.Get<ComboBox>("DriveList");
    std::string letters;
    // Keeps the "X:" of each item. R: falls between N: and U: only when the RAM disk exists.
    for (const std::string& item : drives.Items()) letters += item.substr(0, 2);
    EXPECT_EQ(letters, ram_disk_.empty() ? "C:D:E:F:N:U:W:" : "C:D:E:F:N:R:U:W:");
    // Index 1 is D: because C: comes first.
    EXPECT_EQ(drives.List(1), "D: [" + sandbox_.DriveD().string() + "]");
    // The default install directory is on C:.
    EXPECT_THAT(drives.Text(), ::testing::StartsWith("C:"));
    host_->Perform(form, UserEvent::Close());
  });
  // Closing the window changes neither value.
  EXPECT_EQ(install_dir_, kDefaultInstallDir);
  EXPECT_EQ(custom_install_dir_, "");
}

TEST_F(InstallDialogTest, AcceptedDrivesGetTheirFolderAndRefusedOnesSayWhy) {
  struct Case {
    char drive;
    bool program_files;
    std::string folder;  // "" when the drive is refused
    std::string title;   // of the refusal
  };
  // N: is accepted even though the lookup reports it as Network. E:, U: and W: are refused by
  // type, and F: is refused because nothing backs it.
  std::vector<Case> cases = {
      {'D', false, "D:\\TRNWK\\", ""},
      {'D', true, "D:\\Program Files\\Tarnwick\\", ""},
      {'N', false, "N:\\TRNWK\\", ""},
      {'E', false, "", "CD-ROM Drive Not Valid"},
      {'U', false, "", "Removable Drive Not Valid"},
      {'W', false, "", "Unknown Drive Not Valid"},
      // Mapped to a folder that is not there: a fixed drive that is not ready.
      {'F', false, "", "Fixed Drive Not Valid"},
  };
  if (!ram_disk_.empty()) cases.push_back({'R', false, "", "RAM Disk Drive Not Valid"});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.drive) + (c.program_files ? " with Program Files" : ""));
    // Each case starts with a fresh host and the default install directory, so MessageBoxes holds
    // only this case's boxes.
    host_ = std::make_unique<TestHost>(&loop_);
    install_dir_ = kDefaultInstallDir;
    custom_install_dir_.clear();
    if (c.folder.empty()) {
      // Queues the single OK answer that the refusal box takes.
      host_->ExpectMsgBox(kVbOk);
      Open(SaveRefused(c.drive));
      ASSERT_EQ(host_->MessageBoxes().size(), 1u);
      const auto& box = host_->MessageBoxes()[0];
      EXPECT_EQ(box.title, c.title);
      EXPECT_EQ(box.flags, kVbCritical);
      // The text is the same for every refused type; only the title names the type.
      EXPECT_EQ(box.text, std::string("The drive you have specified (") + c.drive +
                              ":) is not ready, or is a removeable drive.  Please specify "
                              "another drive");
      EXPECT_EQ(install_dir_, kDefaultInstallDir);
      EXPECT_EQ(custom_install_dir_, "");
    } else {
      // No box is expected here. The removal tests create the old folder before they expect the
      // removal question.
      Open(Save(c.drive, c.program_files));
      EXPECT_THAT(host_->MessageBoxes(), IsEmpty());
      EXPECT_EQ(install_dir_, c.folder);
      EXPECT_EQ(custom_install_dir_, c.folder);
      EXPECT_TRUE(sandbox_.Files().IsDirectory(c.folder));
    }
  }
}

TEST_F(InstallDialogTest, ADriveThatIsNotThereIsNamed) {
  host_->ExpectMsgBox(kVbOk).ExpectMsgBox(kVbOk);
  // Q: is not mapped and "" names no drive; both get the same title. The lowercase "d:" is
  // accepted, so the drive letter's case does not matter.
  EXPECT_FALSE(ValidateDrive(*host_, "Q:", Lookup()));
  EXPECT_FALSE(ValidateDrive(*host_, "", Lookup()));
  EXPECT_THAT(Titles(), ElementsAre("Drive Does not Exist", "Drive Does not Exist"));
  EXPECT_EQ(host_->MessageBoxes()[0].text,
            "The drive (Q:) does not exist.  Please specify another drive");
  EXPECT_EQ(host_->MessageBoxes()[0].flags, kVbCritical);
  EXPECT_TRUE(ValidateDrive(*host_, "d:", Lookup()));
}

TEST_F(InstallDialogTest, TheDialogOpensOnTheDriveOfTheInstallDirectory) {
  struct Case {
    std::string install_dir;
    std::string shown;
  } cases[] = {
      {"n:\\Tarnwick\\", "N:"},
      {"D:\\TRNWK\\", "D:"},
      // A bare drive root is not an install directory of a drive: the list stays on C:.
      {"D:\\", "C:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.install_dir);
    // Cancel leaves install_dir_ as set, which the check after the dialog relies on.
    install_dir_ = c.install_dir;
    Open([&](Form& form) {
      EXPECT_EQ(form.Get<ComboBox>("DriveList").Text().substr(0, 2), c.shown);
      host_->Perform(form, UserEvent::Click("cmdCancel"));
    });
    EXPECT_EQ(install_dir_, c.install_dir);
  }
}

// The same dialog object is shown twice. G: is mapped between the showings, and finding it in the
// list shows the list is filled again on each showing. Save('G', false) does not touch the box, so
// "G:\TRNWK\" rather than a Program Files folder shows the tick from the first showing was
// cleared.
TEST_F(InstallDialogTest, ShownAgainTheDialogStartsAfresh) {
  frmInstall dialog(*host_, sandbox_.Files(), install_dir_, custom_install_dir_, Lookup());
  host_->ExpectModal("frmInstall", [&](Form& form) {
    host_->Perform(form, UserEvent::Click("chkUsePF"));
    host_->Perform(form, UserEvent::Click("cmdCancel"));
  });
  host_->ShowModal(dialog);
  EXPECT_EQ(custom_install_dir_, "");
  // A drive mapped meanwhile is offered; the box is cleared again.
  DriveMap map = sandbox_.Files().Drives();
  map.Map('G', sandbox_.DriveD());
  sandbox_.Files() = HostFiles(map);
  host_->ExpectModal("frmInstall", Save('G', false));
  host_->ShowModal(dialog);
  EXPECT_EQ(custom_install_dir_, "G:\\TRNWK\\");
}

// The old "d:\trnwk\" and the new "D:\TRNWK\" differ only in case, so no removal is offered. The
// check that TRNWK is absent relies on the sandbox's file system telling the two spellings apart.
TEST_F(InstallDialogTest, TheSameDriveInAnyCaseAsksNothingAboutRemoval) {
  fs::create_directories(sandbox_.DriveD() / "trnwk");
  sandbox_.Write("drive_d/trnwk/LOS.ini", "[Current LOS]\r\n");
  install_dir_ = "d:\\trnwk\\";
  Open(Save('D', false));
  EXPECT_THAT(host_->MessageBoxes(), IsEmpty());
  EXPECT_EQ(install_dir_, "D:\\TRNWK\\");
  EXPECT_EQ(custom_install_dir_, "D:\\TRNWK\\");
  // The folder found without regard to case is the one kept.
  EXPECT_TRUE(fs::exists(sandbox_.DriveD() / "trnwk" / "LOS.ini"));
  EXPECT_FALSE(fs::exists(sandbox_.DriveD() / "TRNWK"));
}

TEST_F(InstallDialogTest, MovingToAnotherDriveOffersToRemoveTheOldFolder) {
  const fs::path old_folder = sandbox_.DriveC() / "Program Files" / "Tarnwick";
  // No comes first and keeps the folder; Yes removes it. The Write at the start of each pass
  // recreates the folder either way.
  for (MsgBoxResult answer : {kVbNo, kVbYes}) {
    SCOPED_TRACE(answer == kVbYes ? "Yes" : "No");
    host_ = std::make_unique<TestHost>(&loop_);
    sandbox_.Write("drive_c/Program Files/Tarnwick/logs/20240102.log", "log");
    install_dir_ = kDefaultInstallDir;
    host_->ExpectMsgBox(answer);
    Open(Save('D', false));
    ASSERT_EQ(host_->MessageBoxes().size(), 1u);
    EXPECT_EQ(host_->MessageBoxes()[0].title, "Remove Directory?");
    EXPECT_EQ(host_->MessageBoxes()[0].text,
              "The current Install Directory is C:\\Program Files\\Tarnwick\\. Would you like to "
              "remove it?");
    EXPECT_EQ(host_->MessageBoxes()[0].flags, kVbYesNo | kVbQuestion);
    // The folder survives only a No. Program Files above it stays in both cases.
    EXPECT_EQ(fs::exists(old_folder), answer == kVbNo);
    EXPECT_TRUE(fs::exists(sandbox_.DriveC() / "Program Files"));
    EXPECT_EQ(install_dir_, "D:\\TRNWK\\");
  }
}

// Product.ini loses every write bit. The user answers Yes to the removal and OK to the error.
// Nothing is deleted, not even a/LOS.ini, which is writable. The move to D:'s Program Files folder
// still completes.
TEST_F(InstallDialogTest, AnOldFolderThatCannotGoIsReportedAndKept) {
  const fs::path locked = sandbox_.Write("drive_c/Program Files/Tarnwick/Product.ini", "[x]");
  sandbox_.Write("drive_c/Program Files/Tarnwick/a/LOS.ini", "[Current LOS]");
  fs::permissions(locked, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  host_->ExpectMsgBox(kVbYes).ExpectMsgBox(kVbOk);
  Open(Save('D', true));
  EXPECT_THAT(Titles(), ElementsAre("Remove Directory?", "Directory Not Removed"));
  EXPECT_THAT(host_->MessageBoxes()[1].text,
              HasSubstr("C:\\Program Files\\Tarnwick\\Product.ini is read-only"));
  // Nothing of it went, and the move went on.
  EXPECT_TRUE(fs::exists(locked));
  EXPECT_TRUE(fs::exists(sandbox_.DriveC() / "Program Files/Tarnwick/a/LOS.ini"));
  EXPECT_EQ(install_dir_, "D:\\Program Files\\Tarnwick\\");
  EXPECT_TRUE(fs::is_directory(sandbox_.DriveD() / "Program Files" / "Tarnwick"));
}

TEST_F(InstallDialogTest, TheOldFolderIsKeptWhenTheNewOneIsItOrLiesInIt) {
  // G: is a second letter for drive C:'s folder; H: lies inside the old install folder.
  const fs::path old_folder = sandbox_.DriveC() / "Program Files" / "Tarnwick";
  fs::create_directories(old_folder / "inner");
  DriveMap map = sandbox_.Files().Drives();
  map.Map('G', sandbox_.DriveC());
  map.Map('H', old_folder / "inner");
  sandbox_.Files() = HostFiles(map);
  // D:'s Program Files is a link to C:'s.
  fs::create_directory_symlink(sandbox_.DriveC() / "Program Files",
                               sandbox_.DriveD() / "Program Files");
  const std::pair<char, bool> cases[] = {{'G', true}, {'D', true}, {'H', false}};
  for (const auto& [letter, program_files] : cases) {
    SCOPED_TRACE(letter);
    host_ = std::make_unique<TestHost>(&loop_);
    const fs::path kept = sandbox_.Write("drive_c/Program Files/Tarnwick/LOS.ini", "[x]");
    install_dir_ = kDefaultInstallDir;
    Open(Save(letter, program_files));
    EXPECT_THAT(host_->MessageBoxes(), IsEmpty());
    EXPECT_TRUE(fs::exists(kept));
    // Only the drive letter is compared, because the folder differs between cases.
    EXPECT_EQ(install_dir_[0], letter);
  }
}

// An install directory that is just a drive root gets no removal question, and its files stay.
TEST_F(InstallDialogTest, ADriveRootIsNeverOfferedForRemoval) {
  sandbox_.Write("drive_c/keep.txt", "x");
  install_dir_ = "C:\\";
  Open(Save('D', false));
  EXPECT_THAT(host_->MessageBoxes(), IsEmpty());
  EXPECT_TRUE(fs::exists(sandbox_.DriveC() / "keep.txt"));
  EXPECT_EQ(install_dir_, "D:\\TRNWK\\");
}

TEST_F(InstallDialogTest, AFolderThatCannotBeMadeKeepsTheDialogOpen) {
  // A file already holds the name of the folder.
  sandbox_.Write("drive_d/TRNWK", "not a folder");
  host_->ExpectMsgBox(kVbOk);
  Open([&](Form& form) {
    Save('D', false)(form);
    EXPECT_TRUE(form.Visible());
    ASSERT_EQ(host_->MessageBoxes().size(), 1u);
    EXPECT_EQ(host_->MessageBoxes()[0].text,
              "Could not create 'D:\\TRNWK\\'.  Please select a different drive.");
    EXPECT_EQ(host_->MessageBoxes()[0].flags, kVbOkOnly);
    EXPECT_EQ(host_->MessageBoxes()[0].title, "");
    // Both values already name the folder; the user picks another drive.
    EXPECT_EQ(install_dir_, "D:\\TRNWK\\");
    EXPECT_EQ(custom_install_dir_, "D:\\TRNWK\\");
    Save('C', false)(form);
  });
  EXPECT_EQ(install_dir_, "C:\\TRNWK\\");
  EXPECT_TRUE(fs::is_directory(sandbox_.DriveC() / "TRNWK"));
}

// An empty or blank drive gives the C: Program Files folder and ignores sub_folder. A non-empty
// drive is trimmed and kept in its own case. It takes sub_folder when that is given, or the
// Program Files folder when it is empty, for example " D: " with "" gives "D:\Program
// Files\Tarnwick\".
TEST(DefaultInstallDirTest, TheDriveTakesTheDefaultFolderOrTheSubFolder) {
  struct Case {
    std::string drive, sub_folder, folder;
  } cases[] = {
      {"", "\\TRNWK\\", "C:\\Program Files\\Tarnwick\\"},
      {"   ", "", "C:\\Program Files\\Tarnwick\\"},
      {" D: ", "", "D:\\Program Files\\Tarnwick\\"},
      {"d:", "\\TRNWK\\", "d:\\TRNWK\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.drive + "' '" + c.sub_folder + "'");
    EXPECT_EQ(DefaultInstallDir(c.drive, c.sub_folder), c.folder);
  }
}

}  // namespace
}  // namespace tarnwick
