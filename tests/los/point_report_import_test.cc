// ImportPointReport: the three branches with the person's answers, the files written, the
// import.exe command lines, and the borrower-file dialogs.
#include "los/point_report_import.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "los/point_file_form.h"
#include "los/recording_program_starter.h"
#include "support/control_closing.h"
#include "support/control_error.h"
#include "testing/sandbox.h"
#include "testing/test_host.h"
#include "ui/controls.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Windows-style paths inside the sandbox; each folder keeps its trailing backslash because the
// expected paths and command lines are built by appending file names to it.
constexpr const char* kExport = "C:\\POINT\\EXPORT\\";
constexpr const char* kBorrowers = "C:\\POINT\\DATA\\BORROWER\\";
constexpr const char* kImportExe = "C:\\POINT\\import.exe";
constexpr const char* kSmith = "C:\\POINT\\DATA\\BORROWER\\SMITH.BRW";

// A Point 4.3 record: the borrower file, the suggested name and the borrower's name at
// their places, "f<i>" elsewhere.
std::string Record43(const std::string& path, const std::string& suggested,
                     const std::string& name) {
  // Builds an 81-field record with the borrower file at index 0, the suggested name at 78 and the
  // borrower name at 80; the "f<i>" values elsewhere let a test see where the written record
  // starts, e.g. an empty path gives a record beginning "\tf1\t".
  std::vector<std::string> fields(81);
  for (size_t i = 0; i < fields.size(); ++i) fields[i] = "f" + std::to_string(i);
  fields[0] = path;
  fields[78] = suggested;
  fields[80] = name;
  std::string record;
  // Fields are joined by tabs with no trailing tab or line end, so the "\r\n" the table test
  // expects at the end of the written file has to come from the import itself.
  for (size_t i = 0; i < fields.size(); ++i) record += (i ? "\t" : "") + fields[i];
  return record;
}

// Each test starts with both import templates in the export folder and two existing borrower
// files, SMITH.BRW and JONES.BRW; a record whose path names one of these takes the update branch
// without any dialog.
class PointReportImportTest : public testing::SandboxTest {
 protected:
  PointReportImportTest() {
    sandbox_.Write("drive_c/POINT/EXPORT/KAVRO.IMP", "t");
    sandbox_.Write("drive_c/POINT/EXPORT/KAVRONEW.IMP", "t");
    sandbox_.Write("drive_c/POINT/DATA/BORROWER/SMITH.BRW", "b");
    sandbox_.Write("drive_c/POINT/DATA/BORROWER/JONES.BRW", "b");
  }

  // The first state value true selects the 4.3 record layout, the older layout is tested with
  // false. The tests expect the import to change borrower_dir_ and pending_ through the state,
  // while statuses_ collects every status text.
  PointImportResult Import(const std::string& data) {
    PointImportState state{true, kImportExe, kExport, default_dir_, borrower_dir_, pending_};
    PointImportPorts ports{*host_, sandbox_.Files(), programs_,
                           [this](const std::string& text) { statuses_.push_back(text); }, steps_};
    return ImportPointReport(data, state, ports);
  }
  // Answers the borrower-file dialog with option `choice` (-1: none chosen) and OK.
  void ChooseInDialog(int choice) {
    // The option index picks the branch: 0 creates a new borrower file, 1 searches for one, 2
    // leaves the import to be done by hand; OK with no option clicked goes the create way, as the
    // table shows.
    host_->ExpectModal("frmPointFile", [this, choice](Form& form) {
      if (choice >= 0) host_->Perform(form, UserEvent::Click("optBRW", choice));
      host_->Perform(form, UserEvent::Click("cmdOK"));
    });
  }
  // Titles in the order the boxes were shown; they are compared with ElementsAreArray, so both
  // order and count matter.
  std::vector<std::string> BoxTitles() const {
    std::vector<std::string> titles;
    for (const auto& box : host_->MessageBoxes()) titles.push_back(box.title);
    return titles;
  }
  // Maps a drive-letter path into the sandbox: substr(3) drops "C:\" and backslashes become
  // slashes, so C:\POINT\EXPORT\SMITH.txt is read from drive_c/POINT/EXPORT/SMITH.txt.
  std::string Written(const std::string& windows_path) const {
    std::string relative = windows_path.substr(3);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return sandbox_.Read(fs::path("drive_c") / relative);
  }

