// Point's template files: records of a 16-bit identifier, a length byte and ANSI text,
// FF FF section markers and an FF FF end marker followed by zero bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// Record identifiers the control knows.
inline constexpr uint16_t kTemplateName = 1;             // the template's name
inline constexpr uint16_t kTemplateSavedPath = 7;        // the path it was saved under
inline constexpr uint16_t kTemplateOutputFormat = 100;   // its output format
inline constexpr uint16_t kTemplateLaunchProgram = 101;  // program Point starts after an export
inline constexpr uint16_t kTemplateOpenDocument = 102;   // document Point opens
inline constexpr uint16_t kTemplateOutputFile = 103;     // file Point writes the order into

// The longest value a record can hold: its length is one byte.
inline constexpr size_t kMaxTemplateField = 255;

// One piece of a template as a walk from its first byte meets it.
struct TemplateItem {
  enum class Kind {
    kRecord,         // identifier, length byte, value
    kSectionMarker,  // FF FF between sections
    kEnd,            // FF FF followed by zero bytes: the rest of the file is padding
    kDamaged,        // a record cut short by the end of the file; runs to the end
  };
  Kind kind = Kind::kRecord;
  uint16_t id = 0;         // records only
  size_t offset = 0;       // first byte of the item
  size_t size = 0;         // bytes the item takes in the file
  std::string_view value;  // records only: the text after the length byte
};

// The pieces of a template in file order. The walk goes record by record, so an
// identifier's bytes inside another record's text are never taken for a record; it stops
// after the end marker or at a record that runs past the end of the bytes.
std::vector<TemplateItem> WalkTemplate(std::string_view bytes);

// Offset of the end marker, or nullopt when the template has none (cut short or damaged).
std::optional<size_t> FindTemplateEnd(std::string_view bytes);

// Whether a walk finds `bytes` in the record layout, nothing but whole records and markers
// up to the end marker or the end of the file, and meets at least one record named in
// `values`. Rewriting a template that is not would change nothing or damage it.
bool HoldsTemplateRecords(std::string_view bytes, const std::map<uint16_t, std::string>& values);

// Stores one record value at `position` (the byte after the record's identifier): its
// length byte, then its Windows-1252 bytes (the value is UTF-8 text; a character without a
// Windows-1252 form is stored as "?"), growing `buffer` as needed; `position` ends after the
// value. A value longer than kMaxTemplateField bytes is refused with ControlError
// (6, "Overflow …") and nothing is written, since its length cannot be said in one byte.
void PutTemplateField(std::string& buffer, std::string_view value, size_t& position);

// The template with the value of every record named in `values` replaced and every other
// byte kept. It ends at the end marker's first zero byte, as Point's templates are written;
// a template without an end marker is kept whole. Throws as PutTemplateField does.
std::string ReplaceTemplateFields(std::string_view bytes,
                                  const std::map<uint16_t, std::string>& values);

}  // namespace tarnwick
