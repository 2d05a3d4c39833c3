// User events delivered by control name: what each does to the model and its hooks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ui/controls.h"

namespace tarnwick {
namespace {

using ::testing::ElementsAre;

// A small dialog: two boxes, OK (default) and Cancel, a link label, a list, a check box
// inside a frame. Every hook appends to `events`.
class DeliverFixture : public ::testing::Test {
 protected:
  DeliverFixture() {
    // Both boxes share the name "txtLogin" and are told apart by index, so every event for them
    // names the index too: 0 is the name box, 1 the password box.
    auto& name = form_.Add<TextBox>("txtLogin", 0);
    auto& password = form_.Add<TextBox>("txtLogin", 1);
    auto& ok = form_.Add<Button>("OKButton");
    auto& cancel = form_.Add<Button>("CancelButton");
    auto& link = form_.Add<Label>("Label1");
    auto& list = form_.Add<ListBox>("lstFiles");
    auto& frame = form_.Add<Frame>("frameOptions");
    auto& check = form_.Add<CheckBox>("chkAlways");
    password.SetPasswordChar("*");
    ok.SetDefault(true);
    cancel.SetCancel(true);
    // The check box sits inside the frame, so hiding the frame later makes a click on the check
    // box unavailable even though the box itself was never hidden.
    check.SetContainer(&frame);
    list.AddItem("SMITH.BRW");
    list.AddItem("JONES.BRW");
    name.OnLostFocus([&] { events_.push_back("name lost"); });
    // The hook reads Text() when Change fires, so it logs the new text, for example "name change
    // P1".
    name.OnChange([&] { events_.push_back("name change " + name.Text()); });
    password.OnChange([&] { events_.push_back("password change"); });
    ok.OnClick([&] { events_.push_back("ok"); });
    cancel.OnClick([&] { events_.push_back("cancel"); });
    link.OnClick([&] { events_.push_back("link"); });
    link.OnDblClick([&] { events_.push_back("link dbl"); });
    // The hook reads the selected item at click time, so Select("lstFiles", 1) logs "list
    // JONES.BRW".
    list.OnClick([&] { events_.push_back("list " + list.List(list.ListIndex())); });
    list.OnDblClick([&] { events_.push_back("list dbl"); });
    // Value() is read after the click has toggled the box: the first click logs "check 1", the
    // second "check 0".
    check.OnClick([&] { events_.push_back("check " + std::to_string(check.Value())); });
    // The form must be shown for events to be taken; after Hide, deliveries come back
    // kUnavailable.
    form_.Show();
  }

  DeliverResult Send(const UserEvent& event) { return form_.Deliver(event); }

