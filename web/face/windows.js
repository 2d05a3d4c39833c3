// Forms and message boxes: the face drawn in the page, every other form as a window with a
// title bar, message boxes as small windows, and the modal stack that lays them over one
// another and decides which one takes the keyboard.
import { focusedByAgent } from './controls.js';
import { cursorOf, TWIPS_PER_PX } from './draw.js';
import { allTakenUp, post, sendEvent } from './link.js';
import { focusQuietly, page } from './page.js';

// Room a dialog's frame and title bar take from its outer size.
const WINDOW_CHROME_PX = { width: 4, height: 24 };

// ---- Forms

export function makeForm(name, isFace) {
  // knownActive: the control the agent's focus is known to be on (followed here, or reported).
  const form = { name, props: {}, controls: new Map(), isFace, root: null, surface: null, knownActive: null };
  form.surface = document.createElement('div');
  form.surface.className = 'form';
  if (isFace) {
    form.root = form.surface;
    page.faceEl.appendChild(form.root);
    return form;
  }
  form.root = document.createElement('div');
  form.root.className = 'window';
  form.root.setAttribute('role', 'dialog');
  form.root.hidden = true;
  const title = document.createElement('div');
  title.className = 'title';
  form.titleText = document.createElement('span');
  form.titleText.className = 'text';
  const close = document.createElement('button');
  close.type = 'button';
  close.textContent = '\u00d7';
  close.title = 'Close';
  close.addEventListener('click', () => sendEvent(form, 'close', null));
  title.append(form.titleText, close);
  form.titleText.id = `tw-title-${name}`.replace(/[^A-Za-z0-9_-]/g, '_');
  form.root.setAttribute('aria-labelledby', form.titleText.id);
  // A window taller than the page scrolls its body; its title and the band that holds its
  // default button (OK, Cancel …) stay in view.
  form.scroller = document.createElement('div');
  form.scroller.className = 'scroller';
  form.scroller.appendChild(form.surface);
  form.footer = document.createElement('div');
  form.footer.className = 'footer';
  form.footer.hidden = true;
  form.pinned = null;
  form.root.append(title, form.scroller, form.footer);
  page.windowsEl.appendChild(form.root);
  return form;
}

// The control a window keeps in view below its scrolling body: the outermost container of its
// default button, when that stands at the bottom of the form.
function pinnedControl(form) {
  const records = [...form.controls.values()];
  let record = records.find((r) => r.kind === 'Button' && r.props.Default && r.props.Visible);
  if (!record) return null;
  while (record.props.Container && form.controls.get(record.props.Container)) {
    record = form.controls.get(record.props.Container);
  }
  const top = Number(record.props.Top || 0);
  const below = records.some(
    (r) => r !== record && !r.props.Container && r.props.Visible && r.kind !== 'Timer' && Number(r.props.Top || 0) > top,
  );
  return below ? null : record;
}

export function renderForm(form) {
  const p = form.props;
  const chrome = form.isFace ? { width: 0, height: 0 } : WINDOW_CHROME_PX;
  const height = Math.max(Number(p.Height || 0) / TWIPS_PER_PX - chrome.height, 0);
  form.surface.style.width = `${Math.max(Number(p.Width || 0) / TWIPS_PER_PX - chrome.width, 0)}px`;
  form.surface.style.height = `${height}px`;
  if (!form.isFace) {
    const room = window.innerHeight - WINDOW_CHROME_PX.height - 8;
    const pinned = height > room ? pinnedControl(form) : null;
    form.pinned = pinned ? pinned.key : null;
    form.footer.hidden = !pinned;
    if (pinned) {
      const top = Number(pinned.props.Top || 0) / TWIPS_PER_PX;
      form.surface.style.height = `${top}px`;
      form.footer.style.width = form.surface.style.width;
      form.footer.style.height = `${Math.max(height - top, Number(pinned.props.Height || 0) / TWIPS_PER_PX)}px`;
    }
  }
  if (p.BackColor) form.surface.style.backgroundColor = p.BackColor;
  form.surface.classList.toggle('busy', Number(p.MousePointer) === 11);
  form.surface.style.cursor = cursorOf(p.MousePointer, '');
  if (form.isFace) {
    form.root.hidden = false;
  } else {
    form.root.hidden = !p.Visible;
    form.titleText.textContent = p.Caption || '';
    form.root.setAttribute('aria-label', p.Caption || form.name);
  }
}

export function removeForm(form) {
  form.root.remove();
}

// The form that takes the keyboard: the modal form on top, else the face.
export function inputForm() {
  const top = page.modal.length ? page.modal[page.modal.length - 1] : null;
  if (top === '') return null;
  return page.forms.get(top || page.faceName) || null;
}

