// Reading the LOS list into the catalogue and the choice list.
#include "settings/los_catalogue.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "support/control_error.h"
#include "support/utf8_text.h"
#include "support/xml_document.h"
#include "support/xml_helpers.h"
#include "ui/host.h"
#include "ui/list_control.h"

namespace tarnwick {

namespace {

// Each character of the widest description takes this many twips of list width.
constexpr long kTwipsPerCharacter = 120;

LosProfile ReadEntry(pugi::xml_node los) {
  // A default-constructed profile supplies the fallbacks for version and date. Every other missing
  // child node reads as "".
  const LosProfile defaults;
  LosProfile entry;
  entry.name = GetNodeText(los, "name", "");
  entry.description = GetNodeText(los, "description", "");
  entry.inisection = GetNodeText(los, "inisection", "");
  entry.install = GetNodeText(los, "install", "");
  entry.version = GetNodeText(los, "version", defaults.version);
  entry.date = GetNodeText(los, "date", defaults.date);
  entry.helpurl = GetNodeText(los, "helpurl", "");
  return entry;
}

}  // namespace

const LosProfile& LosCatalogue::Slot(long index) const {
  // Valid slots run from 0 to kSlotCount - 1. Any other index throws the ControlError "subscript
  // out of range", just as an out-of-range array index would.
  if (index < 0 || index >= kSlotCount) {
    throw ControlError(kErrSubscriptOutOfRange, "Subscript out of range", "LosCatalogue");
  }
  return slots_[static_cast<size_t>(index)];
}

LosProfile& LosCatalogue::Slot(long index) {
  // Delegates to the const overload so that both share its bounds check.
  return const_cast<LosProfile&>(std::as_const(*this).Slot(index));
}

const LosProfile* LosCatalogue::Selected(const ListControl& list) const {
  if (list.ListIndex() < 0) return nullptr;
  // The list item's data is a slot number, so the selected item leads straight back to its
  // catalogue profile.
  return &Slot(list.ItemData(list.ListIndex()));
}

bool FillLosList(const XmlDocument& los_list, std::string_view current_los, ListControl& list,
                 LosCatalogue& catalogue, Host& host) {
  list.Clear();
  list.AddItem(kPointLosDescription);
  list.SetItemData(0, LosCatalogue::kPointSlot);
  // The point item and its profile are filled before the parse error is checked. A document that
  // failed to parse still leaves the point item in the list, but returns false with no item
  // selected.
  LosProfile& point = catalogue.Slot(LosCatalogue::kPointSlot);
  point = LosProfile{.name = kPointLosName,
                     .description = kPointLosDescription,
                     .version = "",
                     .date = "",
                     .helpurl = GetNodeText(los_list.Node(), "//pointhelp", "")};
  if (los_list.ParseError().error_code != 0) return false;

  std::vector<pugi::xml_node> entries = los_list.SelectNodes("root/loslist/los");
  if (entries.size() > static_cast<size_t>(LosCatalogue::kListedSlots)) {
    // The catalogue has no room for more; the first ones are those the provider put first.
    host.Note(fmt::format("The LOS list holds {} entries; only the first {} are offered.",
                          entries.size(), LosCatalogue::kListedSlots));
    // Entries past the limit are dropped after the note, so slots beyond the listed range are
    // never written here.
    entries.resize(LosCatalogue::kListedSlots);
  }

  bool found = false;
  size_t longest = Utf8Length(kPointLosDescription);
  // Listed entries fill slots from 1 upward in document order, one slot per list item.
  long slot = 1;
  for (pugi::xml_node los : entries) {
    LosProfile& entry = catalogue.Slot(slot);
    entry = ReadEntry(los);
    list.AddItem(entry.description);
    const int item = list.ListCount() - 1;
    list.SetItemData(item, slot);
    longest = std::max(longest, Utf8Length(entry.description));
    if (entry.name == current_los) {
      found = true;
      list.SetListIndex(item);
    }
    ++slot;
  }
  // When no listed entry matched current_los, the point item is selected.
  if (list.ListIndex() < 0) list.SetListIndex(0);
  // For example, a widest description of 25 characters sets a width of 25 × 120 = 3000 twips.
  list.SetWidth(static_cast<long>(longest) * kTwipsPerCharacter);

  // The last item whose entry has the current name is the one left selected.
  for (int item = 0; item < list.ListCount(); ++item) {
    // This pass starts at item 0, so a current_los equal to kPointLosName selects the point item
    // unless a later entry has the same name. That match does not set found.
    if (catalogue.Slot(list.ItemData(item)).name == current_los) list.SetListIndex(item);
  }
  return found;
}

}  // namespace tarnwick
