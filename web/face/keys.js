// What an edit in a key-mode text box (a password box, or a box whose keys the form examines)
// asks of the agent. Such a box edits nothing itself: each edit the browser is about to make
// becomes the keys a Windows text box would have received, sent with the selection they act
// on, and the box then shows what the agent made of them.
import { codePoints } from './draw.js';

// The characters Windows-1252 places at 0x80–0x9F; the rest of its upper half is Latin-1.
const HIGH_CODES = new Map(
  [
    0x20ac, 0, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160, 0x2039,
    0x0152, 0, 0x017d, 0, 0, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014, 0x02dc,
    0x2122, 0x0161, 0x203a, 0x0153, 0, 0x017e, 0x0178,
  ]
    .map((unicode, i) => [unicode, 0x80 + i])
    .filter(([unicode]) => unicode !== 0),
);

// The Windows-1252 code of a character, or 0 when the code page has none (such a character
// cannot be typed into these boxes, as on Windows).
export function ansiCode(ch) {
  const unicode = ch.codePointAt(0);
  if (unicode >= 32 && unicode < 127) return unicode;
  if (unicode >= 0xa0 && unicode <= 0xff) return unicode;
  return HIGH_CODES.get(unicode) || 0;
}

const KEY_BACKSPACE = 8;
const KEY_ENTER = 13;

// Where the word before or after `at` begins or ends; a password is one word, as browsers
// treat it.
function wordStart(chars, at, password) {
  if (password) return 0;
  let i = at;
  while (i > 0 && /\s/.test(chars[i - 1])) i -= 1;
  while (i > 0 && !/\s/.test(chars[i - 1])) i -= 1;
  return i;
}

function wordEnd(chars, at, password) {
  if (password) return chars.length;
  let i = at;
  while (i < chars.length && /\s/.test(chars[i])) i += 1;
  while (i < chars.length && !/\s/.test(chars[i])) i += 1;
  return i;
}

// The edit a beforeinput event asks for, on `text` with the selection start–end (in
// characters): { type: 'key', keys, start, end } or { type: 'delete', start, end }, or null
// when it asks for nothing the agent takes (undo, formatting).
export function editFor(e, text, start, end, password) {
  const chars = codePoints(text);
  const type = e.inputType;
  const collapsed = start === end;
  switch (type) {
    case 'deleteContentBackward':
      return { type: 'key', keys: [KEY_BACKSPACE], start, end };
    case 'deleteWordBackward':
      return { type: 'key', keys: [KEY_BACKSPACE], start: collapsed ? wordStart(chars, start, password) : start, end };
    case 'deleteSoftLineBackward':
    case 'deleteHardLineBackward':
      return { type: 'key', keys: [KEY_BACKSPACE], start: collapsed ? 0 : start, end };
    case 'deleteContentForward':
      return { type: 'delete', start, end };
    case 'deleteWordForward':
      return { type: 'delete', start, end: collapsed ? wordEnd(chars, end, password) : end };
    case 'deleteSoftLineForward':
    case 'deleteHardLineForward':
      return { type: 'delete', start, end: collapsed ? chars.length : end };
    case 'deleteByCut':
    case 'deleteByDrag':
    case 'deleteContent':
      return collapsed ? null : { type: 'delete', start, end };
    case 'insertLineBreak':
    case 'insertParagraph':
      return { type: 'key', keys: [KEY_ENTER], start, end };
    default:
      break;
  }
  if (!type.startsWith('insert')) return null;
  let data = e.data;
  if (data == null && e.dataTransfer) data = e.dataTransfer.getData('text/plain');
  const keys = codePoints(data || '')
    .map(ansiCode)
    .filter((code) => code !== 0);
  return keys.length ? { type: 'key', keys, start, end } : null;
}
