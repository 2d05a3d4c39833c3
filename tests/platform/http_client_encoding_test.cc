// Percent-encoding of query strings and form bodies.
#include "platform/http_client_encoding.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(HttpClientEncodingTest, EncodesEverythingButUnreservedCharacters) {
  EXPECT_EQ(PercentEncode("AZaz09-._~"), "AZaz09-._~");
  EXPECT_EQ(PercentEncode("a&b=c+d% e<f>/?#'"), "a%26b%3Dc%2Bd%25%20e%3Cf%3E%2F%3F%23%27");
  EXPECT_EQ(PercentEncode("J\xC3\xBCrgen\r\n"), "J%C3%BCrgen%0D%0A");
}

TEST(HttpClientEncodingTest, DecodesAsFormReadersDo) {
  struct Case {
    const char* text;
    const char* decoded;
  };
  const Case cases[] = {
      {"a+b%20c", "a b c"}, {"%4a%4A", "JJ"}, {"100%", "100%"}, {"%zz%4", "%zz%4"}, {"%2B", "+"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PercentDecode(c.text), c.decoded);
  }
}

TEST(HttpClientEncodingTest, FormFieldsSurviveTheRoundTripWithEveryByte) {
  std::string every_byte;
  for (int c = 0; c < 256; ++c) every_byte += static_cast<char>(c);
  const std::vector<FormField> fields = {
      {"PID", "DEMO"}, {"Old Pass&", every_byte}, {"NewPass", ""}, {"=", "=&+%"}};
  const std::vector<FormField> decoded = DecodeForm(EncodeForm(fields));
  ASSERT_EQ(decoded.size(), fields.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    SCOPED_TRACE(fields[i].name);
    EXPECT_EQ(decoded[i].name, fields[i].name);
    EXPECT_EQ(decoded[i].value, fields[i].value);
  }
  EXPECT_EQ(WithQuery("http://h/x.asp", {{"a", "1 2"}, {"b", "&"}}),
            "http://h/x.asp?a=1%202&b=%26");
}

TEST(HttpClientEncodingTest, DecodesFieldsWithoutValueAndSkipsEmptyParts) {
  const std::vector<FormField> fields = DecodeForm("a=1&&b&c=x%3Dy=z&");
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0].name + "|" + fields[0].value, "a|1");
  EXPECT_EQ(fields[1].name + "|" + fields[1].value, "b|");
  EXPECT_EQ(fields[2].name + "|" + fields[2].value, "c|x=y=z");
}

}  // namespace
}  // namespace tarnwick
