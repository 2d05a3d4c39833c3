// The face of a Tarnwick control. It draws the control's forms from the snapshots the agent
// pushes and posts what the person does back. It knows no form of the system: every form,
// dialog and message box is drawn from its properties alone (positions in twips, 15 to a
// pixel). link.js talks to the agent, controls.js draws each kind of control, windows.js
// the forms, the modal stack and message boxes; this module ties them together.
import { orderByScreen, tabInBox, tabInForm, tieLabels } from './access.js';
import { makeControl, renderControl, syncText } from './controls.js';
import { connect, goodbye, sendEvent, settledSeq } from './link.js';
import { page } from './page.js';
import {
  followActiveControl,
  inputForm,
  layoutWindows,
  makeForm,
  removeForm,
  renderBoxes,
  renderForm,
} from './windows.js';

const noticeEl = document.getElementById('notice');
const endedEl = document.getElementById('ended');

// ---- Snapshots: each carries the controls changed since the page's last one. Only those are
// drawn again, unless something moved or came: then the whole form is, since frames may have
// arrived after what they hold and labels are tied to fields by where they stand.

let lastSnapshot = null;
let lastWindows = ''; // the modal stack and message boxes last drawn

// Properties that place a control among the others, or tie it to them.
const LAYOUT = ['Left', 'Top', 'Width', 'Height', 'Visible', 'Container', 'TabIndex', 'ToolTipText', 'Default'];
const hasCaption = (props) => String(props.Caption || '').trim() !== '';

function changesLayout(record, props) {
  // A frame's properties (Enabled, where it stands) reach what it holds.
  if (record.kind === 'Frame') return true;
  if (LAYOUT.some((name) => record.props[name] !== props[name])) return true;
  return record.kind === 'Label' && hasCaption(record.props) !== hasCaption(props);
}

// Draws a snapshot; `whole` draws every control again (the window's size changed).
function applySnapshot(snap, whole = false) {
  lastSnapshot = snap;
  page.modal = snap.modal || [];
  page.boxes = snap.boxes || [];
  const windows = JSON.stringify([page.modal, page.boxes]);
  let windowsChanged = whole || windows !== lastWindows;
  lastWindows = windows;
  if (page.faceName === null && snap.forms.length) page.faceName = snap.forms[0].name;
  const present = new Set();
  for (const f of snap.forms) {
    present.add(f.name);
    let form = page.forms.get(f.name);
    let wholeForm = whole;
    if (!form) {
      form = makeForm(f.name, f.name === page.faceName);
      page.forms.set(f.name, form);
      wholeForm = true;
    }
    // A form's own properties come only when they changed after the page's version.
    if (f.props !== undefined) {
      const props = JSON.stringify(f.props);
      if (props !== form.propsText) wholeForm = true;
      form.propsText = props;
      form.props = f.props;
    }
    const changed = [];
    for (const c of f.controls) {
      let record = form.controls.get(c.key);
      if (!record || record.kind !== c.kind) {
        if (record && record.el) record.el.remove();
        record = makeControl(form, c);
        form.controls.set(c.key, record);
        wholeForm = true;
      } else if (!wholeForm && changesLayout(record, c.props)) {
        wholeForm = true;
      }
      record.props = c.props;
      changed.push(record);
    }
    if (wholeForm) {
      renderForm(form);
      for (const record of form.controls.values()) renderControl(record);
      orderByScreen(form);
      tieLabels(form);
      windowsChanged = true;
    } else if (changed.length) {
      // A window's pinned button depends on what it holds.
      if (!form.isFace) renderForm(form);
      for (const record of changed) renderControl(record);
    }
  }
  for (const [name, form] of page.forms) {
    if (!present.has(name)) {
      removeForm(form);
      page.forms.delete(name);
      windowsChanged = true;
    }
  }
  if (windowsChanged) {
    renderBoxes();
    layoutWindows();
  }
  reconcile();
}

// What waited for the agent to take up the person's events: texts and the focus.
function reconcile() {
  const applied = String(settledSeq());
  if (document.body.dataset.applied !== applied) document.body.dataset.applied = applied;
  for (const form of page.forms.values()) {
    for (const record of form.controls.values()) {
      if (record.kind === 'TextBox' && record.el) syncText(record);
    }
  }
  const top = inputForm();
  if (top) followActiveControl(top);
}

// ---- Keys for the whole form: Tab moves by TabIndex (kept inside a modal window), Enter and
// Escape press its default and cancel buttons.

