// The link to the agent: the snapshots and notices it pushes over server-sent events, and
// the person's actions posted back, in order, through its one command endpoint.
const instance = metaContent('tarnwick-instance');
const token = metaContent('tarnwick-token');

let applied = 0; // the last event the agent took up
let lastSeq = 0; // the last event sent
const rejected = new Set(); // events the agent refused: they will never be taken up
let saidGoodbye = false;
let events = null;
let onRefused = () => {};
let onReached = () => {};

function metaContent(name) {
  const el = document.querySelector(`meta[name="${name}"]`);
  return el ? el.content : '';
}

// One request at a time: the agent takes the person's actions in the order they were made
// (parallel requests could overtake one another on their way).
let sending = Promise.resolve();

export function post(command, fields) {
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
          onRefused();
        }
      }
    })
    .then(() => onReached(true))
    .catch((error) => {
      console.warn('tarnwick: the agent cannot be reached', error);
      onReached(false);
    });
  return sending;
}

// A user event on a form (and control); returns its sequence number.
export function sendEvent(form, type, control, fields) {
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
export function settledSeq() {
  let seq = applied;
  while (rejected.has(seq + 1)) seq += 1;
  return seq;
}

// Whether the agent's latest snapshot reflects every event sent: it took up the last one (a
// refused event leaves the agent where it was before the person's action).
export const allTakenUp = () => applied >= lastSeq;

// The page is going away or has finished: the agent tears the control down.
export function goodbye() {
  if (saidGoodbye) return;
  saidGoodbye = true;
  const body = JSON.stringify({ instance, token, command: 'close' });
  if (!navigator.sendBeacon('/api/command', new Blob([body], { type: 'text/plain' }))) {
    fetch('/api/command', { method: 'POST', body, keepalive: true }).catch(() => {});
  }
  if (events) events.close();
}

// The events of one message of the agent's stream, as server-sent events are written:
// blocks of "field: value" lines, a blank line after each.
function parseEvents(text) {
  const found = [];
  for (const block of text.split('\n\n')) {
    const event = { id: null, name: '', data: '' };
    for (const line of block.split('\n')) {
      const colon = line.indexOf(': ');
      if (colon <= 0) continue;
      const field = line.slice(0, colon);
      const value = line.slice(colon + 2);
      if (field === 'id') event.id = value;
      else if (field === 'event') event.name = value;
      else if (field === 'data') event.data = value;
      else if (field === 'retry') retryMs = Number(value) || retryMs;
    }
    if (event.name) found.push(event);
  }
  return found;
}

let retryMs = 2000; // how long the page waits before it opens a broken stream again
let lastEventId = ''; // what the page has seen: a new stream starts after it
let finished = false; // the control ended or is gone: no stream is opened again

// Listens to the agent: on.snapshot(state), on.notice(notice), on.ended(reason or ''),
// on.lost() when the stream is gone for good, on.refused() when an event was refused,
// on.reached(false) when the agent does not answer (its stream broke, or a post found
// nobody) and on.reached(true) when it answers again. The stream is a WebSocket: the browser
// holds only six HTTP connections per host, and every page of the agent would keep one.
export function connect(on) {
  onRefused = on.refused;
  onReached = on.reached;
  const handlers = {
    snapshot: (data) => {
      const snap = JSON.parse(data);
      applied = Number(snap.applied || 0);
      on.snapshot(snap);
    },
    notice: (data) => on.notice(JSON.parse(data)),
    ended: (data) => {
      finished = true;
      events.close();
      on.ended(JSON.parse(data).reason || '');
    },
    gone: () => {
      finished = true;
      events.close();
      on.lost();
    },
  };
  const open = () => {
    let query = `instance=${encodeURIComponent(instance)}&token=${encodeURIComponent(token)}`;
    if (lastEventId) query += `&last=${encodeURIComponent(lastEventId)}`;
    const scheme = window.location.protocol === 'https:' ? 'wss:' : 'ws:';
    events = new WebSocket(`${scheme}//${window.location.host}/api/events?${query}`);
    events.addEventListener('message', (e) => {
      for (const event of parseEvents(String(e.data))) {
        if (event.id !== null) lastEventId = event.id;
        const handler = handlers[event.name];
        if (handler && !saidGoodbye) handler(event.data);
      }
    });
    events.addEventListener('open', () => on.reached(true));
    events.addEventListener('close', () => {
      if (finished || saidGoodbye) return;
      // Nobody is at the other end for now: the page tries again, from what it has seen.
      on.reached(false);
      setTimeout(open, retryMs);
    });
  };
  open();
}
