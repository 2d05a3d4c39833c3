// The XML document: loading, parse errors, encodings of received bytes, serialisation,
// selection and node creation.
#include "support/xml_document.h"

#include <gtest/gtest.h>

#include <string>

#include "support/control_error.h"

namespace tarnwick {
namespace {

// UTF-16 bytes of text, in either byte order, with or without a byte order mark.
std::string Utf16Bytes(std::u16string_view text, bool little_endian, bool with_bom) {
  // The mark is the single code unit U+FEFF, placed first so that it comes out in the same byte
  // order as the text.
  std::u16string units = with_bom ? u"\uFEFF" : u"";
  units += text;
  std::string bytes;
  for (const char16_t unit : units) {
    // Each code unit splits into a low and a high byte. Little-endian writes the low byte first,
    // so 'r' (0x0072) becomes 72 00, and big-endian gives 00 72.
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += little_endian ? low : high;
    bytes += little_endian ? high : low;
  }
  return bytes;
}

// A load followed by Xml() drops whitespace-only text between elements, turns single quotes round
// attributes into double quotes, writes a quote in text unescaped, and keeps comments, processing
// instructions and CDATA as they were.
TEST(XmlDocumentTest, WritesBackWhatItLoadedWithoutAddedLayout) {
  struct Case {
    std::string text;
    std::string xml;
  };
  // An element holding only a line break, like r in the CRLF case, is written back in its short
  // form "<r/>".
  const Case cases[] = {
      {"<?xml version='1.0'?><root><a>x</a></root>",
       R"(<?xml version="1.0"?><root><a>x</a></root>)"},
      {"<root>\n  <a b='1'>x</a>\n</root>", R"(<root><a b="1">x</a></root>)"},
      {"<root><!-- note --><?pi data?><![CDATA[<raw> & ]]></root>",
       "<root><!-- note --><?pi data?><![CDATA[<raw> & ]]></root>"},
      {"<r>a &amp; b &lt; c &gt; d &quot;</r>", "<r>a &amp; b &lt; c &gt; d \"</r>"},
      {"\xEF\xBB\xBF<r/>", "<r/>"},
      {"<?xml version=\"1.0\"?>\r\n<!DOCTYPE r>\r\n<r>\r\n</r>\r\n",
       "<?xml version=\"1.0\"?><!DOCTYPE r><r/>"},
      // The text is UTF-8 once loaded; a declaration naming another encoding would lie.
      {R"(<?xml version="1.0" encoding="ISO-8859-1"?><r/>)", R"(<?xml version="1.0"?><r/>)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    XmlDocument document;
    ASSERT_TRUE(document.LoadXml(c.text)) << document.ParseError().reason;
    EXPECT_EQ(document.ParseError().error_code, 0);
    EXPECT_EQ(document.Xml(), c.xml);
  }
  // A document that was never loaded serialises to the empty string.
  EXPECT_EQ(XmlDocument().Xml(), "");
}

// Each bad text is loaded over a good document, so the checks show that a failed load discards the
// earlier content.
TEST(XmlDocumentTest, FailedLoadSaysWhereAndLeavesTheDocumentEmpty) {
  struct Case {
    std::string text;
    long line;
    long linepos;
  };
  const Case cases[] = {
      {"<root>\n  <a>\n</root>", 3, 3},
      {"<r>\r\n\r\n<a></r>", 3, 6},
      {"", 1, 1},
      {"Internal Server Error", 1, 1},
      {"<html><body><br></body></html>", 1, 19},
      {"<a/>\n<b/>", 2, 1},
      {" <?xml version='1.0'?><a/>", 1, 2},
      {"<a/>trailing", 1, 5},
      // Positions count characters: "caf\xC3\xA9" is four of them.
      {"<r>\n caf\xC3\xA9 \xFF</r>", 2, 7},
      {"<r>\x01</r>", 1, 4},
      {"<r><a x='1' y='2></r>", 1, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    XmlDocument document;
    // Without this earlier successful load, the DocumentElement and Xml checks would pass on a
    // document that was simply never filled.
    ASSERT_TRUE(document.LoadXml("<previous/>"));
    EXPECT_FALSE(document.LoadXml(c.text));
    const XmlParseError& error = document.ParseError();
    EXPECT_NE(error.error_code, 0);
    EXPECT_FALSE(error.reason.empty());
    EXPECT_EQ(error.line, c.line) << error.reason;
    EXPECT_EQ(error.linepos, c.linepos) << error.reason;
    EXPECT_FALSE(document.DocumentElement());
    EXPECT_EQ(document.Xml(), "");
  }
}

// A failure followed by a success must leave error_code 0 and an empty reason, so no stale error
// outlives a good load.
TEST(XmlDocumentTest, SuccessfulLoadClearsTheLastParseError) {
  XmlDocument document;
  ASSERT_FALSE(document.LoadXml("<a>"));
  ASSERT_TRUE(document.LoadXml("<a/>"));
  EXPECT_EQ(document.ParseError().error_code, 0);
  EXPECT_EQ(document.ParseError().reason, "");
}

// LoadXmlBytes decodes by byte order mark or declared encoding, falls back to UTF-8, and in every
// case here produces UTF-8 text.
TEST(XmlDocumentTest, ReceivedBytesAreDecodedByTheirEncoding) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;  // of the root element, UTF-8
  };
  // The UTF-16 document includes a character that needs a surrogate pair, so the decoding must
  // join the pair into one four-byte UTF-8 character.
  const std::u16string_view utf16_document =
      u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>"
      u"<r>caf\u00E9 \u20AC \U0001F600</r>";
  const std::string utf16_text = "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80";
  const Case cases[] = {
      {"utf-8 by default", "<r>caf\xC3\xA9</r>", "caf\xC3\xA9"},
      {"utf-8 with mark", "\xEF\xBB\xBF<r>caf\xC3\xA9</r>", "caf\xC3\xA9"},
      {"iso-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>caf\xE9</r>",
       "caf\xC3\xA9"},
      // Servers that declare ISO-8859-1 send windows-1252 quotes and euro signs.
      {"iso-8859-1 quotes", "<?xml version='1.0' encoding='iso-8859-1'?><r>\x93q\x94 \x80</r>",
       "\xE2\x80\x9Cq\xE2\x80\x9D \xE2\x82\xAC"},
      {"windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r>\x80 caf\xE9</r>",
       "\xE2\x82\xAC caf\xC3\xA9"},
      {"utf-16le with mark", Utf16Bytes(utf16_document, true, true), utf16_text},
      {"utf-16be with mark", Utf16Bytes(utf16_document, false, true), utf16_text},
      {"utf-16le without mark", Utf16Bytes(utf16_document, true, false), utf16_text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XmlDocument document;
    ASSERT_TRUE(document.LoadXmlBytes(c.bytes)) << document.ParseError().reason;
    EXPECT_EQ(document.DocumentElement().child_value(), c.text);
  }

  // Once decoded, Xml() writes UTF-8 and leaves the encoding out of the declaration, so the single
  // Latin-1 byte comes back as two bytes.
  XmlDocument latin1;
  ASSERT_TRUE(latin1.LoadXmlBytes("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>caf\xE9</r>"));
  EXPECT_EQ(latin1.Xml(), "<?xml version=\"1.0\"?><r>caf\xC3\xA9</r>");
}

TEST(XmlDocumentTest, UndecodableBytesFailTheLoad) {
  struct Case {
    const char* name;
    std::string bytes;
    long error_code;
    long line;
    long linepos;
  };
  // Positions count characters of the decoded text. The 38-character declaration, "<r>" and "caf"
  // fill 44 columns, so the bad byte sits at 45, and the odd byte after the four UTF-16 characters
  // of "<r/>" is at 5.
  const Case cases[] = {
      {"unknown encoding", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><r/>",
       kXmlErrUnsupportedEncoding, 1, 1},
      {"latin-1 bytes declared as utf-8",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>caf\xE9</r>", kXmlErrInvalidCharacter, 1, 45},
      {"lone surrogate", Utf16Bytes(u"<r>\nab\xD800</r>", true, true), kXmlErrInvalidCharacter, 2,
       3},
      {"odd byte count", Utf16Bytes(u"<r/>", true, true) + "x", kXmlErrInvalidCharacter, 1, 5},
      {"utf-16 line count", Utf16Bytes(u"<r>\n<\u00E9></r>", false, true),
       pugi::status_end_element_mismatch, 2, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XmlDocument document;
    EXPECT_FALSE(document.LoadXmlBytes(c.bytes));
    EXPECT_EQ(document.ParseError().error_code, c.error_code) << document.ParseError().reason;
    EXPECT_EQ(document.ParseError().line, c.line);
    EXPECT_EQ(document.ParseError().linepos, c.linepos);
  }
}

// cardtype appears both under b and directly under root, and root has an attribute, so selections
// can be checked for document order and for attribute handling.
class XmlSelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(document_.LoadXml(
        "<root id='9'><a>1</a><b><cardtype>MC</cardtype></b><cardtype>VISA</cardtype></root>"));
  }
  XmlDocument document_;
};

TEST_F(XmlSelectionTest, SelectsNodesInDocumentOrder) {
  EXPECT_STREQ(document_.SelectSingleNode("root/a").child_value(), "1");
  EXPECT_FALSE(document_.SelectSingleNode("root/missing"));
  // An expression that reaches an attribute gives a null node, because only elements are returned.
  EXPECT_FALSE(document_.SelectSingleNode("root/@id"));

  std::string codes;
  // The union also matches @id, yet only the two cardtype texts appear, in document order with the
  // nested MC first.
  for (pugi::xml_node node : document_.SelectNodes("//cardtype | //@id")) {
    codes += node.child_value();
    codes += ';';
  }
  EXPECT_EQ(codes, "MC;VISA;");

  pugi::xml_node b = document_.SelectSingleNode("root/b");
  // The free functions evaluate relative to the node they are given, so "../cardtype" from b finds
  // only root's direct cardtype.
  EXPECT_STREQ(SelectSingleNode(b, "cardtype").child_value(), "MC");
  EXPECT_EQ(SelectNodes(b, "../cardtype").size(), 1u);
}

// Bad syntax, an empty expression, a number result, an unbound variable and nesting 2000 deep each
// throw ControlError with kErrXmlDom and the source "SelectSingleNode" instead of returning a null
// node.
TEST_F(XmlSelectionTest, AnExpressionThatSelectsNoNodesIsAControlError) {
  const std::string deep = std::string(2000, '(') + "a" + std::string(2000, ')');
  const std::string expressions[] = {"root/[", "", "count(//a)", "$missing", "a]", deep};
  for (const std::string& xpath : expressions) {
    SCOPED_TRACE(xpath.substr(0, 20));
    try {
      document_.SelectSingleNode(xpath);
      ADD_FAILURE() << "no error";
    } catch (const ControlError& error) {
      EXPECT_EQ(error.Number(), kErrXmlDom);
      EXPECT_EQ(error.Source(), "SelectSingleNode");
      if (xpath.size() < 20) {
        EXPECT_NE(error.Description().find('"' + xpath + '"'), std::string::npos);
      }
    }
    EXPECT_THROW(document_.SelectNodes(xpath), ControlError);
  }
  try {
    // "a" is a valid expression, so the error here comes from the null context node and carries
    // kErrObjectNotSet.
    SelectSingleNode(pugi::xml_node(), "a");
    ADD_FAILURE() << "no error";
  } catch (const ControlError& error) {
    EXPECT_EQ(error.Number(), kErrObjectNotSet);
  }
}

// At 100000 levels, loading, an exact round trip and both selections must all succeed, which the
// test name ties to working without recursion.
TEST(XmlDocumentTest, DeepNestingLoadsWritesAndSelectsWithoutRecursion) {
  constexpr int kDepth = 100000;
  std::string text;
  for (int i = 0; i < kDepth; ++i) text += "<a>";
  text += "x";
  for (int i = 0; i < kDepth; ++i) text += "</a>";
  XmlDocument document;
  ASSERT_TRUE(document.LoadXml(text)) << document.ParseError().reason;
  EXPECT_EQ(document.Xml(), text);
  // "//a[not(a)]" picks the innermost element, the only one without an a child, so its text is
  // "x".
  EXPECT_STREQ(document.SelectSingleNode("//a[not(a)]").child_value(), "x");
  EXPECT_EQ(document.SelectNodes("//a").size(), static_cast<size_t>(kDepth));
}

// StartDocument throws away the loaded content. Passing true adds the XML declaration, and the
// one-argument call leaves it out.
TEST(XmlDocumentTest, StartDocumentReplacesTheContent) {
  XmlDocument document;
  ASSERT_TRUE(document.LoadXml("<old><x/></old>"));
  pugi::xml_node root = document.StartDocument("root", true);
  // CDATA text containing "]]>" is split into two sections, so the end marker never appears inside
  // one.
  CreateCDATASection(CreateElement(root, "data"), "a]]>b");
  EXPECT_EQ(document.Xml(),
            "<?xml version=\"1.0\"?><root><data><![CDATA[a]]]]><![CDATA[>b]]></data></root>");
  document.StartDocument("other");
  EXPECT_EQ(document.Xml(), "<other/>");
}

// Names may use underscores, colons, dots, hyphens, digits after the first character and non-ASCII
// letters. They may not be empty, start with a digit or hyphen, or contain spaces or XPath and
// markup characters.
TEST(XmlDocumentTest, NodesAreCreatedOnlyWhereAndAsXmlAllows) {
  XmlDocument document;
  for (const char* name : {"a", "_a", "ns:a", "a.b-c1", "caf\xC3\xA9"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(IsXmlName(name));
  }
  for (const char* name : {"", "1a", "a b", "@id", "a/b", "a[1]", "-a", "a<b"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(IsXmlName(name));
    EXPECT_THROW(document.StartDocument(name), ControlError);
  }

  pugi::xml_node root = document.StartDocument("root");
  EXPECT_THROW(CreateElement(root, "a b"), ControlError);
  // A second element or CDATA at document level and a null parent all throw, and the final Xml()
  // shows that the failed calls left nothing behind.
  EXPECT_THROW(CreateElement(document.Node(), "second"), ControlError);
  EXPECT_THROW(CreateCDATASection(document.Node(), "x"), ControlError);
  EXPECT_THROW(CreateElement(pugi::xml_node(), "a"), ControlError);
  EXPECT_EQ(document.Xml(), "<root/>");
}

}  // namespace
}  // namespace tarnwick
