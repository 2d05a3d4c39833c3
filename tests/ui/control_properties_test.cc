// Property changes of controls: which ones fire hooks, version stamps, reflection.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "support/control_error.h"
#include "ui/controls.h"

namespace tarnwick {
namespace {

using ::testing::ElementsAre;

// A form with one control of each kind and a counter per hook.
class PropertyFixture : public ::testing::Test {
 protected:
  // Both OptButton controls share a name, with indices 0 and 1, and both sit in frame_, while
  // optOther stays outside it. The combo gets "Single" at 0 and "Joint" at 1, and the tests'
  // indices rely on that order.
  PropertyFixture()
      : label_(form_.Add<Label>("lblStatus")),
        text_(form_.Add<TextBox>("txtName")),
        combo_(form_.Add<ComboBox>("cmbProducts")),
        check_(form_.Add<CheckBox>("chkUseCreditCard")),
        frame_(form_.Add<Frame>("frmJoint")),
        separate_(form_.Add<OptionButton>("OptButton", 0)),
        joint_(form_.Add<OptionButton>("OptButton", 1)),
        outside_(form_.Add<OptionButton>("optOther")) {
    label_.OnClick([this] { ++label_clicks_; });
    text_.OnChange([this] { ++changes_; });
    combo_.OnClick([this] { ++combo_clicks_; });
    check_.OnClick([this] { ++check_clicks_; });
    separate_.OnClick([this] { ++separate_clicks_; });
    joint_.OnClick([this] { ++joint_clicks_; });
    separate_.SetContainer(&frame_);
    joint_.SetContainer(&frame_);
    combo_.AddItem("Single");
    combo_.AddItem("Joint");
  }

