// The Options dialog's controls, where they sit, and the layout step that stacks its frames.
#include <algorithm>

#include "control/options_dialog.h"

namespace tarnwick {

namespace {

// Every position and size below is in the form's coordinate units. The frames' tops are design
// values that LayOut replaces once the dialog is active.
constexpr long kDialogWidth = 7800;
constexpr long kFrameLeft = 120;
constexpr long kFrameWidth = 7440;
constexpr long kLeftColumn = 240;
constexpr long kRightColumn = 3840;
constexpr long kColumnWidth = 3480;
constexpr long kFullWidth = 6960;
constexpr long kRowHeight = 255;
// The designed gap below the LOS frame, and the gap between the other frames.
constexpr long kLosFrameGap = 120;
constexpr long kFrameGap = 60;
// The advanced frame ends this far below its last shown control; the dialog this far below
// its bottom frame.
constexpr long kAdvancedFrameMargin = 50;
constexpr long kDialogMargin = 600;

// A check box of chkOptions: its caption, tooltip, frame and place there.
struct CheckSpec {
  int index;
  const char* caption;
  const char* tooltip;
  const char* frame;
  long left;
  long top;
  long width;
};

// Listed in layout order, not index order. Each index from 0 to 13 appears once, so AddControls
// fills every slot of chkOptions_ and every handler that looks a box up by index finds one.
constexpr CheckSpec kChecks[] = {
    {0, "Include Zero Balance Liabilities",
     "Uncheck this to only import liabilities with non-zero balances", "FrameGeneral", kLeftColumn,
     720, kColumnWidth},
    {1, "Prompt for Product", "Allow the user to select the product for each report",
     "FrameGeneral", kRightColumn, 720, kColumnWidth},
    {3, "Autoview Reports", "Preview downloaded reports automatically", "FrameGeneral", kLeftColumn,
     1020, kColumnWidth},
    {7, "Autoprint Reports", "Automatically print downloaded reports", "FrameGeneral", kRightColumn,
     1020, kColumnWidth},
    {5, "Auto Login",
     "If unchecked, you will be prompted for login info - If checked, saved login information "
     "will be used",
     "FrameGeneral", kLeftColumn, 1320, kColumnWidth},
    {10, "Create Shortcut on Desktop", "Check this if you wish to create a shortcut on the Desktop",
     "FrameGeneral", kRightColumn, 1320, kColumnWidth},
    {13, "Prompt for Request Type if different lastnames",
     "Check this to prompt for request type for each report", "FrameGeneral", kLeftColumn, 1620,
     kFullWidth},
    {9, "Override using marital status if available", "", "frameJoint", 120, 780, 6600},
    {4, "Browser Not Standard IE",
     "Check this if you are using a branded version of Internet Explorer", "FrameAdvanced",
     kLeftColumn, 300, kColumnWidth},
    {8, "Use Common Export Dir",
     "Uncheck this to use a different export directory for each user - Useful for Thin Client "
     "networks such as Citrix",
     "FrameAdvanced", kRightColumn, 300, kColumnWidth},
    {11, "Use All Addresses && Employments for Credit", "", "FrameAdvanced", kLeftColumn, 600,
     kFullWidth},
    {12, kInstallSpecificDriveCaption, "", "FrameAdvanced", kLeftColumn, 900, kFullWidth},
    {2, "Prompt for Credit Card", "Prompt for a credit card to bill for each report",
     "FrameCreditCard", kLeftColumn, 300, kColumnWidth},
    {6, "Lock Credit Card Settings", "Lock CC settings so the client cannot change them",
     "FrameCreditCard", kRightColumn, 300, kColumnWidth},
};

// The frames in the order they stack.
constexpr const char* kStackedFrames[] = {"frameLOS",     "frameInterface", "FrameLOSSetup",
                                          "FrameGeneral", "FrameAdvanced",  "FrameCreditCard",
                                          "FrameBottom"};

}  // namespace

// session_ is bound to context_.session after context_ is built, which depends on context_ being
// declared before session_. The height of 9000 holds only until LayOut sets the height from the
// bottom frame.
Options::Options(OptionsContext context, const ServerPorts& ports, OptionsServices services)
    : Form("Options", ports.host.Loop()),
      context_(std::move(context)),
      session_(context_.session),
      ports_(ports),
      services_(std::move(services)) {
  SetCaption("Options");
  Move(0, 0, kDialogWidth, 9000);
  AddControls();
  BindHandlers();
}

void Options::AddControls() {
  // All frames are added before the check boxes, because each box looks up its frame by name to
  // take it as its container.
  AddLosFrames();
  AddGeneralFrame();
  AddAdvancedFrame();
  AddBottomFrames();
  for (const CheckSpec& spec : kChecks) {
    CheckBox& box = Add<CheckBox>("chkOptions", spec.index);
    box.SetCaption(spec.caption);
    box.SetToolTipText(spec.tooltip);
    box.SetContainer(&Get<Frame>(spec.frame));
    box.Move(spec.left, spec.top, spec.width, kRowHeight);
    chkOptions_[static_cast<size_t>(spec.index)] = &box;
  }
}

void Options::AddLosFrames() {
  auto& los = Add<Frame>("frameLOS");
  los.SetCaption("Select LOS");
  los.Move(kFrameLeft, 120, kFrameWidth, 720);
  auto& choice = Add<ComboBox>("cmbLOS");
  choice.SetContainer(&los);
  choice.Move(kLeftColumn, 300, 5400, 315);
  auto& download = Add<Button>("btnGetLOSDownload");
  download.SetContainer(&los);
  download.SetCaption("Install");
  download.SetToolTipText("Click here to download and install the necessary files");
  download.Move(5880, 270, 1320, 375);

  auto& vendor = Add<Frame>("frameInterface");
  vendor.SetCaption("Point Interface Vendor");
  vendor.Move(kFrameLeft, 960, kFrameWidth, 720);
  auto& vendors = Add<ComboBox>("cmbInterface");
  vendors.SetContainer(&vendor);
  vendors.SetToolTipText("Select the item you will use from Point's Interface menu");
  vendors.Move(kLeftColumn, 300, kFullWidth, 315);

  auto& setup = Add<Frame>("FrameLOSSetup");
  setup.SetCaption("LOS Setup");
  // The setup frame starts hidden and its button disabled. What the selected LOS shows and its
  // install state decide when they appear or become usable.
  setup.SetVisible(false);
  setup.Move(kFrameLeft, 1740, kFrameWidth, 720);
  auto& conversion = Add<Button>("btnPrelinkSetup");
  conversion.SetContainer(&setup);
  conversion.SetCaption("Conversion Setup");
  conversion.SetEnabled(false);
  conversion.Move(kLeftColumn, 270, 2000, 375);

  // The timer is created stopped, and the unload handler stops it again. It fires every 3000 once
  // something enables it.
  auto& timer = Add<Timer>("tmrValidateLOS");
  timer.SetInterval(3000);
  timer.SetEnabled(false);
}

void Options::AddGeneralFrame() {
  auto& general = Add<Frame>("FrameGeneral");
  general.SetCaption("General Settings");
  general.Move(kFrameLeft, 2520, kFrameWidth, 3600);
  auto& product_caption = Add<Label>("lblDefaultProduct");
  product_caption.SetContainer(&general);
  product_caption.SetCaption("Default Product:");
  product_caption.Move(kLeftColumn, 330, 1440, kRowHeight);
  auto& products = Add<ComboBox>("cmbOptions");
  products.SetContainer(&general);
  products.SetToolTipText("Default product when Using Point");
  products.Move(1800, 300, 5400, 315);

  auto& joint = Add<Frame>("frameJoint");
  joint.SetContainer(&general);
  joint.SetCaption("If Borrower's last names are different:");
  joint.Move(kLeftColumn, 1980, kFullWidth, 1140);
  const char* choices[] = {"Assume they are not married and pull as separate",
                           "Always pull as Joint"};
  // The option buttons stack 270 apart, at 240 and 510 inside the joint frame. Index 1 is "Always
  // pull as Joint", which is what AlwaysUseJoint reads.
  for (int index = 0; index < 2; ++index) {
    auto& option = Add<OptionButton>("OptButton", index);
    option.SetContainer(&joint);
    option.SetCaption(choices[index]);
    option.Move(120, 240 + index * 270, 6600, kRowHeight);
  }

  auto& timeout_caption = Add<Label>("lblTimeout");
  timeout_caption.SetContainer(&general);
  timeout_caption.SetCaption("Mailbox Check Timeout (in seconds)");
  timeout_caption.Move(kLeftColumn, 3240, 3000, kRowHeight);
  auto& timeout = Add<TextBox>("txtTimeout");
  timeout.SetContainer(&general);
  timeout.SetToolTipText("Valid values are between 1 and 300 seconds (5 mins)");
  timeout.Move(3360, 3210, 735, 315);
  auto& advanced = Add<Button>("cmdAdvanced");
  advanced.SetContainer(&general);
  advanced.SetCaption("Advanced >>");
  advanced.Move(5760, 3180, 1440, 375);
}

void Options::AddAdvancedFrame() {
  auto& advanced = Add<Frame>("FrameAdvanced");
  advanced.SetCaption("Advanced Settings");
  advanced.SetVisible(false);
  // This frame starts hidden, and its height of 2400 is replaced by LayOut with the bottom of its
  // lowest shown control plus the margin.
  advanced.Move(kFrameLeft, 6180, kFrameWidth, 2400);
  auto& point = Add<Frame>("FramePointAdvanced");
  point.SetContainer(&advanced);
  point.SetCaption("Point");
  point.Move(kLeftColumn, 1260, kFullWidth, 900);
  auto& folder_caption = Add<Label>("lblPointDefaultBRWDir");
  folder_caption.SetContainer(&point);
  folder_caption.SetCaption("Default directory for finding Point Borrower Files:");
  folder_caption.Move(120, 240, 6600, kRowHeight);
  auto& folder = Add<TextBox>("txtPointDefaultBRWDir");
  folder.SetContainer(&point);
  folder.Move(120, 510, 6600, 315);
}

void Options::AddBottomFrames() {
  auto& card = Add<Frame>("FrameCreditCard");
  card.SetCaption("Credit Card Settings");
  card.Move(kFrameLeft, 8640, kFrameWidth, 700);

  auto& bottom = Add<Frame>("FrameBottom");
  bottom.Move(kFrameLeft, 9400, kFrameWidth, 1440);
  auto& lock = Add<CheckBox>("chkLockSettings");
  lock.SetContainer(&bottom);
  lock.SetCaption("Lock User Settings");
  lock.SetToolTipText("Checking this will disable the setup link on the main window");
  lock.Move(kLeftColumn, 180, kColumnWidth, kRowHeight);
  auto& help = Add<Label>("Label1");
  help.SetContainer(&bottom);
  help.SetCaption("Options Help");
  help.SetFontUnderline(true);
  help.SetForeColor(kColorHighlight);
  help.Move(kRightColumn + 2400, 180, 1080, kRowHeight);

  struct ButtonSpec {
    const char* name;
    const char* caption;
    long left;
    long width;
  };
  // All four buttons share one row, at 720 inside the bottom frame.
  const ButtonSpec buttons[] = {{"cmdSetDefaults", "Set Defaults", kLeftColumn, 1560},
                                {"cmdExportSettings", "Export Settings", 1920, 1560},
                                {"OKButton", "OK", 4440, 1320},
                                {"CancelButton", "Cancel", 5880, 1320}};
  for (const ButtonSpec& spec : buttons) {
    auto& button = Add<Button>(spec.name);
    button.SetContainer(&bottom);
    button.SetCaption(spec.caption);
    button.Move(spec.left, 720, spec.width, 375);
  }
  // OK answers the default key and Cancel the cancel key, so both keys run the same handlers as
  // the buttons.
  Get<Button>("OKButton").SetDefault(true);
  Get<Button>("CancelButton").SetCancel(true);
  // Shown by the rights of the user who opened the dialog.
  Get<Button>("cmdSetDefaults").SetVisible(false);
  Get<Button>("cmdExportSettings").SetVisible(false);
  // Lock User Settings starts hidden like the two tool buttons, and ShowRights decides its
  // visibility.
  lock.SetVisible(false);
}

void Options::LayOut() {
  // The advanced frame ends just below the last control it shows.
  auto& advanced = Get<Frame>("FrameAdvanced");
  // Only controls placed directly in the advanced frame count; those inside FramePointAdvanced are
  // measured through that frame. With the design values, FramePointAdvanced ends at 1260 + 900 =
  // 2160, lower than any check box (900 + 255 = 1155), so the frame becomes 2210 high.
  long inner_bottom = 0;
  for (Control* control : Controls()) {
    if (control->Container() == &advanced && control->Visible()) {
      inner_bottom = std::max(inner_bottom, control->Top() + control->Height());
    }
  }
  advanced.SetHeight(inner_bottom + kAdvancedFrameMargin);

  // Each shown frame goes below the one before; a hidden frame takes no room.
  const Frame* previous = nullptr;
  for (const char* name : kStackedFrames) {
    auto& frame = Get<Frame>(name);
    // The first frame is taken as shown and kept where it is, whatever its visibility.
    if (previous == nullptr) {
      previous = &frame;
      continue;
    }
    if (!frame.Visible()) continue;
    // The wider gap applies only right after frameLOS. With the design values frameInterface lands
    // at 120 + 720 + 120 = 960, and the next shown frame at 960 + 720 + 60 = 1740. A hidden setup
    // or advanced frame is skipped, and the next shown frame closes the space.
    const long gap = previous->Name() == "frameLOS" ? kLosFrameGap : kFrameGap;
    frame.SetTop(previous->Top() + previous->Height() + gap);
    previous = &frame;
  }
  const auto& bottom = Get<Frame>("FrameBottom");
  // The dialog's height follows the bottom frame wherever stacking put it, plus a margin of 600.
  SetHeight(bottom.Top() + bottom.Height() + kDialogMargin);
}

}  // namespace tarnwick
