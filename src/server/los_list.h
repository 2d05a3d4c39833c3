// Fetching the LOS list the provider publishes beside the page that hosts the control.
#pragma once

#include <string_view>

#include "settings/los_catalogue.h"

namespace tarnwick {

class Host;
class ListControl;
class ServerTransport;
class XmlDocument;

// Loads page_base_url + "LOSList.XML" into los_list, then FillLosList. A list that cannot be
// fetched or read shows no message.
bool LoadLosList(ServerTransport& transport, std::string_view page_base_url, XmlDocument& los_list,
                 std::string_view current_los, ListControl& list, LosCatalogue& catalogue,
                 Host& host);

}  // namespace tarnwick
