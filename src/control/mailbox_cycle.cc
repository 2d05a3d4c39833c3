// The mailbox download: request, spool, hand-on of each report, report pages, the server's
// error and the auto-close, with the failure report under "CheckMailox".
#include "control/mailbox_cycle.h"

#include <fmt/format.h>

#include <ctime>
#include <memory>

#include "control/report_spool.h"
#include "control/share_giving_host.h"
#include "los/point_export.h"
#include "los/point_report_import.h"
#include "platform/durable_writes.h"
#include "platform/http_client.h"
#include "server/transport.h"
#include "support/control_closing.h"
#include "support/control_error.h"
#include "ui/msg_box.h"

namespace tarnwick {

// The error line while the provider cannot be reached.
constexpr std::string_view kProviderUnreachableText = "The provider's server cannot be reached";

namespace {

// Point's imports watched for their end at most; a person imports a few a day.
constexpr size_t kRunningImportsKept = 64;

// Names the answer being handed on, for the hand-on's host, while it lives.
class ShareInHand {
 public:
  ShareInHand(HeldAnswer& slot, HeldAnswer answer) : slot_(slot) { slot_ = answer; }
  ~ShareInHand() { slot_ = {}; }
  ShareInHand(const ShareInHand&) = delete;
  ShareInHand& operator=(const ShareInHand&) = delete;

 private:
  HeldAnswer& slot_;
};

// The bytes of reports read from an answer, as they are held in memory.
std::size_t BytesInMemory(const std::vector<MailboxImport>& reports) {
  std::size_t bytes = 0;
  for (const MailboxImport& report : reports) {
    bytes += report.data.size();
    for (const MailboxPrintImage& image : report.print_images) bytes += image.content.size();
  }
  return bytes;
}

}  // namespace

// How the two kinds of LOS differ.
struct MailboxCycle::Variant {
  bool x12 = false;
  // Hands one report to the LOS; `mark_done` once it is safe there.
  std::function<void(const MailboxImport& report, const std::function<void()>& mark_done,
                     StepTrail& steps)>
      hand_on;
  // Or readies one report, for reports handed on in runs (ReportReadying).
  std::function<ReadiedReport(const MailboxImport& report, const std::function<void()>& settle,
                              StepTrail& steps)>
      ready;
  // After the last report of an answer.
  std::function<void(StepTrail& steps)> after_reports;

