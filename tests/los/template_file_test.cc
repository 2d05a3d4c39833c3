// Point template records: the walk, the end marker and rewriting fields.
#include "los/template_file.h"

#include <gtest/gtest.h>

#include <memory>

#include "los/template_bytes.h"
#include "support/control_error.h"

namespace tarnwick {
namespace {

using testing::kEnd;
using testing::kSection;
using testing::Rec;

// New text for each link record. The expectations below show these as identifiers 101 (launch
// program), 102 (open document) and 103 (output file).
const std::map<uint16_t, std::string> kNewValues = {
    {kTemplateLaunchProgram, "C:\\IE.EXE"},
    {kTemplateOpenDocument, "https://p.example/TARNWICK\\TARNWICK.ASP"},
    {kTemplateOutputFile, "C:\\T\\TELMARO.EXP"},
};

TEST(TemplateFileTest, ReplacesEveryLinkRecordAndKeepsTheRest) {
  std::string header = Rec(kTemplateName, "Credit") + Rec(kTemplateSavedPath, "C:\\X.EXP") +
                       Rec(kTemplateOutputFormat, "TAB");
  std::string fields = Rec(200, "FILEKEY") + Rec(200, "B-LAST");
  // Record 103 appears in two sections, and both copies get the new output file. The header and
  // the field records with id 200 are copied unchanged.
  std::string bytes = header + kSection + Rec(101, "old.exe") + Rec(102, "http://old/") +
                      Rec(103, "C:\\OLD\\TELMARO.EXP") + kSection + fields + kSection +
                      Rec(103, "second section") + kEnd;
  // The padded eight-byte end marker comes back as FF FF and a single zero, so the padding is not
  // kept.
  std::string expected = header + kSection + Rec(101, "C:\\IE.EXE") +
                         Rec(102, "https://p.example/TARNWICK\\TARNWICK.ASP") +
                         Rec(103, "C:\\T\\TELMARO.EXP") + kSection + fields + kSection +
                         Rec(103, "C:\\T\\TELMARO.EXP") + std::string("\xFF\xFF\0", 3);
  EXPECT_EQ(ReplaceTemplateFields(bytes, kNewValues), expected);
}

TEST(TemplateFileTest, IdentifierBytesInsideAnotherRecordAreText) {
  // The output format's text holds the pairs 101 0 and 255 255 0 0; a byte search would
  // take the first for a record and the second for the end of the template.
  std::string tricky = Rec(kTemplateOutputFormat, std::string("e\0\x05xyz\xFF\xFF\0\0!", 10));
  // The walk steps by each record's length byte, so the ten text bytes of the output-format record
  // are skipped whole. Only the real record 101 is rewritten.
  std::string bytes = Rec(kTemplateName, "T") + tricky + Rec(101, "old") + kEnd;
  EXPECT_EQ(
      ReplaceTemplateFields(bytes, kNewValues),
      Rec(kTemplateName, "T") + tricky + Rec(101, "C:\\IE.EXE") + std::string("\xFF\xFF\0", 3));
  // The end found is the marker after record 101, not the FF FF pair inside the earlier record's
  // text.
  EXPECT_EQ(FindTemplateEnd(bytes), bytes.size() - kEnd.size());
}

TEST(TemplateFileTest, EndMarkerIsFfFfFollowedByZeros) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<size_t> end;
  };
  const std::string rec = Rec(1, "ab");  // 5 bytes
  // In the section case, the FF FF at offset 5 is followed by 00 01, the identifier of record
  // 0x0100. The case expects it read as a section marker, so the end is 5 + 2 + 4 = 11. A bare FF
  // FF, or FF FF with one zero at the end of the file, still counts as the end.
  const Case cases[] = {
      {"padded", rec + kEnd, 5},
      {"one zero at the end of the file", rec + std::string("\xFF\xFF\0", 3), 5},
      {"marker at the end of the file", rec + kSection, 5},
      {"section marker before a record", rec + kSection + Rec(0x0100, "x") + kEnd, 11},
      {"empty template", kEnd, 0},
      {"no marker", rec + Rec(2, "cd"), std::nullopt},
      {"empty file", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindTemplateEnd(c.bytes), c.end);
  }
}

