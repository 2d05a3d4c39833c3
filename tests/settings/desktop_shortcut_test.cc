// The desktop shortcut: where the desktop is, the icon turned into PNG, and the desktop
// entry's keys with and without the provider's icons.
#include "settings/desktop_shortcut.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <map>

#include "platform/desktop_folder.h"
#include "support/control_error.h"
#include "support/icon_png.h"
#include "testing/sandbox.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using ::testing::ElementsAre;

// Writes the low `bytes` bytes of value, least significant first: Le(0x0102, 2) gives 02 01, and
// Le(256, 1) gives a single 0, which is how a side of 256 is written.
std::string Le(std::uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

// An icon file holding the given images (each with its directory side and depth).
struct IconImage {
  int side;
  int bits;
  std::string data;
};
// An icon file is a 6-byte header (reserved 0, type 1, image count), one 16-byte directory entry
// per image, then the images in order.
std::string IconFile(const std::vector<IconImage>& images) {
  std::string head = Le(0, 2) + Le(1, 2) + Le(static_cast<std::uint32_t>(images.size()), 2);
  std::string body;
  // The first image begins after the header and every entry: with two images that is 6 + 32 = 38,
  // and each later offset adds the size of the image before it.
  size_t offset = 6 + 16 * images.size();
  for (const IconImage& image : images) {
    // Entry order is width, height, two zero bytes for palette count and reserved, one plane, bit
    // count, data size and offset.
    head += Le(image.side, 1) + Le(image.side, 1) + Le(0, 2) + Le(1, 2) + Le(image.bits, 2) +
            Le(static_cast<std::uint32_t>(image.data.size()), 4) +
            Le(static_cast<std::uint32_t>(offset), 4);
    body += image.data;
    offset += image.data.size();
  }
  return head + body;
}

// A bitmap header of an icon image: the height counts colour and mask rows.
std::string BitmapHeader(int width, int height, int bits, int colours = 0) {
  // A 40-byte header: size, width, doubled height, one plane, bit count, no compression, zero
  // image size and resolutions, the palette length, and zero important colours.
  return Le(40, 4) + Le(width, 4) + Le(height * 2, 4) + Le(1, 2) + Le(bits, 2) + Le(0, 4) +
         Le(0, 4) + Le(0, 4) + Le(0, 4) + Le(colours, 4) + Le(0, 4);
}

struct Picture {
  std::uint32_t width = 0, height = 0;
  std::string rgba;
};

// Reads the PNGs EncodePng writes: IHDR, one IDAT, rows with filter 0.
Picture DecodePng(const std::string& png) {
  Picture picture;
  auto be = [&](size_t at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(png[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(png[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(png[at + 2])) << 8 |
           static_cast<std::uint8_t>(png[at + 3]);
  };
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n");
  std::string packed;
  // Each chunk is a big-endian length, a 4-byte type, the data and a CRC over type and data; the
  // loop stops once fewer than those 12 fixed bytes remain.
  for (size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t size = be(at);
    const std::string type = png.substr(at + 4, 4);
    const std::string data = png.substr(at + 8, size);
    const std::string body = png.substr(at + 4, size + 4);
    EXPECT_EQ(be(at + 8 + size), crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size()))
        << type;
    if (type == "IHDR") picture.width = be(at + 8), picture.height = be(at + 12);
    if (type == "IDAT") packed += data;
    at += 12 + size;
  }
  // Each row is one filter byte plus four bytes per pixel: a 2×2 picture unpacks to (2*4+1)*2 = 18
  // bytes.
  std::string raw((picture.width * 4 + 1) * picture.height, '\0');
  uLongf raw_size = raw.size();
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &raw_size,
                       reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
            Z_OK);
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    const size_t row = y * (picture.width * 4 + 1);
    // Filter 0 stores the row's bytes as they are, so they are copied straight after that byte.
    EXPECT_EQ(raw[row], '\0');
    picture.rgba += raw.substr(row + 1, picture.width * 4);
  }
  return picture;
}

// Each pixel is written as 0xRRGGBBAA, most significant byte first, so 0xFF0000FF is opaque red.
std::string Rgba(std::initializer_list<std::uint32_t> pixels) {
  std::string out;
  for (std::uint32_t p : pixels) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((p >> shift) & 0xFF);
  }
  return out;
}

