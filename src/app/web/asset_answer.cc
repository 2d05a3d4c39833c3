// Entity tags and gzip for the face's files, made once per file.
#include "app/web/asset_answer.h"

#include <fmt/format.h>
#include <zlib.h>

#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

#include "support/ascii_text.h"

namespace tarnwick::web {
namespace {

// A file as it is served: its tag and its gzipped bytes ("" when gzip would not make it
// smaller).
struct Prepared {
  std::string tag;
  std::string gzipped;
};

std::string Gzip(std::string_view bytes) {
  z_stream stream{};
  // 15 window bits, +16 for the gzip wrapper.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    return "";
  }
  std::string out(deflateBound(&stream, bytes.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return result == Z_STREAM_END ? out : "";
}

// FNV-1a over the bytes: the tag changes whenever the file does.
std::string TagOf(std::string_view bytes) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return fmt::format("\"{:016x}-{}\"", hash, bytes.size());
}

const Prepared& PreparedAsset(std::string_view name, std::string_view bytes) {
  static std::mutex mutex;
  static std::map<std::string, Prepared, std::less<>> prepared;
  std::lock_guard lock(mutex);
  auto it = prepared.find(name);
  if (it != prepared.end()) return it->second;
  Prepared made{TagOf(bytes), Gzip(bytes)};
  if (made.gzipped.size() >= bytes.size()) made.gzipped.clear();
  return prepared.emplace(std::string(name), std::move(made)).first->second;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Calls `each` with every comma-separated item of a header.
template <class Each>
bool AnyItem(std::string_view header, Each each) {
  while (!header.empty()) {
    const size_t comma = header.find(',');
    if (each(Trim(header.substr(0, comma)))) return true;
    if (comma == std::string_view::npos) break;
    header.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

bool AcceptsGzip(std::string_view accept_encoding) {
  return AnyItem(accept_encoding, [](std::string_view item) {
    const size_t semicolon = item.find(';');
    if (Lower(Trim(item.substr(0, semicolon))) != "gzip") return false;
    if (semicolon == std::string_view::npos) return true;
    // "gzip;q=0" refuses it.
    const std::string quality = Lower(Trim(item.substr(semicolon + 1)));
    return !(quality.starts_with("q=0") && quality.find_first_not_of("q=0.") == std::string::npos);
  });
}

bool MatchesEntityTag(std::string_view if_none_match, std::string_view tag) {
  return AnyItem(if_none_match, [tag](std::string_view item) {
    if (item == "*") return true;
    if (item.starts_with("W/")) item.remove_prefix(2);
    return item == tag;
  });
}

void AnswerAsset(std::string_view name, const WebAsset& asset, const HttpRequest& request,
                 HttpResponse& response) {
  const Prepared& prepared = PreparedAsset(name, asset.bytes);
  const bool gzip = !prepared.gzipped.empty() && AcceptsGzip(request.Header("Accept-Encoding"));
  // Each encoding is a representation of its own, with its own tag.
  const std::string tag =
      gzip ? prepared.tag.substr(0, prepared.tag.size() - 1) + "-gzip\"" : prepared.tag;
  response.content_type = std::string(asset.content_type);
  response.headers.emplace_back("ETag", tag);
  // Kept, but checked before each use: a newer agent's files replace the old at once.
  response.headers.emplace_back("Cache-Control", "no-cache");
  if (!prepared.gzipped.empty()) response.headers.emplace_back("Vary", "Accept-Encoding");
  if (MatchesEntityTag(request.Header("If-None-Match"), tag)) {
    response.status = 304;
    return;
  }
  if (gzip) {
    response.headers.emplace_back("Content-Encoding", "gzip");
    response.body = prepared.gzipped;
  } else {
    response.body = std::string(asset.bytes);
  }
}

}  // namespace tarnwick::web