  // Members are initialized in declaration order, so form_ must be declared before the references
  // that Add returns from it.
  Form form_{"Sample", nullptr};
  Label& label_;
  TextBox& text_;
  ComboBox& combo_;
  CheckBox& check_;
  Frame& frame_;
  OptionButton& separate_;
  OptionButton& joint_;
  OptionButton& outside_;
  int label_clicks_ = 0, changes_ = 0, combo_clicks_ = 0, check_clicks_ = 0;
  int separate_clicks_ = 0, joint_clicks_ = 0;
};

// Trace: the first SetText counts 1, the repeat adds nothing, UserReplace with a different text
// makes 2, and "Jones" makes 3.
TEST_F(PropertyFixture, TextChangeFiresChangeOnlyWhenTheTextDiffers) {
  text_.SetText("Smith");
  text_.SetText("Smith");
  EXPECT_EQ(changes_, 1);
  // The caret goes to the start, as a form that rewrites a box expects.
  text_.UserReplace("Smithers", -1);
  EXPECT_EQ(text_.SelStart(), 8);
  text_.SetText("Jones");
  EXPECT_EQ(text_.SelStart(), 0);
  EXPECT_EQ(changes_, 3);
  // Everything else about a box fires nothing.
  text_.SetMaxLength(10);
  text_.SetBackColor(kColorYellow);
  text_.SetVisible(false);
  EXPECT_EQ(changes_, 3);
}

// Index 1 selects "Joint" and clicks once; setting the same index again fires nothing.
TEST_F(PropertyFixture, ListIndexFiresClickWhenTheSelectionMoves) {
  combo_.SetListIndex(1);
  combo_.SetListIndex(1);
  EXPECT_EQ(combo_clicks_, 1);
  EXPECT_EQ(combo_.Text(), "Joint");
  // Filling and emptying the list is silent; the selection follows inserted items.
  combo_.AddItem("Other", 0);
  EXPECT_EQ(combo_.ListIndex(), 2);
  combo_.Clear();
  EXPECT_EQ(combo_.ListIndex(), -1);
  EXPECT_EQ(combo_.Text(), "");
  EXPECT_EQ(combo_clicks_, 1);
}

// Matching ignores case: "JOINT" selects item 1 with one click. A text that no item has returns
// false and keeps the current selection.
TEST_F(PropertyFixture, ComboTextSelectsTheMatchingItemOrNothing) {
  EXPECT_TRUE(combo_.SetText("JOINT"));
  EXPECT_EQ(combo_.ListIndex(), 1);
  EXPECT_EQ(combo_clicks_, 1);
  EXPECT_FALSE(combo_.SetText("Separate"));
  EXPECT_EQ(combo_.ListIndex(), 1);
}

// With two items, index 2 is out of range. Setting it raises kErrInvalidPropertyValue, and
// RemoveItem(5) throws too, while List(7) just reads "". Removing an item below the selection
// shifts it from 1 to 0, and removing the selected item leaves -1.
TEST_F(PropertyFixture, BadListPositionsRaiseRunTimeErrors) {
  try {
    combo_.SetListIndex(2);
    FAIL() << "no error";
  } catch (const ControlError& error) {
    EXPECT_EQ(error.Number(), kErrInvalidPropertyValue);
  }
  EXPECT_THROW(combo_.RemoveItem(5), ControlError);
  EXPECT_EQ(combo_.List(7), "");
  combo_.SetListIndex(1);
  combo_.RemoveItem(0);
  EXPECT_EQ(combo_.ListIndex(), 0);
  combo_.RemoveItem(0);
  EXPECT_EQ(combo_.ListIndex(), -1);
}

// Trace: checking counts 1, checking again nothing, unchecking 2. From grayed, a user toggle lands
// on checked.
TEST_F(PropertyFixture, CheckValueFiresClickOnChange) {
  check_.SetValue(kChecked);
  check_.SetValue(kChecked);
  check_.SetValue(kUnchecked);
  EXPECT_EQ(check_clicks_, 2);
  check_.SetValue(kGrayed);
  check_.UserToggle();
  EXPECT_EQ(check_.Value(), kChecked);
}

// Within frame_, choosing joint clears separate, while outside_ stays set as its own group.
// separate clicked once when chosen and joint once when chosen; the repeat on joint and the
// clearing of separate add nothing.
TEST_F(PropertyFixture, OptionButtonsAreExclusiveWithinTheirContainer) {
  outside_.SetValue(true);
  separate_.SetValue(true);
  joint_.SetValue(true);
  EXPECT_FALSE(separate_.Value());
  EXPECT_TRUE(joint_.Value());
  // A button outside the frame is another group.
  EXPECT_TRUE(outside_.Value());
  // Only the chosen one clicks; clearing and re-choosing the chosen one are silent.
  joint_.SetValue(true);
  separate_.SetValue(false);
  EXPECT_EQ(separate_clicks_, 1);
  EXPECT_EQ(joint_clicks_, 1);
}

// The form's Version is the newest stamp across the form and its controls, and a changed control
// carries that same stamp. OwnVersion counts only the form's own properties, and ChangedSince
// lists only the controls stamped after the given version.
TEST_F(PropertyFixture, EveryChangeStampsANewVersionAndNoChangeStampsNone) {
  uint64_t start = form_.Version();
  label_.SetCaption("Scanning");
  uint64_t after_caption = form_.Version();
  EXPECT_GT(after_caption, start);
  EXPECT_EQ(label_.Version(), after_caption);

  label_.SetCaption("Scanning");
  // The box is still empty here, so setting "" is not a change and stamps nothing.
  text_.SetText("");
  EXPECT_EQ(form_.Version(), after_caption);

  text_.SetForeColor(kColorRed);
  EXPECT_THAT(form_.ChangedSince(after_caption), ElementsAre(&text_));
  EXPECT_LT(form_.OwnVersion(), after_caption);

  form_.SetCaption("Order");
  EXPECT_EQ(form_.OwnVersion(), form_.Version());
  EXPECT_TRUE(form_.ChangedSince(form_.Version()).empty());
}

// Choosing separate while joint is set reports joint's cleared Value before separate's new one.
// Form changes come with a null control and are printed as "form".
TEST_F(PropertyFixture, ObserverSeesEachChangedProperty) {
  std::vector<std::string> seen;
  form_.OnPropertyChanged([&](const Control* control, std::string_view property) {
    seen.push_back((control ? control->Key() : "form") + "." + std::string(property));
  });
  joint_.SetValue(true);
  separate_.SetValue(true);
  form_.SetCaption("x");
  EXPECT_THAT(seen, ElementsAre("OptButton(1).Value", "OptButton(1).Value", "OptButton(0).Value",
                                "form.Caption"));
}

// A front end redraws what a change names: each setter's change must name a property the
// reflection lists, and that property must show the new value.
TEST_F(PropertyFixture, EveryChangeNamesAReflectedPropertyThatShowsTheNewValue) {
  // These controls are added before the loop, so every snapshot below includes them.
  auto& ok = form_.Add<Button>("OKButton");
  auto& timer = form_.Add<Timer>("ScanTimer");
  auto& list = form_.Add<ListBox>("lstFiles");
  // The combo starts as a dropdown so that the later Style case is a real change.
  combo_.SetStyle(kComboDropdown);
  struct Case {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"Visible", [&] { label_.SetVisible(false); }},
      {"Enabled", [&] { label_.SetEnabled(false); }},
      {"Left", [&] { label_.SetLeft(120); }},
      {"Height", [&] { label_.SetHeight(600); }},
      {"ForeColor", [&] { label_.SetForeColor(kColorRed); }},
      {"FontSize", [&] { label_.SetFontSize(12); }},
      {"FontBold", [&] { label_.SetFontBold(true); }},
      {"FontUnderline", [&] { label_.SetFontUnderline(true); }},
      {"ToolTipText", [&] { label_.SetToolTipText("tip"); }},
      {"TabIndex", [&] { text_.SetTabIndex(4); }},
      {"MousePointer", [&] { label_.SetMousePointer(kPointerCustom); }},
      {"MouseIcon", [&] { label_.SetMouseIcon("HAND_CURSOR"); }},
      {"Container", [&] { outside_.SetContainer(&frame_); }},
      {"Caption", [&] { label_.SetCaption("Scanning"); }},
      {"Alignment", [&] { label_.SetAlignment(kAlignCenter); }},
      {"Default", [&] { ok.SetDefault(true); }},
      {"Cancel", [&] { ok.SetCancel(true); }},
      {"Text", [&] { text_.SetText("Smith"); }},
      {"PasswordChar", [&] { text_.SetPasswordChar("*"); }},
      {"MaxLength", [&] { text_.SetMaxLength(10); }},
      {"Locked", [&] { text_.SetLocked(true); }},
      {"MultiLine", [&] { text_.SetMultiLine(true); }},
      {"SelStart", [&] { text_.SetSelStart(2); }},
      {"SelLength", [&] { text_.SetSelLength(2); }},
      {"List", [&] { list.AddItem("SMITH.BRW"); }},
      {"ListIndex", [&] { list.SetListIndex(0); }},
      {"combo Text", [&] { combo_.UserReplace("Joint"); }},
      {"Style", [&] { combo_.SetStyle(kComboDropdownList); }},
      {"check Value", [&] { check_.SetValue(kChecked); }},
      {"option Value", [&] { outside_.SetValue(true); }},
      {"frame Caption", [&] { frame_.SetCaption("Joint"); }},
      {"Interval", [&] { timer.SetInterval(1000); }},
      {"form Caption", [&] { form_.SetCaption("Order"); }},
      {"form Width", [&] { form_.SetWidth(9000); }},
      {"form BackColor", [&] { form_.SetBackColor(kColorWhite); }},
      {"form MousePointer", [&] { form_.SetMousePointer(kPointerHourglass); }},
      {"form ActiveControl", [&] { text_.SetFocus(); }},
  };
  std::vector<std::pair<const Control*, std::string_view>> seen;
  form_.OnPropertyChanged([&](const Control* control, std::string_view property) {
    seen.emplace_back(control, property);
  });
  auto reflect = [&](const Control* control) {
    return control ? control->Properties() : form_.Properties();
  };
  // The cases run in order on one fixture, so each must still change something after the ones
  // before it. For every reported (control, property) pair, the property must be reflected
  // afterwards and read differently from that owner's snapshot.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // What every control and the form show before the change.
    std::vector<std::pair<const Control*, std::vector<Property>>> before = {
        {nullptr, reflect(nullptr)}};
    for (const Control* control : form_.Controls()) before.emplace_back(control, reflect(control));
    seen.clear();
    c.change();
    ASSERT_FALSE(seen.empty()) << "the change was not stamped";
    for (const auto& [control, name] : seen) {
      std::vector<Property> after = reflect(control);
      const Property* now = FindProperty(after, name);
      ASSERT_NE(now, nullptr) << name << " is not reflected";
      for (const auto& [owner, properties] : before) {
        // Only the snapshot of the reported owner is compared; nullptr stands for the form itself.
        if (owner != control) continue;
        EXPECT_NE(PropertyText(FindProperty(properties, name)->value), PropertyText(now->value))
            << name << " does not show the change";
      }
    }
  }
}

