// Icon file reading (its directory, embedded PNGs, device-independent bitmaps with their
// AND masks) and a small PNG writer over zlib.
#include "support/icon_png.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace tarnwick {

namespace {

// Turns an icon file into PNG bytes. IconToPng checks the icon directory and ranks its entries. It
// then returns the best one as it stands if it is a PNG, or passes it to BitmapToPng. BitmapToPng
// decodes the bitmap into top-down RGBA rows, and EncodePng wraps those in IHDR, IDAT and IEND
// chunks. Nothing is kept between calls.
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1A\n";
// Bitmaps inside icons are small; this bounds what a damaged header can make us allocate.
constexpr std::int64_t kMaxBitmapSide = 1024;

// Little-endian reads with no bounds check: callers must make sure at + 1 (at + 3 for U32) is
// inside b.
std::uint32_t U16(std::string_view b, size_t at) {
  return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8;
}
std::uint32_t U32(std::string_view b, size_t at) {
  // The bytes 28 00 00 00 give 40.
  return U16(b, at) | U16(b, at + 2) << 16;
}

// Big-endian, the byte order PNG uses for chunk lengths, sizes and CRCs.
void PutU32Be(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// The CRC covers the type and data but not the length, as PNG requires.
void PutChunk(std::string& out, std::string_view type, std::string_view data) {
  PutU32Be(out, static_cast<std::uint32_t>(data.size()));
  std::string body = std::string(type) + std::string(data);
  out += body;
  PutU32Be(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                 static_cast<uInt>(body.size()))));
}

// A device-independent bitmap of an icon (header, palette, colour rows, mask rows) as RGBA.
std::optional<std::string> BitmapToPng(std::string_view dib) {
  // The fields read below lie within the first 40 bytes.
  if (dib.size() < 40) return std::nullopt;
  const std::uint32_t header_size = U32(dib, 0);
  const auto width = static_cast<std::int32_t>(U32(dib, 4));
  // The height counts the colour rows and the mask rows together.
  const auto double_height = static_cast<std::int32_t>(U32(dib, 8));
  const std::uint32_t bits = U16(dib, 14);
  const std::uint32_t compression = U32(dib, 16);
  std::uint32_t colours_used = U32(dib, 32);
  // A 32 by 64 header gives 32 colour rows.
  const std::int64_t height = double_height / 2;
  // Only uncompressed bitmaps are decoded, and the side limits bound the allocation of the RGBA
  // buffer.
  if (header_size < 40 || header_size > dib.size() || width <= 0 || height <= 0 ||
      width > kMaxBitmapSide || height > kMaxBitmapSide || compression != 0) {
    return std::nullopt;
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
  // A count of 0 or one beyond the depth means a full palette: 4 bits with 0 gives 16 entries, 64
  // bytes.
  if (bits <= 8 && (colours_used == 0 || colours_used > (1u << bits))) colours_used = 1u << bits;
  // Deeper images have no palette, so the pixels follow the header directly.
  if (bits > 8) colours_used = 0;
  const size_t palette_at = header_size;
  const size_t pixels_at = palette_at + size_t{4} * colours_used;
  // Rows are padded to 4 bytes: width 20 at 4 bits is 80 bits, (80 + 31) / 32 = 3 words, 12 bytes.
  const size_t row_bytes = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  // The mask has one bit per pixel with the same padding: width 20 gives 4 bytes.
  const size_t mask_row_bytes = ((static_cast<size_t>(width) + 31) / 32) * 4;
  const size_t mask_at = pixels_at + row_bytes * static_cast<size_t>(height);
  // Some icons of 32 bits leave the mask out: their alpha channel says it all.
  const bool has_mask = mask_at + mask_row_bytes * static_cast<size_t>(height) <= dib.size();
  // Because mask_at is inside dib, the palette and all colour rows are inside it too; only 32-bit
  // images may lack the mask.
  if (mask_at > dib.size() || (bits != 32 && !has_mask)) return std::nullopt;

  std::string rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, '\0');
  bool any_alpha = false;
  for (std::int64_t y = 0; y < height; ++y) {
    // Rows run from the bottom up.
    const size_t row = pixels_at + row_bytes * static_cast<size_t>(height - 1 - y);
    const size_t mask_row = mask_at + mask_row_bytes * static_cast<size_t>(height - 1 - y);
    for (std::int64_t x = 0; x < width; ++x) {
      std::uint8_t r = 0, g = 0, b = 0, a = 255;
      if (bits == 32 || bits == 24) {
        // Pixels are stored blue, green, red, then alpha at 32 bits.
        const size_t at = row + static_cast<size_t>(x) * (bits / 8);
        b = static_cast<std::uint8_t>(dib[at]);
        g = static_cast<std::uint8_t>(dib[at + 1]);
        r = static_cast<std::uint8_t>(dib[at + 2]);
        if (bits == 32) a = static_cast<std::uint8_t>(dib[at + 3]);
      } else {
        const size_t bit = static_cast<size_t>(x) * bits;
        const auto byte = static_cast<std::uint8_t>(dib[row + bit / 8]);
        // The leftmost pixel sits in the high bits: at 4 bits, x = 3 gives bit 12, so the byte is
        // row + 1, the shift is 8 - 4 - 4 = 0 and the mask is 0xF, which selects the low nibble.
        const std::uint32_t index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        // An index past the palette would read beyond it, so the image is refused.
        if (index >= colours_used) return std::nullopt;
        const size_t colour = palette_at + size_t{4} * index;
        b = static_cast<std::uint8_t>(dib[colour]);
        g = static_cast<std::uint8_t>(dib[colour + 1]);
        r = static_cast<std::uint8_t>(dib[colour + 2]);
      }
      if (bits == 32 && a != 0) any_alpha = true;
      // A set mask bit makes the pixel transparent; 32-bit images keep the alpha they read.
      if (bits != 32 && has_mask) {
        const auto mask = static_cast<std::uint8_t>(dib[mask_row + static_cast<size_t>(x) / 8]);
        if ((mask >> (7 - x % 8)) & 1) a = 0;
      }
      char* pixel =
          &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
      pixel[0] = static_cast<char>(r), pixel[1] = static_cast<char>(g);
      pixel[2] = static_cast<char>(b), pixel[3] = static_cast<char>(a);
    }
  }
  // A 32-bit image whose alpha is all zero was drawn for the mask instead.
  if (bits == 32 && !any_alpha) {
    // Alpha is rebuilt from the mask. When the mask is also absent, every pixel becomes opaque.
    for (std::int64_t y = 0; y < height; ++y) {
      const size_t mask_row = mask_at + mask_row_bytes * static_cast<size_t>(height - 1 - y);
      for (std::int64_t x = 0; x < width; ++x) {
        const bool clear =
            has_mask && ((static_cast<std::uint8_t>(dib[mask_row + static_cast<size_t>(x) / 8]) >>
                          (7 - x % 8)) &
                         1);
        rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4 +
             3] = clear ? '\0' : '\xFF';
      }
    }
  }
  // The RGBA rows are already top-down, as EncodePng expects.
  return EncodePng(width, static_cast<int>(height), rgba);
}

}  // namespace

