// The page's view of a control as JSON, as the event stream sends it: a snapshot "since"
// a version carries every form with its own properties but only the controls changed after
// that version; colours go out as CSS colours, message boxes with their buttons spelled out.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "app/web/control_instance.h"

namespace tarnwick::web {

nlohmann::json SnapshotJson(const PublishedState& state, uint64_t since);
nlohmann::json NoticeJson(const PageNotice& notice);

}  // namespace tarnwick::web
