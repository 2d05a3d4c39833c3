// Fetching the LOS list over the transport.
#include "server/los_list.h"

#include <string>

#include "server/transport.h"

namespace tarnwick {

bool LoadLosList(ServerTransport& transport, std::string_view page_base_url, XmlDocument& los_list,
                 std::string_view current_los, ListControl& list, LosCatalogue& catalogue,
                 Host& host) {
  // The file name is appended straight to page_base_url, so the base must end with its separator.
  // The result is what FillLosList returns.
  transport.Load(std::string(page_base_url) + kLosListFile, los_list);
  return FillLosList(los_list, current_los, list, catalogue, host);
}

}  // namespace tarnwick
