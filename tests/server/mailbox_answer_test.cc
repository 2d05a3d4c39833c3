// The mailbox documents: the request with its LOS id, answers read as literal XML, and the
// report page addresses.
#include "server/mailbox_answer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using ::testing::ElementsAre;

// The password holds "&", "<" and ">", which the request has to escape.
SessionIdentity Identity() {
  return {"DEMO", "1001", "officer", "P&ss<1>", "http://127.0.0.1:8480/"};
}

// With the first flag false, the second one picks point43 or point36; with both flags true the id
// is LOSX12.
TEST(MailboxRequestTest, CarriesTheIdentityAndTheLosIdOfTheVariant) {
  EXPECT_EQ(MailboxLosId(false, true), "point43");
  EXPECT_EQ(MailboxLosId(false, false), "point36");
  EXPECT_EQ(MailboxLosId(true, true), "LOSX12");
  // Only the password needed escaping here; every other field passes through as it is.
  EXPECT_EQ(BuildMailboxXml(Identity(), "point43"),
            "<?xml version=\"1.0\"?><root><interfaces><interface><subscriber>"
            "<providerid>DEMO</providerid><subscriberid>1001</subscriberid>"
            "<userid>officer</userid><password>P&amp;ss&lt;1&gt;</password></subscriber>"
            "<losid>point43</losid></interface></interfaces></root>");
}

