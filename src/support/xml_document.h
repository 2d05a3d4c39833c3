// The XML document of the control's exchanges: loading with a readable parse error,
// raw serialisation, XPath selection and node creation over pugixml.
#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// Why the last load failed. error_code 0 means it did not; line and linepos are 1-based and
// count characters, not bytes.
struct XmlParseError {
  long error_code = 0;
  std::string reason;
  long line = 0;
  long linepos = 0;
};

// Codes of failures found by our own checks; the parser's own failures carry its status
// numbers (1 to 16).
inline constexpr long kXmlErrInvalidTopLevel = 101;
inline constexpr long kXmlErrMultipleRoots = 102;
inline constexpr long kXmlErrDeclaration = 103;
inline constexpr long kXmlErrInvalidCharacter = 104;
inline constexpr long kXmlErrUnsupportedEncoding = 105;
inline constexpr long kXmlErrDownloadFailed = 106;

// One document. Nodes handed out are pugi::xml_node; an empty node stands for "Nothing".
// They stay valid until the next load or StartDocument.
class XmlDocument {
 public:
  XmlDocument() = default;
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  // Parses UTF-8 text (the encoding named in a declaration is not consulted: the text is
  // already decoded). On failure the document is empty and ParseError() says why.
  bool LoadXml(std::string_view text);
  // Parses bytes as received from a server: the encoding comes from the byte order mark,
  // the UTF-16 pattern of "<?" or the declaration, UTF-8 when none says otherwise.
  bool LoadXmlBytes(std::string_view bytes);
  const XmlParseError& ParseError() const { return parse_error_; }
  // Records a load that failed before any text arrived (a download that failed): the
  // document is empty and ParseError() carries the code and reason.
  void FailLoad(long code, std::string reason);

  // Replaces the content with one root element, optionally after <?xml version="1.0"?>.
  pugi::xml_node StartDocument(std::string_view root_name, bool with_declaration = false);

  // The document as text: no indentation, no line breaks added, the declaration only when
  // the document has one. An empty document gives "".
  std::string Xml() const;

  // The document node, the context for selections and helpers that start at the top.
  pugi::xml_node Node() const { return document_; }
  pugi::xml_node DocumentElement() const { return document_.document_element(); }
  pugi::xml_node SelectSingleNode(std::string_view xpath) const;
  std::vector<pugi::xml_node> SelectNodes(std::string_view xpath) const;

 private:
  bool Parse(std::string_view text);
  bool Fail(long code, std::string reason, std::string_view text, size_t offset);

  pugi::xml_document document_;
  XmlParseError parse_error_;
};

// The first node the XPath selects from node, or an empty node. An attribute hit gives an
// empty node too: use GetAttributeText for attributes. Raises ControlError kErrXmlDom for an
// expression that cannot be compiled or does not select nodes, kErrObjectNotSet when node is
// empty.
pugi::xml_node SelectSingleNode(pugi::xml_node node, std::string_view xpath);
// Every node (not attribute) the XPath selects from node, in document order.
std::vector<pugi::xml_node> SelectNodes(pugi::xml_node node, std::string_view xpath);
// The first hit of the XPath, attributes included.
pugi::xpath_node SelectSingleXPathNode(pugi::xml_node node, std::string_view xpath,
                                       const char* source);

// Appends a new element to parent (an element, or an empty document). Raises ControlError
// kErrXmlDom for a name that is not an XML name or a parent that cannot take it.
pugi::xml_node CreateElement(pugi::xml_node parent, std::string_view name);
// Appends a CDATA section holding value to the element parent.
pugi::xml_node CreateCDATASection(pugi::xml_node parent, std::string_view value);
// Raises ControlError kErrObjectNotSet, the run time's error 91, when node is "Nothing".
void RequireNode(pugi::xml_node node, const char* source);
// True when name can name an element or an attribute.
bool IsXmlName(std::string_view name);

}  // namespace tarnwick
