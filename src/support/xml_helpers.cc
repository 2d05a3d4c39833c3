// The node helpers: reads with defaults, find-or-create writes, and the builder of simple
// XPath steps.
#include "support/xml_helpers.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "support/ascii_text.h"
#include "support/control_error.h"
#include "support/xml_document.h"

namespace tarnwick {
namespace {

constexpr const char* kComplexXPath = "Complex XPath Statements will currently not work";

// All text below node in document order, walked without recursion so that depth costs no
// stack.
std::string DescendantText(pugi::xml_node node) {
  if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) return node.value();
  std::string text;
  for (pugi::xml_node current = node.first_child(); current;) {
    if (current.type() == pugi::node_pcdata || current.type() == pugi::node_cdata) {
      text += current.value();
    }
    if (current.first_child()) {
      current = current.first_child();
      continue;
    }
    while (current != node && !current.next_sibling()) current = current.parent();
    if (current == node) break;
    current = current.next_sibling();
  }
  return text;
}

// The node name selects under node, or a new element of that name appended to it.
pugi::xml_node FindOrAppend(pugi::xml_node node, std::string_view name, const char* source) {
  RequireNode(node, source);
  pugi::xml_node found = SelectSingleXPathNode(node, name, source).node();
  return found ? found : CreateElement(node, name);
}

// Replaces all content of an element by the text, as a DOM's text property does; a text
// or CDATA node takes the value itself.
void ReplaceText(pugi::xml_node target, std::string_view value, const char* source) {
  if (target.type() == pugi::node_element) {
    target.remove_children();
    if (!value.empty()) {
      target.append_child(pugi::node_pcdata).set_value(value.data(), value.size());
    }
  } else if (target.type() == pugi::node_pcdata || target.type() == pugi::node_cdata) {
    target.set_value(value.data(), value.size());
  } else {
    throw ControlError(kErrXmlDom, "The text of this node cannot be set", source);
  }
}

// A decimal number with optional sign, fraction and exponent.
bool IsNumeric(std::string_view text) {
  size_t i = 0;
  auto digits = [&] {
    const size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - start;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == text.size();
}

struct Predicate {
  std::string key;
  std::string value;
};

// The key and value of one predicate, the text after a "[" of a step. Only key=value with a
// number or a single-quoted text as value is understood.
Predicate ParsePredicate(std::string_view part) {
  const std::string_view body = part.substr(0, part.find(']'));
  const size_t equals = body.find('=');
  if (equals == std::string_view::npos) {
    throw ControlError(kErrSubscriptOutOfRange, "Subscript out of range", "CreateChildNodeEx");
  }
  // A second "=" belongs to a comparison joined to the first, or sits inside the quotes
  // where the value would be cut short: both are beyond these steps.
  if (body.find('=', equals + 1) != std::string_view::npos) {
    throw ControlError(kErrComplexXPath, kComplexXPath, "CreateChildNodeEx");
  }
  Predicate predicate{std::string(TrimSpaces(body.substr(0, equals))),
                      std::string(TrimSpaces(body.substr(equals + 1)))};
  if (!IsNumeric(predicate.value)) {
    const std::string& value = predicate.value;
    if (value.size() < 2 || value.front() != '\'' || value.back() != '\'') {
      throw ControlError(kErrComplexXPath, kComplexXPath, "CreateChildNodeEx");
    }
    predicate.value = value.substr(1, value.size() - 2);
  }
  // Keys are checked here too, so that nothing is half written when one of them is bad.
  const std::string_view key = predicate.key;
  if (!IsXmlName(key.starts_with('@') ? key.substr(1) : key)) {
    throw ControlError(kErrXmlDom, fmt::format("\"{}\" is not a valid name", key),
                       "CreateChildNodeEx");
  }
  return predicate;
}

// The default namespace in force at node, from the nearest xmlns declaration above it.
std::string_view InheritedNamespace(pugi::xml_node node) {
  for (; node; node = node.parent()) {
    if (pugi::xml_attribute declared = node.attribute("xmlns")) return declared.value();
  }
  return {};
}

}  // namespace

std::string GetNodeText(pugi::xml_node node, std::string_view xpath,
                        std::string_view default_text) {
  if (!node) return std::string(default_text);
  const pugi::xpath_node hit = SelectSingleXPathNode(node, xpath, "GetNodeText");
  if (hit.attribute()) return hit.attribute().value();
  if (!hit.node()) return std::string(default_text);
  return DescendantText(hit.node());
}

pugi::xml_node SetNodeText(pugi::xml_node node, std::string_view name, std::string_view value) {
  if (value.empty()) return {};
  pugi::xml_node target = FindOrAppend(node, name, "SetNodeText");
  ReplaceText(target, value, "SetNodeText");
  return target;
}

pugi::xml_node SetNodeText(pugi::xml_node node, std::string_view name, const char* value) {
  if (value == nullptr) return {};
  return SetNodeText(node, name, std::string_view(value));
}

pugi::xml_node SetNodeText(pugi::xml_node node, std::string_view name, bool value) {
  return SetNodeText(node, name, std::string_view(value ? "True" : "False"));
}

std::string GetAttributeText(pugi::xml_node node, std::string_view name,
                             std::string_view default_text) {
  const pugi::xml_attribute attribute = node.attribute(std::string(name).c_str());
  return attribute ? attribute.value() : std::string(default_text);
}

pugi::xml_attribute SetAttributeText(pugi::xml_node node, std::string_view name,
                                     std::string_view value) {
  RequireNode(node, "SetAttributeText");
  if (!IsXmlName(name)) {
    throw ControlError(kErrXmlDom, fmt::format("\"{}\" is not a valid attribute name", name),
                       "SetAttributeText");
  }
  if (node.type() != pugi::node_element) {
    throw ControlError(kErrXmlDom, "Attributes can only be set on elements", "SetAttributeText");
  }
  const std::string key(name);
  pugi::xml_attribute attribute = node.attribute(key.c_str());
  if (!attribute) attribute = node.append_attribute(key.c_str());
  attribute.set_value(value.data(), value.size());
  return attribute;
}

pugi::xml_node SetNodeCDATA(pugi::xml_node node, std::string_view name,
                            std::optional<std::string_view> value) {
  pugi::xml_node target = FindOrAppend(node, name, "SetNodeCDATA");
  if (value) CreateCDATASection(target, *value);
  return target;
}

pugi::xml_node CreateChildNode(pugi::xml_node node, std::string_view name, bool look_first,
                               std::string_view namespace_uri) {
  RequireNode(node, "CreateChildNode");
  if (look_first) {
    if (pugi::xml_node found = SelectSingleXPathNode(node, name, "CreateChildNode").node()) {
      return found;
    }
  }
  pugi::xml_node element = CreateElement(node, name);
  if (!namespace_uri.empty() && namespace_uri != InheritedNamespace(node)) {
    element.append_attribute("xmlns").set_value(namespace_uri.data(), namespace_uri.size());
  }
  return element;
}

pugi::xml_node FindChildNode(pugi::xml_node node, std::string_view step, bool create) {
  pugi::xml_node found = SelectSingleXPathNode(node, step, "FindChildNode").node();
  if (!found && create) return CreateChildNodeEx(node, step);
  return found;
}

pugi::xml_node CreateNodePath(pugi::xml_node node, std::string_view path) {
  if (path.empty()) return {};
  std::string steps(path);
  std::replace(steps.begin(), steps.end(), '\\', '/');
  pugi::xml_node current = node;
  size_t start = 0;
  while (true) {
    const size_t end = steps.find('/', start);
    current = FindChildNode(current, std::string_view(steps).substr(start, end - start), true);
    if (end == std::string::npos) return current;
    start = end + 1;
  }
}

pugi::xml_node CreateChildNodeEx(pugi::xml_node node, std::string_view step) {
  RequireNode(node, "CreateChildNodeEx");
  // Every predicate is read before anything changes, so a refused step leaves no trace.
  const size_t bracket = step.find('[');
  const std::string_view name = step.substr(0, bracket);
  std::vector<Predicate> predicates;
  for (size_t start = bracket; start != std::string_view::npos;) {
    const size_t next = step.find('[', start + 1);
    predicates.push_back(ParsePredicate(step.substr(start + 1, next - start - 1)));
    start = next;
  }

  // An element of that name is reused whatever its values; they are overwritten below.
  pugi::xml_node element = SelectSingleXPathNode(node, name, "CreateChildNodeEx").node();
  const bool created = !element;
  if (created) element = CreateElement(node, name);
  try {
    for (const Predicate& predicate : predicates) {
      if (predicate.key.starts_with('@')) {
        SetAttributeText(element, std::string_view(predicate.key).substr(1), predicate.value);
      } else {
        // An empty value still makes the child, empty, rather than leaving it out.
        pugi::xml_node child = FindOrAppend(element, predicate.key, "CreateChildNodeEx");
        ReplaceText(child, predicate.value, "CreateChildNodeEx");
        SetAttributeText(child, "origvalue", "");
      }
    }
  } catch (...) {
    if (created) node.remove_child(element);
    throw;
  }
  return element;
}

}  // namespace tarnwick
