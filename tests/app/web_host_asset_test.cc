// The face's files: kept by the browser and checked by their entity tag, gzipped for a
// browser that takes it, and sent with the same security headers as every answer.
#include <gtest/gtest.h>

#include "app/web/asset_answer.h"
#include "app/web_host_fixture.h"
#include "support/ascii_text.h"
#include "testing/raw_connection.h"

namespace tarnwick::testing {
namespace {

using web::AcceptsGzip;
using web::MatchesEntityTag;

TEST(AssetAnswerTest, ReadsAcceptEncodingAndIfNoneMatch) {
  struct Encoding {
    const char* header;
    bool gzip;
  };
  const Encoding encodings[] = {
      {"gzip, deflate, br", true},
      {"deflate, GZIP;q=0.8", true},
      {"gzip;q=0", false},
      {"gzip; q=0.000", false},
      {"x-gzip", false},
      {"br", false},
      {"", false},
  };
  for (const Encoding& e : encodings) {
    EXPECT_EQ(AcceptsGzip(e.header), e.gzip) << e.header;
  }
  struct Match {
    const char* header;
    bool matches;
  };
  const Match matches[] = {
      {"\"abc-1\"", true},  {"\"x\", \"abc-1\"", true}, {"W/\"abc-1\"", true}, {"*", true},
      {"\"abc-2\"", false}, {"abc-1", false},           {"", false},
  };
  for (const Match& m : matches) {
    EXPECT_EQ(MatchesEntityTag(m.header, "\"abc-1\""), m.matches) << m.header;
  }
}

// A raw GET of a file of the face with the given extra header lines; the whole answer.
std::string Fetch(int port, const std::string& path, const std::string& headers) {
  RawConnection connection(port);
  connection.Send("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                  "\r\nConnection: close\r\n" + headers + "\r\n");
  return connection.Read();
}

std::string HeaderOf(const std::string& answer, const std::string& name) {
  const std::string lower = Lower(answer.substr(0, answer.find("\r\n\r\n")));
  const size_t at = lower.find("\r\n" + Lower(name) + ": ");
  if (at == std::string::npos) return "";
  const size_t start = at + name.size() + 4;
  return answer.substr(start, answer.find("\r\n", start) - start);
}

std::string BodyOf(const std::string& answer) {
  return answer.substr(answer.find("\r\n\r\n") + 4);
}

TEST_F(WebHostTest, TheFacesFilesAreKeptByTheirTagAndGzippedForABrowserThatTakesIt) {
  const int port = host_.Port();
  const std::string plain = Fetch(port, "/face/face.js", "");
  ASSERT_TRUE(plain.starts_with("HTTP/1.1 200")) << plain;
  const std::string tag = HeaderOf(plain, "ETag");
  EXPECT_FALSE(tag.empty());
  EXPECT_EQ(HeaderOf(plain, "Cache-Control"), "no-cache") << "kept, checked before each use";
  EXPECT_EQ(HeaderOf(plain, "Content-Encoding"), "");
  EXPECT_EQ(HeaderOf(plain, "X-Content-Type-Options"), "nosniff");
  EXPECT_NE(BodyOf(plain).find("import "), std::string::npos);

  const std::string gzipped = Fetch(port, "/face/face.js", "Accept-Encoding: gzip, deflate\r\n");
  ASSERT_TRUE(gzipped.starts_with("HTTP/1.1 200")) << gzipped;
  EXPECT_EQ(HeaderOf(gzipped, "Content-Encoding"), "gzip");
  EXPECT_EQ(HeaderOf(gzipped, "Vary"), "Accept-Encoding");
  EXPECT_TRUE(BodyOf(gzipped).starts_with("\x1f\x8b")) << "a gzip stream";
  EXPECT_LT(BodyOf(gzipped).size(), BodyOf(plain).size());
  const std::string gzip_tag = HeaderOf(gzipped, "ETag");
  EXPECT_NE(gzip_tag, tag) << "each encoding has a tag of its own";

  // The browser asks whether what it keeps is still the file: it is, and nothing more is sent.
  struct Case {
    std::string headers;
    const char* status;
  };
  const Case cases[] = {
      {"If-None-Match: " + tag + "\r\n", "HTTP/1.1 304"},
      {"Accept-Encoding: gzip\r\nIf-None-Match: " + gzip_tag + "\r\n", "HTTP/1.1 304"},
      {"If-None-Match: \"stale-1\"\r\n", "HTTP/1.1 200"},
      {"If-None-Match: " + gzip_tag + "\r\n", "HTTP/1.1 200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headers);
    const std::string answer = Fetch(port, "/face/face.js", c.headers);
    EXPECT_TRUE(answer.starts_with(c.status)) << answer.substr(0, 200);
    if (answer.starts_with("HTTP/1.1 304")) {
      EXPECT_EQ(BodyOf(answer), "");
    }
  }
  // The control page holds the control's token: it is never kept.
  EXPECT_EQ(HeaderOf(Fetch(port, "/", ""), "Cache-Control"), "no-store");
}

}  // namespace
}  // namespace tarnwick::testing
