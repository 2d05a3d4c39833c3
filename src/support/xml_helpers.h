// The node helpers every exchange uses to read and build its documents: text and attribute
// reads with defaults, find-or-create writes, and element paths built from simple XPath steps.
#pragma once

#include <concepts>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace tarnwick {

// The text of the first node xpath selects under node (all descendant text concatenated; an
// attribute's value), or default_text when node is empty or nothing is selected.
std::string GetNodeText(pugi::xml_node node, std::string_view xpath, std::string_view default_text);

// Sets the text of child name (found by XPath, else appended as a new element of that name)
// and returns it. An empty value writes nothing and returns an empty node: an existing child
// keeps its old text.
pugi::xml_node SetNodeText(pugi::xml_node node, std::string_view name, std::string_view value);
// A null pointer is the missing value: nothing is written.
pugi::xml_node SetNodeText(pugi::xml_node node, std::string_view name, const char* value);
// Booleans are written as "True" and "False".
pugi::xml_node SetNodeText(pugi::xml_node node, std::string_view name, bool value);
template <std::integral Number>
requires(!std::same_as<Number, bool>) pugi::xml_node
    SetNodeText(pugi::xml_node node, std::string_view name, Number value) {
  return SetNodeText(node, name, std::string_view(std::to_string(value)));
}

// The value of attribute name on node, or default_text when node is empty or has no such
// attribute.
std::string GetAttributeText(pugi::xml_node node, std::string_view name,
                             std::string_view default_text);
// Replaces the value of attribute name on the element node, adding the attribute if needed.
pugi::xml_attribute SetAttributeText(pugi::xml_node node, std::string_view name,
                                     std::string_view value);

// Finds child name (by XPath) or appends a new element of that name; when a value is given,
// appends a CDATA section holding it. An existing child keeps its content, so a second call
// adds a second section.
pugi::xml_node SetNodeCDATA(pugi::xml_node node, std::string_view name,
                            std::optional<std::string_view> value = std::nullopt);

// With look_first, the node name selects under node if there is one; otherwise a new element
// name appended to node. A namespace that differs from the one the element inherits is
// declared on it with xmlns; no xmlns="" is ever written.
pugi::xml_node CreateChildNode(pugi::xml_node node, std::string_view name, bool look_first,
                               std::string_view namespace_uri);

// True when the node (or attribute) is set, not "Nothing".
inline bool NodeExists(pugi::xml_node node) {
  return !node.empty();
}
inline bool NodeExists(pugi::xml_attribute attribute) {
  return !attribute.empty();
}

// The node step selects under node; when there is none and create is set, the element
// CreateChildNodeEx builds for the step.
pugi::xml_node FindChildNode(pugi::xml_node node, std::string_view step, bool create);

// Walks a path of steps separated by "/" or "\" from node, creating each missing one, and
// returns the last. An empty path gives an empty node; an empty step is refused by the XPath
// compiler.
pugi::xml_node CreateNodePath(pugi::xml_node node, std::string_view path);

// Builds one step, name or name[key=value][key=value]..., under node: the first child called
// name is reused (its values overwritten), else a new element is appended. A key "@a" sets
// attribute a; a key b sets child b's text and marks it origvalue="". Values are numbers or
// single-quoted text. Anything else raises ControlError kErrComplexXPath, a predicate without
// "=" kErrSubscriptOutOfRange; node is then left as it was.
pugi::xml_node CreateChildNodeEx(pugi::xml_node node, std::string_view step);

}  // namespace tarnwick
