// The test seam of a control: what a test sets up or checks inside a MainForm that a person
// cannot reach through its face. The shipped agent hands none of this out.
#pragma once

#include "control/main_form.h"

namespace tarnwick {

struct MainFormTestAccess {
  static ControlState& State(MainForm& form) { return form.state_; }
  static MainFace& Face(MainForm& form) { return form.face_; }
  static ControlServices& Services(MainForm& form) { return form.services_; }
  static ServerTransport& Transport(MainForm& form) { return form.transport_; }
  static void PrepareLosAfterLogin(MainForm& form) { form.PrepareLosAfterLogin(); }
};

namespace testing {

inline ControlState& StateOf(MainForm& form) {
  return MainFormTestAccess::State(form);
}
inline MainFace& FaceOf(MainForm& form) {
  return MainFormTestAccess::Face(form);
}
inline ControlServices& ServicesOf(MainForm& form) {
  return MainFormTestAccess::Services(form);
}
inline ServerTransport& TransportOf(MainForm& form) {
  return MainFormTestAccess::Transport(form);
}
// The preparation a login is followed by, on its own.
inline void PrepareLosAfterLogin(MainForm& form) {
  MainFormTestAccess::PrepareLosAfterLogin(form);
}

}  // namespace testing
}  // namespace tarnwick