  // Held by pointer so each table case can swap in a fresh host with no leftover expectations or
  // recorded boxes; Import dereferences it anew on every call.
  std::unique_ptr<TestHost> host_ = std::make_unique<TestHost>();
  testing::RecordingProgramStarter programs_;
  std::string default_dir_;
  // Starts at the folder of the seeded borrower files; the import may replace it, which is why the
  // table resets it for each case.
  std::string borrower_dir_ = kBorrowers;
  std::vector<std::string> pending_;
  std::vector<std::string> statuses_;
  StepTrail steps_;
};

TEST_F(PointReportImportTest, EachBranchWritesItsFileAndStartsItsImport) {
  struct Case {
    const char* name;
    std::string path;
    std::string suggested;
    std::string borrower;
    int dialog_choice;  // -2: no dialog; -1: OK with nothing chosen
    std::vector<MsgBoxResult> answers;
    std::vector<std::string> open_answers;
    std::vector<std::string> save_answers;
    std::string import_file;  // Windows path
    std::string command;      // "" when no import starts
    std::vector<std::string> titles;
    std::string first_field;  // the written record's borrower file
  };
  // Tails of the two command lines: an update names only KAVRO.IMP, while a create names
  // KAVRONEW.IMP, the borrower folder and, after /F:, the new borrower file's name.
  const std::string update = " C:\\POINT\\EXPORT\\KAVRO.IMP /L /E";
  const std::string create =
      " C:\\POINT\\EXPORT\\KAVRONEW.IMP C:\\POINT\\DATA\\BORROWER\\ /L /E /F:";
  // Traced examples: a local SMITH.BRW gets SMITH.txt written beside it; a path from elsewhere
  // writes to the export folder under the borrower's name, and a found "
  // c:\point\data\borrower\jones.brw " is trimmed and uppercased into the first field; a suggested
  // JOHNATHANSMITH gives the eight-letter name JOHNATHA.BRW; AB-CD-EFGHIJ loses its dashes and is
  // cut to ABCDEFGH; ..\..\EVIL loses its backslashes and becomes ....EVIL.
  const Case cases[] = {
      {"path names a file here",
       kSmith,
       "",
       "SMITH, JOHN",
       -2,
       {},
       {},
       {},
       "C:\\POINT\\DATA\\BORROWER\\SMITH.txt",
       std::string(kImportExe) + " C:\\POINT\\DATA\\BORROWER\\SMITH.txt" + update,
       {},
       kSmith},
      {"path from another workstation, search cancelled",
       "F:\\OTHER\\SMITH.BRW",
       "",
       "SMITH",
       -2,
       {kVbYes},
       {""},
       {},
       "C:\\POINT\\EXPORT\\SMITH.txt",
       "",
       {kCannotImportTitle},
       "F:\\OTHER\\SMITH.BRW"},
      {"path from another workstation, not searched",
       "F:\\OTHER\\SMITH.BRW",
       "",
       "SMITH",
       -2,
       {kVbNo},
       {},
       {},
       "C:\\POINT\\EXPORT\\SMITH.txt",
       "",
       {kCannotImportTitle, kImportSavedTitle},
       "F:\\OTHER\\SMITH.BRW"},
      {"path from another workstation, file found",
       "F:\\OTHER\\SMITH.BRW",
       "",
       "SMITH",
       -2,
       {kVbYes},
       {" c:\\point\\data\\borrower\\jones.brw "},
       {},
       "C:\\POINT\\EXPORT\\SMITH.txt",
       std::string(kImportExe) + " C:\\POINT\\EXPORT\\SMITH.txt" + update,
       {kCannotImportTitle},
       "C:\\POINT\\DATA\\BORROWER\\JONES.BRW"},
      {"no path, create",
       "",
       "JOHNATHANSMITH",
       "SMITH",
       0,
       {},
       {},
       {"C:\\POINT\\DATA\\BORROWER\\johnatha.brw"},
       "C:\\POINT\\EXPORT\\SMITH.txt",
       std::string(kImportExe) + " C:\\POINT\\EXPORT\\SMITH.txt" + create + "JOHNATHA.BRW",
       {},
       ""},
      {"no path, nothing chosen counts as create",
       "",
       "",
       "LEE",
       -1,
       {},
       {},
       {"C:\\POINT\\DATA\\BORROWER\\LEE.BRW"},
       "C:\\POINT\\EXPORT\\LEE.txt",
       std::string(kImportExe) + " C:\\POINT\\EXPORT\\LEE.txt" + create + "LEE.BRW",
       {},
       ""},
      {"no path, search finds a file",
       "",
       "",
       "SMITH",
       1,
       {},
       {"C:\\POINT\\DATA\\BORROWER\\jones.brw"},
       {},
       "C:\\POINT\\EXPORT\\SMITH.txt",
       std::string(kImportExe) + " C:\\POINT\\EXPORT\\SMITH.txt" + update,
       {},
       "C:\\POINT\\DATA\\BORROWER\\JONES.BRW"},
      {"no path, search cancelled, then create without the dialog again",
       "",
       "NEWONE",
       "SMITH",
       1,
       {kVbYes},
       {""},
       {"C:\\POINT\\DATA\\BORROWER\\NEWONE.BRW"},
       "C:\\POINT\\EXPORT\\SMITH.txt",
       std::string(kImportExe) + " C:\\POINT\\EXPORT\\SMITH.txt" + create + "NEWONE.BRW",
       {kNoFileSelectedTitle},
       ""},
      {"no path, search cancelled, then nothing",
       "",
       "",
       "AB-CD-EFGHIJ",
       1,
       {kVbNo},
       {""},
       {},
       "C:\\POINT\\EXPORT\\ABCDEFGH.txt",
       "",
       {kNoFileSelectedTitle, kCannotImportTitle},
       ""},
      {"no path, import by hand",
       "",
       "",
       "AB-CD-EFGHIJ",
       2,
       {},
       {},
       {},
       "C:\\POINT\\EXPORT\\ABCDEFGH.txt",
       "",
       {kCannotImportTitle},
       ""},
      {"a name that climbs out of the folder stays in it",
       "",
       "",
       "..\\..\\EVIL",
       2,
       {},
       {},
       {},
       "C:\\POINT\\EXPORT\\....EVIL.txt",
       "",
       {kCannotImportTitle},
       ""},
  };
  // Each case gets a fresh host, program starter and borrower folder; the sandbox files and
  // statuses_ carry over from case to case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_ = std::make_unique<TestHost>();
    programs_ = testing::RecordingProgramStarter();
    borrower_dir_ = kBorrowers;
    // Answers are queued in the order the import asks for them: the borrower-file dialog first,
    // then boxes, open dialogs and save dialogs each in their own queue.
    if (c.dialog_choice > -2) ChooseInDialog(c.dialog_choice);
    for (MsgBoxResult answer : c.answers) host_->ExpectMsgBox(answer);
    for (const std::string& path : c.open_answers) host_->ExpectOpenFile(path);
    for (const std::string& path : c.save_answers) host_->ExpectSaveFile(path);
    // Any box without a queued answer is answered OK, so notices such as kImportSavedTitle still
    // appear among the titles without being scripted.
    host_->AlwaysAnswer("", kVbOk);

    const std::string data = Record43(c.path, c.suggested, c.borrower);
    PointImportResult result = Import(data);
    // Nothing the import did was unexpected, and every queued answer was used.
    EXPECT_THAT(host_->Failures(), IsEmpty());
    EXPECT_THAT(host_->Unused(), IsEmpty());
    EXPECT_EQ(result.import_file, c.import_file);
    EXPECT_EQ(result.command_line, c.command);
    // The program starter must have seen the command line exactly once, or nothing at all when no
    // import starts.
    EXPECT_THAT(programs_.Starts(),
                ElementsAreArray(c.command.empty() ? std::vector<std::string>{}
                                                   : std::vector<std::string>{c.command}));
    EXPECT_THAT(BoxTitles(), ElementsAreArray(c.titles));
    // A save dialog's preset name must equal the /F: argument, the text after the command's last
    // ':', e.g. JOHNATHA.BRW for the suggested JOHNATHANSMITH.
    for (const auto& dialog : host_->FileDialogs()) {
      if (dialog.save) {
        EXPECT_EQ(dialog.options.file_name, c.command.substr(c.command.rfind(':') + 1));
      }
    }
    // The file is written even when no import starts; its first field is the borrower file the
    // import settled on, replaced by the search result when one was found, and it ends with the
    // borrower name and CRLF.
    const std::string written = Written(c.import_file);
    EXPECT_EQ(written.substr(0, written.find('\t')), c.first_field);
    EXPECT_THAT(written, ::testing::EndsWith("\t" + c.borrower + "\r\n"));
    // statuses_ is not reset between cases, so only the latest status is checked.
    EXPECT_EQ(statuses_.back(), "Postlinking " + c.borrower + " File");
  }
}

