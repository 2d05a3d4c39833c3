// Settings files: the export's layout and encodings, export → import round trips, a file the
// registry editor wrote, and refusals that name the line and leave the store as it was.
#include "settings/reg_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "server/trusted_servers.h"
#include "settings/reg_export.h"
#include "settings/reg_import.h"
#include "settings/settings_fixture.h"
#include "settings/user_settings.h"
#include "support/utf16_text.h"
#include "testing/test_host.h"

namespace tarnwick {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using namespace std::string_literals;
using Entry = std::tuple<std::string, std::string, std::string>;

// Every value of the store as (section, key, value), in the store's order.
std::vector<Entry> Dump(SettingsStore& store) {
  // Flattening the store into one vector lets a single EXPECT_EQ compare two stores by content and
  // by order together. A section with no values adds nothing, so it leaves no trace in the dump.
  std::vector<Entry> entries;
  for (const std::string& section : store.ListSections()) {
    for (const SettingValue& value : store.GetAllSettings(section)) {
      entries.emplace_back(section, value.key, value.value);
    }
  }
  return entries;
}

// Puts a CR before every LF, so "a\nb" becomes "a\r\nb". The raw strings below are written with LF
// and converted to the CR LF line ends that the export writes and that the registry editor's file
// uses. A CR already followed by LF would gain a second CR, so the inputs contain bare LF only.
std::string Crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

class RegFileTest : public SettingsStoreTest {
 protected:
  // A second store on its own file in the same sandbox, so it starts empty and shares nothing with
  // store_.
  SettingsStore second_{OpenSettingsBackend(sandbox_.Root() / "second.db")};
};

TEST_F(RegFileTest, ExportWritesTheRegistryEditorLayout) {
  store_.SaveSetting("AutoPrint", "120jsmith", "True");
  store_.SaveSetting("AutoPrint", "120mjones", "False");
  store_.SaveSetting("InstallDir", "120jsmith", "C:\\Tarnwick \"new\"\\");
  store_.SaveSetting("Empty", "k", "v");
  // The expected text has no Empty key, so a section left without values produces no block in the
  // export.
  store_.DeleteSetting("Empty", "k");  // a section without values
  // Workstation-only sections stay behind.
  store_.SaveSetting(kLastLoginSection, "User", "jsmith");
  store_.SaveSetting(kLoginSection, "120jsmith", "726364");
  TrustServer(store_, "https://provider.test/");

  // value_count is 3: two AutoPrint values and one InstallDir value. The workstation-only values
  // are neither written nor counted.
  const RegFileText file = WriteRegFile(store_);
  EXPECT_EQ(file.value_count, 3);
  EXPECT_EQ(file.text, Crlf(R"(Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\VB and VBA Program Settings\Tarnwick]

[HKEY_CURRENT_USER\Software\VB and VBA Program Settings\Tarnwick\AutoPrint]
"120jsmith"="True"
"120mjones"="False"

[HKEY_CURRENT_USER\Software\VB and VBA Program Settings\Tarnwick\InstallDir]
"120jsmith"="C:\\Tarnwick \"new\"\\"


)"));
}

// The names the file leaves out are the sections that hold passwords and trust.
TEST(WorkstationOnlySectionTest, CoversTheSectionsOfLoginAndTrust) {
  for (std::string_view section :
       {kLastLoginSection, kLoginSection, kLoginServerSection, kTrustedServersSection}) {
    EXPECT_TRUE(IsWorkstationOnlySection(section)) << section;
  }
  // The all-lower-case spelling is recognised too, so the check does not depend on the case of the
  // name.
  EXPECT_TRUE(IsWorkstationOnlySection("lastlogin"));
  // UserDefaults holds no login or trust data, so it goes into the export.
  EXPECT_FALSE(IsWorkstationOnlySection(kUserDefaultsSection));
}

TEST(RegFileEncodingTest, AnsiWhenEveryCharacterFitsElseUtf16) {
  // Every character fits in Windows-1252, so each character becomes one byte: the UTF-8 pair C3 A9
  // becomes the byte E9, and the CR LF passes through unchanged.
  EXPECT_EQ(EncodeRegFile("caf\xC3\xA9\r\n"), "caf\xE9\r\n");
  const std::string wide = "\xE6\x97\xA5\r\n";  // a character Windows-1252 lacks
  // A single character outside Windows-1252 switches the whole file to UTF-16LE behind the FF FE
  // byte-order mark.
  EXPECT_EQ(EncodeRegFile(wide), "\xFF\xFE" + Utf8ToUtf16Le(wide));
}

TEST_F(RegFileTest, AwkwardValuesSurviveTheRoundTrip) {
  const std::vector<std::string> values = {
      "",
      " ",
      "  blanks around  ",
      "\"quoted\"",
      "\"",
      "back\\slash",
      "ends in a backslash\\",
      "\\\"",
      "C:\\Program Files\\Tarnwick\\",
      "caf\xC3\xA9 \xE2\x82\xAC",  // in Windows-1252
      "\xE6\x97\xA5\xE6\x9C\xAC",  // not in Windows-1252
      "two\r\nlines",
      "=\"x\"=",
      "; not a comment",
      "[not a key]",
  };
  // The first pass keeps every value within Windows-1252, so the file stays ANSI. The second pass
  // adds the wide values, which force UTF-16. Each pass uses its own pair of files.
  for (bool with_wide : {false, true}) {
    SCOPED_TRACE(with_wide ? "UTF-16 file" : "ANSI file");
    SettingsStore source(OpenSettingsBackend(sandbox_.Root() / (with_wide ? "w.db" : "a.db")));
    SettingsStore target(OpenSettingsBackend(sandbox_.Root() / (with_wide ? "wt.db" : "at.db")));
    for (size_t i = 0; i < values.size(); ++i) {
      // Skips the values that begin with byte E6, which are the two values the list marks as not
      // in Windows-1252.
      if (!with_wide && values[i].starts_with("\xE6")) continue;
      // The section name includes the index. The key includes a double quote and ends in a
      // backslash, so names go through the same escaping as the values.
      source.SaveSetting("Section " + std::to_string(i), "key \"" + std::to_string(i) + "\\",
                         values[i]);
    }
    // These are the bytes a user would save: the export text passed through the same encoding step
    // the file goes through.
    const std::string bytes = EncodeRegFile(WriteRegFile(source).text);
    EXPECT_EQ(bytes.starts_with("\xFF\xFE"), with_wide);
    const RegFileContent content = ImportSettings(target, bytes);
    EXPECT_THAT(content.notes, IsEmpty());
    // The round trip includes the CR LF value. The refusals test rejects a quoted value with a raw
    // line break, so the export writes that value in a form the reader accepts.
    EXPECT_EQ(Dump(target), Dump(source));
  }
}

// Written as the registry editor writes an export of the branch: UTF-16LE with a byte-order
// mark, CR LF, value types other than text, wrapped hex data, and a comment and a deletion
// added by hand.
TEST_F(RegFileTest, ReadsTheRegistryEditorsOwnFile) {
  const std::string text = Crlf(R"(Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\VB and VBA Program Settings\Tarnwick]

[HKEY_CURRENT_USER\Software\VB and VBA Program Settings\Tarnwick\AutoPrint]
@=""
"120jsmith"="True"

[HKEY_CURRENT_USER\Software\VB and VBA Program Settings\Tarnwick\InstallDir]
"120jsmith"="D:\\Tarnwick\\"
"Count"=dword:0000002d
"Path"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,00,00,00,00,00,00,00,00,00,\
  00,00,00
; typed by hand
"Wrapped"=hex(1):43,00,3a,00,5c,00,e9,00,0d,00,0a,00,\
  78,00,00,00

[-HKEY_CURRENT_USER\Software\VB and VBA Program Settings\Tarnwick\Retired]

[HKEY_CURRENT_USER\Software\VB and VBA Program Settings\Tarnwick\LastLogin]
"User"="mjones"

[hkey_current_user\software\vb and vba program settings\tarnwick\UserDefaults]
"AutoLogin"="False"
"Gone"=-

)");
  // The value already stored stays in place and keeps its position ahead of the imported one. The
  // import adds to the store and does not clear sections first.
  store_.SaveSetting("AutoPrint", "120mjones", "False");
  // The Wrapped value is hex(1) data read as UTF-16LE text. Its bytes 43 00 3a 00 5c 00 e9 00 0d
  // 00 0a 00 78 00 00 00 give "C:\", U+00E9, CR LF and "x"; the final zero pair, the string's end,
  // is dropped.
  const RegFileContent content = ImportSettings(store_, "\xFF\xFE" + Utf8ToUtf16Le(text));
  EXPECT_THAT(Dump(store_), ElementsAre(Entry{"AutoPrint", "120mjones", "False"},
                                        Entry{"AutoPrint", "120jsmith", "True"},
                                        Entry{"InstallDir", "120jsmith", "D:\\Tarnwick\\"},
                                        Entry{"InstallDir", "Wrapped", "C:\\\xC3\xA9\r\nx"},
                                        Entry{"UserDefaults", "AutoLogin", "False"}));
  // Each item that is skipped leaves a note and changes nothing in the store: a default value,
  // non-text types, a key deletion, a workstation-only section and a value deletion. The key
  // spelled entirely in lower case is still taken as inside the branch, so its AutoLogin value is
  // imported.
  EXPECT_THAT(content.notes,
              ElementsAre(HasSubstr("line 6: the default value of section AutoPrint"),
                          HasSubstr("line 11: the value \"Count\" of type dword is skipped"),
                          HasSubstr("line 12: the value \"Path\" of type hex(2) is skipped"),
                          HasSubstr("line 18: the deletion of the key"),
                          HasSubstr("line 21: the value \"User\" of section LastLogin"),
                          HasSubstr("line 25: the deletion of the value \"Gone\"")));
}

TEST_F(RegFileTest, ReadsAnsiAndUtf8FilesWithLfLines) {
  const std::string head =
      "Windows Registry Editor Version 5.00\n\n"
      "[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Tarnwick\\S]\n";
  // With no byte-order mark, the file is read as Windows-1252: the single byte E9 is stored as the
  // UTF-8 pair C3 A9. Lines ending in LF alone are accepted.
  ImportSettings(store_, head + "\"k\"=\"caf\xE9\"\n");
  EXPECT_EQ(store_.GetSetting("S", "k"), "caf\xC3\xA9");
  // The UTF-8 byte-order mark EF BB BF makes the rest of the file read as UTF-8, so the three
  // bytes are stored unchanged. This second import overwrites the same key.
  ImportSettings(store_, "\xEF\xBB\xBF" + head + "\"k\"=\"\xE2\x82\xAC\"\n");
  EXPECT_EQ(store_.GetSetting("S", "k"), "\xE2\x82\xAC");
}

struct Refusal {
  const char* name;
  std::string body;  // after the header line; "" lines count from 2
  int line;
  const char* reason;
};

TEST_F(RegFileTest, RefusesBadFilesNamingTheLineAndChangesNothing) {
  const std::string key =
      "[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Tarnwick\\S]\r\n";
  const std::string good = key + "\"new\"=\"value\"\r\n";
  const std::vector<Refusal> refusals = {
      {"outside the branch", good + "[HKEY_LOCAL_MACHINE\\Software\\Run]\r\n", 4, "outside"},
      {"a sibling branch", "[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Other]\r\n",
       2, "outside"},
      {"a nested key",
       good + "[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\"
              "Tarnwick\\S\\T]\r\n",
       4, "do not nest"},
      {"a value before any key", "\"k\"=\"v\"\r\n", 2, "before any [key]"},
      {"a value on the branch itself",
       "[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Tarnwick]\r\n\"k\"=\"v\"\r\n", 3,
       "holds sections"},
      {"a value running across lines", good + "\"k\"=\"first\r\nsecond\"\r\n", 4,
       "no closing double quote"},
      {"a line break inside a value", good + "\"k\"=\"a\rb\"\r\n", 4, "line break"},
      {"text after the value", good + "\"k\"=\"a\"b\"\r\n", 4, "more on the line"},
      {"an unknown type", good + "\"k\"=word:1\r\n", 4, "neither"},
      {"a stray line", good + "k=v\r\n", 4, "neither a [key]"},
      {"an unclosed key", "[HKEY_CURRENT_USER\\Software\r\n", 2, "must end in"},
      {"a NUL character", good + "\"k\"=\"a\0b\"\r\n"s, 4, "NUL"},
      {"bad hex", good + "\"k\"=hex(1):4x,00\r\n", 4, "not a byte"},
      {"hex cut short", good + "\"k\"=hex(1):41,00,\\\r\n", 4, "ends inside"},
      {"a backslash escaping nothing", good + "\"k\"=\"C:\\temp\\new\"\r\n", 4, "escapes nothing"},
      {"a backslash escaping nothing in a name", good + "\"a\\b\"=\"v\"\r\n", 4, "escapes nothing"},
      {"a 10 MB value", good + "\"k\"=\"" + std::string(10 << 20, 'x') + "\"\r\n", 4, "KB"},
  };
  store_.SaveSetting("S", "old", "kept");
  const std::vector<Entry> before = Dump(store_);
  const std::string header = "Windows Registry Editor Version 5.00\r\n";
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    try {
      ImportSettings(store_, header + refusal.body);
      ADD_FAILURE() << "imported";
    } catch (const RegFileError& e) {
      // The line number and the reason are both checked, so an error raised at the wrong place
      // fails the test even when its message matches.
      EXPECT_EQ(e.Line(), refusal.line);
      EXPECT_THAT(e.what(), HasSubstr(refusal.reason));
    }
    EXPECT_EQ(Dump(store_), before);
  }
}

// ReadRegFile is only the reader; no store is involved. Each file below fails before any key is
// read.
TEST_F(RegFileTest, RefusesWhatIsNoSettingsFileAtAll) {
  const std::vector<std::pair<std::string, int>> files = {
      {"", 1},
      {"REGEDIT4\r\n\r\n", 1},
      {"[HKEY_CURRENT_USER\\Software]\r\n", 1},
      {"\xFF\xFE" + Utf8ToUtf16Le("Windows Registry Editor Version 5.00\r\n") + "W", 0},
      {Utf8ToUtf16Le("Windows Registry Editor Version 5.00\r\n"), 1},  // no byte-order mark
  };
  for (const auto& [bytes, line] : files) {
    // The first bytes of the file label the trace, which tells the cases apart.
    SCOPED_TRACE(bytes.substr(0, 12));
    try {
      ReadRegFile(bytes);
      ADD_FAILURE() << "read";
    } catch (const RegFileError& e) {
      EXPECT_EQ(e.Line(), line) << e.what();
    }
  }
}

// The "Export Settings" button's dialog road.
class ExportSettingsTest : public SettingsStoreTest {
 protected:
  // The titles of the message boxes in the order they were shown, so a test can check the whole
  // sequence at once.
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (const auto& box : host_.MessageBoxes()) titles.push_back(box.title);
    return titles;
  }
  // Answers message boxes and save dialogs from the expectations queued with ExpectMsgBox and
  // ExpectSaveFile, in queue order, and records each one.
  TestHost host_;
};