// 2×2, 32 bits with alpha, rows bottom-up: bottom row blue, green; top row red, clear white.
std::string Bitmap32() {
  // Pixels are stored blue, green, red, alpha; the eight zero bytes after them are the two mask
  // rows, each padded to four bytes.
  return BitmapHeader(2, 2, 32) + "\xFF\x00\x00\xFF"s + "\x00\xFF\x00\xFF"s + "\x00\x00\xFF\xFF"s +
         "\xFF\xFF\xFF\x00"s + std::string(8, '\0');
}

TEST(IconToPngTest, BitmapsBecomeRgbaWithTheirTransparency) {
  // Rows come out top first, so the row stored last (red, clear white) leads, and the clear pixel
  // keeps alpha 0.
  const Picture deep = DecodePng(*IconToPng(IconFile({{2, 32, Bitmap32()}})));
  EXPECT_EQ(deep.width, 2u);
  EXPECT_EQ(deep.height, 2u);
  EXPECT_EQ(deep.rgba, Rgba({0xFF0000FF, 0xFFFFFF00, 0x0000FFFF, 0x00FF00FF}));

  // 3×1, 1 bit: palette black and white, pixels 1 0 1, the mask clearing the middle one.
  const std::string mono = BitmapHeader(3, 1, 1, 2) + "\x00\x00\x00\x00"s + "\xFF\xFF\xFF\x00"s +
                           "\xA0\x00\x00\x00"s + "\x40\x00\x00\x00"s;
  // The palette of two entries is followed by one colour row and one mask row, each padded to four
  // bytes; the masked pixel comes out all zeros.
  const Picture small = DecodePng(*IconToPng(IconFile({{3, 1, mono}})));
  EXPECT_EQ(small.rgba, Rgba({0xFFFFFFFF, 0x00000000, 0xFFFFFFFF}));
}

TEST(IconToPngTest, TakesTheLargestImageAndEmbeddedPngsAsTheyAre) {
  const std::string png = EncodePng(1, 1, Rgba({0x11223344}));
  // The PNG entry counts as the larger image, so it is returned byte for byte rather than
  // converted.
  EXPECT_EQ(IconToPng(IconFile({{2, 32, Bitmap32()}, {0, 32, png}})), png);  // 0 means 256
  EXPECT_EQ(IconToPng(png), png);
}

TEST(IconToPngTest, RefusesDamagedIcons) {
  const std::string good = IconFile({{2, 32, Bitmap32()}});
  // Each must give nullopt: short input, a count of zero, a 100000×100000 header with no pixels
  // behind it, and a nonzero compression field.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"not an icon", "GIF89a......"},
      {"cut in the directory", good.substr(0, 12)},
      {"cut in the bitmap", good.substr(0, good.size() - 12)},
      {"no images", Le(0, 2) + Le(1, 2) + Le(0, 2)},
      {"a huge bitmap", IconFile({{0, 32, BitmapHeader(100000, 100000, 32)}})},
      {"a compressed bitmap", IconFile({{2, 8,
                                         Le(40, 4) + Le(2, 4) + Le(4, 4) + Le(1, 2) + Le(8, 2) +
                                             Le(1, 4) + std::string(80, '\0')}})},
  };
  for (const auto& [name, bytes] : cases) EXPECT_EQ(IconToPng(bytes), std::nullopt) << name;
}