// Each import's data is kept in document order, and an import with no data element still counts,
// with "". A print image without a type reads as "Unknown". An error element that is present but
// empty gives "", while one that is absent gives nullopt. Only elements under
// root/interfaces/interface are read.
TEST(MailboxAnswerTest, ReadsImportsImagesLinksAndError) {
  struct Case {
    const char* name;
    const char* xml;
    std::vector<std::string> data;
    std::vector<std::string> images;  // "type:content" of every import's images, in order
    std::vector<std::string> links;
    std::optional<std::string> error;
  };
  const Case cases[] = {
      {"empty mailbox", "<root><interfaces><interface/></interfaces></root>", {}, {}, {}, {}},
      {"two imports in order, one without data",
       "<root><interfaces><interface><imports>"
       "<import><data><![CDATA[C:\\B\\SMITH.BRW\tx]]></data></import>"
       "<import><other/></import>"
       "</imports></interface></interfaces></root>",
       {"C:\\B\\SMITH.BRW\tx", ""},
       {},
       {},
       {}},
      {"print images with and without a type",
       "<root><interfaces><interface><imports><import><data>d</data><printimages>"
       "<printimage type=\"864\">page one</printimage><printimage>raw</printimage>"
       "</printimages></import></imports></interface></interfaces></root>",
       {"d"},
       {"864:page one", "Unknown:raw"},
       {},
       {}},
      // Text of blanks alone is not kept by the document loader: such a link reads as "".
      {"links kept as sent and an error together with an import",
       "<root><interfaces><interface><imports><import><data>d</data></import></imports>"
       "<links><link> Report.asp?ID=1 </link><link>   </link></links>"
       "<error>Card declined</error></interface></interfaces></root>",
       {"d"},
       {},
       {" Report.asp?ID=1 ", ""},
       "Card declined"},
      {"an empty error element is still an error",
       "<root><interfaces><interface><error/></interface></interfaces></root>",
       {},
       {},
       {},
       ""},
      {"elements elsewhere are not read",
       "<root><imports><import><data>x</data></import></imports><error>e</error></root>",
       {},
       {},
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MailboxAnswer answer = ReadMailboxAnswerBytes(c.xml);
    // Every case here is well-formed, so any difference lies in the reading and not the parsing.
    ASSERT_TRUE(answer.Valid());
    std::vector<std::string> data;
    std::vector<std::string> images;
    for (const MailboxImport& import : answer.imports) {
      data.push_back(import.data);
      for (const MailboxPrintImage& image : import.print_images) {
        images.push_back(image.type + ":" + image.content);
      }
    }
    EXPECT_EQ(data, c.data);
    EXPECT_EQ(images, c.images);
    EXPECT_EQ(answer.links, c.links);
    EXPECT_EQ(answer.error, c.error);
  }
}

// The body is never closed, so parsing fails. The answer then holds only the failure's reason,
// with no imports, links or error.
TEST(MailboxAnswerTest, AnUnreadableAnswerGivesOnlyItsParseError) {
  MailboxAnswer answer = ReadMailboxAnswerBytes("<html><body>Server Error</body>");
  EXPECT_FALSE(answer.Valid());
  EXPECT_FALSE(answer.parse_error.reason.empty());
  EXPECT_TRUE(answer.imports.empty());
  EXPECT_TRUE(answer.links.empty());
  EXPECT_FALSE(answer.error);
}

// The limit counts each "<" and each "=" that falls inside a tag. An answer over it is refused
// before it is read, with kMailboxTooMuchMarkup.
TEST(MailboxAnswerTest, AnAnswerWithMoreMarkupThanAnyReportsHaveIsNotRead) {
  // Each "<" may make an element, each "=" inside a tag an attribute: a document of them
  // would take many times the answer's own size.
  auto answer_of = [](std::size_t elements, const std::string& inside) {
    std::string xml = "<root><interfaces><interface><imports><import><data>" + inside +
                      "</data></import></imports>";
    for (std::size_t i = 0; i < elements; ++i) xml += "<e/>";
    return xml + "</interface></interfaces></root>";
  };
  // The answer's own elements: root, interfaces, interface, imports, import, data.
  const std::size_t own = 6 + 6;  // opening and closing tags
  struct Case {
    const char* name;
    std::string xml;
    bool read;
  };
  // The third case puts kMailboxMaxMarkup "=" in the data text, where they are not counted.
  const Case cases[] = {
      {"at the limit", answer_of(kMailboxMaxMarkup - own, "report"), true},
      {"one over it", answer_of(kMailboxMaxMarkup - own + 1, "report"), false},
      {"\"=\" outside tags does not count", answer_of(10, std::string(kMailboxMaxMarkup, '=')),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MailboxAnswer answer = ReadMailboxAnswerBytes(c.xml);
    if (c.read) {
      EXPECT_NE(answer.parse_error.error_code, kMailboxTooMuchMarkup);
    } else {
      EXPECT_EQ(answer.parse_error.error_code, kMailboxTooMuchMarkup);
      EXPECT_THAT(answer.parse_error.reason, ::testing::HasSubstr("send the reports again"));
      // A refused answer carries none of its imports.
      EXPECT_TRUE(answer.imports.empty());
    }
  }
  // A single tag with kMailboxMaxMarkup attributes: their "=" plus the five "<" of the document go
  // over the limit.
  std::string attributes = "<root><interfaces><interface";
  for (std::size_t i = 0; i < kMailboxMaxMarkup; ++i)
    attributes += " a" + std::to_string(i) + "=''";
  attributes += "/></interfaces></root>";
  EXPECT_EQ(ReadMailboxAnswerBytes(attributes).parse_error.error_code, kMailboxTooMuchMarkup)
      << "attributes inside a tag count";
}

TEST(MailboxAnswerTest, TheAnswersTextIsKeptOnlyWhenAskedFor) {
  const std::string xml = "<root><interfaces><interface/></interfaces></root>";
  EXPECT_EQ(ReadMailboxAnswerBytes(xml).xml, "");
  // The raw text is kept only when the second argument is true, and it is kept unchanged.
  EXPECT_EQ(ReadMailboxAnswerBytes(xml, true).xml, xml);
}

// The link is trimmed and appended to the identity's URL, then PID, SID and UID are added
// percent-encoded; for example "A&B" becomes A%26B and a blank becomes %20. The password is never
// part of the address.
TEST(ReportPageTest, AddressAppendsTheIdentityEncodedToTheTrimmedLink) {
  struct Case {
    SessionIdentity identity;
    const char* query;
  } cases[] = {
      {Identity(), "&PID=DEMO&SID=1001&UID=officer"},
      {{"A&B", "10#1", "j doe", "", "http://127.0.0.1:8480/"}, "&PID=A%26B&SID=10%231&UID=j%20doe"},
      {{"P=1", "+", "50%", "", "http://127.0.0.1:8480/"}, "&PID=P%3D1&SID=%2B&UID=50%25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(ReportPageAddress(c.identity, "  Reports/View.asp?ID=7 "),
              std::string("http://127.0.0.1:8480/Reports/View.asp?ID=7") + c.query);
  }
  // A report link needs at least one character that is not a blank.
  EXPECT_TRUE(IsReportLink(" x "));
  EXPECT_FALSE(IsReportLink("   "));
  EXPECT_FALSE(IsReportLink(""));
}

}  // namespace
}  // namespace tarnwick
