// The command table and its handlers.
#include "app/web/command_surface.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "app/web/command_call.h"
#include "app/web/instance_token.h"
#include "ui/controls.h"

namespace tarnwick::web {

// The helpers every handler shares.

CommandReply Ok() {
  return {200, {{"ok", true}}};
}

// An explicit JSON null counts as absent, so {"control": null} yields the fallback. A number or
// object in the field is refused with 400 rather than converted.
std::string Text(const nlohmann::json& request, const char* name, std::string fallback) {
  auto it = request.find(name);
  if (it == request.end() || it->is_null()) return fallback;
  if (!it->is_string()) throw CommandError(400, fmt::format("\"{}\" must be a text", name));
  return it->get<std::string>();
}

// Presence is checked with contains, so a field present as null passes here and Text then returns
// the empty fallback for it.
std::string RequiredText(const nlohmann::json& request, const char* name) {
  if (!request.contains(name)) throw CommandError(400, fmt::format("\"{}\" is missing", name));
  return Text(request, name);
}

// Only JSON integers pass, so 3.0 or "3" is refused, and so is any value outside [low, high]. The
// fallback is not checked against the range. For "key" (fallback 0, range 1 to 255), 0 can
// therefore only mean absent.
int64_t Number(const nlohmann::json& request, const char* name, int64_t fallback, int64_t low,
               int64_t high) {
  auto it = request.find(name);
  if (it == request.end() || it->is_null()) return fallback;
  if (!it->is_number_integer() || it->get<int64_t>() < low || it->get<int64_t>() > high) {
    throw CommandError(400,
                       fmt::format("\"{}\" must be a whole number from {} to {}", name, low, high));
  }
  return it->get<int64_t>();
}

// Absence is refused here; the type and range checks are left to Number.
int64_t RequiredNumber(const nlohmann::json& request, const char* name, int64_t low, int64_t high) {
  if (!request.contains(name)) throw CommandError(400, fmt::format("\"{}\" is missing", name));
  return Number(request, name, 0, low, high);
}

// Post is false once the instance has ended. That becomes a 404, which Run reports like any other
// refusal.
void PostOrGone(ControlInstance& instance, std::function<void(ControlInstance::Loop&)> task) {
  if (!instance.Post(std::move(task))) throw CommandError(404, "the control has ended");
}

namespace {

using nlohmann::json;

// State is empty until the loop thread first publishes, so a command during start-up gets 409
// rather than being checked against nothing.
PublishedState CurrentState(const ControlInstance& instance) {
  std::optional<PublishedState> state = instance.State();
  if (!state) throw CommandError(409, "the control is still starting");
  return *state;
}

// Checks that the form and control are on the page's screen now, so that a mistyped name
// is refused at once rather than lost on the way.
void CheckTarget(const PublishedState& state, const std::string& form_name,
                 const std::string& control, int index) {
  // Form names match exactly. An empty control name targets the form itself, so only the form is
  // checked. Otherwise name and index must both match, so a control with index 2 is refused when
  // the request sent no index (read as kNoIndex).
  auto form = std::find_if(state.snapshot->forms.begin(), state.snapshot->forms.end(),
                           [&](const auto& f) { return f->name == form_name; });
  if (form == state.snapshot->forms.end()) {
    throw CommandError(404, fmt::format("there is no form named \"{}\"", form_name));
  }
  if (control.empty()) return;
  bool found = std::any_of((*form)->controls.begin(), (*form)->controls.end(),
                           [&](const auto& c) { return c->name == control && c->index == index; });
  if (!found) {
    throw CommandError(404, fmt::format("form \"{}\" has no control \"{}\"", form_name,
                                        ControlKeyOf(control, index)));
  }
}

// {"type": "click", "form", "control", "index", "text", "key", "list_index", "caret",
//  "sel_start", "sel_length", "seq"}
CommandReply RunEvent(const CommandCall& call) {
  // Every field is read and range-checked before anything is queued, so a refused request leaves
  // the loop untouched.
  const json& request = call.request;
  std::string type_name = RequiredText(request, "type");
  std::optional<UserEventType> type = ParseUserEventType(type_name);
  if (!type) throw CommandError(400, fmt::format("unknown event type \"{}\"", type_name));
  UserEvent event;
  event.type = *type;
  const std::string form = RequiredText(request, "form");
  event.control = Text(request, "control");
  // kNoIndex is both the fallback and the lowest accepted value, so an absent index and an
  // explicit kNoIndex are the same.
  event.index = static_cast<int>(Number(request, "index", kNoIndex, kNoIndex, 32767));
  event.text = Text(request, "text");
  // Typed keys are Windows-1252 codes: Backspace, Enter, Escape and the characters.
  event.key = static_cast<int>(Number(request, "key", 0, 1, 255));
  // For list_index, caret and sel_start, -1 means not given. 1 << 24 (16777216) bounds each field
  // so the cast to int cannot overflow.
  event.list_index = static_cast<int>(Number(request, "list_index", -1, -1, 1 << 24));
  event.caret = static_cast<int>(Number(request, "caret", -1, -1, 1 << 24));
  event.sel_start = static_cast<int>(Number(request, "sel_start", -1, -1, 1 << 24));
  event.sel_length = static_cast<int>(Number(request, "sel_length", 0, 0, 1 << 24));
  // 2^53 is the largest integer a JavaScript number holds exactly. An absent seq gives 0, which
  // leaves applied as it was, since NoteApplied keeps the maximum.
  const auto seq = static_cast<uint64_t>(Number(request, "seq", 0, 0, int64_t{1} << 53));
  if (event.type == UserEventType::kKeyPress && event.key == 0) {
    throw CommandError(400, "a key event needs \"key\"");
  }
  // The check runs on this thread against the last published snapshot. It catches mistyped names
  // but does not promise delivery, since the loop may change the forms before the task runs.
  CheckTarget(CurrentState(*call.instance), form, event.control, event.index);

  // The task captures copies because it runs later on the loop thread, after this request is gone.
  // NoteApplied comes first, so the next publication reports this seq even when delivery fails.
  PostOrGone(*call.instance, [form, event, seq](ControlInstance::Loop& at) {
    at.instance.NoteApplied(seq);
    at.loop.Touch();
    DeliverResult result = at.loop.Deliver(form, event);
    // Done, unavailable and blocked are ordinary outcomes. Any other result is written to the
    // console, and the page's reply is ok either way.
    if (result != DeliverResult::kDone && result != DeliverResult::kUnavailable &&
        result != DeliverResult::kBlocked) {
      at.host.Note(fmt::format("The page's {} on {}.{} was not taken: {}",
                               UserEventTypeName(event.type), form, event.control,
                               DeliverResultName(result)));
    }
  });
  return Ok();
}

// {"box": id, "answer": button}
CommandReply RunAnswer(const CommandCall& call) {
  const int box = static_cast<int>(RequiredNumber(call.request, "box", 1, INT32_MAX));
  // The answer is range-checked as a raw number before the cast; whether this box shows that
  // button is checked below.
  const auto answer =
      static_cast<MsgBoxResult>(RequiredNumber(call.request, "answer", kVbOk, kVbNo));
  PublishedState state = CurrentState(*call.instance);
  auto open = std::find_if(state.boxes.begin(), state.boxes.end(),
                           [box](const OpenMsgBox& b) { return b.id == box; });
  if (open == state.boxes.end()) {
    throw CommandError(404, fmt::format("there is no message box {}", box));
  }
  // Boxes are kept bottom first, so only the last one, the topmost, may be answered.
  if (open->id != state.boxes.back().id) {
    throw CommandError(409, "another message box is above that one");
  }
  if (!MsgBoxHasButton(open->flags, answer)) {
    throw CommandError(400, "that message box has no such button");
  }
  // The box may close between the check above and this task. Answer returning false then is only
  // noted.
  PostOrGone(*call.instance, [box, answer](ControlInstance::Loop& at) {
    if (!at.host.Answer(box, answer)) at.host.Note("A message box answer came too late.");
  });
  return Ok();
}

// The page is going away: tear the control down now.
CommandReply RunClose(const CommandCall& call) {
  call.instances.Close(call.instance->Id());
  return Ok();
}

// These are searched before extra_, so an extra command with one of these names is never reached.
constexpr Command kCommands[] = {
    {"event", &RunEvent},
    {"answer", &RunAnswer},
    {"close", &RunClose},
};

CommandReply Refuse(int status, std::string message) {
  return {status, {{"error", std::move(message)}}};
}

}  // namespace

CommandSurface::CommandSurface(InstanceRegistry& instances, std::span<const Command> extra)
    : instances_(instances), extra_(extra) {}

CommandReply CommandSurface::RunBody(std::string_view body) const {
  // With exceptions off, parse returns a discarded value for bad input, which is refused here.
  json request = json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (request.is_discarded()) return Refuse(400, "the request is not JSON");
  return Run(request);
}

CommandReply CommandSurface::Run(const json& request) const {
  try {
    if (!request.is_object()) throw CommandError(400, "the request is not a JSON object");
    // The instance and token are checked before the command name is read. An unknown command is
    // therefore reported only to a caller holding the right token.
    std::shared_ptr<ControlInstance> instance = instances_.Find(RequiredText(request, "instance"));
    if (!instance) throw CommandError(404, "there is no such control instance");
    // An absent or null token is read as empty text and compared like any other.
    if (!TokensEqual(Text(request, "token"), instance->Token())) {
      throw CommandError(403, "the request does not carry this control's token");
    }
    const std::string name = RequiredText(request, "command");
    for (std::span<const Command> table : {std::span<const Command>(kCommands), extra_}) {
      for (const Command& command : table) {
        if (command.name == name) return command.run({instances_, std::move(instance), request});
      }
    }
    throw CommandError(404, fmt::format("unknown command \"{}\"", name));
  } catch (const CommandError& error) {
    return Refuse(error.Status(), error.what());
  } catch (const std::exception& error) {
    return Refuse(500, error.what());
  }
}

}  // namespace tarnwick::web