  ReportReadying Readying(StepTrail& steps) const {
    return
        [this, &steps](size_t, const MailboxImport& report, const std::function<void()>& settle) {
          steps.Mark("ProcessReport");
          return ready(report, settle, steps);
        };
  }
};

ReadiedReport ReadyPointReport(const std::string& data, const PointImportState& state,
                               const PointImportPorts& ports,
                               std::function<void(const PointImportResult&)> started) {
  PointImportPlan plan = PlanPointImport(data, state, ports);
  ReadiedReport readied;
  readied.files.push_back({plan.result.import_file, std::move(plan.text)});
  plan.text = std::string();
  readied.start = [state, ports, plan = std::move(plan), started = std::move(started)] {
    const PointImportResult result = StartPointImport(plan, state, ports);
    if (started) started(result);
  };
  return readied;
}

JournalRow PrintStep(const std::string& order, const std::string& link, const frmPrint& window) {
  JournalRow step;
  step.order = order;
  step.address = link;
  const frmPrint::JobRecord& job = window.LastJob;
  if (job.printed) {
    step.step = journal_step::kPrinted;
    step.detail = job.printer;
    if (job.job_id != 0) step.number = job.job_id;
  } else {
    step.step = journal_step::kPrintFailed;
    step.detail = job.timed_out ? "the job on " + job.printer + " had not ended after " +
                                      std::to_string(window.PrintTimeout) +
                                      " seconds; it stays in the printer's queue"
                  : window.LastPrintError.empty() ? std::string("the page was not printed")
                                                  : window.LastPrintError;
    if (job.job_id != 0) step.number = job.job_id;
  }
  return step;
}

namespace {

// The borrower file and the borrower's name a Point report record names; "" for a field the
// record is too short for (the import then says what is wrong).
std::pair<std::string, std::string> PointReportNames(std::string_view data, bool point_is_43) {
  std::vector<std::string_view> fields;
  for (size_t start = 0;;) {
    const size_t tab = data.find('\t', start);
    fields.push_back(data.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  const PointReportFields at = PointReportFieldsFor(point_is_43);
  auto field = [&](size_t index) {
    return index < fields.size() ? std::string(fields[index]) : std::string();
  };
  return {field(at.borrower_file), field(at.borrower_name)};
}

}  // namespace

std::string MailboxCycle::TieReport(const std::string& los_key, const std::string& borrower) {
  std::string order;
  if (ports_.journal != nullptr) {
    order = ports_.journal->OrderForReport(ports_.session.Settings.LOS, los_key, borrower);
  }
  answered_.push_back(order);
  return order;
}

void MailboxCycle::Record(JournalRow row) {
  if (ports_.journal == nullptr || row.order.empty()) return;
  row.los = ports_.session.Settings.LOS;
  ports_.journal->Record(std::move(row));
  if (std::string trouble = ports_.journal->TakeTrouble(); !trouble.empty()) {
    // Said once; the reports go on whatever the log does.
    try {
      Log(trouble);
    } catch (const std::exception&) {
    }
  }
}

MailboxCycle::MailboxCycle(ReportRoadPorts ports, ReportServices services)
    : ports_(ports), services_(services) {}

MailboxCycle::~MailboxCycle() = default;

frmPrint& MailboxCycle::PrintWindow() {
  if (!print_window_) {
    print_window_ = std::make_unique<frmPrint>(PrintPorts{
        ports_.host, ports_.transport, services_.renderer, services_.printer, ports_.settings,
        [this](const std::string& line) { Log(line); }, ports_.face.AttachedLoop()});
  }
  return *print_window_;
}

void MailboxCycle::Log(const std::string& line) {
  ports_.face.Log(line);
}

void MailboxCycle::CheckMailbox() {
  if (ports_.session.Settings.LOS == kPoint36) {
    CheckPointMailbox();
  } else if (x12_steps_) {
    CheckX12Mailbox(*x12_steps_);
  }
}

void MailboxCycle::RecordEndedImports() {
  std::erase_if(running_imports_, [this](const RunningImport& running) {
    const std::optional<int> code = services_.programs.TakeExit(running.pid);
    if (!code) return false;
    JournalRow ended = running.started;
    ended.step = journal_step::kImportEnded;
    ended.number = *code;
    Record(std::move(ended));
    return true;
  });
}

void MailboxCycle::CheckPointMailbox() {
  RecordEndedImports();
  Variant point;
  point.ready = [this](const MailboxImport& report, const std::function<void()>& settle,
                       StepTrail& steps) {
    PointEnvironment& point_env = ports_.point;
    const UserSettings& settings = ports_.session.Settings;
    PointImportState import_state{point_env.PointIs43,        point_env.PointImportExe,
                                  ports_.link.ExportFolder,   settings.DefaultPointBRWDir,
                                  point_env.PointBorrowerDir, ports_.scan.PendingOrdersForImport()};
    // The person may take their time over a dialog: the answer's share is theirs meanwhile,
    // but for the memory its reports keep.
    auto host = std::make_shared<ShareGivingHost>(ports_.host, held_answer_);
    PointImportPorts ports{*host,
                           ports_.files,
                           services_.programs,
                           [this](const std::string& text) { ports_.face.ShowStatus(text); },
                           steps,
                           {},
                           settle};
    // The report is in the spool: it has come back, whatever the import makes of it.
    auto [borrower_file, borrower_name] = PointReportNames(report.data, point_env.PointIs43);
    JournalRow received;
    received.order = TieReport(borrower_file, borrower_name);
    received.step = journal_step::kReceived;
    received.borrower = borrower_name;
    received.los_key = borrower_file;
    received.detail = "spool entry " + entry_name_;
    const JournalRow names = received;
    Record(std::move(received));
    ReadiedReport readied = ReadyPointReport(
        report.data, import_state, ports, [this, names](const PointImportResult& result) {
          if (!result.run_import) return;
          JournalRow import = names;
          import.detail = result.command_line;
          import.step =
              result.import_started ? journal_step::kImportStarted : journal_step::kImportFailed;
          if (!result.import_started) import.detail = kImportNotStartedText;
          if (result.import_started && result.import_pid > 0) {
            // A starter that cannot tell ends would keep them all: the oldest go first.
            if (running_imports_.size() >= kRunningImportsKept) {
              running_imports_.erase(running_imports_.begin());
            }
            running_imports_.push_back({import, result.import_pid});
          }
          Record(std::move(import));
        });
    readied.written = [this, names, file = readied.files.front().path] {
      JournalRow written = names;
      written.step = journal_step::kWritten;
      written.detail.clear();
      written.file = file;
      if (auto host_file = ports_.files.ToHost(file)) written.host_file = host_file->string();
      Record(std::move(written));
    };
    readied.start = [host, start = std::move(readied.start)] { start(); };
    return readied;
  };
  Check(point);
}

void MailboxCycle::CheckX12Mailbox(const X12MailboxSteps& x12_steps) {
  Variant x12;
  x12.x12 = true;
  x12.hand_on = [this, &x12_steps](const MailboxImport& report,
                                   const std::function<void()>& mark_done, StepTrail& steps) {
    // The report answers the oldest order still waiting, as the LOS's files come and go.
    const std::vector<std::string>& pending = ports_.scan.PendingOrders();
    JournalRow received;
    received.los_key = pending.empty() ? std::string() : pending.front();
    received.order = TieReport(received.los_key, "");
    received.step = journal_step::kReceived;
    received.detail = "spool entry " + entry_name_;
    JournalRow written = received;
    Record(std::move(received));
    ports_.scan.DropOldestPendingOrder();
    steps.Mark("Postlinking");
    ports_.face.ShowStatus("Postlinking ");
    ports_.host.Wait(300);
    const std::string file = x12_steps.save_report(report, steps);
    // Told before the report is marked done: a kill between the two hands it on again.
    written.step = journal_step::kWritten;
    written.detail.clear();
    written.file = file;
    if (auto host_file = ports_.files.ToHost(file)) written.host_file = host_file->string();
    Record(written);
    mark_done();
    awaiting_import_.push_back(written.order);
  };
  x12.after_reports = [this, &x12_steps](StepTrail& steps) {
    const LinkProgramRun run = x12_steps.run_postlink(steps);
    std::vector<std::string> orders = std::exchange(awaiting_import_, {});
    // No postlink program is set up: the LOS reads the report files itself.
    if (!run.started && !run.failure) return;
    for (const std::string& order : orders) {
      JournalRow import;
      import.order = order;
      import.detail = run.command_line;
      if (run.ran) {
        import.step = journal_step::kImportEnded;
        import.number = run.exit_code;
      } else {
        import.step = journal_step::kImportFailed;
        import.detail = run.failure.value_or("the import program did not end");
      }
      Record(std::move(import));
    }
  };
  Check(x12);
}

ReportSpool MailboxCycle::Spool() {
  const Session& session = ports_.session;
  const SessionIdentity& identity = session.identity;
  return ReportSpool(ports_.files, session.InstallDir + kSpoolFolderName,
                     SpoolKey(identity.provider_id, identity.subscriber_id, identity.user_id,
                              session.Settings.LOS));
}

void MailboxCycle::Check(const Variant& variant) {
  const Session& session = ports_.session;
  ScanCycle& scan = ports_.scan;
  ReportFace& face = ports_.face;
  StepTrail steps;
  answered_.clear();
  // Set while reports are handed on: a failure then is the reports', not the download's.
  bool handing_on = false;
  try {
    // Reports this user's downloads left in the spool (a crash, a failure, a page closed in
    // the middle) come first, each once; those another control is handing on are its own.
    steps.Mark("ProcessReport");
    ReportSpool spool = Spool();
    // A spool that cannot be kept does not hold up the download: the reports then go on
    // from memory and the person is told what to mend.
    std::optional<ControlError> spool_failure;
    std::vector<SpoolEntry> leftovers;
    try {
      leftovers = spool.Entries();
    } catch (const ControlError& error) {
      spool_failure = error;
    }
    if (!leftovers.empty()) {
      handing_on = true;
      scan.On(ScanEvent::kLeftoversFound);
      for (SpoolEntry& entry : leftovers) {
        // Read and handed on within a share of the workstation's budget, as when it came.
        AnswerGate::Share share = LeftoverShare(entry);
        // Its reports are read one at a time; the entry's size bounds what they keep.
        const ShareInHand in_hand(held_answer_, {&share, entry.bytes});
        entry_name_ = entry.name;
        HandOnLeftover(variant, spool, entry, steps);
      }
      if (variant.after_reports) variant.after_reports(steps);
      scan.On(ScanEvent::kReportsHandedOn);
      handing_on = false;
      NoticeHandedOn(0);
    }
    leftovers.clear();

    steps.Mark("DownloadMailbox");
    // The answer's bytes, as sent, are what the spool keeps and the reports are read from.
    MailboxAnswer answer =
        PostMailboxRequest(ports_.transport, session.identity,
                           MailboxLosId(variant.x12, ports_.point.PointIs43), face.Logging());
    if (provider_down_) {
      // The provider answers again: what was said about it goes.
      provider_down_ = false;
      Unsay();
    }

    if (!answer.Valid()) {
      if (variant.x12) {
        const XmlParseError& error = answer.parse_error;
        Log(std::to_string(error.error_code) + ": " + error.reason + " - Line " +
            std::to_string(error.line) + ":" + std::to_string(error.linepos));
      }
      face.ShowStatus(kInvalidMailboxText);
      face.OfferContinue();
      scan.On(ScanEvent::kMailboxInvalid);
      // An answer that is not a document holds nothing for a Point user; for an X12 LOS it
      // is read as the empty document it became.
      if (!variant.x12) {
        AutoClose();
        return;
      }
    }

    Log(answer.xml);
    answer.xml = std::string();
    if (answer.imports.empty()) {
      scan.On(ScanEvent::kMailboxEmpty);
    } else {
      steps.Mark("DownloadComplete");
      face.ShowStatus(kReportFoundText);
      scan.On(ScanEvent::kReportsFound);
      const size_t count = answer.imports.size();
      handing_on = true;
      if (auto failure = HandOnReports(variant, answer, steps)) {
        spool_failure = failure;
      }
      handing_on = false;
      reports_came_ = true;
      scan.On(ScanEvent::kReportsHandedOn);
      NoticeHandedOn(count);
    }
    // What is left of the answer is small: its links and error.
    answer.share.reset();
    ShowWaiting();

    ShowLinks(variant, answer, steps);

    if (answer.error) {
      face.ShowServerError(kServerErrorText, *answer.error);
      face.OfferContinue();
      scan.On(ScanEvent::kServerError);
    }
    AutoClose();
    if (spool_failure) {
      steps.Mark("DownloadComplete");
      throw *spool_failure;
    }
  } catch (const ControlClosing&) {
    // The page went in the middle: what was not handed on stays in the spool for the next
    // control, and nobody is left to tell.
  } catch (const std::exception& error) {
    const ControlError failure = AsControlError(error);
    if (handing_on) NoticeNotHandedOn(failure);
    ReportFailure(failure, steps.Current());
    // Scanning waits for the person, who may mend what the error names and continue.
    if (!scan.Ready()) {
      face.OfferContinue();
      scan.On(ScanEvent::kTickFailed);
    }
  }
}

namespace {

// Failures of the connection itself: the provider's server is not there for now.
bool IsUnreachable(const ControlError& failure) {
  const long number = failure.Number();
  return number == kErrHttpServerNotFound || number == kErrHttpCannotConnect ||
         number == kErrHttpTimeout || number == kErrHttpDropped;
}

}  // namespace

AnswerGate::Share MailboxCycle::LeftoverShare(const SpoolEntry& entry) {
  if (ports_.answers == nullptr || entry.bytes <= AnswerGate::kFreeBytes) return {};
  const Host& host = ports_.host;
  AnswerGate::Share share = ports_.answers->Acquire(entry.bytes, [&host] { return host.Closed(); });
  // The page went while the answer waited: it stays in the spool for the next control.
  if (!share) throw ControlClosing();
  return share;
}

void MailboxCycle::NoticeHandedOn(size_t count) {
  if (ports_.notices == nullptr) return;
  const UserSettings& settings = ports_.session.Settings;
  const std::string& los = settings.LOSDescription.empty() ? settings.LOS : settings.LOSDescription;
  std::string body;
  if (count == 0) {
    body = "The reports an earlier download kept were handed to " + los + ".";
  } else if (count == 1) {
    body = "The report was handed to " + los + ".";
  } else {
    body = fmt::format("{} reports were handed to {}.", count, los);
  }
  ports_.notices->Notify(
      {count > 1 ? "Credit reports have arrived" : "A credit report has arrived", body, false});
}

void MailboxCycle::NoticeNotHandedOn(const ControlError& failure) {
  if (ports_.notices == nullptr) return;
  std::string why = failure.Description();
  while (!why.empty() && (why.back() == '.' || why.back() == ' ')) why.pop_back();
  ports_.notices->Notify(
      {"A credit report could not be handed on",
       why + ". The report is kept and tried again; the Tarnwick page says what to do.", true});
}

void MailboxCycle::ReportFailure(const ControlError& failure, const std::string& step) {
  const bool unreachable = IsUnreachable(failure);
  // While the provider stays away, each try after the first only moves the next one's time.
  if (!unreachable || !provider_down_) {
    ports_.host.MsgBox(FormatErrorReport(failure, step, kMailboxProcedure), kVbCritical,
                       kErrorReportTitle);
  }
  if (!unreachable) return;
  provider_down_ = true;
  ShowNextTry(failure);
}

void MailboxCycle::ShowNextTry(const ControlError& failure) {
  std::tm next = ports_.clock.LocalNow();
  next.tm_sec += ports_.face.MailboxPollSeconds();
  std::mktime(&next);
  Say(fmt::format("{} ({}); the next try is at {:02}:{:02}:{:02}.", kProviderUnreachableText,
                  failure.Description(), next.tm_hour, next.tm_min, next.tm_sec),
      /*alarm=*/true);
}

std::optional<ControlError> MailboxCycle::HandOnReports(const Variant& variant,
                                                        MailboxAnswer& answer, StepTrail& steps) {
  // The reports are in memory until they are handed on, within the answer's share of the
  // workstation's budget (given back, but for their bytes, while the person is asked).
  const ShareInHand in_hand(held_answer_, {answer.share.get(), BytesInMemory(answer.imports)});
  // The answer is the only copy of its reports: it is on disk before the first is handed on.
  ReportSpool spool = Spool();
  std::optional<SpoolEntry> entry;
  std::optional<ControlError> failure;
  // Reports handed on in runs: the answer reaches the disk with the first run's files.
  DurableWrites writes(ports_.files);
  try {
    // The bytes move into the spool's file; the reports go on as they were read.
    entry = spool.Put(std::move(answer.bytes), variant.ready ? &writes.Group() : nullptr);
    entry_name_ = entry->name;
  } catch (const ControlError& error) {
    failure = error;
    entry_name_ = "none (the spool could not keep the answer)";
  }
  if (variant.ready) {
    if (entry) {
      HandOnSpooledInRuns(spool, *entry, &answer.imports, writes, variant.Readying(steps));
    } else {
      // The server keeps no copy: handing the reports on now is their only chance.
      HandOnInRuns(answer.imports, writes, variant.Readying(steps));
    }
  } else if (entry) {
    HandOnSpooled(spool, *entry, answer.imports,
                  [&](size_t, const MailboxImport& report, const std::function<void()>& mark_done) {
                    steps.Mark("ProcessReport");
                    variant.hand_on(report, mark_done, steps);
                  });
  } else {
    // The server keeps no copy: handing the reports on now is their only chance.
    for (const MailboxImport& report : answer.imports) {
      steps.Mark("ProcessReport");
      variant.hand_on(
          report, [] {}, steps);
    }
  }
  // The link program after the reports may run long, and needs none of them.
  answer.imports.clear();
  answer.imports.shrink_to_fit();
  answer.share.reset();
  if (variant.after_reports) variant.after_reports(steps);
  return failure;
}

void MailboxCycle::HandOnLeftover(const Variant& variant, ReportSpool& spool, SpoolEntry& entry,
                                  StepTrail& steps) {
  if (variant.ready) {
    DurableWrites writes(ports_.files);
    HandOnSpooledInRuns(spool, entry, nullptr, writes, variant.Readying(steps));
    return;
  }
  HandOnSpooled(spool, entry,
                [&](size_t, const MailboxImport& report, const std::function<void()>& mark_done) {
                  steps.Mark("ProcessReport");
                  variant.hand_on(report, mark_done, steps);
                });
}

void MailboxCycle::ShowLinks(const Variant& variant, const MailboxAnswer& answer,
                             StepTrail& steps) {
  const Session& session = ports_.session;
  const UserSettings& settings = session.Settings;
  ReportFace& face = ports_.face;
  // The report pages follow the reports: the i-th page is the i-th report's, and pages
  // beyond the reports are the last one's.
  std::vector<std::string> page_orders;
  for (const std::string& link : answer.links) {
    if (!IsReportLink(link) || answered_.empty()) {
      page_orders.emplace_back();
      continue;
    }
    page_orders.push_back(answered_[std::min(page_orders.size(), answered_.size() - 1)]);
    JournalRow page;
    page.order = page_orders.back();
    page.step = journal_step::kReportPage;
    page.address = link;
    Record(std::move(page));
  }
  if (settings.AutoPrint) {
    steps.Mark("AutoPrintReport");
    if (variant.x12) Log("Found " + std::to_string(answer.links.size()) + " items to print");
    for (size_t i = 0; i < answer.links.size(); ++i) {
      const std::string& link = answer.links[i];
      if (!IsReportLink(link)) continue;
      face.ShowStatus(kPrintingReportText);
      if (variant.x12) Log("printing " + session.identity.url + link);
      // Returns once the job has ended; the scan timer's ticks that fall due meanwhile are
      // dropped, so no second download starts inside this one.
      frmPrint& window = PrintWindow();
      window.LastPrintError.clear();
      window.PrintURL(ReportPageAddress(session.identity, link), "");
      Record(PrintStep(page_orders[i], link, window));
    }
  }
  if (settings.AutoviewReports) {
    steps.Mark("AutoViewReport");
    if (variant.x12) Log("Found " + std::to_string(answer.links.size()) + " items to view");
    for (size_t i = 0; i < answer.links.size(); ++i) {
      const std::string& link = answer.links[i];
      if (!IsReportLink(link)) continue;
      if (variant.x12) Log("Viewing " + session.identity.url + link);
      face.ShowStatus(kViewingReportText);
      ports_.host.RaiseOpenNewWindow(ReportPageAddress(session.identity, link), "", "");
      JournalRow opened;
      opened.order = page_orders[i];
      opened.step = journal_step::kOpened;
      opened.address = link;
      Record(std::move(opened));
    }
  }
}

void MailboxCycle::AutoClose() {
  if (ports_.scan.NothingExpected(ports_.session.Settings.MailboxTimeout)) {
    ports_.face.ShowStatus(kClosingText);
    SayWhyClosing();
    ports_.face.CloseWindow();
  }
}

namespace {

// An order as the person knows it: the name of its file ("SMITH" for C:\POINT\SMITH.BRW).
std::string OrderName(const std::string& key) {
  std::string name = key.substr(key.find_last_of("\\/") + 1);
  if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

std::string OrderNames(const std::vector<std::string>& keys) {
  std::string names;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) names += i + 1 == keys.size() ? " and " : ", ";
    names += OrderName(keys[i]);
  }
  return names;
}

}  // namespace

void MailboxCycle::Say(const std::string& text, bool alarm) {
  ports_.face.ShowNote(text, alarm);
  said_ = text;
}

void MailboxCycle::Unsay() {
  if (!said_.empty()) ports_.face.TakeBackNote(said_);
  said_.clear();
}

void MailboxCycle::ShowWaiting() {
  const std::vector<std::string>& pending = ports_.scan.PendingOrders();
  if (pending.empty()) {
    Unsay();
    return;
  }
  Say(fmt::format("Waiting for the report for {}; checking every {} seconds.", OrderNames(pending),
                  ports_.face.MailboxPollSeconds()));
}

void MailboxCycle::SayWhyClosing() {
  const std::vector<std::string>& pending = ports_.scan.PendingOrders();
  if (!pending.empty()) {
    Say(
        fmt::format("The report for {} has not come yet; it will be fetched the next time this "
                    "page is opened.",
                    OrderNames(pending)));
  } else if (!reports_came_) {
    Say("There was nothing to do: no order was waiting in the LOS and no report was due.");
  } else {
    Say("Every report has come; nothing more is waiting.");
  }
}

}  // namespace tarnwick