// The six letters of "secret" show as six mask characters. Events lists the bound handlers: Change
// for the text box and Click for the label. List joins the combo's items with "|".
TEST_F(PropertyFixture, ReflectionListsEveryPropertyAndTheBoundEvents) {
  text_.SetText("secret");
  text_.SetPasswordChar("*");
  std::vector<Property> properties = text_.Properties();
  // A password box shows its mask, never the password.
  EXPECT_EQ(PropertyText(FindProperty(properties, "Text")->value), "******");
  EXPECT_EQ(PropertyText(FindProperty(properties, "Events")->value), "Change");
  EXPECT_EQ(PropertyText(FindProperty(properties, "BackColor")->value),
            std::to_string(kColorWindowBackground));

  std::vector<Property> option = joint_.Properties();
  EXPECT_EQ(PropertyText(FindProperty(option, "Container")->value), "frmJoint");
  EXPECT_EQ(PropertyText(FindProperty(option, "Value")->value), "False");
  EXPECT_EQ(PropertyText(FindProperty(combo_.Properties(), "List")->value), "Single|Joint");
  EXPECT_EQ(PropertyText(FindProperty(label_.Properties(), "Events")->value), "Click");
}

// Disabling the frame leaves joint shown but unusable, and hiding the frame hides joint. A frame
// set as its own container throws logic_error.
TEST_F(PropertyFixture, HiddenOrDisabledFramesReachTheirControls) {
  EXPECT_TRUE(joint_.Usable());
  frame_.SetEnabled(false);
  EXPECT_TRUE(joint_.Shown());
  EXPECT_FALSE(joint_.Usable());
  frame_.SetEnabled(true);
  frame_.SetVisible(false);
  EXPECT_FALSE(joint_.Shown());
  EXPECT_THROW(frame_.SetContainer(&frame_), std::logic_error);
}

// As the cases show, red sits in the lowest byte: 0x00804020 gives red 20, green 40 and blue 80,
// so "#204080".
TEST(ColorTest, NumbersResolveToRgb) {
  struct Case {
    long color;
    const char* css;
  } cases[] = {{kColorRed, "#ff0000"},       {kColorYellow, "#ffff00"}, {kColorWhite, "#ffffff"},
               {kColorBlack, "#000000"},     {0x00804020, "#204080"},   {kColorGrayText, "#808080"},
               {kColorButtonFace, "#d4d0c8"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.color);
    EXPECT_EQ(CssColor(c.color), c.css);
  }
}

}  // namespace
}  // namespace tarnwick
