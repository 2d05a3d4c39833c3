// The verdict of the order submission's answer, read from literal answers.
#include "server/submit_answer.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// Each literal answer, read with the Point flag set, must give its verdict kind and the exact
// status text. An HTML page and an empty answer do not load as XML and give kInvalidAnswer.
TEST(SubmitAnswerTest, VerdictOfEachAnswer) {
  using enum SubmitVerdictKind;
  struct Case {
    const char* answer;
    SubmitVerdictKind kind;
    const char* status;
  };
  // A named string, so that the c_str pointers held by the cases stay valid through the loop.
  const std::string no_reason = std::string("Error: ") + kSubmitNoReasonText;
  // Only a status of exactly Success under interfaces/interface accepts. A status elsewhere in the
  // document, or an error holding only a blank, refuses with the no-reason text.
  const Case cases[] = {
      {"<root><interfaces><interface><status>Success</status></interface></interfaces></root>",
       kAccepted, kSubmitAcceptedText},
      // Success stands whatever error text comes with it.
      {"<?xml version=\"1.0\"?><root><interfaces><interface><status>Success</status>"
       "<error>ignored</error></interface></interfaces></root>",
       kAccepted, kSubmitAcceptedText},
      {"<root><interfaces><interface><status>Failure</status><error>Card declined &amp; "
       "held</error></interface></interfaces></root>",
       kRefused, "Error: Card declined & held"},
      // The comparison is exact: letter case and blanks count.
      {"<root><interfaces><interface><status>success</status><error>No</error></interface>"
       "</interfaces></root>",
       kRefused, "Error: No"},
      {"<root><interfaces><interface><status> Success</status><error>No</error></interface>"
       "</interfaces></root>",
       kRefused, "Error: No"},
      {"<root><interfaces><interface><error>Unknown product</error></interface></interfaces>"
       "</root>",
       kRefused, "Error: Unknown product"},
      {"<root><status>Success</status></root>", kRefused, no_reason.c_str()},
      {"<root><interfaces><interface><status>Failure</status><error> </error></interface>"
       "</interfaces></root>",
       kRefused, no_reason.c_str()},
      {"<!DOCTYPE html><html><body><h1>Service Unavailable</h1><br></body></html>", kInvalidAnswer,
       kSubmitInvalidText},
      {"", kInvalidAnswer, kSubmitInvalidText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    XmlDocument answer;
    answer.LoadXml(c.answer);
    const SubmitVerdict verdict = ReadSubmitAnswer(answer, true);
    EXPECT_EQ(verdict.kind, c.kind);
    EXPECT_EQ(verdict.status_text, c.status);
    // AnswerCame is true for both accepted and refused answers, and false only for one that could
    // not be read.
    EXPECT_EQ(verdict.AnswerCame(), c.kind != kInvalidAnswer);
  }
}

// A Failure with no error element takes its wording from the flag: true names Point and never your
// LOS, and false does the reverse.
TEST(SubmitAnswerTest, ARefusalWithoutReasonNamesTheLosTheOrderCameFrom) {
  const struct {
    bool point_order;
    const char* names;
    const char* never;
  } cases[] = {{true, "from Point", "your LOS"}, {false, "from your LOS", "Point"}};
  XmlDocument answer;
  answer.LoadXml(
      "<root><interfaces><interface><status>Failure</status></interface></interfaces>"
      "</root>");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names);
    const std::string text = ReadSubmitAnswer(answer, c.point_order).status_text;
    EXPECT_NE(text.find(c.names), std::string::npos) << text;
    EXPECT_EQ(text.find(c.never), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace tarnwick
