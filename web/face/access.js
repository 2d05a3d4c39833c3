// What a screen reader and the keyboard need beyond the drawing: each field named by the label
// that stands before it, the page's reading order following the screen, and Tab moving by the
// forms' TabIndex, kept inside a modal window.
import { page } from './page.js';

// An element id for a control, unique in the page.
export const elementId = (record, part) =>
  `tw-${record.form.name}-${record.key}${part ? `-${part}` : ''}`.replace(/[^A-Za-z0-9_-]/g, '_');

const box = (p) => {
  const left = Number(p.Left || 0);
  const top = Number(p.Top || 0);
  return { left, top, right: left + Number(p.Width || 0), bottom: top + Number(p.Height || 0) };
};

// Twips a label may overlap the field it stands before, or be apart from it.
const SLACK = 60;
const ROOM_ABOVE = 400;

// The label that names a field: on its row and left of it (the nearest), else just above it.
function labelFor(field, labels) {
  const f = box(field.props);
  let best = null;
  let bestScore = Infinity;
  for (const label of labels) {
    const l = box(label.props);
    let score = Infinity;
    if (l.top < f.bottom && l.bottom > f.top && l.right <= f.left + SLACK) {
      score = f.left - l.right;
    } else if (l.bottom <= f.top + SLACK && f.top - l.bottom < ROOM_ABOVE && l.left < f.right && l.right > f.left) {
      score = 10000 + f.top - l.bottom;
    }
    if (score < bestScore) {
      bestScore = score;
      best = label;
    }
  }
  return best;
}

const NAMED_KINDS = new Set(['TextBox', 'ComboBox', 'ListBox']);

// Ties each field of the form to the label before it, by aria-labelledby.
export function tieLabels(form) {
  const records = [...form.controls.values()].filter((r) => r.el && r.props.Visible);
  const labels = records.filter((r) => r.kind === 'Label' && String(r.props.Caption || '').trim() !== '');
  for (const field of records.filter((r) => NAMED_KINDS.has(r.kind))) {
    const container = field.props.Container || '';
    const label = labelFor(
      field,
      labels.filter((l) => (l.props.Container || '') === container && !l.el.classList.contains('link')),
    );
    const frame = container ? form.controls.get(container) : null;
    if (label) {
      field.el.setAttribute('aria-labelledby', label.el.id);
    } else if (frame && frame.caption && String(frame.props.Caption || '').trim()) {
      // A field alone in a frame is named by the frame's caption ("Select LOS").
      field.el.setAttribute('aria-labelledby', frame.caption.id);
    } else {
      field.el.removeAttribute('aria-labelledby');
    }
    // Else its tooltip names it, or else its name in the form ("txtFileName": "File Name").
    if (!label && !field.el.hasAttribute('aria-labelledby') && !field.props.ToolTipText) {
      field.el.setAttribute('aria-label', nameOf(field.name));
    } else {
      field.el.removeAttribute('aria-label');
    }
  }
}

// A control's name as words: its kind prefix ("txt", "cmb", "lst") dropped, capitals split.
function nameOf(name) {
  return String(name)
    .replace(/^[a-z]+(?=[A-Z0-9])/, '')
    .replace(/([a-z])([A-Z])/g, '$1 $2')
    .trim();
}

// Puts the controls of each container in the order they stand on the screen (top to bottom,
// then left to right), which is the order a screen reader reads them in. Moving an element
// keeps its focus where the browser can (moveBefore); elsewhere the focus is put back.
export function orderByScreen(form) {
  const byParent = new Map();
  for (const record of form.controls.values()) {
    if (!record.el || !record.el.parentNode) continue;
    const parent = record.el.parentNode;
    if (!byParent.has(parent)) byParent.set(parent, []);
    byParent.get(parent).push(record);
  }
  for (const [parent, records] of byParent) {
    const sorted = [...records].sort((a, b) => {
      const pa = box(a.props);
      const pb = box(b.props);
      return pa.top - pb.top || pa.left - pb.left;
    });
    const now = [...parent.children].filter((el) => page.records.has(el));
    if (sorted.every((r, i) => now[i] === r.el)) continue;
    const focused = document.activeElement;
    const selection =
      focused && 'selectionStart' in focused ? [focused.selectionStart, focused.selectionEnd] : null;
    for (const record of sorted) {
      try {
        parent.moveBefore(record.el, null);
      } catch (e) {
        parent.appendChild(record.el);
      }
    }
    if (focused && document.activeElement !== focused && focused.isConnected) {
      page.programmaticFocus = true;
      try {
        focused.focus({ preventScroll: true });
        if (selection) focused.setSelectionRange(selection[0], selection[1]);
      } catch (e) {
        // not a text field
      } finally {
        page.programmaticFocus = false;
      }
    }
  }
}

