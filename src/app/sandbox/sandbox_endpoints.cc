// What the sandbox provider's endpoints share: request values and XML answers.
#include "app/sandbox/sandbox_endpoints.h"

#include <sstream>

#include "support/ascii_text.h"

namespace tarnwick::sandbox {

// Scans the values in arrival order, so when a name appears in both the query and the form body,
// the earlier one wins. An empty value and a missing name both give "".
std::string SandboxCall::Value(std::string_view name) const {
  for (const FormField& field : values) {
    if (EqualNoCase(field.name, name)) {
      return field.value;
    }
  }
  return "";
}

// The declaration is written here and pugixml is told to leave out its own, so the answer starts
// with exactly one declaration. The raw format adds no whitespace between nodes, and the reply
// keeps SandboxReply's defaults of status 200 and UTF-8 XML.
SandboxReply XmlReply(const pugi::xml_document& answer) {
  std::ostringstream text;
  text << "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
  answer.save(text, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  SandboxReply reply;
  reply.body = text.str();
  return reply;
}

pugi::xml_node AppendText(pugi::xml_node parent, const char* name, std::string_view text) {
  pugi::xml_node node = parent.append_child(name);
  // The text is copied into a std::string because a string_view need not end in a null, and set()
  // reads a C string.
  node.text().set(std::string(text).c_str());
  return node;
}

}  // namespace tarnwick::sandbox
