// The face of a Tarnwick control. It draws the control's forms from the snapshots the agent
// pushes over server-sent events and posts what the person does back through the agent's one
// command endpoint. It knows no form of the system: every form, dialog and message box is
// drawn from its properties alone (positions in twips, 15 to a pixel).
'use strict';

(() => {
  const TWIPS_PER_PX = 15;
  // Room a dialog's frame and title bar take from its outer size.
  const WINDOW_CHROME_PX = { width: 4, height: 24 };

  const instance = metaContent('tarnwick-instance');
  const token = metaContent('tarnwick-token');
  const faceEl = document.getElementById('face');
  const windowsEl = document.getElementById('windows');
  const noticeEl = document.getElementById('notice');
  const endedEl = document.getElementById('ended');

  const forms = new Map(); // form name → form record
  const records = new WeakMap(); // element → control record
  const boxEls = new Map(); // message box id → element
  let faceName = null;
  let modal = [];
  let boxes = [];
  let applied = 0; // the last event the agent took up
  let lastSeq = 0; // the last event sent
  const rejected = new Set(); // events the agent refused: they will never be taken up
  let ended = false;
  let saidGoodbye = false;
  let programmaticFocus = false;
  let events = null;

  function metaContent(name) {
    const el = document.querySelector(`meta[name="${name}"]`);
    return el ? el.content : '';
  }

  // ---- Talking to the agent

  // One request at a time: the agent takes the person's actions in the order they were made
  // (parallel requests could overtake one another on their way).
  let sending = Promise.resolve();

  function post(command, fields) {
    const body = JSON.stringify(Object.assign({ instance, token, command }, fields || {}));
    sending = sending
      .then(() =>
        fetch('/api/command', {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body,
        }),
      )
      .then(async (response) => {
        if (!response.ok) {
          let message = response.statusText;
          try {
            message = (await response.json()).error || message;
          } catch (e) {
            // not JSON
          }
          console.warn(`tarnwick: "${command}" refused (${response.status}): ${message}`);
          if (fields && fields.seq) {
            rejected.add(fields.seq);
            reconcile();
          }
        }
      })
      .catch((error) => console.warn('tarnwick: the agent cannot be reached', error));
    return sending;
  }

  // A user event on a form (and control); returns its sequence number.
  function sendEvent(form, type, control, fields) {
    lastSeq += 1;
    const body = Object.assign({ seq: lastSeq, form: form.name, type }, fields || {});
    if (control) {
      body.control = control.name;
      body.index = control.index;
    }
    post('event', body);
    // For whoever watches the page (the browser tests): events sent and taken up.
    document.body.dataset.sent = String(lastSeq);
    return lastSeq;
  }

  // The last event after which nothing is on its way: taken up or refused.
  function settledSeq() {
    let seq = applied;
    while (rejected.has(seq + 1)) seq += 1;
    return seq;
  }

  // The page is going away or has finished: the agent tears the control down.
  function goodbye() {
    if (saidGoodbye) return;
    saidGoodbye = true;
    const body = JSON.stringify({ instance, token, command: 'close' });
    if (!navigator.sendBeacon('/api/command', new Blob([body], { type: 'text/plain' }))) {
      fetch('/api/command', { method: 'POST', body, keepalive: true }).catch(() => {});
    }
    if (events) events.close();
  }

  // ---- Small helpers

  const px = (twips) => `${Math.round(Number(twips || 0) / TWIPS_PER_PX)}px`;
  const hasEvent = (record, name) => String(record.props.Events || '').split(' ').includes(name);
  const codePoints = (text) => Array.from(text || '');
  const utf16Offset = (text, chars) => codePoints(text).slice(0, Math.max(chars, 0)).join('').length;
  const charOffset = (text, utf16) => codePoints(String(text).slice(0, utf16)).length;

  // A caption with access keys: "&Cancel" underlines the C, "&&" is one "&".
  function setCaption(el, text) {
    const nodes = [];
    let plain = '';
    const s = String(text || '');
    for (let i = 0; i < s.length; i += 1) {
      if (s[i] === '&' && i + 1 < s.length) {
        i += 1;
        if (s[i] === '&') {
          plain += '&';
          continue;
        }
        if (plain) nodes.push(document.createTextNode(plain));
        plain = '';
        const u = document.createElement('u');
        u.textContent = s[i];
        nodes.push(u);
        continue;
      }
      plain += s[i];
    }
    if (plain) nodes.push(document.createTextNode(plain));
    el.replaceChildren(...nodes);
  }

  // Mouse pointers by number; 99 shows the control's own cursor (the hand of a link).
  function cursorOf(pointer, icon) {
    switch (Number(pointer)) {
      case 1:
        return 'default';
      case 2:
        return 'crosshair';
      case 3:
        return 'text';
      case 11:
        return 'wait';
      case 12:
        return 'not-allowed';
      case 13:
        return 'progress';
      case 15:
        return 'move';
      case 99:
        return icon === 'HAND_CURSOR' ? 'pointer' : 'default';
      default:
        return '';
    }
  }

  // ---- Forms

  function makeForm(name, isFace) {
    const form = { name, props: {}, controls: new Map(), isFace, root: null, surface: null };
    form.surface = document.createElement('div');
    form.surface.className = 'form';
    if (isFace) {
      form.root = form.surface;
      faceEl.appendChild(form.root);
    } else {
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
      form.root.append(title, form.surface);
      windowsEl.appendChild(form.root);
    }
    return form;
  }

  function renderForm(form) {
    const p = form.props;
    const chrome = form.isFace ? { width: 0, height: 0 } : WINDOW_CHROME_PX;
    form.surface.style.width = `${Math.max(Number(p.Width || 0) / TWIPS_PER_PX - chrome.width, 0)}px`;
    form.surface.style.height = `${Math.max(Number(p.Height || 0) / TWIPS_PER_PX - chrome.height, 0)}px`;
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

  function removeForm(form) {
    form.root.remove();
  }

  // The form that takes the keyboard: the modal form on top, else the face.
  function inputForm() {
    const top = modal.length ? modal[modal.length - 1] : null;
    if (top === '') return null;
    return forms.get(top || faceName) || null;
  }

  // The control the server focused, focused here too while this page has the keyboard and
  // the agent has taken up every event sent (else a stale focus would pull the person back).
  function followActiveControl(form) {
    const key = form.props.ActiveControl;
    if (!key || form !== inputForm() || !document.hasFocus() || settledSeq() < lastSeq) return;
    const record = form.controls.get(key);
    const target = record && (record.input || record.el);
    if (!target || document.activeElement === target || target.hidden) return;
    programmaticFocus = true;
    try {
      target.focus({ preventScroll: true });
    } finally {
      programmaticFocus = false;
    }
  }

  // ---- Controls

  function makeControl(form, c) {
    const record = { form, key: c.key, name: c.name, index: c.index, kind: c.kind, props: {} };
    record.props = c.props;
    switch (c.kind) {
      case 'Label':
        makeLabel(record);
        break;
      case 'Button':
        makeButton(record);
        break;
      case 'TextBox':
        makeTextBox(record);
        break;
      case 'ComboBox':
        makeComboBox(record);
        break;
      case 'ListBox':
        makeListBox(record);
        break;
      case 'CheckBox':
      case 'OptionButton':
        makeCheck(record);
        break;
      case 'Frame':
        makeFrame(record);
        break;
      default:
        // Timers and anything unknown have nothing to show.
        return record;
    }
    record.el.classList.add('control');
    record.el.dataset.control = record.key;
    records.set(record.el, record);
    if (record.input) records.set(record.input, record);
    const focusTarget = record.input || record.el;
    focusTarget.addEventListener('focus', () => {
      if (!programmaticFocus && !ended) sendEvent(form, 'focus', record);
    });
    return record;
  }

  function makeLabel(record) {
    record.el = document.createElement('div');
    record.el.className = 'label';
    record.el.addEventListener('click', (e) => {
      // The second click of a double-click is the double-click.
      if (e.detail < 2 && hasEvent(record, 'Click')) sendEvent(record.form, 'click', record);
    });
    record.el.addEventListener('dblclick', () => {
      if (hasEvent(record, 'DblClick')) sendEvent(record.form, 'dblclick', record);
    });
  }

  function makeButton(record) {
    record.el = document.createElement('button');
    record.el.type = 'button';
    record.el.className = 'button';
    record.el.addEventListener('click', () => sendEvent(record.form, 'click', record));
  }

  // A text box whose keys the form examines (a KeyPress handler) or that holds a password
  // sends each key and shows what the agent made of it; others send their whole text.
  const keyMode = (record) => Boolean(record.props.PasswordChar) || hasEvent(record, 'KeyPress');

  function makeTextBox(record) {
    const multi = Boolean(record.props.MultiLine);
    record.el = document.createElement(multi ? 'textarea' : 'input');
    record.el.className = 'field';
    record.multi = multi;
    record.editSeq = 0;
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
      let keys = [];
      if (e.inputType === 'deleteContentBackward') {
        keys = [8];
      } else if (e.inputType === 'insertLineBreak') {
        keys = [13];
      } else if (e.inputType.startsWith('insert')) {
        let text = e.data;
        if (text == null && e.dataTransfer) text = e.dataTransfer.getData('text/plain');
        keys = codePoints(text || '')
          .map((ch) => ch.codePointAt(0))
          .filter((code) => code >= 32 && code < 127);
      }
      for (const key of keys) record.editSeq = sendEvent(record.form, 'key', record, { key });
    });
    // Typing goes where the agent's caret is: keep it in sight.
    const showCaret = () => {
      if (keyMode(record)) placeCaret(record);
    };
    record.el.addEventListener('mouseup', showCaret);
    record.el.addEventListener('keyup', showCaret);
  }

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
  }

  // The agent's text, unless the person's latest edit has not reached it yet.
  function syncText(record) {
    const el = record.el;
    const text = String(record.props.Text || '');
    const focused = document.activeElement === el;
    if (focused && record.editSeq > settledSeq()) return;
    if (el.value !== text) {
      el.value = text;
      if (focused) placeCaret(record);
    } else if (focused && keyMode(record) && record.editSeq > 0) {
      placeCaret(record);
    }
  }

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
  }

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

  function makeFrame(record) {
    record.el = document.createElement('div');
    record.el.className = 'frame';
    record.caption = document.createElement('span');
    record.caption.className = 'caption';
    record.el.appendChild(record.caption);
  }

  function setOptions(record, items) {
    const joined = items.join('\n');
    if (record.itemsJoined === joined) return false;
    record.itemsJoined = joined;
    if (record.kind === 'ListBox') {
      record.el.replaceChildren(
        ...items.map((text, index) => {
          const item = document.createElement('div');
          item.className = 'item';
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
    return true;
  }

  function renderControl(record) {
    const el = record.el;
    if (!el) return;
    const p = record.props;
    const form = record.form;
    const parent = p.Container ? form.controls.get(p.Container) : null;
    const parentEl = parent && parent.el ? parent.el : form.surface;
    if (el.parentNode !== parentEl) parentEl.appendChild(el);

    el.hidden = !p.Visible;
    el.style.left = px(p.Left);
    el.style.top = px(p.Top);
    el.style.width = px(p.Width);
    el.style.height = px(p.Height);
    el.style.color = p.ForeColor || '';
    el.style.backgroundColor = p.BackColor || '';
    el.style.fontSize = `${Number(p.FontSize || 8.25)}pt`;
    el.style.fontWeight = p.FontBold ? 'bold' : '';
    el.style.textDecoration = p.FontUnderline ? 'underline' : '';
    el.title = p.ToolTipText || '';
    const cursor = cursorOf(p.MousePointer, p.MouseIcon);
    el.style.cursor = cursor;
    const enabled = Boolean(p.Enabled) && !(parent && parent.props.Enabled === false);
    el.classList.toggle('disabled', !enabled);
    const focusable = record.input || el;
    if ('disabled' in focusable) focusable.disabled = !enabled;
    if (Number(p.TabIndex) >= 0 && record.kind !== 'Label' && record.kind !== 'Frame') {
      focusable.tabIndex = Number(p.TabIndex) + 1;
    }

    switch (record.kind) {
      case 'Label':
        el.textContent = p.Caption || '';
        el.style.textAlign = ['left', 'right', 'center'][Number(p.Alignment)] || 'left';
        el.classList.toggle('link', hasEvent(record, 'Click') && !cursor);
        break;
      case 'Button':
        setCaption(el, p.Caption);
        el.classList.toggle('default', Boolean(p.Default));
        break;
      case 'TextBox':
        if (Boolean(p.MultiLine) !== record.multi) {
          replaceTextBox(record);
          return;
        }
        if (!record.multi) el.type = p.PasswordChar ? 'password' : 'text';
        if (Number(p.MaxLength) > 0) {
          el.maxLength = Number(p.MaxLength);
        } else {
          el.removeAttribute('maxlength');
        }
        el.readOnly = Boolean(p.Locked);
        syncText(record);
        break;
      case 'ComboBox': {
        setOptions(record, p.List || []);
        if (record.list) {
          const editing = document.activeElement === el && record.editSeq > settledSeq();
          if (!editing && el.value !== (p.Text || '')) {
            el.value = p.Text || '';
          }
        } else {
          el.selectedIndex = Number(p.ListIndex);
        }
        break;
      }
      case 'ListBox': {
        setOptions(record, p.List || []);
        const selected = Number(p.ListIndex);
        for (const item of el.children) {
          const on = Number(item.dataset.index) === selected;
          item.classList.toggle('selected', on);
          item.setAttribute('aria-selected', on ? 'true' : 'false');
        }
        const chosen = el.children[selected];
        if (chosen && typeof chosen.scrollIntoView === 'function') chosen.scrollIntoView({ block: 'nearest' });
        break;
      }
      case 'CheckBox':
        setCaption(record.caption, p.Caption);
        record.input.checked = Number(p.Value) === 1;
        record.input.indeterminate = Number(p.Value) === 2;
        break;
      case 'OptionButton':
        setCaption(record.caption, p.Caption);
        record.input.checked = Boolean(p.Value);
        break;
      case 'Frame':
        setCaption(record.caption, p.Caption);
        break;
      default:
        break;
    }
  }

  // A text box that became (or stopped being) multi-line is made anew.
  function replaceTextBox(record) {
    const old = record.el;
    makeTextBox(record);
    record.el.classList.add('control');
    record.el.dataset.control = record.key;
    records.set(record.el, record);
    record.el.addEventListener('focus', () => {
      if (!programmaticFocus && !ended) sendEvent(record.form, 'focus', record);
    });
    old.replaceWith(record.el);
    renderControl(record);
  }

  // ---- Snapshots

  function applySnapshot(snap) {
    applied = Number(snap.applied || 0);
    modal = snap.modal || [];
    boxes = snap.boxes || [];
    if (faceName === null && snap.forms.length) faceName = snap.forms[0].name;
    const present = new Set();
    for (const f of snap.forms) {
      present.add(f.name);
      let form = forms.get(f.name);
      if (!form) {
        form = makeForm(f.name, f.name === faceName);
        forms.set(f.name, form);
      }
      form.props = f.props;
      for (const c of f.controls) {
        let record = form.controls.get(c.key);
        if (!record || record.kind !== c.kind) {
          if (record && record.el) record.el.remove();
          record = makeControl(form, c);
          form.controls.set(c.key, record);
        }
        record.props = c.props;
      }
      renderForm(form);
      // Every control is drawn again: frames may have arrived after what they hold, and a
      // text box's edit may have been taken up since.
      for (const record of form.controls.values()) renderControl(record);
    }
    for (const [name, form] of forms) {
      if (!present.has(name)) {
        removeForm(form);
        forms.delete(name);
      }
    }
    renderBoxes();
    layoutWindows();
    reconcile();
  }

  // What waited for the agent to take up the person's events: texts and the focus.
  function reconcile() {
    document.body.dataset.applied = String(settledSeq());
    for (const form of forms.values()) {
      for (const record of form.controls.values()) {
        if (record.kind === 'TextBox' && record.el) syncText(record);
      }
    }
    const top = inputForm();
    if (top) followActiveControl(top);
  }

  // The modal stack, bottom first: forms by name, message boxes as "". Each modal window
  // goes above the one before; a backdrop keeps input from everything below the top one.
  function layoutWindows() {
    let backdrop = windowsEl.querySelector(':scope > .backdrop');
    if (!backdrop) {
      backdrop = document.createElement('div');
      backdrop.className = 'backdrop';
      windowsEl.prepend(backdrop);
    }
    for (const form of forms.values()) {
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
        const form = forms.get(name);
        el = form && !form.isFace ? form.root : null;
      }
      if (el) el.style.zIndex = String(z);
      topZ = z;
    });
    backdrop.hidden = modal.length === 0;
    backdrop.style.zIndex = String(topZ - 1);
    // Nothing underneath the top window takes the keyboard either.
    faceEl.inert = modal.length > 0;
  }

  // ---- Message boxes

  const ICON_GLYPHS = { critical: '\u00d7', question: '?', exclamation: '!', information: 'i' };

  function renderBoxes() {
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
        windowsEl.appendChild(el);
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

  // ---- Keys for the whole form: Enter and Escape press its default and cancel buttons.

  document.addEventListener('keydown', (e) => {
    if (ended || (e.key !== 'Enter' && e.key !== 'Escape')) return;
    const target = e.target;
    if (target.closest && target.closest('.msgbox')) return;
    if (e.key === 'Enter' && (target.tagName === 'BUTTON' || target.tagName === 'TEXTAREA')) return;
    const form = inputForm();
    if (!form) return;
    const record = records.get(target) || null;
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
    if (!opened) showBlocked(url.href, notice.name);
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
      showEnded('The control has finished here; you may close this window.');
      goodbye();
    }, 300);
  }

  function showEnded(message) {
    ended = true;
    document.getElementById('ended-text').textContent = message;
    endedEl.hidden = false;
    faceEl.inert = true;
    windowsEl.inert = true;
  }

  // ---- The event stream

  function connect() {
    const query = `instance=${encodeURIComponent(instance)}&token=${encodeURIComponent(token)}`;
    events = new EventSource(`/api/events?${query}`);
    events.addEventListener('snapshot', (e) => applySnapshot(JSON.parse(e.data)));
    events.addEventListener('notice', (e) => {
      const notice = JSON.parse(e.data);
      if (notice.kind === 'open-window') openWindow(notice);
      else if (notice.kind === 'close-browser') closeBrowser();
    });
    events.addEventListener('ended', (e) => {
      const data = JSON.parse(e.data);
      events.close();
      showEnded(
        data.reason
          ? `The control stopped: ${data.reason}`
          : 'The control has been closed. Reload the page to start it again.',
      );
    });
    events.addEventListener('error', () => {
      if (events.readyState === EventSource.CLOSED && !ended) {
        showEnded('The agent no longer runs this control. Reload the page to start it again.');
      }
    });
  }

  window.addEventListener('pagehide', goodbye);
  // A page brought back from the browser's cache has lost its control: start a new one.
  window.addEventListener('pageshow', (e) => {
    if (e.persisted) window.location.reload();
  });

  connect();
})();
