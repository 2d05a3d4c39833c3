// The catalogue of LOS products the user may choose: Point built in, the others from the
// LOS list the provider publishes beside the page that hosts the control ("LOSList.XML").
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tarnwick {

class Host;
class ListControl;
class XmlDocument;

// The built-in entry, and the current LOS name and description that mean Point.
inline constexpr const char* kPointLosName = "point36";
inline constexpr const char* kPointLosDescription = "Point 3.6c and above";

// What the request envelope's losid tells the server about the LOS of an exchange.
inline constexpr const char* kLosIdPoint36 = "point36";  // Point older than 4.3
inline constexpr const char* kLosIdPoint43 = "point43";  // Point 4.3 or later
inline constexpr const char* kLosIdX12 = "LOSX12";       // an LOS exchanging ANSI X12 files

// The file name of the LOS list, relative to the folder URL of the hosting page.
inline constexpr const char* kLosListFile = "LOSList.XML";

// One entry of the list.
struct LosProfile {
  std::string name{};         // compared with the current LOS name of the user's settings
  std::string description{};  // the text of its list item
  std::string inisection{};   // the LOS type: prefix of its sections in LOS.ini
  std::string install{};      // its setup package, relative to the page's folder URL
  std::string version = "0.0";
  std::string date = "1/1/1900";  // release date of the setup package
  std::string helpurl{};          // its help page, relative to the server's base URL

  bool operator==(const LosProfile&) const = default;
};

// Fixed slots: 0 is Point, 1 to 30 the list's entries in document order. A slot keeps its
// entry until a later list fills it again.
class LosCatalogue {
 public:
  static constexpr int kSlotCount = 31;
  static constexpr int kPointSlot = 0;
  static constexpr int kListedSlots = kSlotCount - 1;

  // A slot outside 0 to 30 raises ControlError kErrSubscriptOutOfRange.
  const LosProfile& Slot(long index) const;
  LosProfile& Slot(long index);
  // The entry of the list's selected item (its item data is the slot), or nullptr when
  // nothing is selected.
  const LosProfile* Selected(const ListControl& list) const;

 private:
  std::array<LosProfile, kSlotCount> slots_{};
};

// Fills the choice list and the catalogue from a loaded LOS list: the Point item first, then
// one item per "root/loslist/los" element, each tagged with its slot. Selects the item of
// current_los (the last one when the name occurs twice), else the first item; a document
// that failed to load leaves only the Point item, unselected. Entries beyond the thirtieth
// are left out, with a note to the host. True when current_los is one of the list's
// entries.
bool FillLosList(const XmlDocument& los_list, std::string_view current_los, ListControl& list,
                 LosCatalogue& catalogue, Host& host);

}  // namespace tarnwick
