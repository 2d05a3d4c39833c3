// Taking snapshots of forms and loops.
#include "ui/form_snapshot.h"

#include "ui/event_loop.h"
#include "ui/form.h"

namespace tarnwick {

FormSnapshot SnapshotForm(const Form& form, uint64_t since) {
  FormSnapshot snapshot{form.Name(), form.Version(), form.Properties(), {}};
  for (const Control* control : form.ChangedSince(since)) {
    snapshot.controls.push_back({control->Kind(), control->Name(), control->Index(),
                                 control->Version(), control->Properties()});
  }
  return snapshot;
}

LoopSnapshot SnapshotLoop(const EventLoop& loop, uint64_t since) {
  LoopSnapshot snapshot{loop.Version(), {}, {}};
  for (const Form* form : loop.Forms()) snapshot.forms.push_back(SnapshotForm(*form, since));
  for (const Form* form : loop.ModalStack()) {
    snapshot.modal_stack.push_back(form ? form->Name() : std::string());
  }
  return snapshot;
}

}  // namespace tarnwick