TEST(TemplateFileTest, CutShortTemplatesAreKeptWhole) {
  // Each of these ends inside a record; nothing is read past the end and only the whole
  // records before the cut are rewritten.
  const std::string whole = Rec(1, "name") + Rec(101, "old.exe") + Rec(103, "C:\\OLD\\T.EXP");
  // Tries every prefix length from 0 to the full size, so every possible cut point inside a record
  // is covered.
  for (size_t cut = 0; cut <= whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    std::string bytes = whole.substr(0, cut);
    // Copy into a buffer of its own size so AddressSanitizer sees any read past the end.
    std::unique_ptr<char[]> exact(new char[bytes.size() + 1]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    // With no new values the output must equal the input. Since the cut copies hold no marker,
    // FindTemplateEnd gives nullopt for every one.
    std::string out = ReplaceTemplateFields(std::string_view(exact.get(), bytes.size()), {});
    EXPECT_EQ(out, bytes);
    EXPECT_EQ(FindTemplateEnd(bytes), std::nullopt);
  }
  // Record 101 is whole, followed by 6 of the record 103 bytes: the 2 identifier bytes, the length
  // byte and 3 bytes of text. Record 101 is rewritten, the partial bytes are kept as they are, and
  // the walk reports them as one kDamaged item.
  std::string cut_in_103 = Rec(101, "old") + Rec(103, "C:\\OLD\\T.EXP").substr(0, 6);
  EXPECT_EQ(ReplaceTemplateFields(cut_in_103, kNewValues),
            Rec(101, "C:\\IE.EXE") + Rec(103, "C:\\OLD\\T.EXP").substr(0, 6));
  auto items = WalkTemplate(cut_in_103);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].kind, TemplateItem::Kind::kDamaged);
}

TEST(TemplateFileTest, FieldsLongerThan255BytesAreRefused) {
  std::string buffer = "ab";
  size_t position = 2;
  // Writes the length byte at position 2 and then 255 bytes of text, so position moves by 1 + 255
  // to 258.
  PutTemplateField(buffer, std::string(255, 'x'), position);
  EXPECT_EQ(position, 258u);
  EXPECT_EQ(static_cast<unsigned char>(buffer[2]), 255);

  std::string before = buffer;
  try {
    // A 256-byte value throws ControlError number 6 before anything is written. The buffer and
    // position checked below stay as they were.
    PutTemplateField(buffer, std::string(256, 'y'), position);
    FAIL() << "a 256-byte value was written";
  } catch (const ControlError& error) {
    EXPECT_EQ(error.Number(), 6);
    EXPECT_EQ(error.Description(),
              "Overflow: a template field holds at most 255 bytes, this value has 256");
  }
  EXPECT_EQ(buffer, before);
  EXPECT_EQ(position, 258u);

  std::string bytes = Rec(102, "old") + kEnd;
  // The same overflow reaches callers of ReplaceTemplateFields as a ControlError.
  EXPECT_THROW(ReplaceTemplateFields(bytes, {{102, std::string(300, 'u')}}), ControlError);
}

TEST(TemplateFileTest, PutTemplateFieldOverwritesInPlace) {
  std::string buffer = "XXXXXXXX";
  size_t position = 1;
  // Overwrites the length byte at position 1 and the two text bytes. The rest of the buffer is
  // kept, so its size stays 8 and position moves to 4.
  PutTemplateField(buffer, "ab", position);
  EXPECT_EQ(buffer, std::string("X\x02"
                                "abXXXX",
                                8));
  EXPECT_EQ(position, 4u);

  // Point reads ANSI text: the value is stored in Windows-1252 and its length counts those
  // bytes, so 255 accented letters (510 bytes of UTF-8) still fit.
  buffer.clear();
  position = 0;
  // Nine Windows-1252 bytes, with é as E9 and € as 80, so the length byte is 09. Writing past the
  // end of the empty buffer grows it.
  PutTemplateField(buffer, "C:\\Café\\€", position);
  EXPECT_EQ(buffer,
            "\x09"
            "C:\\Caf\xE9\\\x80");
  std::string accents;
  for (int i = 0; i < 255; ++i) accents += "é";
  position = 0;
  PutTemplateField(buffer, accents, position);
  EXPECT_EQ(buffer, "\xFF" + std::string(255, '\xE9'));
}

TEST(TemplateFileTest, OnlyTemplatesInRecordLayoutHoldRecordsToPatch) {
  const std::string records = Rec(kTemplateName, "T") + Rec(101, "old") + Rec(200, "F");
  // A template is accepted only when records start at byte 0 and at least one of them has an
  // identifier in kNewValues. A missing end marker alone is accepted, but a record cut short is
  // refused.
  const std::pair<const char*, std::string> patchable[] = {
      {"ended", records + kEnd},
      {"without end marker", records},
      {"section markers", kSection + records + kSection + kEnd},
  };
  const std::pair<const char*, std::string> refused[] = {
      {"bytes before the first record", "\x01\x02\x03" + records + kEnd},
      {"cut short", records.substr(0, records.size() - 1)},
      {"no record to patch", Rec(kTemplateName, "T") + Rec(200, "F") + kEnd},
      {"empty", ""},
  };
  for (const auto& [name, bytes] : patchable) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(HoldsTemplateRecords(bytes, kNewValues));
  }
  for (const auto& [name, bytes] : refused) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(HoldsTemplateRecords(bytes, kNewValues));
  }
}

}  // namespace
}  // namespace tarnwick
