// The "Select Drive" dialog: the user picks the drive that holds the install directory (for
// thin-client servers where each user's files belong on a particular drive).
#pragma once

#include <string>

#include "settings/install_dir.h"
#include "ui/form.h"

namespace tarnwick {

class Button;
class CheckBox;
class ComboBox;
class Host;

// Shown modally (Host::ShowModal). Save checks the drive, offers to remove the old folder,
// then sets the caller's install folder and custom install folder to the new folder and
// closes once it exists; Cancel closes without changes. The two strings belong to the caller
// and must outlive the dialog.
class frmInstall : public Form {
 public:
  // Drives are looked up through `files` unless `drive_info` is given.
  frmInstall(Host& host, const HostFiles& files, std::string& install_dir,
             std::string& custom_install_dir, DriveInfoLookup drive_info = {});

 private:
  void Form_Load();
  void cmdSave_Click();
  void cmdCancel_Click();
  // Asks whether the old install directory goes; a folder that cannot go is reported and
  // left in place.
  void OfferRemoval(const std::string& new_folder);

  Host& host_;
  const HostFiles& files_;
  std::string& install_dir_;
  std::string& custom_install_dir_;
  DriveInfoLookup drive_info_;

  ComboBox& drive_list_;
  CheckBox& use_program_files_;
};

}  // namespace tarnwick