document.addEventListener('keydown', (e) => {
  if (page.ended || e.key !== 'Tab' || e.ctrlKey || e.altKey || e.metaKey) return;
  const boxEl = e.target.closest && e.target.closest('.msgbox');
  if (boxEl || (page.modal.length && page.modal[page.modal.length - 1] === '')) {
    const top = boxEl || [...document.querySelectorAll('.msgbox')].pop();
    if (top) tabInBox(e, top);
    return;
  }
  const form = inputForm();
  if (form) tabInForm(e, form, page.modal.length > 0);
});

document.addEventListener('keydown', (e) => {
  if (page.ended || (e.key !== 'Enter' && e.key !== 'Escape')) return;
  const target = e.target;
  if (target.closest && target.closest('.msgbox')) return;
  if (e.key === 'Enter' && (target.tagName === 'BUTTON' || target.tagName === 'TEXTAREA')) return;
  const form = inputForm();
  if (!form) return;
  const record = page.records.get(target) || null;
  e.preventDefault();
  sendEvent(form, 'key', record && record.form === form ? record : null, {
    key: e.key === 'Enter' ? 13 : 27,
  });
});

// ---- Notices: windows to open, the browser window to close.

function openWindow(notice) {
  let url;
  try {
    url = new URL(notice.path, window.location.href);
  } catch (e) {
    console.warn('tarnwick: not an address to open:', notice.path);
    return;
  }
  // Only web pages: an address from a server never runs script in this page.
  if (url.protocol !== 'http:' && url.protocol !== 'https:') {
    console.warn('tarnwick: refusing to open', url.protocol, 'address');
    return;
  }
  const opened = window.open(url.href, notice.name || '_blank', notice.options || '');
  if (!opened) {
    showBlocked(url.href, notice.name);
    return;
  }
  // The page opened (a provider's) gets no hold on this window (noopener, after the fact: the
  // window itself is needed to tell a blocked one).
  try {
    opened.opener = null;
  } catch (e) {
    // Already another origin's: the header Cross-Origin-Opener-Policy has cut the tie.
  }
}

// The browser blocked a window it was not asked for by a click: offer a link instead.
function showBlocked(href, name) {
  const link = document.createElement('a');
  link.href = href;
  link.target = name || '_blank';
  link.rel = 'noreferrer';
  link.textContent = 'Open it';
  link.addEventListener('click', () => {
    noticeEl.hidden = true;
  });
  noticeEl.replaceChildren(document.createTextNode('The browser held back a window.'), link);
  noticeEl.hidden = false;
}

function closeBrowser() {
  window.close();
  try {
    if (window.top !== window) window.top.close();
  } catch (e) {
    // Another origin's window is not ours to close.
  }
  // Still here: the browser keeps windows it did not open by script.
  setTimeout(() => {
    const why = errorLine();
    showEnded(`The control has finished here; you may close this window.${why ? `\n${why}` : ''}`);
    goodbye();
  }, 300);
}

// What the face's error line says, when it shows: the control says there why it closes (the
// reports still to come, or that there was nothing to do).
function errorLine() {
  const face = page.forms.get(page.faceName);
  const line = face && [...face.controls.values()].find((record) => record.name === 'lblError');
  return line && line.props.Visible ? String(line.props.Caption || '') : '';
}

// The agent stopped answering (it was stopped, or the computer is busy): what is on screen may
// be out of date and nothing done here reaches it, so the person is told, until it answers.
const unreachableEl = document.getElementById('unreachable');

function showReached(reached) {
  if (page.ended) return;
  unreachableEl.hidden = reached;
}

function showEnded(message) {
  unreachableEl.hidden = true;
  page.ended = true;
  document.getElementById('ended-text').textContent = message;
  endedEl.hidden = false;
  page.faceEl.inert = true;
  page.windowsEl.inert = true;
}

// ---- The event stream

window.addEventListener('pagehide', goodbye);
// A window that no longer fits (or fits again) pins or frees its buttons.
window.addEventListener('resize', () => {
  if (lastSnapshot && !page.ended) applySnapshot(lastSnapshot, true);
});
// A page brought back from the browser's cache has lost its control: start a new one.
window.addEventListener('pageshow', (e) => {
  if (e.persisted) window.location.reload();
});

connect({
  snapshot: applySnapshot,
  notice: (notice) => {
    if (notice.kind === 'open-window') openWindow(notice);
    else if (notice.kind === 'close-browser') closeBrowser();
  },
  ended: (reason) =>
    showEnded(
      reason
        ? `The control stopped: ${reason}`
        : 'The control has been closed. Reload the page to start it again.',
    ),
  lost: () => {
    if (!page.ended) showEnded('The agent no longer runs this control. Reload the page to start it again.');
  },
  refused: reconcile,
  reached: showReached,
});
