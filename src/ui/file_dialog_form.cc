// Browsing, choosing and checking in the file dialog form.
#include "ui/file_dialog_form.h"

#include <algorithm>

#include "support/ascii_text.h"
#include "ui/controls.h"
#include "ui/host.h"

namespace tarnwick {
namespace {

// List entries of folders carry this item data; files carry 0.
constexpr long kFolderEntry = 1;
// Ends in "\" like the folder entries; it is told apart from them by comparing its text.
constexpr const char* kParentEntry = "..\\";

std::string WithSlash(std::string folder) {
  // An empty folder becomes "\".
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

// "C:\A\B\" → "C:\A\"; a drive root has no parent ("").
std::string ParentOf(const std::string& folder) {
  // Searching from size() - 2 skips the trailing "\": "C:\A\B\" finds the "\" after A.
  size_t cut = folder.find_last_of('\\', folder.size() - 2);
  if (folder.size() <= 3 || cut == std::string::npos) return "";
  return folder.substr(0, cut + 1);
}

bool Absolute(const std::string& path) {
  // Either a drive letter with a colon or a leading slash.
  return (path.size() >= 2 && path[1] == ':') || (!path.empty() && path[0] == '/');
}

bool HasWildcard(const std::string& name) {
  return name.find_first_of("*?") != std::string::npos;
}

std::string LastPart(const std::string& path) {
  // With no "\" present, npos + 1 wraps to 0 and the whole path is returned.
  return path.substr(path.find_last_of('\\') + 1);
}

// Folds "." and ".." out of an absolute path, never above its drive: "C:\A\..\B" → "C:\B".
std::string FoldDots(const std::string& path) {
  // Everything up to the first "\" is kept as the root, e.g. "C:\"; a path without one comes back
  // unchanged.
  size_t root = path.find('\\');
  if (root == std::string::npos) return path;
  std::vector<std::string> parts;
  size_t start = root + 1;
  for (;;) {
    size_t end = path.find('\\', start);
    std::string part = path.substr(start, end == std::string::npos ? end : end - start);
    if (part == "..") {
      // ".." at the top is ignored: "C:\..\B" gives "C:\B".
      if (!parts.empty()) parts.pop_back();
    } else if (part != "." && !(part.empty() && end != std::string::npos)) {
      parts.push_back(part);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::string folded = path.substr(0, root + 1);
  for (size_t i = 0; i < parts.size(); ++i) folded += (i ? "\\" : "") + parts[i];
  return folded;
}

}  // namespace

FileDialogForm::FileDialogForm(Host& host, const DialogFileSystem& files, FileDialogOptions options,
                               bool save)
    : Form("FileDialog", host.Loop()),
      host_(host),
      files_(files),
      options_(std::move(options)),
      save_(save),
      filters_(ParseFileFilter(options_.filter)),
      folder_list_(Add<ComboBox>("cmbFolder")),
      file_list_(Add<ListBox>("lstFiles")),
      file_name_(Add<TextBox>("txtFileName")),
      file_types_(Add<ComboBox>("cmbFileType")),
      ok_(Add<Button>("OKButton")) {
  std::string title = options_.title.empty() ? (save_ ? "Save As" : "Open") : options_.title;
  SetCaption(title);
  Move(0, 0, 6600, 4800);
  auto& look_in = Add<Label>("lblLookIn");
  look_in.SetCaption(save_ ? "Save in:" : "Look in:");
  look_in.Move(120, 150, 1000, 255);
  folder_list_.Move(1200, 120, 5160, 315);
  file_list_.Move(120, 540, 6240, 2700);
  auto& name_label = Add<Label>("lblFileName");
  name_label.SetCaption("File name:");
  name_label.Move(120, 3420, 1200, 255);
  file_name_.Move(1440, 3390, 3600, 315);
  auto& type_label = Add<Label>("lblFileType");
  type_label.SetCaption(save_ ? "Save as type:" : "Files of type:");
  type_label.Move(120, 3840, 1200, 255);
  file_types_.Move(1440, 3810, 3600, 315);
  ok_.SetCaption(save_ ? "Save" : "Open");
  ok_.SetDefault(true);
  ok_.Move(5160, 3390, 1200, 345);
  auto& cancel = Add<Button>("CancelButton");
  cancel.SetCaption("Cancel");
  cancel.SetCancel(true);
  cancel.Move(5160, 3810, 1200, 345);

  // At least one type is always present, so the clamp below has a valid range.
  if (filters_.empty()) filters_.push_back({"All Files (*.*)", {"*.*"}});
  for (const FileFilter& filter : filters_) file_types_.AddItem(filter.description);
  // filter_index counts from 1 and is clamped: 0 selects the first type, 9 with three types
  // selects the third.
  int type = std::clamp(options_.filter_index, 1, file_types_.ListCount()) - 1;

  folder_list_.OnClick([this] { cmbFolder_Click(); });
  file_types_.OnClick([this] { cmbFileType_Click(); });
  file_list_.OnClick([this] { lstFiles_Click(); });
  file_list_.OnDblClick([this] { lstFiles_DblClick(); });
  ok_.OnClick([this] { OKButton_Click(); });
  cancel.OnClick([this] { CancelButton_Click(); });
  // Unloading clears the result, so closing that way reads as cancelled.
  OnUnload([this](int&) { result_.clear(); });
  // The dialog opens ready for a typed name, as the system's own file dialogs do.
  OnActivate([this] { file_name_.SetFocus(); });

  // cmbFileType_Click relists only once folder_ is set, so a click raised here before Navigate
  // lists nothing.
  file_types_.SetListIndex(type);
  std::string start = WithSlash(options_.initial_dir);
  // Falls back to the first drive, or "C:\" when there are no drives.
  if (options_.initial_dir.empty() || !files_.IsFolder(start)) {
    std::vector<std::string> drives = files_.Drives();
    start = drives.empty() ? "C:\\" : WithSlash(drives.front());
  }
  Navigate(start);
  file_name_.SetText(options_.file_name);
}

void FileDialogForm::Navigate(std::string folder) {
  folder_ = WithSlash(std::move(folder));
  // The folder list holds the way down to the current folder, then the other drives.
  folder_list_.Clear();
  std::vector<std::string> chain;
  // "C:\A\B\" yields "C:\A\B\", "C:\A\", "C:\", reversed below so the root comes first.
  for (std::string step = folder_; !step.empty(); step = ParentOf(step)) chain.push_back(step);
  std::reverse(chain.begin(), chain.end());
  for (const std::string& step : chain) folder_list_.AddItem(step);
  // The current folder is the last chain entry, taken before the other drives are appended.
  int current = folder_list_.ListCount() - 1;
  for (const std::string& drive : files_.Drives()) {
    // The drive already heading the chain is not listed twice.
    if (WithSlash(drive) != chain.front()) folder_list_.AddItem(WithSlash(drive));
  }
  folder_list_.SetListIndex(current);
  Relist();
}

void FileDialogForm::Relist() {
  file_list_.Clear();
  // The parent entry appears only below a drive root; it is item 0 because the list was just
  // cleared.
  if (!ParentOf(folder_).empty()) {
    file_list_.AddItem(kParentEntry);
    file_list_.SetItemData(0, kFolderEntry);
  }
  for (const std::string& name : files_.Folders(folder_)) {
    file_list_.AddItem(name + "\\");
    file_list_.SetItemData(file_list_.ListCount() - 1, kFolderEntry);
  }
  // A typed wildcard overrides the chosen type until a type is picked again.
  std::vector<std::string> patterns = pattern_override_;
  if (patterns.empty() && file_types_.ListIndex() >= 0) {
    patterns = filters_[file_types_.ListIndex()].patterns;
  }
  std::vector<std::string> names;
  for (const std::string& pattern : patterns) {
    for (std::string& name : files_.Files(folder_, pattern)) names.push_back(std::move(name));
  }
  // Several patterns can match one file, e.g. "*.txt" and "*.*", so duplicates are removed after
  // sorting.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  for (const std::string& name : names) file_list_.AddItem(name);
}

void FileDialogForm::cmbFolder_Click() {
  std::string chosen = folder_list_.Text();
  // Picking the folder already shown does nothing.
  if (!chosen.empty() && chosen != folder_) Navigate(chosen);
}

void FileDialogForm::cmbFileType_Click() {
  pattern_override_.clear();
  if (!folder_.empty()) Relist();
}

void FileDialogForm::lstFiles_Click() {
  int picked = file_list_.ListIndex();
  // Folder entries are not copied into the name box.
  if (picked >= 0 && file_list_.ItemData(picked) != kFolderEntry) {
    file_name_.SetText(file_list_.List(picked));
  }
}

void FileDialogForm::lstFiles_DblClick() {
  int picked = file_list_.ListIndex();
  if (picked < 0) return;
  std::string entry = file_list_.List(picked);
  if (file_list_.ItemData(picked) != kFolderEntry) {
    OKButton_Click();
  } else if (entry == kParentEntry) {
    Navigate(ParentOf(folder_));
  } else {
    // The entry already ends in "\", so the join needs no separator.
    Navigate(folder_ + entry);
  }
}

void FileDialogForm::OKButton_Click() {
  std::string name = std::string(TrimSpacesAndTabs(file_name_.Text()));
  if (name.empty()) return;
  if (HasWildcard(name)) {
    // A pattern typed as the name filters the list, as the desktop dialogs do.
    pattern_override_ = {name};
    Relist();
    return;
  }
  // A relative name is joined to the current folder before dots are folded: folder "C:\A\" with
  // "..\b.txt" gives "C:\b.txt".
  std::string path = FoldDots(Absolute(name) ? name : folder_ + name);
  // A folder name navigates there and clears the box instead of choosing.
  if (name == ".." || files_.IsFolder(path)) {
    Navigate(name == ".." ? ParentOf(folder_) : path);
    file_name_.SetText("");
    return;
  }
  // Only the last part is checked, so a dot in a folder name does not count as an extension.
  bool has_extension = LastPart(path).find('.') != std::string::npos;
  if (!has_extension && !options_.default_ext.empty()) {
    std::string with_extension = path + "." + options_.default_ext;
    // With default_ext "txt" and name "notes": saving gives "notes.txt"; opening also gives
    // "notes.txt" unless "notes" exists and "notes.txt" does not.
    if (save_ || files_.IsFile(with_extension) || !files_.IsFile(path)) path = with_extension;
  }
  // Acceptable has already shown its message; the dialog stays open.
  if (!Acceptable(path)) return;
  result_ = path;
  // Hiding ends RunModal's wait, and result_ stays for Result to read.
  Hide();
}

bool FileDialogForm::Acceptable(const std::string& path) {
  std::string folder = path.substr(0, path.find_last_of('\\') + 1);
  if (!folder.empty() && !files_.IsFolder(folder)) {
    host_.MsgBox(path + "\r\nPath does not exist.\r\nCheck the path and try again.",
                 kVbOkOnly | kVbExclamation, Caption());
    return false;
  }
  bool exists = files_.IsFile(path);
  // Only an open dialog requires an existing file.
  if (!save_ && (options_.flags & kOfnFileMustExist) && !exists) {
    host_.MsgBox(path + "\r\nFile not found.\r\nCheck the file name and try again.",
                 kVbOkOnly | kVbExclamation, Caption());
    return false;
  }
  if (save_ && (options_.flags & kOfnOverwritePrompt) && exists) {
    // Answering No keeps the dialog open.
    return host_.MsgBox(path + " already exists.\r\nDo you want to replace it?",
                        kVbYesNo | kVbExclamation, Caption()) == kVbYes;
  }
  return true;
}

void FileDialogForm::CancelButton_Click() {
  result_.clear();
  Hide();
}

}  // namespace tarnwick
