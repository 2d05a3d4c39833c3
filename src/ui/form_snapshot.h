// Copies of forms as plain values: taken on the loop thread, handed to any thread (the
// web host serialises them for the page). A snapshot is never changed once taken, so the
// next one shares with it every form and control that did not change in between: a tick
// that changes one label copies one label.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/control.h"
#include "ui/property.h"

namespace tarnwick {

class EventLoop;
class Form;

struct ControlSnapshot {
  ControlKind kind = ControlKind::kLabel;
  std::string name;
  int index = kNoIndex;
  uint64_t version = 0;
  std::vector<Property> properties;
};

struct FormSnapshot {
  std::string name;
  uint64_t version = 0;      // the latest stamp on the form or any of its controls
  uint64_t own_version = 0;  // the latest stamp on the form's own properties
  std::shared_ptr<const std::vector<Property>> properties;
  std::vector<std::shared_ptr<const ControlSnapshot>> controls;  // every one, in the order added

  // The controls changed after `since`, in the order added.
  std::vector<const ControlSnapshot*> ChangedSince(uint64_t since) const;
};

struct LoopSnapshot {
  uint64_t version = 0;
  std::vector<std::shared_ptr<const FormSnapshot>>
      forms;                             // every form of the loop, in the order made
  std::vector<std::string> modal_stack;  // bottom first; "" for a message box
};

// A whole snapshot of one form.
std::shared_ptr<const FormSnapshot> SnapshotForm(const Form& form);

// Takes snapshots of one loop again and again, on its thread. Each shares with the one before
// what did not change since: a form, a form's own properties, a control.
class LoopSnapshotter {
 public:
  std::shared_ptr<const LoopSnapshot> Take(const EventLoop& loop);

 private:
  // The form each of the last snapshot's forms was taken from: identity only, never read
  // (a form made since at the same address has every stamp above the last snapshot's).
  std::vector<const Form*> sources_;
  std::shared_ptr<const LoopSnapshot> last_;
};

}  // namespace tarnwick