  // The form is built with no event loop, so Send hands each event straight to the form's own
  // Deliver.
  Form form_{"Login", nullptr};
  // Every hook appends here, so the order of entries is the order in which the hooks ran.
  std::vector<std::string> events_;
};

TEST_F(DeliverFixture, ClickingMovesTheFocusFirstAsAPersonDoes) {
  // After this Change the name box holds the focus, so the Click below first moves the focus to
  // OK: the box's LostFocus hook runs before OK's Click hook.
  EXPECT_EQ(Send(UserEvent::Change("txtLogin", "P1", 0)), DeliverResult::kDone);
  EXPECT_EQ(Send(UserEvent::Click("OKButton")), DeliverResult::kDone);
  EXPECT_THAT(events_, ElementsAre("name change P1", "name lost", "ok"));
  EXPECT_EQ(form_.ActiveControl()->Key(), "OKButton");
}

TEST_F(DeliverFixture, EachKindAnswersItsEvents) {
  EXPECT_EQ(Send(UserEvent::Click("Label1")), DeliverResult::kDone);
  EXPECT_EQ(Send(UserEvent::DblClick("Label1")), DeliverResult::kDone);
  EXPECT_EQ(Send(UserEvent::Select("lstFiles", 1)), DeliverResult::kDone);
  // Picking the selected item again still clicks, as a person's pick does.
  EXPECT_EQ(Send(UserEvent::Select("lstFiles", 1)), DeliverResult::kDone);
  // A double click carries the item it lands on in list_index; picking item 0 first logs a click
  // with SMITH.BRW, then the double click.
  UserEvent double_pick = UserEvent::DblClick("lstFiles");
  double_pick.list_index = 0;
  EXPECT_EQ(Send(double_pick), DeliverResult::kDone);
  EXPECT_EQ(Send(UserEvent::Click("chkAlways")), DeliverResult::kDone);
  EXPECT_EQ(Send(UserEvent::Click("chkAlways")), DeliverResult::kDone);
  EXPECT_THAT(events_, ElementsAre("link", "link dbl", "list JONES.BRW", "list JONES.BRW",
                                   "list SMITH.BRW", "list dbl", "check 1", "check 0"));
}

TEST_F(DeliverFixture, RefusedEventsLeaveTheFormAlone) {
  struct Case {
    const char* what;
    UserEvent event;
    DeliverResult result;
  } cases[] = {
      {"no such control", UserEvent::Click("btnNone"), DeliverResult::kNoControl},
      {"no such index", UserEvent::Change("txtLogin", "x", 7), DeliverResult::kNoControl},
      {"list index past the end", UserEvent::Select("lstFiles", 2), DeliverResult::kBadArgument},
      {"no text in a label", UserEvent::Change("Label1", "x"), DeliverResult::kNotApplicable},
      {"no select on a button", UserEvent::Select("OKButton", 0), DeliverResult::kNotApplicable},
      {"labels take no focus", UserEvent::Focus("Label1"), DeliverResult::kNotApplicable},
  };
  // "no such index" has a real name but no box 7, which counts as no control; the list holds two
  // items, so index 2 is the first past its end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Send(c.event), c.result);
  }
  // Disabling a control, hiding its container and hiding the form each make Deliver answer
  // kUnavailable; the last two checks show that no refusal ran a hook or toggled the check box.
  form_.Get<Button>("OKButton").SetEnabled(false);
  form_.Get<Frame>("frameOptions").SetVisible(false);
  EXPECT_EQ(Send(UserEvent::Click("OKButton")), DeliverResult::kUnavailable);
  EXPECT_EQ(Send(UserEvent::Click("chkAlways")), DeliverResult::kUnavailable);
  form_.Hide();
  EXPECT_EQ(Send(UserEvent::Click("CancelButton")), DeliverResult::kUnavailable);
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(form_.Get<CheckBox>("chkAlways").Value(), kUnchecked);
}

TEST_F(DeliverFixture, EnterAndEscapePressTheDefaultAndCancelButtons) {
  // Enter in a text box presses the default button and Escape the cancel button; neither types
  // anything, so the name box stays empty and no change entry is logged.
  EXPECT_EQ(Send(UserEvent::KeyPress("txtLogin", kKeyEnter, 0)), DeliverResult::kDone);
  EXPECT_EQ(Send(UserEvent::KeyPress("", kKeyEscape)), DeliverResult::kDone);
  EXPECT_THAT(events_, ElementsAre("ok", "cancel"));
  EXPECT_EQ(form_.Get<TextBox>("txtLogin", 0).Text(), "");
}

TEST_F(DeliverFixture, PasswordBoxesTakeKeysAndShowOnlyTheirMask) {
  for (int key : {int{'p'}, int{'w'}, int{'x'}, kKeyBackspace, int{'d'}}) {
    // With no At, each key lands at the box's own caret, after the last one typed; Backspace
    // removes the 'x', leaving "pwd".
    Send(UserEvent::KeyPress("txtLogin", key, 1));
  }
  const TextBox& password = form_.Get<TextBox>("txtLogin", 1);
  EXPECT_EQ(password.Text(), "pwd");
  // Text() returns the typed characters, while the Text property shows one mask character for each
  // of them, three here.
  EXPECT_EQ(PropertyText(FindProperty(password.Properties(), "Text")->value), "***");
}

// Keys act at the selection the page sends with them, as in a Windows text box.
TEST_F(DeliverFixture, KeysActAtTheSelectionThePersonHad) {
  // Each row sets the text and length limit, sends one event with the selection from At(start,
  // length), then checks text and caret; for example "abcd" with At(1, 2) replaces "bc" by 'z',
  // giving "azd" with the caret at 2.
  struct Case {
    const char* what;
    const char* text;
    int max_length;
    UserEvent event;
    const char* after;
    int caret;
  } cases[] = {
      {"a character at the caret", "pwd", 0, UserEvent::KeyPress("txtLogin", 'x', 1).At(1, 0),
       "pxwd", 2},
      {"a character over the selection", "secret", 0,
       UserEvent::KeyPress("txtLogin", 'X', 1).At(0, 6), "X", 1},
      {"Backspace in the middle", "pwd", 0,
       UserEvent::KeyPress("txtLogin", kKeyBackspace, 1).At(2, 0), "pd", 1},
      {"Backspace at the start", "pwd", 0,
       UserEvent::KeyPress("txtLogin", kKeyBackspace, 1).At(0, 0), "pwd", 0},
      {"Backspace over the selection", "secret", 0,
       UserEvent::KeyPress("txtLogin", kKeyBackspace, 1).At(1, 3), "set", 1},
      {"Delete after the caret", "pwd", 0, UserEvent::Delete("txtLogin", 1).At(0, 0), "wd", 0},
      {"Delete at the end", "pwd", 0, UserEvent::Delete("txtLogin", 1).At(3, 0), "pwd", 3},
      {"Delete over the selection", "secret", 0, UserEvent::Delete("txtLogin", 1).At(2, 3), "set",
       2},
      {"a full box takes a key over its selection", "abcd", 4,
       UserEvent::KeyPress("txtLogin", 'z', 1).At(1, 2), "azd", 2},
      {"a full box refuses a key at the caret", "abcd", 4,
       UserEvent::KeyPress("txtLogin", 'z', 1).At(1, 0), "abcd", 1},
      {"a selection past the end is kept within the text", "pwd", 0,
       UserEvent::KeyPress("txtLogin", '!', 1).At(9, 4), "pwd!", 4},
      {"the euro sign by its code", "", 0, UserEvent::KeyPress("txtLogin", 0x80, 1), "\u20ac", 1},
      {"an accented letter by its code", "caf", 0,
       UserEvent::KeyPress("txtLogin", 0xE9, 1).At(3, 0), "caf\u00e9", 4},
      {"an unassigned code types nothing", "pwd", 0, UserEvent::KeyPress("txtLogin", 0x81, 1),
       "pwd", 0},
  };
  TextBox& box = form_.Get<TextBox>("txtLogin", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    box.SetMaxLength(c.max_length);
    box.SetText(c.text);
    // Every row reports kDone even when nothing changes and ends with an empty selection; a row
    // without At uses the selection SetText left, so the last row's caret stays at 0.
    EXPECT_EQ(Send(c.event), DeliverResult::kDone);
    EXPECT_EQ(box.Text(), c.after);
    EXPECT_EQ(box.SelStart(), c.caret);
    EXPECT_EQ(box.SelLength(), 0);
  }
}

TEST_F(DeliverFixture, ThePersonsSelectionWinsOverWhatTheFocusSelected) {
  TextBox& name = form_.Get<TextBox>("txtLogin", 0);
  name.SetText("officer");
  name.OnGotFocus([&] { name.UserSelect(0, static_cast<int>(name.Text().size())); });
  // Focusing the password box moves the focus away, so the KeyPress on the name box brings it back
  // and runs the select-all hook; the event's own At(7, 0) then wins and 's' lands at the end.
  Send(UserEvent::Focus("txtLogin", 1));
  Send(UserEvent::KeyPress("txtLogin", 's', 0).At(7, 0));
  EXPECT_EQ(name.Text(), "officers");
  // Without a selection the box's own (all of it, from the focus) takes the key.
  Send(UserEvent::Focus("txtLogin", 1));
  // This KeyPress carries no selection, so the select-all made on focus stays and 'x' replaces the
  // whole text.
  Send(UserEvent::KeyPress("txtLogin", 'x', 0));
  EXPECT_EQ(name.Text(), "x");
}

TEST_F(DeliverFixture, DeleteIsForTextBoxesThatAreNotLocked) {
  EXPECT_EQ(Send(UserEvent::Delete("OKButton")), DeliverResult::kNotApplicable);
  TextBox& name = form_.Get<TextBox>("txtLogin", 0);
  name.SetText("officer");
  name.SetLocked(true);
  // A locked box refuses Delete outright with kNotApplicable and keeps its text.
  EXPECT_EQ(Send(UserEvent::Delete("txtLogin", 0)), DeliverResult::kNotApplicable);
  EXPECT_EQ(name.Text(), "officer");
}

TEST_F(DeliverFixture, CloseUnloadsUnlessTheFormRefuses) {
  int refuse = 1;
  form_.OnUnload([&](int& cancel) { cancel = refuse; });
  // A refused close still reports kDone; only the form staying visible shows the refusal.
  EXPECT_EQ(Send(UserEvent::Close()), DeliverResult::kDone);
  EXPECT_TRUE(form_.Visible());
  refuse = 0;
  Send(UserEvent::Close());
  EXPECT_FALSE(form_.Visible());
}

// A card-number box as forms build them: KeyPress lets digits and Backspace through up to
// a length, Change regroups the digits in fours and puts the caret back after the digit
// just typed, skipping an inserted hyphen.
class CardBoxFixture : public ::testing::Test {
 protected:
  // form_ is declared before card_, so it already exists when card_ is bound to the box Add
  // returns.
  CardBoxFixture() : card_(form_.Add<TextBox>("txtCCAcount")) {
    card_.OnKeyPress([this](int& key) {
      bool digit = key >= '0' && key <= '9';
      // Setting key to 0 discards it. Backspace always passes; a digit passes while the text has
      // at most 18 characters, so "4111-1111-1111-111" takes one more digit and the 19-character
      // result takes none.
      if (key != kKeyBackspace && !(digit && card_.Text().size() <= 18)) key = 0;
    });
    card_.OnChange([this] {
      // SetText below runs inside this hook; formatting_ makes any Change raised while regrouping
      // return at once instead of regrouping again.
      if (formatting_) return;
      formatting_ = true;
      std::string digits;
      for (char c : card_.Text()) {
        if (c != '-') digits += c;
      }
      std::string grouped;
      // A hyphen goes before every fourth digit after the first group: "12345678" becomes
      // "1234-5678".
      for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && i % 4 == 0) grouped += '-';
        grouped += digits[i];
      }
      // SelStart is read before SetText so the caret can be restored. A caret at a multiple of 5
      // sits where a hyphen now goes, so it moves one right: typing the fifth digit after "1234"
      // leaves caret 5, which becomes 6 in "1234-5".
      int caret = card_.SelStart();
      card_.SetText(grouped);
      card_.SetSelStart(caret > 0 && caret % 5 == 0 ? caret + 1 : caret);
      formatting_ = false;
    });
    form_.Show();
  }

  // Each character goes in as its own KeyPress with no selection, so it lands at the box's caret.
  void Type(const std::string& keys) {
    for (char key : keys) form_.Deliver(UserEvent::KeyPress("txtCCAcount", key));
  }

  Form form_{"MainForm", nullptr};
  TextBox& card_;
  bool formatting_ = false;
};

