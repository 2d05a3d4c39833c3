// Text box properties and the edits a user makes.
#include "ui/text_box.h"

#include <algorithm>

#include "support/utf8_text.h"
#include "support/windows_1252.h"

namespace tarnwick {
namespace {

// The codes Windows-1252 leaves without a character: no key types them.
bool Unassigned(int code) {
  return code == 0x81 || code == 0x8D || code == 0x8F || code == 0x90 || code == 0x9D;
}

}  // namespace

TextBox::TextBox(ControlKey, Form& form, std::string name, int index)
    : Control(form, ControlKind::kTextBox, std::move(name), index) {}

void TextBox::SetText(std::string text) {
  // An equal text returns early and the caret stays put; otherwise Edit moves the caret to 0.
  if (text == text_) return;
  Edit(std::move(text), 0);
}

void TextBox::SetPasswordChar(std::string mask) {
  Set(kPasswordChar, std::move(mask));
}

void TextBox::SetMaxLength(int characters) {
  // Negative lengths become 0, which means no limit.
  Set(kMaxLength, std::max(characters, 0));
}

void TextBox::SetLocked(bool locked) {
  Set(kLocked, locked);
}

void TextBox::SetMultiLine(bool multi_line) {
  Set(kMultiLine, multi_line);
}

void TextBox::SetSelStart(int position) {
  int length = static_cast<int>(Utf8Length(text_));
  // Positions count characters, not bytes. On "héllo" (6 bytes), SetSelStart(9) gives 5.
  Set(kSelStart, std::clamp(position, 0, length));
  Set(kSelLength, 0);
}

void TextBox::SetSelLength(int length) {
  // room depends on sel_start_, so the start must be set first, as UserSelect does.
  int room = static_cast<int>(Utf8Length(text_)) - sel_start_;
  Set(kSelLength, std::clamp(length, 0, room));
}

std::string TextBox::SelText() const {
  size_t begin = Utf8Offset(text_, sel_start_);
  size_t end = Utf8Offset(text_, sel_start_ + sel_length_);
  return text_.substr(begin, end - begin);
}

void TextBox::RaiseChange() {
  if (change_) change_();
}

void TextBox::UserReplace(std::string text, int caret) {
  // The cut is by characters. With MaxLength 3, a pasted "abcdef" becomes "abc" and the caret is
  // clamped to 3.
  if (max_length_ > 0 && Utf8Length(text) > static_cast<size_t>(max_length_)) {
    text = Utf8Prefix(text, max_length_);
  }
  int length = static_cast<int>(Utf8Length(text));
  Edit(std::move(text), caret < 0 ? length : std::min(caret, length));
}

void TextBox::UserType(int key_ascii) {
  size_t begin = Utf8Offset(text_, sel_start_);
  size_t end = Utf8Offset(text_, sel_start_ + sel_length_);
  std::string insert;
  if (key_ascii == kKeyBackspace) {
    if (sel_length_ == 0) {
      // Backspace with an empty selection widens the range one character to the left. At the start
      // there is nothing to delete.
      if (sel_start_ == 0) return;
      begin = Utf8Offset(text_, sel_start_ - 1);
    }
  } else if (key_ascii == kKeyEnter) {
    if (!multi_line_) return;
    insert = "\r\n";
  } else if (key_ascii < 32 || key_ascii == 127 || key_ascii > 255 || Unassigned(key_ascii)) {
    return;
  } else {
    insert = Windows1252ToUtf8(std::string(1, static_cast<char>(key_ascii)));
  }
  std::string text = text_.substr(0, begin) + insert + text_.substr(end);
  // Only an insertion is refused for length, so Backspace still works on a text already over the
  // limit.
  if (!insert.empty() && max_length_ > 0 && Utf8Length(text) > static_cast<size_t>(max_length_)) {
    return;
  }
  // The caret lands after the inserted text: typing "x" at character 2 puts it at 3.
  int caret = static_cast<int>(Utf8Length(text_.substr(0, begin)) + Utf8Length(insert));
  Edit(std::move(text), caret);
}

void TextBox::UserDelete() {
  size_t begin = Utf8Offset(text_, sel_start_);
  int length = sel_length_;
  if (length == 0) {
    if (sel_start_ >= static_cast<int>(Utf8Length(text_))) return;
    length = 1;
  }
  size_t end = Utf8Offset(text_, sel_start_ + length);
  // The caret stays at sel_start_ because the deleted text lay after it.
  Edit(text_.substr(0, begin) + text_.substr(end), sel_start_);
}

void TextBox::UserSelect(int start, int length) {
  SetSelStart(start);
  SetSelLength(length);
}

void TextBox::Edit(std::string text, int caret) {
  // Caret and selection are set even when the text is unchanged. Change fires last, once they are
  // final.
  bool changed = Set(kText, std::move(text));
  Set(kSelStart, caret);
  Set(kSelLength, 0);
  if (changed) RaiseChange();
}

void TextBox::AddProperties(std::vector<Property>& out) const {
  // A password never leaves the model: the reflection shows its mask, as the screen does.
  std::string shown = text_;
  // With mask "*" and text "héllo", the reflected Text is "*****": one mask per character, not per
  // byte.
  if (!password_char_.empty()) {
    shown.clear();
    for (size_t i = Utf8Length(text_); i > 0; --i) shown += password_char_;
  }
  // Text is pushed by hand because kFields leaves it out, keeping the unmasked value out of the
  // reflection.
  out.push_back({kText.name, std::move(shown)});
  ReflectFields(*this, kFields, out);
}

void TextBox::AddEventNames(std::vector<std::string_view>& out) const {
  Control::AddEventNames(out);
  if (change_) out.push_back("Change");
}

}  // namespace tarnwick
