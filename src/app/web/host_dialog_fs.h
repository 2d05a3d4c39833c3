// The file dialog's view of the workstation: the mapped drives and their folders, through
// the drive map, as the dialog form browses them.
#pragma once

#include "platform/host_fs.h"
#include "ui/file_dialog_form.h"

namespace tarnwick::web {

class HostDialogFileSystem : public DialogFileSystem {
 public:
  explicit HostDialogFileSystem(const HostFiles& files) : files_(files) {}

  std::vector<std::string> Drives() const override;
  std::vector<std::string> Folders(const std::string& folder) const override;
  std::vector<std::string> Files(const std::string& folder,
                                 const std::string& pattern) const override;
  bool IsFolder(const std::string& path) const override;
  bool IsFile(const std::string& path) const override;

 private:
  const HostFiles& files_;
};

}  // namespace tarnwick::web
