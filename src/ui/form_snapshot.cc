// Taking snapshots of forms and loops.
#include "ui/form_snapshot.h"

#include "ui/event_loop.h"
#include "ui/form.h"

namespace tarnwick {
namespace {

// The snapshot is made const as it is created, so later snapshots can share it without copying.
std::shared_ptr<const ControlSnapshot> SnapshotControl(const Control& control) {
  return std::make_shared<const ControlSnapshot>(ControlSnapshot{
      control.Kind(), control.Name(), control.Index(), control.Version(), control.Properties()});
}

// The form again, sharing with `before` (taken from the same form when that snapshot's
// version was `then`) whatever has no stamp above `then`. A form's controls are only ever
// added, so its i-th control is the i-th of the earlier snapshot.
std::shared_ptr<const FormSnapshot> SnapshotFormSince(const Form& form, const FormSnapshot* before,
                                                      uint64_t then) {
  // The form's own properties are reused only when their stamp is not above `then`. A control is
  // reused by position when its stamp is not above `then` and the earlier snapshot had that
  // position; controls added since are always copied.
  auto snapshot = std::make_shared<FormSnapshot>();
  snapshot->name = form.Name();
  snapshot->version = form.Version();
  snapshot->own_version = form.OwnVersion();
  if (before && form.OwnVersion() <= then) {
    snapshot->properties = before->properties;
  } else {
    snapshot->properties = std::make_shared<const std::vector<Property>>(form.Properties());
  }
  snapshot->controls.reserve(form.ControlCount());
  for (size_t i = 0; i < form.ControlCount(); ++i) {
    const Control& control = form.ControlAt(i);
    if (before && i < before->controls.size() && control.Version() <= then) {
      snapshot->controls.push_back(before->controls[i]);
    } else {
      snapshot->controls.push_back(SnapshotControl(control));
    }
  }
  return snapshot;
}

}  // namespace

std::vector<const ControlSnapshot*> FormSnapshot::ChangedSince(uint64_t since) const {
  std::vector<const ControlSnapshot*> changed;
  for (const auto& control : controls) {
    if (control->version > since) changed.push_back(control.get());
  }
  return changed;
}

std::shared_ptr<const FormSnapshot> SnapshotForm(const Form& form) {
  return SnapshotFormSince(form, nullptr, 0);
}

std::shared_ptr<const LoopSnapshot> LoopSnapshotter::Take(const EventLoop& loop) {
  // An unchanged loop version returns the very same snapshot pointer, so nothing is copied.
  if (last_ && last_->version == loop.Version()) return last_;
  // With no earlier snapshot, no form finds an earlier match below, so every form is copied whole.
  const uint64_t then = last_ ? last_->version : 0;
  auto snapshot = std::make_shared<LoopSnapshot>();
  snapshot->version = loop.Version();
  std::vector<const Form*> sources;
  sources.reserve(loop.Forms().size());
  snapshot->forms.reserve(loop.Forms().size());
  for (const Form* form : loop.Forms()) {
    const std::shared_ptr<const FormSnapshot>* before = nullptr;
    // Forms are matched by address. sources_[i] lines up with last_->forms[i] because both are
    // filled in the same loop.
    for (size_t i = 0; i < sources_.size(); ++i) {
      if (sources_[i] == form) before = &last_->forms[i];
    }
    // For example, the last snapshot was at version 50 and one label was stamped 51. The form's
    // version is then above 50, so SnapshotFormSince copies just that label and shares the rest.
    if (before && form->Version() <= then && (*before)->controls.size() == form->ControlCount()) {
      snapshot->forms.push_back(*before);  // nothing of the form changed
    } else {
      snapshot->forms.push_back(SnapshotFormSince(*form, before ? before->get() : nullptr, then));
    }
    sources.push_back(form);
  }
  for (const Form* form : loop.ModalStack()) {
    snapshot->modal_stack.push_back(form ? form->Name() : std::string());
  }
  // The forms recorded here are what the next Take matches its forms against.
  sources_ = std::move(sources);
  last_ = std::move(snapshot);
  return last_;
}

}  // namespace tarnwick