// rgba must hold width * height * 4 bytes, rows from the top.
std::string EncodePng(int width, int height, std::string_view rgba) {
  std::string raw;
  const size_t stride = static_cast<size_t>(width) * 4;
  raw.reserve((stride + 1) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    // Each PNG scanline starts with its filter type byte.
    raw += '\0';  // filter: none
    raw += rgba.substr(static_cast<size_t>(y) * stride, stride);
  }
  // compressBound gives the worst-case size, so one compress2 call fits, and the resize trims to
  // what it wrote.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packed_size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
            reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
            Z_BEST_COMPRESSION);
  packed.resize(packed_size);

  std::string header;
  PutU32Be(header, static_cast<std::uint32_t>(width));
  PutU32Be(header, static_cast<std::uint32_t>(height));
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no interlace
  std::string png(kPngSignature);
  // IHDR first and IEND last, with the data between, is the order PNG readers require.
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", "");
  return png;
}

std::optional<std::string> IconToPng(std::string_view bytes) {
  // PNG bytes pass through unchanged.
  if (bytes.starts_with(kPngSignature)) return std::string(bytes);
  // An icon directory starts with a reserved 0 and type 1, and its image count is at offset 4.
  if (bytes.size() < 6 || U16(bytes, 0) != 0 || U16(bytes, 2) != 1) return std::nullopt;
  const std::uint32_t count = U16(bytes, 4);
  // Each directory entry is 16 bytes, and all of them must fit in the file.
  if (count == 0 || 6 + size_t{16} * count > bytes.size()) return std::nullopt;
  // The largest image, then the deepest; a side of 0 in the directory means 256.
  std::optional<std::string_view> best;
  std::uint64_t best_rank = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const size_t entry = 6 + size_t{16} * i;
    const std::uint32_t w = static_cast<std::uint8_t>(bytes[entry]);
    const std::uint32_t h = static_cast<std::uint8_t>(bytes[entry + 1]);
    const std::uint32_t bits = U16(bytes, entry + 6);
    const std::uint32_t size = U32(bytes, entry + 8);
    const std::uint32_t offset = U32(bytes, entry + 12);
    // Entries pointing outside the file are skipped. Comparing size with the remaining length
    // avoids an overflowing offset + size.
    if (offset > bytes.size() || size > bytes.size() - offset) continue;
    // Area fills the high bits and depth the low byte. 256 by 256 at 32 bits ranks 65536 << 8 |
    // 32, above 48 by 48 at 32 bits, 2304 << 8 | 32.
    const std::uint64_t rank = (std::uint64_t{w ? w : 256} * (h ? h : 256)) << 8 | (bits & 0xFF);
    // Strict comparison keeps the first entry among equal ranks.
    if (!best || rank > best_rank) best = bytes.substr(offset, size), best_rank = rank;
  }
  if (!best) return std::nullopt;
  if (best->starts_with(kPngSignature)) return std::string(*best);
  // Anything that is not a PNG is taken as a bitmap; a damaged one gives nullopt.
  return BitmapToPng(*best);
}

}  // namespace tarnwick