// The control the agent focused, focused here too when the agent moved the focus itself (a
// window that opens focuses its first control in tab order; a handler sends the focus
// elsewhere). Only while this page has the keyboard, and only from a snapshot that reflects
// every event the page sent: an older one would pull the person back to a control the keys
// already left. The person's own moves reach the agent as focus events, so an active control
// the page already knows of is not forced on it again (a link label, which the agent gives no
// focus, keeps it), unless the focus is nowhere in the form (a message box closed).
export function followActiveControl(form) {
  const key = form.props.ActiveControl;
  if (!key || form !== inputForm() || !document.hasFocus() || !allTakenUp()) return;
  const focused = document.activeElement;
  const inForm = Boolean(focused) && focused !== form.root && form.root.contains(focused);
  if (key === form.knownActive && inForm) return;
  const record = form.controls.get(key);
  const target = record && (record.input || record.el);
  if (!target || target.hidden) return;
  form.knownActive = key;
  if (focused === target) return;
  focusQuietly(target);
  focusedByAgent(record);
}

// The modal stack, bottom first: forms by name, message boxes as "". Each modal window goes
// above the one before; a backdrop keeps input from everything below the top one.
export function layoutWindows() {
  const { modal, boxes, windowsEl } = page;
  for (const form of page.forms.values()) {
    if (!form.isFace) form.root.setAttribute('aria-modal', modal.includes(form.name) ? 'true' : 'false');
  }
  let backdrop = windowsEl.querySelector(':scope > .backdrop');
  if (!backdrop) {
    backdrop = document.createElement('div');
    backdrop.className = 'backdrop';
    windowsEl.prepend(backdrop);
  }
  for (const form of page.forms.values()) {
    if (!form.isFace) form.root.style.zIndex = '5';
  }
  let boxIndex = 0;
  let topZ = 0;
  modal.forEach((name, i) => {
    const z = 10 + 2 * i;
    let el = null;
    if (name === '') {
      const box = boxes[boxIndex];
      boxIndex += 1;
      el = box ? boxEls.get(box.id) : null;
    } else {
      const form = page.forms.get(name);
      el = form && !form.isFace ? form.root : null;
    }
    if (el) el.style.zIndex = String(z);
    topZ = z;
  });
  backdrop.hidden = modal.length === 0;
  backdrop.style.zIndex = String(topZ - 1);
  // Nothing underneath the top window takes the keyboard either.
  page.faceEl.inert = modal.length > 0;
}

// ---- Message boxes

const ICON_GLYPHS = { critical: '\u00d7', question: '?', exclamation: '!', information: 'i' };
const boxEls = new Map(); // message box id → element

export function renderBoxes() {
  const { boxes } = page;
  const present = new Set(boxes.map((box) => box.id));
  for (const [id, el] of boxEls) {
    if (!present.has(id)) {
      el.remove();
      boxEls.delete(id);
    }
  }
  boxes.forEach((box, i) => {
    let el = boxEls.get(box.id);
    if (!el) {
      el = makeBox(box);
      boxEls.set(box.id, el);
      page.windowsEl.appendChild(el);
      const first = el.querySelector('button.default') || el.querySelector('button');
      if (first) first.focus();
    }
    el.inert = i !== boxes.length - 1;
  });
}

function makeBox(box) {
  const el = document.createElement('div');
  el.className = 'window msgbox';
  el.setAttribute('role', 'alertdialog');
  el.setAttribute('aria-label', box.title);
  el.dataset.box = String(box.id);
  const title = document.createElement('div');
  title.className = 'title';
  const titleText = document.createElement('span');
  titleText.className = 'text';
  titleText.textContent = box.title;
  title.appendChild(titleText);
  const body = document.createElement('div');
  body.className = 'body';
  if (box.icon) {
    const icon = document.createElement('div');
    icon.className = `icon ${box.icon}`;
    icon.textContent = ICON_GLYPHS[box.icon] || '';
    icon.setAttribute('aria-hidden', 'true');
    body.appendChild(icon);
  }
  const text = document.createElement('div');
  text.className = 'text';
  text.textContent = box.text;
  body.appendChild(text);
  const buttons = document.createElement('div');
  buttons.className = 'buttons';
  let answered = false;
  const answer = (value) => {
    if (answered) return;
    answered = true;
    for (const b of buttons.children) b.disabled = true;
    post('answer', { box: box.id, answer: value });
  };
  for (const button of box.buttons) {
    const b = document.createElement('button');
    b.type = 'button';
    b.className = 'button';
    b.textContent = button.caption;
    b.dataset.answer = String(button.answer);
    if (button.answer === box.default) b.classList.add('default');
    b.addEventListener('click', () => answer(button.answer));
    buttons.appendChild(b);
  }
  el.addEventListener('keydown', (e) => {
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      answer(box.dismiss);
    }
  });
  el.append(title, body, buttons);
  return el;
}
