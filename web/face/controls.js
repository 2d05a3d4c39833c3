// The control kinds the face draws, one entry per kind in KINDS: how its element is made and
// how the agent's properties are shown on it. Timers and unknown kinds have nothing to show.
import { charOffset, codePoints, cursorOf, hasEvent, px, setCaption, utf16Offset } from './draw.js';
import { elementId, readableColor } from './access.js';
import { editFor } from './keys.js';
import { sendEvent, settledSeq } from './link.js';
import { page } from './page.js';

// The dialog grey forms are drawn on (face.css) when they name no colour of their own.
const FORM_BACK = '#d4d0c8';

// Sets one style of a control's element when it differs from what was set last: a snapshot
// carries every property of a changed control, and most of them are as they were.
function setStyle(el, name, value) {
  const drawn = el.drawnStyle || (el.drawnStyle = {});
  if (drawn[name] === value) return;
  drawn[name] = value;
  el.style[name] = value;
}

// ---- Labels and buttons

// The labels a screen reader announces when their text changes: the status lines.
const LIVE_LABELS = /Status$|^lblError$/;

function makeLabel(record) {
  record.el = document.createElement('div');
  record.el.className = 'label';
  record.el.id = elementId(record);
  if (LIVE_LABELS.test(record.name)) record.el.setAttribute('role', 'status');
  record.el.addEventListener('click', (e) => {
    // The second click of a double-click is the double-click.
    if (e.detail < 2 && hasEvent(record, 'Click')) sendEvent(record.form, 'click', record);
  });
  record.el.addEventListener('dblclick', () => {
    if (hasEvent(record, 'DblClick')) sendEvent(record.form, 'dblclick', record);
  });
  // A link-like label follows its link from the keyboard too.
  record.el.addEventListener('keydown', (e) => {
    if (!record.el.classList.contains('link') || (e.key !== 'Enter' && e.key !== ' ')) return;
    e.preventDefault();
    e.stopPropagation();
    sendEvent(record.form, 'click', record);
  });
}

function renderLabel(record, p, cursor) {
  const el = record.el;
  const caption = String(p.Caption || '');
  // A changed caption changes the label's one text: the status line gains a full stop a second.
  const text = el.firstChild;
  if (text && text.nodeType === Node.TEXT_NODE && !text.nextSibling) {
    if (text.data !== caption) text.data = caption;
  } else {
    el.textContent = caption;
  }
  setStyle(el, 'textAlign', ['left', 'right', 'center'][Number(p.Alignment)] || 'left');
  const clickable = hasEvent(record, 'Click');
  el.classList.toggle('link', clickable && !cursor);
  // Underlined or with the hand pointer, and something to click: a link, with a tab stop.
  const linkLike = clickable && (cursor === 'pointer' || Boolean(p.FontUnderline)) && Boolean(p.Enabled);
  if (linkLike) {
    el.classList.add('link');
    el.setAttribute('role', 'link');
    el.tabIndex = 0;
  } else if (el.getAttribute('role') === 'link') {
    el.removeAttribute('role');
    el.removeAttribute('tabindex');
  }
}

function makeButton(record) {
  record.el = document.createElement('button');
  record.el.type = 'button';
  record.el.className = 'button';
  record.el.addEventListener('click', () => sendEvent(record.form, 'click', record));
}

function renderButton(record, p) {
  setCaption(record.el, p.Caption);
  record.el.classList.toggle('default', Boolean(p.Default));
}

// ---- Text boxes

// A text box whose keys the form examines (a KeyPress handler) or that holds a password
// sends each key and shows what the agent made of it; others send their whole text.
const keyMode = (record) => Boolean(record.props.PasswordChar) || hasEvent(record, 'KeyPress');

// Keys that move the caret or the selection inside a box without editing it.
const MOVING_KEYS = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End', 'PageUp', 'PageDown']);

// The box's selection in characters.
function selectionOf(el) {
  const text = el.value;
  return { start: charOffset(text, el.selectionStart || 0), end: charOffset(text, el.selectionEnd || 0) };
}