// With no path and no name the file gets an UNK…TMP name in the export folder; the manual-import
// box quotes that name, and the written record begins with the empty borrower-file field.
TEST_F(PointReportImportTest, WithoutPathOrNameTheFileGetsATemporaryName) {
  ChooseInDialog(2);
  host_->ExpectMsgBox(kVbOk);
  PointImportResult result = Import(Record43("", "", ""));
  EXPECT_THAT(result.import_file, StartsWith("C:\\POINT\\EXPORT\\UNK"));
  EXPECT_THAT(result.import_file, ::testing::EndsWith(".TMP"));
  EXPECT_EQ(host_->MessageBoxes().at(0).text, ManualImportText("", result.import_file));
  EXPECT_THAT(Written(result.import_file), StartsWith("\tf1\t"));
  EXPECT_THAT(programs_.Starts(), IsEmpty());
}

// With false as the layout flag the import reads 332 fields with the name at index 0 and the
// borrower file at index 1; the UTF-8 Ü must be written as the single byte DC.
TEST_F(PointReportImportTest, OlderPointReadsItsOwnPositionsAndTheFileIsWindows1252) {
  std::vector<std::string> fields(332, "x");
  fields[0] = "M\xC3\x9CLLER";  // the borrower's name, "MÜLLER"
  fields[1] = kSmith;
  std::string record;
  for (size_t i = 0; i < fields.size(); ++i) record += (i ? "\t" : "") + fields[i];
  PointImportState state{false, kImportExe, kExport, "", borrower_dir_, pending_};
  PointImportPorts ports{*host_, sandbox_.Files(), programs_, [](const std::string&) {}, steps_};
  PointImportResult result = ImportPointReport(record, state, ports);
  // SMITH.BRW exists here, so the record is written beside it with the .txt extension.
  EXPECT_EQ(result.import_file, "C:\\POINT\\DATA\\BORROWER\\SMITH.txt");
  EXPECT_THAT(Written(result.import_file), StartsWith("M\xDCLLER\t"));
}

