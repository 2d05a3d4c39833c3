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

// Listens to the agent: on.snapshot(state), on.notice(notice), on.ended(reason or ''),
// on.lost() when the stream is gone for good, on.refused() when an event was refused,
// on.reached(false) when the agent does not answer (its stream broke, or a post found
// nobody) and on.reached(true) when it answers again.
export function connect(on) {
  onRefused = on.refused;
  onReached = on.reached;
  const query = `instance=${encodeURIComponent(instance)}&token=${encodeURIComponent(token)}`;
  events = new EventSource(`/api/events?${query}`);
  events.addEventListener('snapshot', (e) => {
    const snap = JSON.parse(e.data);
    applied = Number(snap.applied || 0);
    on.snapshot(snap);
  });
  events.addEventListener('notice', (e) => on.notice(JSON.parse(e.data)));
  events.addEventListener('ended', (e) => {
    const data = JSON.parse(e.data);
    events.close();
    on.ended(data.reason || '');
  });
  events.addEventListener('open', () => on.reached(true));
  events.addEventListener('error', () => {
    if (events.readyState === EventSource.CLOSED) {
      on.lost();
    } else {
      // The browser tries the stream again by itself; meanwhile nobody is at the other end.
      on.reached(false);
    }
  });
}
