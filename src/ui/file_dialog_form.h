// The open and save file dialog as a form, for hosts whose screen is a browser page (a
// browser's own picker gives no paths). It browses Windows folders through the drive map
// (DialogFileSystem), lists sub-folders first and then the files of the chosen type, and
// answers a full Windows path, or "" when cancelled. A host shows it with ShowModal and
// reads Result afterwards.
#pragma once

#include <string>
#include <vector>

#include "ui/file_dialog_options.h"
#include "ui/form.h"

namespace tarnwick {

class Button;
class ComboBox;
class Host;
class ListBox;
class TextBox;

// What the dialog needs of the file system; paths are Windows paths, folders end in "\".
class DialogFileSystem {
 public:
  virtual ~DialogFileSystem() = default;
  // Drive roots, "C:\" first.
  virtual std::vector<std::string> Drives() const = 0;
  // Names of the sub-folders and of the files matching `pattern` ("*.brw"), sorted.
  virtual std::vector<std::string> Folders(const std::string& folder) const = 0;
  virtual std::vector<std::string> Files(const std::string& folder,
                                         const std::string& pattern) const = 0;
  virtual bool IsFolder(const std::string& path) const = 0;
  virtual bool IsFile(const std::string& path) const = 0;
};

class FileDialogForm : public Form {
 public:
  FileDialogForm(Host& host, const DialogFileSystem& files, FileDialogOptions options, bool save);

  // The chosen path, "" until a file is chosen or when cancelled.
  const std::string& Result() const { return result_; }
  // The folder shown, ending in "\".
  const std::string& Folder() const { return folder_; }

 private:
  void Navigate(std::string folder);
  void Relist();
  void cmbFolder_Click();
  void cmbFileType_Click();
  void lstFiles_Click();
  void lstFiles_DblClick();
  void OKButton_Click();
  void CancelButton_Click();
  // Checks a chosen file against the options; false (after saying why) to stay open.
  bool Acceptable(const std::string& path);

  Host& host_;
  const DialogFileSystem& files_;
  FileDialogOptions options_;
  bool save_;
  std::vector<FileFilter> filters_;
  std::string folder_;
  std::string result_;
  std::vector<std::string> pattern_override_;  // a wildcard typed into the name box

  ComboBox& folder_list_;
  ListBox& file_list_;
  TextBox& file_name_;
  ComboBox& file_types_;
  Button& ok_;
};

}  // namespace tarnwick