// The sixth port member runs when the file is saved; it records how many imports had started by
// then, which must be zero, and the one start must follow.
TEST_F(PointReportImportTest, TheFileIsSavedBeforeTheImportStarts) {
  std::vector<std::string> order;
  PointImportState state{true, kImportExe, kExport, "", borrower_dir_, pending_};
  PointImportPorts ports{
      *host_,
      sandbox_.Files(),
      programs_,
      [](const std::string&) {},
      steps_,
      [&] {
        order.push_back("saved, starts so far: " + std::to_string(programs_.Starts().size()));
      }};
  ImportPointReport(Record43(kSmith, "", "SMITH"), state, ports);
  EXPECT_THAT(order, ElementsAre("saved, starts so far: 0"));
  EXPECT_EQ(programs_.Starts().size(), 1u);
}

// Pending entries match without regard to case: the lowercase smith.brw leaves once the record
// names SMITH.BRW, while JONES.BRW, not answered, stays.
TEST_F(PointReportImportTest, OnlyTheAnsweredOrderLeavesThePendingList) {
  pending_ = {"c:\\point\\data\\borrower\\smith.brw", "C:\\POINT\\DATA\\BORROWER\\JONES.BRW"};
  Import(Record43(kSmith, "", "SMITH"));
  EXPECT_THAT(pending_, ElementsAre("C:\\POINT\\DATA\\BORROWER\\JONES.BRW"));
}

// Writing keep creates C:\BRW. A missing default folder leaves borrower_dir_ as it was, an
// existing one replaces it and becomes the search dialog's initial folder; the first import names
// a local file and shows no file dialog, so at(0) is the second import's search.
TEST_F(PointReportImportTest, TheDefaultBorrowerFolderCountsOnlyWhenItExists) {
  sandbox_.Write("drive_c/BRW/keep", "");
  default_dir_ = "C:\\MISSING\\";
  Import(Record43(kSmith, "", "SMITH"));
  EXPECT_EQ(borrower_dir_, kBorrowers);
  default_dir_ = "C:\\BRW\\";
  ChooseInDialog(1);
  host_->ExpectOpenFile(kSmith);
  Import(Record43("", "", "SMITH"));
  EXPECT_EQ(borrower_dir_, "C:\\BRW\\");
  EXPECT_EQ(host_->FileDialogs().at(0).options.initial_dir, "C:\\BRW\\");
}

