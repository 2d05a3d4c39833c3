// The node helpers: reads with defaults, find-or-create writes, escaping of values, and the
// element paths built from simple XPath steps.
#include "support/xml_helpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/control_error.h"
#include "support/xml_document.h"
#include "testing/control_errors.h"

namespace tarnwick {
namespace {

// A document loaded from text, failing the test when it does not load.
class XmlHelpersTest : public ::testing::Test {
 protected:
  pugi::xml_node Load(const std::string& text) {
    EXPECT_TRUE(document_.LoadXml(text)) << document_.ParseError().reason;
    return document_.DocumentElement();
  }
  XmlDocument document_;
};

// Cases show how hits are read: "root/empty" gives "" rather than the default, because a found
// node with no text is not missing. "root/mixed" joins the text of nested elements and CDATA in
// document order and skips the comment, so a + b + c + d gives "abcd". "root/@id" reads an
// attribute's value, and "//b" searches all descendants.
TEST_F(XmlHelpersTest, GetNodeTextReadsAllTextOfTheFirstHitOrGivesTheDefault) {
  Load(
      "<root id='9'><result>Success</result><result>Second</result><empty/>"
      "<mixed>a<b>b</b><![CDATA[c]]><!--not text-->d</mixed></root>");
  struct Case {
    const char* xpath;
    const char* expected;
  };
  const Case cases[] = {
      {"root/result", "Success"}, {"root/missing", "default"}, {"root/empty", ""},
      {"root/mixed", "abcd"},     {"root/@id", "9"},           {"//b", "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xpath);
    EXPECT_EQ(GetNodeText(document_.Node(), c.xpath, "default"), c.expected);
  }
  // A null context node gives the default rather than raising.
  EXPECT_EQ(GetNodeText(pugi::xml_node(), "root/result", "default"), "default");
  // A malformed XPath raises kErrXmlDom instead of falling back to the default.
  testing::ExpectControlError(kErrXmlDom, [&] { GetNodeText(document_.Node(), "root/[", ""); });
}

TEST_F(XmlHelpersTest, GetNodeTextWalksDeepDocumentsWithoutRecursion) {
  // 100000 nested elements: a helper that recursed once per level would need that many stack
  // frames to reach the text.
  constexpr int kDepth = 100000;
  std::string text;
  for (int i = 0; i < kDepth; ++i) text += "<a>";
  text += "x";
  for (int i = 0; i < kDepth; ++i) text += "</a>";
  Load(text);
  EXPECT_EQ(GetNodeText(document_.Node(), "a", ""), "x");
}

TEST_F(XmlHelpersTest, SetNodeTextWritesTheValueOrNothing) {
  struct Case {
    const char* name;
    std::function<pugi::xml_node(pugi::xml_node)> set;
    const char* xml;
  };
  // Booleans are written as "False" and "True" with capital first letters, and numbers in decimal.
  // An empty string or nullptr writes nothing, not even an empty child, and returns a null node.
  const Case cases[] = {
      {"false", [](pugi::xml_node e) { return SetNodeText(e, "v", false); }, "<e><v>False</v></e>"},
      {"true", [](pugi::xml_node e) { return SetNodeText(e, "v", true); }, "<e><v>True</v></e>"},
      {"number", [](pugi::xml_node e) { return SetNodeText(e, "v", 42); }, "<e><v>42</v></e>"},
      {"literal", [](pugi::xml_node e) { return SetNodeText(e, "v", "x"); }, "<e><v>x</v></e>"},
      {"string", [](pugi::xml_node e) { return SetNodeText(e, "v", std::string("s")); },
       "<e><v>s</v></e>"},
      {"empty", [](pugi::xml_node e) { return SetNodeText(e, "v", ""); }, "<e/>"},
      {"null", [](pugi::xml_node e) { return SetNodeText(e, "v", nullptr); }, "<e/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pugi::xml_node e = Load("<e/>");
    const pugi::xml_node written = c.set(e);
    EXPECT_EQ(document_.Xml(), c.xml);
    // The returned node exists exactly when something was written, that is, when the XML no longer
    // equals "<e/>".
    EXPECT_EQ(NodeExists(written), std::string(c.xml) != "<e/>");
  }
}

TEST_F(XmlHelpersTest, SetNodeTextReplacesAllContentOfTheChildItFinds) {
  pugi::xml_node e = Load("<e><v>old<x>inner</x></v><p id='1'/><p id='2'/></e>");
  // An empty value leaves the existing child untouched, nested element included, and returns a
  // null node; the next line confirms "old" + "inner" is still there.
  EXPECT_FALSE(SetNodeText(e, "v", ""));
  EXPECT_EQ(GetNodeText(e, "v", ""), "oldinner");
  // A non-empty value replaces all content of the existing child, both its text and the <x>
  // element, and returns that same child rather than a new one.
  EXPECT_EQ(SetNodeText(e, "v", "new"), e.child("v"));
  // A predicate only looks up; the child it finds is the one written.
  SetNodeText(e, "p[@id='2']", "two");
  EXPECT_EQ(document_.Xml(), R"(<e><v>new</v><p id="1"/><p id="2">two</p></e>)");
  // A predicate that matches nothing raises kErrXmlDom instead of creating the element.
  testing::ExpectControlError(kErrXmlDom, [&] { SetNodeText(e, "p[@id='3']", "x"); });
  testing::ExpectControlError(kErrObjectNotSet, [] { SetNodeText(pugi::xml_node(), "v", "x"); });
}

TEST_F(XmlHelpersTest, ValuesAreEscapedAndComeBackUnchanged) {
  // The value holds every character that needs escaping somewhere, plus "]]>", which cannot sit
  // inside one CDATA section, and an already escaped "&amp;", which must be escaped again.
  const std::string value = "Smith & Sons <b>\"q\" 'a' > ]]> &amp;";
  pugi::xml_node root = document_.StartDocument("root");
  SetNodeText(root, "name", value);
  SetAttributeText(root, "who", value);
  SetNodeCDATA(root, "data", value);
  const std::string xml = document_.Xml();
  // In the attribute, & < and " are escaped but > and ' are not. In element text, & < and > are
  // escaped. In CDATA nothing is escaped, but "]]>" is split across two sections as "]]" and ">"
  // so the terminator never appears inside one.
  EXPECT_EQ(xml,
            "<root who=\"Smith &amp; Sons &lt;b>&quot;q&quot; 'a' > ]]> &amp;amp;\">"
            "<name>Smith &amp; Sons &lt;b&gt;\"q\" 'a' &gt; ]]&gt; &amp;amp;</name>"
            "<data><![CDATA[Smith & Sons <b>\"q\" 'a' > ]]]]><![CDATA[> &amp;]]></data></root>");

  // A separate document reloads the text, checking that all three written forms read back as the
  // original value.
  XmlDocument reloaded;
  ASSERT_TRUE(reloaded.LoadXml(xml)) << reloaded.ParseError().reason;
  EXPECT_EQ(GetNodeText(reloaded.Node(), "root/name", ""), value);
  EXPECT_EQ(GetNodeText(reloaded.Node(), "root/data", ""), value);
  EXPECT_EQ(GetAttributeText(reloaded.DocumentElement(), "who", ""), value);
}

TEST_F(XmlHelpersTest, AttributesAreReadWithDefaultsAndReplacedInPlace) {
  pugi::xml_node e = Load("<e a='1' empty=''/>");
  EXPECT_EQ(GetAttributeText(e, "a", "d"), "1");
  // An attribute that is present but empty gives "", not the default.
  EXPECT_EQ(GetAttributeText(e, "empty", "d"), "");
  EXPECT_EQ(GetAttributeText(e, "missing", "d"), "d");
  EXPECT_EQ(GetAttributeText(pugi::xml_node(), "a", "d"), "d");

  // Replacing "a" keeps its place among the attributes, while the new "b" is appended after the
  // existing ones.
  SetAttributeText(e, "a", "2");
  SetAttributeText(e, "b", "3");
  EXPECT_EQ(document_.Xml(), R"(<e a="2" empty="" b="3"/>)");
  // An attribute name containing a space raises kErrXmlDom.
  testing::ExpectControlError(kErrXmlDom, [&] { SetAttributeText(e, "a b", "x"); });
  testing::ExpectControlError(kErrObjectNotSet,
                              [] { SetAttributeText(pugi::xml_node(), "a", "x"); });
}

TEST_F(XmlHelpersTest, SetNodeCDATAAddsASectionEachTimeAValueIsGiven) {
  pugi::xml_node e = Load("<e/>");
  // Without a value, SetNodeCDATA only finds or creates the child and adds no section.
  pugi::xml_node data = SetNodeCDATA(e, "data");
  EXPECT_EQ(document_.Xml(), "<e><data/></e>");
  // Each call with a value, even "", appends another CDATA section to the same child instead of
  // replacing the earlier ones.
  EXPECT_EQ(SetNodeCDATA(e, "data", "one"), data);
  SetNodeCDATA(e, "data", std::string("two"));
  SetNodeCDATA(e, "data", "");
  EXPECT_EQ(document_.Xml(), "<e><data><![CDATA[one]]><![CDATA[two]]><![CDATA[]]></data></e>");
}

TEST_F(XmlHelpersTest, CreateChildNodeLooksFirstOnlyWhenAsked) {
  pugi::xml_node root = Load("<root xmlns='urn:a'><card/></root>");
  // With the look-first flag set, the existing child is returned and nothing is added.
  EXPECT_EQ(CreateChildNode(root, "card", true, ""), root.child("card"));
  // With the flag clear, a second <card/> is appended even though one exists.
  CreateChildNode(root, "card", false, "");
  // A namespace equal to the parent's default writes no xmlns; a different one is declared on the
  // new element itself.
  CreateChildNode(root, "same", false, "urn:a");
  CreateChildNode(root, "other", false, "urn:b");
  EXPECT_EQ(document_.Xml(),
            R"(<root xmlns="urn:a"><card/><card/><same/><other xmlns="urn:b"/></root>)");
}

TEST_F(XmlHelpersTest, CreateNodePathBuildsEachStepOnce) {
  pugi::xml_node root = Load("<root/>");
  // Backslash and slash both separate steps. The second call walks the same three elements and
  // returns the same leaf without adding any.
  pugi::xml_node card = CreateNodePath(root, "exports\\export\\creditcard");
  EXPECT_EQ(CreateNodePath(root, "exports/export/creditcard"), card);
  EXPECT_EQ(document_.Xml(), "<root><exports><export><creditcard/></export></exports></root>");
  // An empty path gives a null node.
  EXPECT_FALSE(CreateNodePath(root, ""));

  // From the document node, the first step is the root element itself.
  XmlDocument empty;
  // Here "root" becomes the document element, and the remaining steps are built beneath it.
  pugi::xml_node export_node = CreateNodePath(empty.Node(), "root/interfaces/interface/export");
  EXPECT_STREQ(export_node.name(), "export");
  EXPECT_EQ(empty.Xml(), "<root><interfaces><interface><export/></interface></interfaces></root>");

  // Any empty step raises kErrXmlDom: a doubled separator, a leading one or a trailing one.
  // "a\\\\b" in source is a\\b, two backslashes in a row.
  for (const char* path : {"a//b", "/a", "a/", "a\\\\b"}) {
    SCOPED_TRACE(path);
    testing::ExpectControlError(kErrXmlDom, [&] { CreateNodePath(root, path); });
  }
  testing::ExpectControlError(kErrObjectNotSet, [] { CreateNodePath(pugi::xml_node(), "a"); });
}

TEST_F(XmlHelpersTest, CreateNodePathStepsWithPredicatesReuseTheNamedElement) {
  pugi::xml_node root = Load("<root/>");
  pugi::xml_node name = CreateNodePath(root, "products/product[@id='7']/name");
  EXPECT_EQ(CreateNodePath(root, "products/product[@id='7']/name"), name);
  // A predicate that does not match reuses the product found by name and overwrites its id from 7
  // to 8. It adds no second product, so one product and one name remain.
  CreateNodePath(root, "products/product[@id='8']/name");
  EXPECT_EQ(document_.Xml(),
            R"(<root><products><product id="8"><name/></product></products></root>)");
}

TEST_F(XmlHelpersTest, CreateChildNodeExBuildsOrOverwritesTheStep) {
  struct Case {
    const char* before;
    const char* step;
    const char* after;
  };
  // An attribute predicate sets the attribute and overwrites an existing value (5 becomes 7).
  // Unquoted numbers, signed exponents included, are kept as written, with the spaces around them
  // dropped. A child predicate writes the child's text plus an empty origvalue attribute, and an
  // existing child keeps its place before <x/>. In "it's", the inner apostrophe ends up in the
  // value.
  const Case cases[] = {
      {"<p/>", "export", "<p><export/></p>"},
      {"<p/>", "product[@id='7']", R"(<p><product id="7"/></p>)"},
      {R"(<p><product id="5"/></p>)", "product[@id='7']", R"(<p><product id="7"/></p>)"},
      {"<p/>", "item[@n=3]", R"(<p><item n="3"/></p>)"},
      {"<p/>", "item[ @n = -2.5e1 ]", R"(<p><item n="-2.5e1"/></p>)"},
      {"<p/>", "product[productid='7']",
       R"(<p><product><productid origvalue="">7</productid></product></p>)"},
      {"<p><product><productid>5</productid><x/></product></p>", "product[productid='7']",
       R"(<p><product><productid origvalue="">7</productid><x/></product></p>)"},
      {"<p/>", "product[@id='7'][name='A & B']",
       R"(<p><product id="7"><name origvalue="">A &amp; B</name></product></p>)"},
      {"<p/>", "product[name='']", R"(<p><product><name origvalue=""/></product></p>)"},
      {"<p/>", "q[@v='it's']", R"(<p><q v="it's"/></p>)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    pugi::xml_node p = Load(c.before);
    const std::string step = c.step;
    // The returned element is named by the step's text before the first "[".
    EXPECT_EQ(CreateChildNodeEx(p, step).name(), step.substr(0, step.find('[')));
    EXPECT_EQ(document_.Xml(), c.after);
  }
}

TEST_F(XmlHelpersTest, CreateChildNodeExRefusesStepsItCannotBuildAndChangesNothing) {
  struct Case {
    const char* step;
    long number;
  };
  // Double quotes, unquoted non-numbers, unbalanced quotes, "and", functions, "=" inside the value
  // and a double-quoted second predicate all raise kErrComplexXPath. A positional index or a bare
  // attribute test raises kErrSubscriptOutOfRange. Invalid XML names, or an empty element name,
  // raise kErrXmlDom.
  const Case cases[] = {
      {R"(product[@id="7"])", kErrComplexXPath},
      {"product[@id=abc]", kErrComplexXPath},
      {"product[@id=']", kErrComplexXPath},
      {"product[@a='1' and @b='2']", kErrComplexXPath},
      {"product[starts-with(@id,'7')=true()]", kErrComplexXPath},
      {"product[@id='a=b']", kErrComplexXPath},
      {"product[@id='7'][@x=\"1\"]", kErrComplexXPath},
      {"product[2]", kErrSubscriptOutOfRange},
      {"product[@id]", kErrSubscriptOutOfRange},
      {"product[@a b='1']", kErrXmlDom},
      {"product[@id='1'][a b='1']", kErrXmlDom},
      {"[@id='1']", kErrXmlDom},
  };
  // Each case runs against an empty parent and against one already holding a product, and the XML
  // must be unchanged afterwards. So the whole step is checked before anything is written, even
  // when its first predicate is valid.
  for (const char* before : {"<p/>", R"(<p><product id="5"/></p>)"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(before) + " " + c.step);
      pugi::xml_node p = Load(before);
      testing::ExpectControlError(c.number, [&] { CreateChildNodeEx(p, c.step); });
      EXPECT_EQ(document_.Xml(), before);
    }
  }

  pugi::xml_node p = Load("<p/>");
  // Beyond its number, the raised ControlError carries a fixed description and the function's name
  // as its source.
  try {
    CreateChildNodeEx(p, R"(product[@id="7"])");
  } catch (const ControlError& error) {
    EXPECT_EQ(error.Description(), "Complex XPath Statements will currently not work");
    EXPECT_EQ(error.Source(), "CreateChildNodeEx");
  }
  try {
    CreateChildNodeEx(p, "product[2]");
  } catch (const ControlError& error) {
    EXPECT_EQ(error.Description(), "Subscript out of range");
  }
}

TEST_F(XmlHelpersTest, FindChildNodeCreatesOnlyWhenAsked) {
  pugi::xml_node p = Load(R"(<p><product id="5"/><product id="7"><n>seven</n></product></p>)");
  // Without create, a predicate lookup picks the second product by its attribute value.
  EXPECT_EQ(GetNodeText(FindChildNode(p, "product[@id='7']", false), "n", ""), "seven");
  EXPECT_FALSE(NodeExists(FindChildNode(p, "item", false)));
  // With create, a missing step is built from its predicate and appended after the existing
  // children.
  EXPECT_TRUE(NodeExists(FindChildNode(p, "item[@n=1]", true)));
  EXPECT_EQ(document_.Xml(),
            R"(<p><product id="5"/><product id="7"><n>seven</n></product><item n="1"/></p>)");
  // NodeExists also takes an attribute, and is false for a missing one.
  EXPECT_FALSE(NodeExists(p.attribute("missing")));
}

}  // namespace
}  // namespace tarnwick
