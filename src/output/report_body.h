// What a fetched report page is: a PDF document, or an HTML page that may wrap one (a viewer
// page that embeds the PDF in a plug-in).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// The body is a PDF document: "%PDF-" at its start, after any white space. Neither the
// page's address nor the type the server claims for it decides.
bool IsPdfDocument(std::string_view body);

// The documents an HTML page embeds, as written, in page order: the src of each embed,
// iframe and frame element and the data of each object element. Values keep their
// character references undone for "&amp;" only (the one a server writes in a query).
std::vector<std::string> EmbeddedDocuments(std::string_view html);

}  // namespace tarnwick
