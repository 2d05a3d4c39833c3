// What the modules of the face share: the forms drawn, the modal stack and message boxes of
// the latest snapshot, and the page's own state.
export const page = {
  faceEl: document.getElementById('face'),
  windowsEl: document.getElementById('windows'),
  forms: new Map(), // form name → form record
  records: new WeakMap(), // element → control record
  faceName: null, // the first form: the control's face, drawn in the page itself
  modal: [], // bottom first: form names, "" for a message box
  boxes: [], // the open message boxes, bottom first
  ended: false, // the control is gone; nothing more is sent
  programmaticFocus: false, // the page itself is moving the focus
};

// Moves the focus without reporting it to the agent as the person's doing.
export function focusQuietly(el) {
  page.programmaticFocus = true;
  try {
    el.focus({ preventScroll: true });
  } finally {
    page.programmaticFocus = false;
  }
}
