// Escaping text for HTML pages.
#include "support/html_text.h"

namespace tarnwick {

// Replaces the five markup characters with character references one byte at a time, so multibyte
// UTF-8 passes through unchanged.
std::string EscapeHtml(std::string_view text) {
  std::string out;
  // The result is never shorter than the input.
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace tarnwick
