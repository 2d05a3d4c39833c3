// Copies of forms as plain values: taken on the loop thread, handed to any thread (the
// web host serialises them for the page). A snapshot "since N" carries only the controls
// changed after version N, but always every form's name and own properties, so the page
// also learns which forms came and went.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/control.h"
#include "ui/property.h"

namespace tarnwick {

class EventLoop;
class Form;

struct ControlSnapshot {
  ControlKind kind;
  std::string name;
  int index;
  uint64_t version;
  std::vector<Property> properties;
};

struct FormSnapshot {
  std::string name;
  uint64_t version;
  std::vector<Property> properties;
  std::vector<ControlSnapshot> controls;  // those changed after `since`, in the order added
};

struct LoopSnapshot {
  uint64_t version;
  std::vector<FormSnapshot> forms;       // every form of the loop, in the order made
  std::vector<std::string> modal_stack;  // bottom first; "" for a message box
};

FormSnapshot SnapshotForm(const Form& form, uint64_t since = 0);
// Loop thread only.
LoopSnapshot SnapshotLoop(const EventLoop& loop, uint64_t since = 0);

}  // namespace tarnwick