// Paths with blanks are quoted. The folder's trailing backslash is doubled before the closing
// quote, since Windows command-line splitting reads a lone backslash before a quote as escaping
// it; split, index 0 is the program, 1 the record file, 2 the template and 3 the folder with one
// backslash.
TEST_F(PointReportImportTest, PathsWithBlanksAreQuotedOnTheCommandLine) {
  sandbox_.Write("drive_c/Point Data/BORROWER/SMITH.BRW", "b");
  sandbox_.Write("drive_c/Point Data/EXPORT/KAVRONEW.IMP", "t");
  borrower_dir_ = "C:\\Point Data\\BORROWER\\";
  ChooseInDialog(0);
  host_->ExpectSaveFile("C:\\Point Data\\BORROWER\\NEW.BRW");
  PointImportState state{true, kImportExe, "C:\\Point Data\\EXPORT\\", "", borrower_dir_, pending_};
  PointImportPorts ports{*host_, sandbox_.Files(), programs_, [](const std::string&) {}, steps_};
  PointImportResult result = ImportPointReport(Record43("", "", "SMITH"), state, ports);
  EXPECT_EQ(result.command_line,
            std::string(kImportExe) +
                R"( "C:\Point Data\EXPORT\SMITH.txt" "C:\Point Data\EXPORT\KAVRONEW.IMP")" +
                R"( "C:\Point Data\BORROWER\\" /L /E /F:NEW.BRW)");
  EXPECT_EQ(SplitCommandLine(result.command_line).at(3), "C:\\Point Data\\BORROWER\\");
}

// When the program cannot start, the person gets a critical box and import_started is false; a
// three-field record is too short for the layout and must raise ControlError 9 with the step trail
// at ProcessReport.
TEST_F(PointReportImportTest, ImportThatCannotStartIsReportedAndARecordTooShortRaises) {
  programs_.SetStartable(false);
  host_->ExpectMsgBox(kVbOk, kImportNotStartedText);
  PointImportResult result = Import(Record43(kSmith, "", "SMITH"));
  EXPECT_FALSE(result.import_started);
  EXPECT_EQ(host_->MessageBoxes().at(0).title, kImportNotStartedTitle);
  EXPECT_EQ(host_->MessageBoxes().at(0).flags, kVbCritical);

  try {
    Import("only\tthree\tfields");
    FAIL() << "a short record must raise";
  } catch (const ControlError& error) {
    EXPECT_EQ(error.Number(), 9);
    EXPECT_EQ(steps_.Current(), "ProcessReport");
  }
}

// The first answer, smith.brw, names an existing file, so the box quotes it uppercased and the
// dialog opens again with an empty preset; the accepted brown.brw comes back uppercased, and a
// cancelled dialog returns the preset name unchanged.
TEST_F(PointReportImportTest, SaveDialogRefusesNamesThatExistAndKeepsThePresetOnCancel) {
  host_->ExpectSaveFile("C:\\POINT\\DATA\\BORROWER\\smith.brw");
  host_->ExpectMsgBox(kVbOk, FileNameTakenText("C:\\POINT\\DATA\\BORROWER\\SMITH.BRW"));
  host_->ExpectSaveFile("C:\\POINT\\DATA\\BORROWER\\brown.brw");
  EXPECT_EQ(SaveBorrowerFileAs(*host_, sandbox_.Files(), "SMITH.BRW", kBorrowers),
            "C:\\POINT\\DATA\\BORROWER\\BROWN.BRW");
  ASSERT_EQ(host_->FileDialogs().size(), 2u);
  const FileDialogOptions& first = host_->FileDialogs()[0].options;
  EXPECT_EQ(first.file_name, "SMITH.BRW");
  EXPECT_EQ(first.filter, kNewBorrowerFileFilter);
  EXPECT_EQ(first.default_ext, "brw");
  EXPECT_EQ(first.initial_dir, kBorrowers);
  EXPECT_EQ(host_->FileDialogs()[1].options.file_name, "");

  host_->ExpectSaveFile("");
  EXPECT_EQ(SaveBorrowerFileAs(*host_, sandbox_.Files(), "JOHNATHA.BRW", kBorrowers),
            "JOHNATHA.BRW");
}

