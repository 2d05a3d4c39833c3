// Writing a control's news as server-sent events.
#include "app/web/event_stream.h"

#include <fmt/format.h>

#include <charconv>
#include <chrono>

#include "app/web/page_state_json.h"

namespace tarnwick::web {
namespace {

// How long a page waits before it reconnects a broken stream.
constexpr int kRetryMs = 2000;

std::string Dump(const nlohmann::json& value) {
  // Texts from servers and files may hold bytes that are not UTF-8; they must not end the
  // stream.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// True only when from_chars reads the whole text as an unsigned number: "12" passes, while "",
// "12x", "-1" and a value past the uint64_t range all fail.
bool ParseNumber(std::string_view text, uint64_t& out) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

// Splits at the first colon, and both halves must parse whole. "12:3" gives version 12 and notice
// 3. "12", "12:", ":3" and "1:2:3" (whose second half "2:3" is not whole) all give a default
// Cursor.
ControlInstance::Cursor ParseEventId(std::string_view id) {
  size_t colon = id.find(':');
  ControlInstance::Cursor cursor;
  if (colon == std::string_view::npos || !ParseNumber(id.substr(0, colon), cursor.version) ||
      !ParseNumber(id.substr(colon + 1), cursor.notice)) {
    return {};
  }
  return cursor;
}

EventStream::EventStream(std::shared_ptr<ControlInstance> instance, InstanceRegistry& registry,
                         ControlInstance::Cursor start)
    : EventStream(Opened{}, std::move(instance), registry, start) {
  // Unlike Open, this passes the largest int as the limit and ignores what StreamOpened answers.
  instance_->StreamOpened(INT_MAX);
  registry_.StreamsChanged();
}

EventStream::EventStream(Opened, std::shared_ptr<ControlInstance> instance,
                         InstanceRegistry& registry, ControlInstance::Cursor start)
    : instance_(std::move(instance)), registry_(registry), cursor_(start) {}

std::unique_ptr<EventStream> EventStream::Open(std::shared_ptr<ControlInstance> instance,
                                               InstanceRegistry& registry,
                                               ControlInstance::Cursor start, int limit) {
  // The limit is checked before any stream exists, so a refused open leaves no destructor behind
  // to call StreamClosed.
  if (!instance->StreamOpened(limit)) return nullptr;
  registry.StreamsChanged();
  return std::unique_ptr<EventStream>(
      new EventStream(Opened{}, std::move(instance), registry, start));
}

EventStream::~EventStream() {
  // The close time comes from the registry's idle clock, the same clock CloseIdle and
  // UntilIdleClose measure against.
  instance_->StreamClosed(registry_.NowMs());
  registry_.StreamsChanged();
}

std::string EventStream::Take(const std::atomic<bool>& stop) {
  std::string out;
  // The retry line goes out once, ahead of the first events.
  if (!started_) {
    started_ = true;
    out += fmt::format("retry: {}\n\n", kRetryMs);
  }
  // A zero wait makes Take return at once. With no news the text stays "", or holds just the retry
  // line on the first call.
  ControlInstance::News news = instance_->WaitForNews(cursor_, std::chrono::milliseconds(0), stop);
  if (news.state) {
    // The snapshot describes what changed after the page's old version. The cursor moves first, so
    // the event's id already names the new version.
    const uint64_t since = cursor_.version;
    cursor_.version = news.state->snapshot->version;
    out += fmt::format("id: {}:{}\nevent: snapshot\ndata: {}\n\n", cursor_.version, cursor_.notice,
                       Dump(SnapshotJson(*news.state, since)));
  }
  for (const PageNotice& notice : news.notices) {
    // Each notice advances the id's second part, so a page that reconnects after any event resumes
    // just after it.
    cursor_.notice = notice.seq;
    out += fmt::format("id: {}:{}\nevent: notice\ndata: {}\n\n", cursor_.version, cursor_.notice,
                       Dump(NoticeJson(notice)));
  }
  if (news.ended) {
    // The ended event carries no id, so the page's last event id stays what it was.
    out += fmt::format("event: ended\ndata: {}\n\n", Dump({{"reason", instance_->EndReason()}}));
    finished_ = true;
  } else if (stop) {
    finished_ = true;
  }
  return out;
}

}  // namespace tarnwick::web