// DesktopFolder reads variables only through the given lookup, so each case supplies HOME and
// XDG_CONFIG_HOME inside the sandbox and nothing else.
TEST(DesktopFolderTest, FollowsUserDirsElseHomeDesktop) {
  testing::Sandbox sandbox;
  const fs::path home = sandbox.Root() / "home";
  struct Case {
    const char* name;
    std::string user_dirs;  // "" for no file
    fs::path expected;
  };
  // The user-dirs file decides when it names XDG_DESKTOP_DIR: $HOME is replaced, escaped quotes
  // are undone and the last line wins. A relative path is ignored and falls back to Desktop under
  // HOME.
  const std::vector<Case> cases = {
      {"no file", "", home / "Desktop"},
      {"under home", "# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Dl\"\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n",
       home / "Bureau"},
      {"absolute, escaped", "XDG_DESKTOP_DIR=\"/srv/my \\\"desk\\\"\"\n", "/srv/my \"desk\""},
      {"home itself", "XDG_DESKTOP_DIR=\"$HOME\"\n", home},
      {"the last wins", "XDG_DESKTOP_DIR=\"$HOME/A\"\nXDG_DESKTOP_DIR=\"$HOME/B\"\n", home / "B"},
      {"relative is ignored", "XDG_DESKTOP_DIR=\"Desk\"\n", home / "Desktop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removed first, so a case without a file does not see the previous case's file.
    fs::remove(sandbox.Root() / "config" / "user-dirs.dirs");
    if (!c.user_dirs.empty()) sandbox.Write("config/user-dirs.dirs", c.user_dirs);
    const std::string config = (sandbox.Root() / "config").string();
    const std::string home_text = home.string();
    EXPECT_EQ(DesktopFolder([&](const char* name) -> const char* {
                if (std::string_view(name) == "HOME") return home_text.c_str();
                if (std::string_view(name) == "XDG_CONFIG_HOME") return config.c_str();
                return nullptr;
              }),
              c.expected);
  }
  // Without even HOME there is no desktop folder.
  EXPECT_EQ(DesktopFolder([](const char*) -> const char* { return nullptr; }), std::nullopt);
}

// A provider's server answering by URL; any other URL is unreachable.
class IconServer : public HttpClient {
 public:
  // Records every URL asked for; a URL without an answer throws a cannot-connect ControlError
  // carrying the request's source.
  HttpClientResponse Send(const HttpClientRequest& request) override {
    urls.push_back(request.url);
    auto answer = answers.find(request.url);
    if (answer == answers.end()) {
      throw ControlError(kErrHttpCannotConnect, "connection refused by provider.test",
                         request.source);
    }
    return answer->second;
  }
  std::map<std::string, HttpClientResponse> answers;
  std::vector<std::string> urls;
};

class DesktopShortcutTest : public testing::SandboxTest {
 protected:
  // The install folder is there, as start-up makes sure.
  DesktopShortcutTest() {
    fs::create_directories(sandbox_.DriveC() / "Program Files" / "Tarnwick");
  }

  static constexpr const char* kUrl = "https://provider.test/";
  static constexpr const char* kIcons = "https://provider.test/Tarnwick/download/icons/";

  // The install folder is passed in its Windows form, and the shortcut goes to the desk folder,
  // which is not created beforehand.
  DesktopShortcutResult Create(const std::string& url = kUrl,
                               const std::string& los = "Point 3.6c and above") {
    return CreateDesktopShortcut(server_, sandbox_.Files(), url, "C:\\Program Files\\Tarnwick\\",
                                 los, desktop_);
  }
  std::string Entry(const std::string& name) { return sandbox_.Read("desk/" + name); }

  IconServer server_;
  fs::path desktop_ = sandbox_.Root() / "desk";
};

TEST_F(DesktopShortcutTest, EntryOpensTheProvidersPageWithTheConvertedIcon) {
  // Both icons are fetched from the icons folder under the provider's URL; only the main one
  // becomes a PNG, and the dim one is saved as downloaded.
  server_.answers[std::string(kIcons) + "Tarnwick.ico"] = {
      200, "image/x-icon", IconFile({{2, 32, Bitmap32()}}), nullptr};
  server_.answers[std::string(kIcons) + "TarnwickDim.ico"] = {200, "image/x-icon", "dim", nullptr};
  const DesktopShortcutResult result = Create();
  ASSERT_EQ(result.error, "");
  EXPECT_TRUE(result.with_icon);
  // The name is "Check " + LOS + " Mailbox", and the URL is the provider's address followed by
  // TARNWICK/TARNWICK.ASP.
  const std::string name = "Check Point 3.6c and above Mailbox";
  EXPECT_EQ(result.file, desktop_ / (name + ".desktop"));
  const fs::path png = sandbox_.DriveC() / "Program Files" / "Tarnwick" / "Tarnwick.png";
  EXPECT_EQ(Entry(name + ".desktop"),
            "[Desktop Entry]\nVersion=1.0\nType=Link\nName=" + name + "\nComment=" + name +
                "\nURL=https://provider.test/TARNWICK/TARNWICK.ASP\nIcon=" + png.string() + "\n");
  EXPECT_EQ(DecodePng(sandbox_.Read(fs::relative(png, sandbox_.Root()))).width, 2u);
  EXPECT_EQ(sandbox_.Read("drive_c/Program Files/Tarnwick/TarnwickDim.ico"), "dim");
  EXPECT_NE(fs::status(result.file).permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST_F(DesktopShortcutTest, WithoutIconsTheEntryHasNoIcon) {
  struct Case {
    const char* name;
    std::map<std::string, HttpClientResponse> answers;
  };
  // Each case lacks a usable icon: no server, a 404, a dim icon that cannot be fetched, or files
  // that are not icons. The shortcut is still made, only without Icon=.
  const std::vector<Case> cases = {
      {"server unreachable", {}},
      {"icon missing",
       {{std::string(kIcons) + "Tarnwick.ico", {404, "text/html", "<h1>404", nullptr}}}},
      {"dim icon missing", {{std::string(kIcons) + "Tarnwick.ico", {200, "", "x", nullptr}}}},
      {"not an icon",
       {{std::string(kIcons) + "Tarnwick.ico", {200, "", "GIF89a", nullptr}},
        {std::string(kIcons) + "TarnwickDim.ico", {200, "", "GIF89a", nullptr}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.answers = c.answers;
    const DesktopShortcutResult result = Create(kUrl, "X12 / ANSI");
    EXPECT_EQ(result.error, "");
    EXPECT_FALSE(result.with_icon);
    // The "/" is dropped from the file name and both blanks stay: "X12 / ANSI" gives "Check X12
    // ANSI Mailbox".
    EXPECT_EQ(result.file.filename(), "Check X12  ANSI Mailbox.desktop");
    EXPECT_THAT(Entry("Check X12  ANSI Mailbox.desktop"),
                ::testing::Not(::testing::HasSubstr("Icon=")));
  }
  EXPECT_FALSE(fs::exists(sandbox_.DriveC() / "Program Files" / "Tarnwick" / "Tarnwick.png"));
}

TEST_F(DesktopShortcutTest, OnlyAWebAddressBecomesAShortcut) {
  // A file: address is refused before any request and before the desktop folder is created.
  const DesktopShortcutResult result = Create("file:///etc/");
  EXPECT_THAT(result.error, ::testing::HasSubstr("not an http or https address"));
  EXPECT_TRUE(server_.urls.empty());
  EXPECT_FALSE(fs::exists(desktop_));
}

TEST(DesktopEntryTextTest, EscapesWhatWouldBreakALine) {
  EXPECT_EQ(DesktopEntryText("a\nb\\c", "https://p/\t", ""),
            "[Desktop Entry]\nVersion=1.0\nType=Link\nName=a\\nb\\\\c\nComment=a\\nb\\\\c\n"
            "URL=https://p/\\t\n");
}

}  // namespace
}  // namespace tarnwick