// The elements Tab stops at in a form, in TabIndex order (the screen's order among equals);
// link-like labels, which the forms give no place in their order, come last.
function tabStops(form) {
  const stops = [];
  for (const record of form.controls.values()) {
    const el = record.input || record.el;
    if (!el || el.tabIndex < 0 || el.disabled || el.getClientRects().length === 0) continue;
    if (el.closest('[hidden]')) continue;
    const link = el.getAttribute('role') === 'link';
    stops.push({ el, tab: link ? Infinity : Number(record.props.TabIndex || 0) });
  }
  const all = [...form.root.querySelectorAll('*')];
  stops.sort((a, b) => (a.tab === b.tab ? 0 : a.tab < b.tab ? -1 : 1) || all.indexOf(a.el) - all.indexOf(b.el));
  return stops.map((s) => s.el);
}

// Tab moves by TabIndex. A modal window keeps the focus, going round; at either end of the
// face in the page the browser takes over from the face's first or last element, so that the
// focus moves on to the rest of the provider's page.
export function tabInForm(e, form, modal) {
  const stops = tabStops(form);
  if (!stops.length) return;
  const at = stops.indexOf(document.activeElement);
  const step = e.shiftKey ? -1 : 1;
  let next = at < 0 ? (e.shiftKey ? stops.length - 1 : 0) : at + step;
  if (next < 0 || next >= stops.length) {
    if (!modal) {
      const inPage = [...form.root.querySelectorAll('[tabindex], input, select, button, textarea')].filter(
        (el) => el.tabIndex >= 0 && !el.disabled && el.getClientRects().length > 0,
      );
      const edge = e.shiftKey ? inPage[0] : inPage[inPage.length - 1];
      if (edge) edge.focus();
      return;
    }
    next = (next + stops.length) % stops.length;
  }
  e.preventDefault();
  stops[next].focus();
}

// Text in a colour too faint on its background to read (the system's grey, pure red on the
// dialog grey) is drawn darker, in the same hue, until it has the contrast text needs (4.5:1).
const MIN_CONTRAST = 4.5;

function rgbOf(color) {
  const hex = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(String(color).trim());
  if (hex) return hex.slice(1, 4).map((h) => parseInt(h, 16));
  const rgb = /^rgba?\((\d+),\s*(\d+),\s*(\d+)/i.exec(String(color).trim());
  return rgb ? rgb.slice(1, 4).map(Number) : null;
}

function luminance([r, g, b]) {
  const lin = (c) => {
    const v = c / 255;
    return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

const contrast = (a, b) => {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
};

export function readableColor(color, background) {
  const fore = rgbOf(color);
  const back = rgbOf(background);
  if (!fore || !back || contrast(fore, back) >= MIN_CONTRAST || luminance(back) < 0.18) return color;
  let shade = fore;
  for (let f = 0.95; f > 0 && contrast(shade, back) < MIN_CONTRAST; f -= 0.05) {
    shade = fore.map((c) => Math.round(c * f));
  }
  return `rgb(${shade.join(', ')})`;
}

// Tab among a message box's buttons, wrapping.
export function tabInBox(e, boxEl) {
  const buttons = [...boxEl.querySelectorAll('button:not(:disabled)')];
  if (!buttons.length) return;
  const at = buttons.indexOf(document.activeElement);
  const next = at < 0 ? 0 : (at + (e.shiftKey ? buttons.length - 1 : 1)) % buttons.length;
  e.preventDefault();
  buttons[next].focus();
}