function makeTextBox(record) {
  const multi = Boolean(record.props.MultiLine);
  record.el = document.createElement(multi ? 'textarea' : 'input');
  record.el.className = 'field';
  record.multi = multi;
  record.editSeq = 0;
  record.selMoved = false;
  record.agentSel = null;
  record.selPending = false;
  if (!multi) record.el.type = 'text';
  record.el.spellcheck = false;
  record.el.autocomplete = 'off';
  record.el.addEventListener('input', () => {
    if (keyMode(record)) return;
    const text = record.el.value;
    const caret = charOffset(text, record.el.selectionStart);
    record.editSeq = sendEvent(record.form, 'change', record, { text, caret });
  });
  record.el.addEventListener('beforeinput', (e) => {
    if (!keyMode(record)) return;
    e.preventDefault();
    const { start, end } = selectionOf(record.el);
    const edit = editFor(e, record.el.value, start, end, Boolean(record.props.PasswordChar));
    if (!edit) return;
    // While keys are on their way the box still shows the text before them: the agent's own
    // caret, where the last of them left it, is the place for the next, unless the person
    // moved it since.
    const placed = record.selMoved || !(record.editSeq > settledSeq());
    record.selMoved = false;
    const at = placed ? { sel_start: edit.start, sel_length: edit.end - edit.start } : {};
    if (edit.type === 'delete') {
      record.editSeq = sendEvent(record.form, 'delete', record, at);
      return;
    }
    edit.keys.forEach((key, i) => {
      record.editSeq = sendEvent(record.form, 'key', record, i === 0 ? Object.assign({ key }, at) : { key });
    });
  });
  // The person moves the caret or selection here; the next key carries where it is.
  const moved = () => {
    record.selMoved = true;
    record.selPending = false;
  };
  record.el.addEventListener('mousedown', moved);
  record.el.addEventListener('keydown', (e) => {
    if (MOVING_KEYS.has(e.key) || ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 'a')) moved();
  });
}

// Puts the agent's caret and selection on the box.
function placeCaret(record) {
  const el = record.el;
  if (document.activeElement !== el) return;
  const text = el.value;
  const start = utf16Offset(text, Number(record.props.SelStart || 0));
  const end = utf16Offset(text, Number(record.props.SelStart || 0) + Number(record.props.SelLength || 0));
  try {
    el.setSelectionRange(start, end);
  } catch (e) {
    // Some input types have no selection.
  }
  record.selPending = false;
}

// The agent's text, unless the person's latest edit has not reached it yet. In a key-mode box
// the agent's caret and selection are shown when the agent moved them (a key typed, a text
// set, a whole password selected for another try); otherwise the person's stay.
export function syncText(record) {
  const el = record.el;
  const p = record.props;
  const text = String(p.Text || '');
  const focused = document.activeElement === el;
  const agentSel = `${text}\u0000${p.SelStart}\u0000${p.SelLength}`;
  if (keyMode(record) && agentSel !== record.agentSel) {
    record.agentSel = agentSel;
    record.selPending = true;
  }
  // The box's own edits still on their way: what the agent shows is older than they are,
  // whether or not the person is still in the box.
  if (record.editSeq > settledSeq()) return;
  if (el.value !== text) {
    el.value = text;
    if (focused) placeCaret(record);
  } else if (focused && keyMode(record) && record.selPending) {
    placeCaret(record);
  }
}

// The agent moved the focus to this box: it shows the agent's selection.
export function focusedByAgent(record) {
  if (record.kind === 'TextBox' && record.el && keyMode(record) && record.selPending) placeCaret(record);
}

function renderTextBox(record, p) {
  const el = record.el;
  if (Boolean(p.MultiLine) !== record.multi) {
    replaceTextBox(record);
    return;
  }
  if (!record.multi) el.type = p.PasswordChar ? 'password' : 'text';
  // A key-mode box leaves the limit to the agent, which knows what a key over a selection does.
  if (Number(p.MaxLength) > 0 && !keyMode(record)) {
    el.maxLength = Number(p.MaxLength);
  } else {
    el.removeAttribute('maxlength');
  }
  el.readOnly = Boolean(p.Locked);
  syncText(record);
}

// A text box that became (or stopped being) multi-line is made anew.
function replaceTextBox(record) {
  const old = record.el;
  makeTextBox(record);
  adopt(record);
  old.replaceWith(record.el);
  renderControl(record);
}

// ---- Lists

function makeComboBox(record) {
  if (Number(record.props.Style) === 2) {
    record.el = document.createElement('select');
    record.el.className = 'field';
    record.el.addEventListener('change', () => {
      sendEvent(record.form, 'select', record, { list_index: record.el.selectedIndex });
    });
    return;
  }
  // An editable combo: free text with the items offered.
  record.el = document.createElement('input');
  record.el.className = 'field';
  record.el.type = 'text';
  record.list = document.createElement('datalist');
  record.list.id = `list-${record.form.name}-${record.key}`.replace(/[^A-Za-z0-9_-]/g, '_');
  record.el.setAttribute('list', record.list.id);
  document.body.appendChild(record.list);
  record.editSeq = 0;
  record.el.addEventListener('input', () => {
    const text = record.el.value;
    record.editSeq = sendEvent(record.form, 'change', record, { text });
  });
}

