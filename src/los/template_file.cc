// Reading and rewriting Point's template records.
#include "los/template_file.h"

#include <fmt/format.h>

#include "support/control_error.h"
#include "support/windows_1252.h"

namespace tarnwick {

namespace {

// Id 0xFFFF is never a record: the walk reads it as the end marker or as a section marker.
constexpr uint16_t kMarkerId = 0xFFFF;

unsigned char ByteAt(std::string_view bytes, size_t at) {
  // Bytes past the end read as zero, as the padding after the end marker does.
  return at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : 0;
}

// Low byte first, the same little-endian order WalkTemplate uses to read ids.
void AppendId(std::string& out, uint16_t id) {
  out += static_cast<char>(id & 0xFF);
  out += static_cast<char>(id >> 8);
}

}  // namespace

std::vector<TemplateItem> WalkTemplate(std::string_view bytes) {
  std::vector<TemplateItem> items;
  size_t pos = 0;
  const size_t n = bytes.size();
  // Each record is a two-byte id, a length byte and that many value bytes; for example 65 00 03
  // 'a' 'b' 'c' is record 101 with value "abc", six bytes in all.
  while (pos < n) {
    TemplateItem item;
    item.offset = pos;
    // A lone trailing byte cannot hold an id and is marked damaged.
    if (n - pos < 2) {
      item.kind = TemplateItem::Kind::kDamaged;
      item.size = n - pos;
      items.push_back(item);
      break;
    }
    uint16_t id = static_cast<uint16_t>(ByteAt(bytes, pos) | ByteAt(bytes, pos + 1) << 8);
    if (id == kMarkerId) {
      // FF FF then zero bytes ends the template; FF FF before anything else is a section
      // marker.
      bool end = ByteAt(bytes, pos + 2) == 0 && ByteAt(bytes, pos + 3) == 0;
      item.kind = end ? TemplateItem::Kind::kEnd : TemplateItem::Kind::kSectionMarker;
      item.size = end ? n - pos : 2;
      items.push_back(item);
      if (end) break;
      pos += 2;
      continue;
    }
    size_t length = n - pos >= 3 ? ByteAt(bytes, pos + 2) : 0;
    // A length byte that runs past the input, such as 4 with only 5 bytes left (7 needed), makes
    // the rest one damaged item, and the walk stops.
    if (n - pos < 3 || length > n - pos - 3) {
      item.kind = TemplateItem::Kind::kDamaged;
      item.size = n - pos;
      items.push_back(item);
      break;
    }
    item.id = id;
    item.size = 3 + length;
    item.value = bytes.substr(pos + 3, length);
    items.push_back(item);
    pos += item.size;
  }
  return items;
}

std::optional<size_t> FindTemplateEnd(std::string_view bytes) {
  auto items = WalkTemplate(bytes);
  // Only a walk that finishes on the end marker gives its offset; one cut short by damage or by
  // running out of bytes gives nullopt.
  if (!items.empty() && items.back().kind == TemplateItem::Kind::kEnd) return items.back().offset;
  return std::nullopt;
}

bool HoldsTemplateRecords(std::string_view bytes, const std::map<uint16_t, std::string>& values) {
  bool found = false;
  for (const auto& item : WalkTemplate(bytes)) {
    if (item.kind == TemplateItem::Kind::kDamaged) return false;
    // Any damaged item refuses the file; otherwise at least one record's id must be among the keys
    // of values.
    if (item.kind == TemplateItem::Kind::kRecord && values.count(item.id)) found = true;
  }
  return found;
}

void PutTemplateField(std::string& buffer, std::string_view text, size_t& position) {
  // Point reads the value as ANSI text, and the length byte counts its bytes.
  const std::string value = Utf8ToWindows1252(text);
  // The limit applies to the Windows-1252 bytes, which can be fewer than the UTF-8 ones.
  if (value.size() > kMaxTemplateField) {
    throw ControlError(6,
                       fmt::format("Overflow: a template field holds at most {} bytes, this "
                                   "value has {}",
                                   kMaxTemplateField, value.size()),
                       "Tarnwick");
  }
  // The buffer grows only when the field would run past its end; otherwise the bytes at position
  // are overwritten in place.
  if (buffer.size() < position + 1 + value.size()) buffer.resize(position + 1 + value.size());
  buffer[position] = static_cast<char>(value.size());
  buffer.replace(position + 1, value.size(), value);
  position += 1 + value.size();
}

std::string ReplaceTemplateFields(std::string_view bytes,
                                  const std::map<uint16_t, std::string>& values) {
  std::string out;
  out.reserve(bytes.size() + 3 * 256);
  for (const auto& item : WalkTemplate(bytes)) {
    switch (item.kind) {
      case TemplateItem::Kind::kRecord:
        // Every record of a listed id is replaced, not only the first; records with other ids are
        // copied byte for byte.
        if (auto found = values.find(item.id); found != values.end()) {
          AppendId(out, item.id);
          size_t position = out.size();
          PutTemplateField(out, found->second, position);
          break;
        }
        out.append(bytes.substr(item.offset, item.size));
        break;
      case TemplateItem::Kind::kEnd:
        // What follows the end marker's first zero byte is padding.
        AppendId(out, kMarkerId);
        // The end is written as FF FF 00, so the output can be shorter than the input.
        out += '\0';
        break;
      case TemplateItem::Kind::kSectionMarker:
      case TemplateItem::Kind::kDamaged:
        out.append(bytes.substr(item.offset, item.size));
        break;
    }
  }
  return out;
}

}  // namespace tarnwick