// Whatever dialog or box is up when the page closes, the import must throw ControlClosing, never
// call the save callback, start nothing, write neither BROWN.txt nor SMITH.txt, and use every
// scripted answer.
TEST_F(PointReportImportTest, APageClosedDuringADialogOrBoxChoosesNothing) {
  // Each script ends with the page going while one dialog or box is up; that one returns
  // what a closed window returns ("" or the box's dismiss answer).
  const std::function<void()> close = [this] { host_->ClosePage(); };
  // Closes the page while frmPointFile is up, then hides the form without OK being clicked, so no
  // choice is made in it.
  const auto close_modal = [this](Form& form) {
    host_->ClosePage();
    form.Hide();
  };
  struct Case {
    const char* name;
    std::string path;  // the record's borrower file
    std::function<void()> script;
  };
  const Case cases[] = {
      {"the borrower-file dialog", "", [&] { host_->ExpectModal("frmPointFile", close_modal); }},
      {"the Save As dialog of a new borrower file", "",
       [&] {
         ChooseInDialog(0);
         host_->ExpectSaveFile("", close);
       }},
      {"the box that says the chosen name is taken", "",
       [&] {
         ChooseInDialog(0);
         host_->ExpectSaveFile(kSmith);
         // kSmith already exists, so the chosen name is taken; the text "already exist" picks out
         // that box.
         host_->ExpectMsgBox(kVbOk, "already exist", close);
       }},
      {"the search for a borrower file", "",
       [&] {
         ChooseInDialog(1);
         host_->ExpectOpenFile("", close);
       }},
      {"the question after a search found nothing", "",
       [&] {
         ChooseInDialog(1);
         host_->ExpectOpenFile("");
         host_->ExpectMsgBox(kVbNo, "create a new BRW", close);
       }},
      {"the notice of a manual import", "",
       [&] {
         ChooseInDialog(2);
         host_->ExpectMsgBox(kVbOk, "can be manually imported", close);
       }},
      {"the question about a path from elsewhere", "F:\\OTHER\\SMITH.BRW",
       [&] { host_->ExpectMsgBox(kVbNo, "cannot be automatically imported", close); }},
      {"the search for that path's file", "F:\\OTHER\\SMITH.BRW",
       [&] {
         host_->ExpectMsgBox(kVbYes, "cannot be automatically imported");
         host_->ExpectOpenFile("", close);
       }},
      {"the notice that the file is saved without import", "F:\\OTHER\\SMITH.BRW",
       [&] {
         host_->ExpectMsgBox(kVbNo, "cannot be automatically imported");
         host_->ExpectMsgBox(kVbOk, "has been saved as", close);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_ = std::make_unique<TestHost>();
    c.script();
    bool saved = false;
    PointImportState state{true, kImportExe, kExport, "", borrower_dir_, pending_};
    PointImportPorts ports{*host_, sandbox_.Files(),     programs_, [](const std::string&) {},
                           steps_, [&] { saved = true; }};
    // The record names BROWN as both suggested and borrower name, so an export file here would be
    // BROWN.txt.
    EXPECT_THROW(ImportPointReport(Record43(c.path, "BROWN", "BROWN"), state, ports),
                 ControlClosing);
    EXPECT_FALSE(saved);
    EXPECT_THAT(programs_.Starts(), IsEmpty());
    EXPECT_FALSE(fs::exists(sandbox_.DriveC() / "POINT/EXPORT/BROWN.txt"));
    EXPECT_FALSE(fs::exists(sandbox_.DriveC() / "POINT/EXPORT/SMITH.txt"));
    EXPECT_THAT(host_->Unused(), IsEmpty());
  }
}

// Each panel sizes the form to its frame, equal width and 500 more in height; the report type
// starts as Joint, and OK after option 2 records the choice as the string "2".
TEST(PointFileFormTest, PanelsSizeTheWindowAndOkRecordsTheChoice) {
  frmPointFile form(nullptr);
  form.SetBorrowerName("SMITH");
  EXPECT_THAT(form.Get<Label>("lblDescription").Caption(),
              HasSubstr("The file for this borrower (SMITH) does not contain"));
  form.ShowPanel(frmPointFile::Panel::kReportType);
  EXPECT_FALSE(form.Get<Frame>("fraBorrowerFile").Visible());
  EXPECT_EQ(form.Width(), form.Get<Frame>("fraReportType").Width());
  EXPECT_EQ(form.Height(), form.Get<Frame>("fraReportType").Height() + 500);
  EXPECT_EQ(form.ReportType(), "Joint");
  form.ShowPanel(frmPointFile::Panel::kBorrowerFile);
  EXPECT_EQ(form.Height(), form.Get<Frame>("fraBorrowerFile").Height() + 500);
  form.Get<OptionButton>("optBRW", 2).SetValue(true);
  form.Get<Button>("cmdOK").RaiseClick();
  EXPECT_EQ(form.Choice(), "2");
}

}  // namespace
}  // namespace tarnwick
