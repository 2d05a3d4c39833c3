// Text placed into HTML pages: the five characters that would be read as markup escaped.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

// & < > " and ' as character references; everything else as it is.
std::string EscapeHtml(std::string_view text);

}  // namespace tarnwick
