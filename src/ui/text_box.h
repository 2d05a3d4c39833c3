// A text box: its text, caret and selection, password character, length limit and lock.
// Setting Text fires Change when the text differs (form code relies on it, e.g. a
// card-number box that rewrites itself) and puts the caret at the start.
#pragma once

#include "ui/control.h"

namespace tarnwick {

inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEscape = 27;

class TextBox : public Control {
 public:
  TextBox(ControlKey, Form& form, std::string name, int index);

  const std::string& Text() const { return text_; }
  void SetText(std::string text);
  // "" for plain text, "*" to show one star per character.
  const std::string& PasswordChar() const { return password_char_; }
  void SetPasswordChar(std::string mask);
  // 0 means no limit. Limits what the user types, not what the form sets.
  int MaxLength() const { return max_length_; }
  void SetMaxLength(int characters);
  bool Locked() const { return locked_; }
  void SetLocked(bool locked);
  bool MultiLine() const { return multi_line_; }
  void SetMultiLine(bool multi_line);

  // Caret and selection in characters.
  int SelStart() const { return sel_start_; }
  void SetSelStart(int position);  // also empties the selection
  int SelLength() const { return sel_length_; }
  void SetSelLength(int length);
  std::string SelText() const;

  void OnChange(EventHook hook) { change_ = std::move(hook); }
  void RaiseChange();

  // The user replaced the whole text (cut to MaxLength); the caret goes to `caret`
  // (-1: the end). Change fires when the text differs.
  void UserReplace(std::string text, int caret);
  // The user typed a key that passed KeyPress (its Windows-1252 code): a character replaces
  // the selection (if within MaxLength), Backspace deletes the selection or the character
  // before the caret, Enter breaks the line of a multi-line box; other control keys and the
  // code page's unassigned codes do nothing.
  void UserType(int key_ascii);
  // The user pressed Delete: the selection, else the character after the caret, goes.
  void UserDelete();
  // The user selected `length` characters from `start` (both kept within the text).
  void UserSelect(int start, int length);

  bool Focusable() const override { return true; }

 protected:
  void AddProperties(std::vector<Property>& out) const override;
  void AddEventNames(std::vector<std::string_view>& out) const override;

 private:
  // Sets text and caret as one edit and fires Change if the text differs.
  void Edit(std::string text, int caret);

  std::string text_;
  std::string password_char_;
  int max_length_ = 0;
  bool locked_ = false;
  bool multi_line_ = false;
  int sel_start_ = 0;
  int sel_length_ = 0;
  EventHook change_;

  // Reflected masked when there is a password character.
  static constexpr Field<TextBox, std::string> kText{"Text", &TextBox::text_};
  static constexpr Field<TextBox, std::string> kPasswordChar{"PasswordChar",
                                                             &TextBox::password_char_};
  static constexpr Field<TextBox, int> kMaxLength{"MaxLength", &TextBox::max_length_};
  static constexpr Field<TextBox, bool> kLocked{"Locked", &TextBox::locked_};
  static constexpr Field<TextBox, bool> kMultiLine{"MultiLine", &TextBox::multi_line_};
  static constexpr Field<TextBox, int> kSelStart{"SelStart", &TextBox::sel_start_};
  static constexpr Field<TextBox, int> kSelLength{"SelLength", &TextBox::sel_length_};
  static constexpr std::tuple kFields{kPasswordChar, kMaxLength, kLocked,
                                      kMultiLine,    kSelStart,  kSelLength};
};

}  // namespace tarnwick
