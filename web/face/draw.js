// Small drawing helpers: twips to pixels, captions with access keys, mouse pointers and the
// character counting that the agent's carets use.
export const TWIPS_PER_PX = 15;

export const px = (twips) => `${Math.round(Number(twips || 0) / TWIPS_PER_PX)}px`;
// Whether the form listens to that user action on the control ("Click", "KeyPress" …).
export const hasEvent = (record, name) => String(record.props.Events || '').split(' ').includes(name);
export const codePoints = (text) => Array.from(text || '');
export const utf16Offset = (text, chars) => codePoints(text).slice(0, Math.max(chars, 0)).join('').length;
export const charOffset = (text, utf16) => codePoints(String(text).slice(0, utf16)).length;

// A caption with access keys: "&Cancel" underlines the C, "&&" is one "&".
export function setCaption(el, text) {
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
export function cursorOf(pointer, icon) {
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