TEST_F(ExportSettingsTest, NothingSavedYetIsSaidAndNoDialogOpens) {
  // Only a workstation-only value is stored, so the export would be empty. The user is told so
  // before any file is asked for.
  store_.SaveSetting(kLastLoginSection, "User", "jsmith");
  host_.ExpectMsgBox(kVbOk, kNoSettingsToExportText);
  ExportSettings(host_, sandbox_.Files(), store_);
  EXPECT_EQ(host_.MessageBoxes()[0].flags, kVbCritical);
  EXPECT_EQ(host_.MessageBoxes()[0].title, "Error Exporting");
  EXPECT_THAT(host_.FileDialogs(), IsEmpty());
}

TEST_F(ExportSettingsTest, NoToTheOverwriteQuestionAsksForAnotherFile) {
  store_.SaveSetting("AutoPrint", "120jsmith", "True");
  sandbox_.Write("drive_c/Tarnwick.reg", "old");
  // The chain follows the export's questions in order: No at the first overwrite question opens
  // the save dialog again, Yes at the second writes the file, and an OK closes the success
  // message.
  host_.ExpectSaveFile("C:\\Tarnwick.reg")
      .ExpectMsgBox(kVbNo, "That file already exists.  Would you like to overwrite it?")
      .ExpectSaveFile("C:\\Tarnwick.reg")
      .ExpectMsgBox(kVbYes, "already exists")
      .ExpectMsgBox(kVbOk, "Settings saved: C:\\Tarnwick.reg");
  ExportSettings(host_, sandbox_.Files(), store_);

  // Both dialogs, the first and the one reopened after No, offer the same file name, extension,
  // filter and starting folder.
  ASSERT_EQ(host_.FileDialogs().size(), 2u);
  for (const auto& dialog : host_.FileDialogs()) {
    EXPECT_TRUE(dialog.save);
    EXPECT_EQ(dialog.options.file_name, "Tarnwick.reg");
    EXPECT_EQ(dialog.options.default_ext, "reg");
    EXPECT_EQ(dialog.options.filter, "Registry Files (*.reg)|*.reg");
    EXPECT_EQ(dialog.options.initial_dir, "C:\\");
  }
  // The No button is the default, so pressing Enter does not overwrite the file.
  EXPECT_EQ(host_.MessageBoxes()[0].flags, kVbYesNo | kVbExclamation | kVbDefaultButton2);
  EXPECT_THAT(Titles(), ElementsAre("File Exists", "File Exists", "Success"));
  // On Linux the file is found in the host folder drive C: stands for.
  EXPECT_EQ(host_.MessageBoxes()[2].text, "Settings saved: C:\\Tarnwick.reg (" +
                                              (sandbox_.DriveC() / "Tarnwick.reg").string() + ")");
  // The old content "old" is replaced by exactly the encoded export of the store.
  EXPECT_EQ(sandbox_.Read("drive_c/Tarnwick.reg"), EncodeRegFile(WriteRegFile(store_).text));
}

TEST_F(ExportSettingsTest, CancelEndsQuietlyAndAnUnwritableFolderIsSaid) {
  store_.SaveSetting("AutoPrint", "120jsmith", "True");
  // An empty path from the dialog means Cancel. The export ends without any message.
  host_.ExpectSaveFile("");
  ExportSettings(host_, sandbox_.Files(), store_);
  EXPECT_THAT(host_.MessageBoxes(), IsEmpty());

  // A folder that does not exist cannot be written to. The error message names the path the user
  // picked.
  host_.ExpectSaveFile("C:\\No Such Folder\\Tarnwick.reg")
      .ExpectMsgBox(kVbOk, "The settings were not exported");
  ExportSettings(host_, sandbox_.Files(), store_);
  EXPECT_THAT(host_.MessageBoxes()[0].text, HasSubstr("C:\\No Such Folder\\Tarnwick.reg"));
  EXPECT_THAT(Titles(), ElementsAre("Error Exporting"));
}

}  // namespace
}  // namespace tarnwick