function renderComboBox(record, p) {
  const el = record.el;
  setOptions(record, p.List || []);
  if (record.list) {
    const editing = record.editSeq > settledSeq();
    if (!editing && el.value !== (p.Text || '')) el.value = p.Text || '';
  } else {
    el.selectedIndex = Number(p.ListIndex);
  }
}

function makeListBox(record) {
  record.el = document.createElement('div');
  record.el.className = 'listbox';
  record.el.tabIndex = 0;
  record.el.setAttribute('role', 'listbox');
  const itemIndex = (e) => {
    const item = e.target.closest('.item');
    return item ? Number(item.dataset.index) : -1;
  };
  record.el.addEventListener('click', (e) => {
    const index = itemIndex(e);
    if (index >= 0 && e.detail < 2) sendEvent(record.form, 'click', record, { list_index: index });
  });
  record.el.addEventListener('dblclick', (e) => {
    const index = itemIndex(e);
    if (index >= 0) sendEvent(record.form, 'dblclick', record, { list_index: index });
  });
  // The arrows, Home, End and the page keys move the selection as in a Windows list box;
  // each move is a pick, as a click is.
  record.el.addEventListener('keydown', (e) => {
    const count = record.el.children.length;
    if (!count || e.altKey || e.ctrlKey || e.metaKey) return;
    const at = Number(record.props.ListIndex);
    const page = Math.max(1, Math.floor(record.el.clientHeight / (record.el.children[0].offsetHeight || 1)) - 1);
    const moves = {
      ArrowDown: at + 1,
      ArrowUp: at < 0 ? 0 : at - 1,
      Home: 0,
      End: count - 1,
      PageDown: at + page,
      PageUp: at - page,
    };
    if (!(e.key in moves)) return;
    e.preventDefault();
    e.stopPropagation();
    const next = Math.min(count - 1, Math.max(0, moves[e.key]));
    if (next === at) return;
    record.props.ListIndex = next;
    renderListBox(record, record.props);
    sendEvent(record.form, 'click', record, { list_index: next });
  });
}

function renderListBox(record, p) {
  const el = record.el;
  setOptions(record, p.List || []);
  const selected = Number(p.ListIndex);
  for (const item of el.children) {
    const on = Number(item.dataset.index) === selected;
    item.classList.toggle('selected', on);
    item.setAttribute('aria-selected', on ? 'true' : 'false');
  }
  const chosen = el.children[selected];
  // The focus stays on the list; a screen reader reads the item selected.
  if (chosen) el.setAttribute('aria-activedescendant', chosen.id);
  else el.removeAttribute('aria-activedescendant');
  if (chosen && typeof chosen.scrollIntoView === 'function') chosen.scrollIntoView({ block: 'nearest' });
}

function setOptions(record, items) {
  const joined = items.join('\n');
  if (record.itemsJoined === joined) return;
  record.itemsJoined = joined;
  if (record.kind === 'ListBox') {
    record.el.replaceChildren(
      ...items.map((text, index) => {
        const item = document.createElement('div');
        item.className = 'item';
        item.id = elementId(record, `item${index}`);
        item.dataset.index = String(index);
        item.setAttribute('role', 'option');
        item.textContent = text;
        return item;
      }),
    );
  } else {
    const target = record.list || record.el;
    target.replaceChildren(
      ...items.map((text) => {
        const option = document.createElement('option');
        option.textContent = text;
        if (record.list) option.value = text;
        return option;
      }),
    );
  }
}

// ---- Check boxes, option buttons and frames

function makeCheck(record) {
  record.el = document.createElement('label');
  record.el.className = 'check';
  record.input = document.createElement('input');
  record.input.type = record.kind === 'CheckBox' ? 'checkbox' : 'radio';
  record.caption = document.createElement('span');
  record.el.append(record.input, record.caption);
  record.el.addEventListener('click', (e) => {
    // The agent decides what the click does; the box shows its answer.
    e.preventDefault();
    if (!record.input.disabled) sendEvent(record.form, 'click', record);
  });
}

function renderCheckBox(record, p) {
  setCaption(record.caption, p.Caption);
  record.input.checked = Number(p.Value) === 1;
  record.input.indeterminate = Number(p.Value) === 2;
}

