// The install-directory dialog's controls and handlers.
#include "settings/install_dialog.h"

#include "platform/drive_map.h"
#include "platform/file_primitives.h"
#include "platform/folder_removal.h"
#include "support/ascii_text.h"
#include "ui/controls.h"
#include "ui/host.h"

namespace tarnwick {

namespace {

bool SameDrive(const std::string& drive, const std::string& folder) {
  return drive.size() == 2 && folder.size() >= 2 && EqualNoCase(drive, folder.substr(0, 2));
}

}  // namespace

frmInstall::frmInstall(Host& host, const HostFiles& files, std::string& install_dir,
                       std::string& custom_install_dir, DriveInfoLookup drive_info)
    : Form("frmInstall", host.Loop()),
      host_(host),
      files_(files),
      install_dir_(install_dir),
      custom_install_dir_(custom_install_dir),
      drive_info_(drive_info ? std::move(drive_info)
                             : [&files](char letter) { return files.GetDriveInfo(letter); }),
      drive_list_(Add<ComboBox>("DriveList")),
      use_program_files_(Add<CheckBox>("chkUsePF")) {
  SetCaption("Select Drive");
  Move(0, 0, 4290, 2400);
  auto& question = Add<Label>("Label1");
  question.SetCaption("Which Drive do you wish to use?");
  question.Move(120, 120, 3900, 255);
  drive_list_.Move(120, 480, 3900, 315);
  use_program_files_.SetCaption("Use Window's Program Files Directory");
  use_program_files_.Move(120, 960, 3900, 255);
  auto& save = Add<Button>("cmdSave");
  save.SetCaption("&Save");
  save.SetDefault(true);
  save.Move(1560, 1440, 1200, 375);
  auto& cancel = Add<Button>("cmdCancel");
  cancel.SetCaption("&Cancel");
  cancel.SetCancel(true);
  cancel.Move(2880, 1440, 1200, 375);

  OnLoad([this] { Form_Load(); });
  save.OnClick([this] { cmdSave_Click(); });
  cancel.OnClick([this] { cmdCancel_Click(); });
  OnCloseBox([this] { cmdCancel_Click(); });
}

void frmInstall::Form_Load() {
  // Start-up shows the same dialog again until a folder is stored: each showing starts
  // afresh, with the drives mapped at that moment.
  use_program_files_.SetValue(kUnchecked);
  // Each drive with the host folder that stands for it; the first two characters are the
  // drive.
  drive_list_.Clear();
  const DriveMap& map = files_.Drives();
  for (char letter : map.Letters()) {
    std::string item = std::string(1, letter) + ":";
    if (auto folder = map.FolderOf(letter)) item += " [" + folder->string() + "]";
    drive_list_.AddItem(item);
  }
  // A drive list always shows a drive: C: when there is one.
  if (drive_list_.ListCount() > 0) drive_list_.SetListIndex(0);
  for (int i = 0; i < drive_list_.ListCount(); ++i) {
    if (drive_list_.List(i).starts_with("C:")) drive_list_.SetListIndex(i);
  }
  if (install_dir_.size() > 3) {
    for (int i = 0; i < drive_list_.ListCount(); ++i) {
      if (SameDrive(drive_list_.List(i).substr(0, 2), install_dir_)) drive_list_.SetListIndex(i);
    }
  }
}

void frmInstall::cmdSave_Click() {
  const std::string drive = drive_list_.Text().substr(0, 2);
  if (!ValidateDrive(host_, drive, drive_info_)) return;
  const std::string folder =
      DefaultInstallDir(drive, use_program_files_.Checked() ? "" : kCustomInstallSubFolder);
  if (!SameDrive(drive, install_dir_) && files_.IsDirectory(install_dir_)) OfferRemoval(folder);

  custom_install_dir_ = folder;
  install_dir_ = folder;
  if (EnsureDirectory(files_, folder, true)) {
    Unload();
    return;
  }
  host_.MsgBox("Could not create '" + folder + "'.  Please select a different drive.");
}

void frmInstall::cmdCancel_Click() {
  Unload();
}

void frmInstall::OfferRemoval(const std::string& new_folder) {
  std::string folder = install_dir_;
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  // A drive's root is never offered for removal: the answer would empty the drive.
  if (folder.size() <= 2) return;
  // Another drive letter may lead to the same host folder: removing the old folder would
  // then remove the new one.
  if (hostfs::FoldersOverlap(files_, folder, new_folder)) return;
  if (host_.MsgBox("The current Install Directory is " + install_dir_ + ". Would you " +
                       "like to remove it?",
                   kVbYesNo | kVbQuestion, "Remove Directory?") != kVbYes) {
    return;
  }
  hostfs::FolderRemoval removal = hostfs::RemoveFolderTree(files_, folder, new_folder);
  if (!removal.removed) {
    host_.MsgBox("The old Install Directory " + install_dir_ + " could not be removed (" +
                     removal.reason + "). It has been left in place.",
                 kVbExclamation, "Directory Not Removed");
  }
}

}  // namespace tarnwick