TEST_F(CardBoxFixture, TypedDigitsAreGroupedAndOtherKeysDiscarded) {
  // The letter, hyphen and slash are discarded by the KeyPress hook; the sixteen digits are
  // grouped in fours with the caret at the end, 19.
  Type("4111a-1111/11111111");
  EXPECT_EQ(card_.Text(), "4111-1111-1111-1111");
  EXPECT_EQ(card_.SelStart(), 19);
  // Full: a further digit is refused before it reaches the text.
  Type("2");
  EXPECT_EQ(card_.Text(), "4111-1111-1111-1111");
  Type(std::string(1, static_cast<char>(kKeyBackspace)));
  EXPECT_EQ(card_.Text(), "4111-1111-1111-111");
}

TEST_F(CardBoxFixture, TypingInTheMiddleKeepsTheCaretAfterTheNewDigit) {
  Type("12345678");
  // '9' goes in at 2, giving "12934-5678" with caret 3; regrouping yields "1293-4567-8", and 3 is
  // no multiple of 5, so the caret stays after the 9.
  card_.SetSelStart(2);
  Type("9");
  EXPECT_EQ(card_.Text(), "1293-4567-8");
  EXPECT_EQ(card_.SelStart(), 3);
}

}  // namespace
}  // namespace tarnwick