function renderOptionButton(record, p) {
  setCaption(record.caption, p.Caption);
  record.input.checked = Boolean(p.Value);
}

function makeFrame(record) {
  record.el = document.createElement('div');
  record.el.className = 'frame';
  record.el.setAttribute('role', 'group');
  record.caption = document.createElement('span');
  record.caption.className = 'caption';
  record.caption.id = elementId(record, 'caption');
  record.el.appendChild(record.caption);
}

function renderFrame(record, p) {
  setCaption(record.caption, p.Caption);
  if (String(p.Caption || '').trim()) {
    record.el.setAttribute('aria-labelledby', record.caption.id);
  } else {
    record.el.removeAttribute('aria-labelledby');
  }
}

// ---- The table of kinds; `tabs` says whether the kind takes a place in the tab order.

const KINDS = {
  Label: { make: makeLabel, render: renderLabel, tabs: false },
  Button: { make: makeButton, render: renderButton, tabs: true },
  TextBox: { make: makeTextBox, render: renderTextBox, tabs: true },
  ComboBox: { make: makeComboBox, render: renderComboBox, tabs: true },
  ListBox: { make: makeListBox, render: renderListBox, tabs: true },
  CheckBox: { make: makeCheck, render: renderCheckBox, tabs: true },
  OptionButton: { make: makeCheck, render: renderOptionButton, tabs: true },
  Frame: { make: makeFrame, render: renderFrame, tabs: false },
};

// Ties a freshly made element to its record: lookups, and focus moves reported to the agent.
function adopt(record) {
  record.el.classList.add('control');
  record.el.dataset.control = record.key;
  page.records.set(record.el, record);
  if (record.input) page.records.set(record.input, record);
  (record.input || record.el).addEventListener('focus', () => {
    // Only controls that take the focus in the form tell the agent (a link label does not).
    if (page.programmaticFocus || page.ended || !KINDS[record.kind].tabs) return;
    // The person came in (Tab, a click): the browser's selection is theirs.
    record.selPending = false;
    sendEvent(record.form, 'focus', record);
    record.form.knownActive = record.key;
  });
}

// The record of a control the agent reported: `c` is its snapshot (key, name, index, kind, props).
export function makeControl(form, c) {
  const record = { form, key: c.key, name: c.name, index: c.index, kind: c.kind, props: c.props };
  const kind = KINDS[c.kind];
  if (!kind) return record;
  kind.make(record);
  adopt(record);
  return record;
}

// Shows the record's properties on its element: what every kind shares, then its own.
export function renderControl(record) {
  const el = record.el;
  const kind = KINDS[record.kind];
  if (!el || !kind) return;
  const p = record.props;
  const form = record.form;
  const parent = p.Container ? form.controls.get(p.Container) : null;
  const pinned = form.pinned === record.key;
  let parentEl = parent && parent.el ? parent.el : form.surface;
  if (pinned) parentEl = form.footer;
  if (el.parentNode !== parentEl) parentEl.appendChild(el);

  el.hidden = !p.Visible;
  setStyle(el, 'left', px(p.Left));
  setStyle(el, 'top', pinned ? '0px' : px(p.Top));
  setStyle(el, 'width', px(p.Width));
  setStyle(el, 'height', px(p.Height));
  setStyle(el, 'backgroundColor', p.BackColor || '');
  setStyle(el, 'color', p.ForeColor ? readableColor(p.ForeColor, p.BackColor || form.props.BackColor || FORM_BACK) : '');
  setStyle(el, 'fontSize', `${Number(p.FontSize || 8.25)}pt`);
  setStyle(el, 'fontWeight', p.FontBold ? 'bold' : '');
  setStyle(el, 'textDecoration', p.FontUnderline ? 'underline' : '');
  if (el.title !== (p.ToolTipText || '')) el.title = p.ToolTipText || '';
  const cursor = cursorOf(p.MousePointer, p.MouseIcon);
  setStyle(el, 'cursor', cursor);
  const enabled = Boolean(p.Enabled) && !(parent && parent.props.Enabled === false);
  el.classList.toggle('disabled', !enabled);
  const focusable = record.input || el;
  if ('disabled' in focusable) focusable.disabled = !enabled;
  // Every control that takes the focus is a tab stop; Tab itself moves by TabIndex (access.js).
  if (kind.tabs) focusable.tabIndex = 0;

  kind.render(record, p, cursor);
}
