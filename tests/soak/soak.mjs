// The soak and fault run: an agent with the sandbox provider, orders and reports through the
// face in Debian's chromium for a while, page loads and closes, and the agent killed with
// SIGKILL at random moments (restarted each time). Besides each round's page, PAGES - 1 more
// tabs of the same user's control stay open the whole run, so two controls of the workstation
// race for each exported order and each mailbox answer. Reports RSS and threads over time,
// orders sent, reports received, files half-written and reports lost, and compares the order
// history with what the provider and Point saw. Exits non-zero when a file was half-written, a
// report lost or handed on twice, an order posted twice, or the history lost a step that was
// done or tells of one that was not.
// Usage: node soak.mjs TARNWICK WORK_DIR MINUTES LOADS KILLS [PAGES]
import { execFileSync } from 'node:child_process';
import { appendFileSync, existsSync, mkdirSync, readFileSync, readdirSync, statSync, unlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { createRequire } from 'node:module';
import { exited, freePort, startProcess } from '../browser/agent_processes.mjs';
import { folderHolding, folderNamed } from '../browser/drive_folders.mjs';

const require = createRequire(new URL('../browser/package.json', import.meta.url));
const { chromium } = require('playwright-core');

const [binary, work, minutesText, loadsText, killsText, pagesText = '2'] = process.argv.slice(2);
const minutes = Number(minutesText);
const loadTarget = Number(loadsText);
const killTarget = Number(killsText);
const pageCount = Math.max(1, Number(pagesText));
const WAIT_MS = 30000;
const started = Date.now();
const deadline = started + minutes * 60000;
const elapsed = () => ((Date.now() - started) / 1000).toFixed(0);
const say = (line) => console.log(`[${elapsed().padStart(5)} s] ${line}`);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Every process's output goes to WORK_DIR/logs/NAME.log, each chunk stamped with the soak's
// clock, so a stalled round can be traced to what the agent and the provider were doing.
const logDir = join(work, 'logs');
mkdirSync(logDir, { recursive: true });
function keepLog(file, chunk) {
  appendFileSync(join(logDir, file), `[${elapsed().padStart(5)} s] ${chunk.toString()}`);
}

// Starts a process of the agent's binary, its output kept in its log.
function start(args, ready, logName) {
  const file = `${logName.replace(/^the /, '')}.log`;
  return startProcess(binary, args, ready, logName, (chunk) => keepLog(file, chunk));
}

// The workstation: the demo lays out Point on drive C: and remembers the password for a
// sandbox provider on a fixed port; then that provider runs on its own.
const sandboxPort = await freePort();
const agentPort = await freePort();
const demoDir = join(work, 'demo');
const driveC = join(demoDir, 'drive_c');
const demo = start(['demo', '--demo-dir', demoDir, '--port', '0', '--sandbox-port', String(sandboxPort)], /^Open /m, 'the demo');
await demo.up;
demo.child.kill('SIGTERM');
await exited(demo.child);
// The demo leaves its sample order exported; the soak's own orders are the only ones sent.
const sampleExport = folderHolding(driveC, 'TELMARO.EXP');
if (sampleExport) unlinkSync(join(sampleExport, 'TELMARO.EXP'));
const sandbox = start(['sandbox-server', '--port', String(sandboxPort)], /Sandbox provider at (\S+)/, 'the sandbox');
const sandboxUrl = (await sandbox.up)[1];

const agentArgs = [
  '--drives', `C=${driveC}`, '--settings', join(demoDir, 'settings.db'),
  'run', '--port', String(agentPort), '--url', sandboxUrl,
  '--provider', 'DEMO', '--subscriber', '1001', '--user', 'officer',
];
let agent = null;
let agentReady = null;
let restarting = null;
let lives = 0; // agents started
async function startAgent() {
  agent = start(agentArgs, /Tarnwick agent at (\S+)/, 'the agent');
  agent.life = ++lives;
  agentReady = agent.up;
  await agentReady;
}
await startAgent();
const address = `http://127.0.0.1:${agentPort}/`;
const controlUrl =
  `${address}control?ProviderID=DEMO&SubscriberID=1001&UserID=officer&URL=${encodeURIComponent(sandboxUrl)}`;

// RSS and threads of the agent, sampled every 10 s.
const samples = [];
function sample() {
  try {
    const status = readFileSync(`/proc/${agent.child.pid}/status`, 'utf8');
    const rss = Number(status.match(/VmRSS:\s+(\d+)/)[1]);
    const threads = Number(status.match(/Threads:\s+(\d+)/)[1]);
    samples.push({ at: Number(elapsed()), rss, threads, life: agent.life });
  } catch {
    // between a kill and its restart
  }
}
const sampler = setInterval(sample, 10000);

// The mailbox answers the agent keeps while it hands their reports to Point: a kill then is
// the one the spool must survive. The spool is the folder "spool" in the install folder,
// made with the first answer kept.
let spoolFolder = null;
let spoolLooked = 0;
function spooledAnswers() {
  try {
    if (!spoolFolder && Date.now() - spoolLooked > 1000) {
      spoolLooked = Date.now();
      spoolFolder = folderNamed(driveC, 'spool');
    }
    if (!spoolFolder) return 0;
    return readdirSync(spoolFolder).filter((name) => name.endsWith('.xml')).length;
  } catch {
    return 0;
  }
}

// The kills, each followed by a restart: most at random moments over the run, a third aimed
// at a moment when a mailbox answer is in the spool (spread over the run as well).
let kills = 0;
let killsWithSpool = 0;
const aimedTarget = Math.floor(killTarget / 3);
let aimed = 0;
const killTimes = Array.from({ length: killTarget - aimedTarget }, () => Math.random() * minutes * 60000)
  .sort((a, b) => a - b);
async function killAndRestart() {
  if (restarting) return;
  restarting = (async () => {
    await agentReady.catch(() => {});
    if (spooledAnswers() > 0) killsWithSpool += 1;
    agent.child.kill('SIGKILL');
    await exited(agent.child);
    kills += 1;
    await startAgent();
  })();
  try {
    await restarting;
  } finally {
    restarting = null;
  }
}
const killSoon = () => killAndRestart().catch((e) => say(`restart failed: ${e.message}`));
const killTimers = killTimes.map((at) => setTimeout(killSoon, at));
const aimer = setInterval(() => {
  const share = (aimedTarget * (Date.now() - started)) / (minutes * 60000);
  if (restarting || aimed >= Math.min(aimedTarget, share) || spooledAnswers() === 0) return;
  aimed += 1;
  setTimeout(killSoon, Math.random() * 300);
}, 20);

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
// Each page keeps the status lines it showed (the last 50): one shown for a moment (the
// confirmation of an order, before the next tick's "Scanning") is seen even between two looks.
await context.addInitScript(() => {
  window.soakStatuses = [];
  new MutationObserver(() => {
    const text = document.querySelector('#face [data-control="lblStatus"]')?.textContent ?? '';
    if (text === window.soakStatuses.at(-1)) return;
    window.soakStatuses.push(text);
    if (window.soakStatuses.length > 50) window.soakStatuses.shift();
  }).observe(document, { subtree: true, childList: true, characterData: true });
});

// A page whose control a kill took says so ("The agent no longer runs this control…") and
// gives up at once instead of waiting out its time.
const CONTROL_GONE = 'the control is gone';
// Waits for a status text (`pattern` on control `control`) or, without one, for the face to
// have every event it sent applied.
async function waitOnPage(page, control, pattern, timeout = WAIT_MS) {
  const done = await page.waitForFunction(
    ([sel, source]) => {
      const ended = document.getElementById('ended');
      if (ended && !ended.hidden) return 'gone';
      if (!sel) return document.body.dataset.sent === document.body.dataset.applied && 'ok';
      const el = document.querySelector(sel);
      return el && new RegExp(source).test(el.textContent) && 'ok';
    },
    [control ? `#face [data-control="${control}"]` : '', pattern ? pattern.source : ''],
    { timeout },
  );
  if ((await done.jsonValue()) === 'gone') throw new Error(CONTROL_GONE);
}
const waitForText = (page, control, pattern) => waitOnPage(page, control, pattern);
// Waits until the status line has shown `text` since the page's history was last cleared.
async function waitForStatusShown(page, text) {
  const done = await page.waitForFunction((wanted) => {
    if (window.soakStatuses.includes(wanted)) return 'ok';
    const ended = document.getElementById('ended');
    return ended && !ended.hidden && 'gone';
  }, text, { timeout: WAIT_MS });
  if ((await done.jsonValue()) === 'gone') throw new Error(CONTROL_GONE);
}
const clearStatusHistory = (page) => page.evaluate(() => { window.soakStatuses = []; });
const statusHistory = (page) => page.evaluate(() => window.soakStatuses.slice(-6)).catch(() => []);
const settled = (page) => waitOnPage(page, '', null);

// What a page shows now: whether its control is live, its status line and the order its panel
// names. A page that is loading or did not load shows no face: `live` is false.
async function pageState(page) {
  try {
    return await page.evaluate(() => {
      const ended = document.getElementById('ended');
      const text = (name) => document.querySelector(`#face [data-control="${name}"]`)?.textContent ?? '';
      return {
        live: Boolean(ended && ended.hidden && document.querySelector('#face [data-control="lblStatus"]')),
        ended: ended && !ended.hidden ? document.getElementById('ended-text')?.textContent ?? '' : '',
        status: text('lblStatus'),
        description: text('lblDescription'),
      };
    });
  } catch {
    return { live: false, ended: '', status: '', description: '' };
  }
}
// A page's status and its open windows, for a line about a round that stalled.
async function describePage(page) {
  const status = await page.locator('#face [data-control="lblStatus"]').textContent({ timeout: 2000 }).catch(() => '?');
  const windows = await page.locator('.window').allTextContents().catch(() => []);
  const lately = (await statusHistory(page)).map((text) => `"${text.slice(0, 60)}"`).join(', ');
  return `status "${status}" (lately ${lately})` +
    (windows.length ? `; windows: ${windows.map((w) => w.slice(0, 160)).join(' | ')}` : '');
}
// Report pages the agent opens come up as windows of their own: closed at once.
async function newControlPage() {
  const page = await context.newPage();
  page.on('popup', (popup) => popup.close().catch(() => {}));
  return page;
}

// The standing pages: more tabs of the same user's control, open the whole run besides each
// round's page. A standing page whose control is gone (it closed itself after a mailbox check
// with nothing expected, or a kill took it) is loaded again once the agent is back, as the
// officer would; one a round is filling an order on is left alone meanwhile.
const standing = Array.from({ length: pageCount - 1 }, (_, i) => ({
  name: `standing page ${i + 1}`, page: null, busy: false, loads: 0,
}));
let keepingStanding = true;
async function reloadStanding(slot) {
  if (restarting) await restarting.catch(() => {});
  if (!slot.page || slot.page.isClosed()) slot.page = await newControlPage();
  slot.loads += 1;
  try {
    await slot.page.goto(controlUrl, { timeout: WAIT_MS });
    await waitForText(slot.page, 'lblStatus', /Welcome to Tarnwick|Scanning|Please Select/);
  } catch {
    // a kill meanwhile, or the control closed itself at once: the next look loads it again
  }
}
async function keepStandingPages() {
  while (keepingStanding) {
    for (const slot of standing) {
      if (slot.busy) continue;
      const state = slot.page ? await pageState(slot.page) : { live: false, ended: '' };
      if (state.live) continue;
      // A control stops by itself only for a reason it names: worth a line.
      if (state.ended.startsWith('The control stopped')) say(`${slot.name}: ${state.ended}`);
      await reloadStanding(slot);
    }
    await sleep(500);
  }
}

const borrowerDir = join(driveC, 'POINT', 'BORROWER');
mkdirSync(borrowerDir, { recursive: true });
// A Point 4.3 export record of 239 fields: the borrower file, the name shown (76, 78 the last
// name, 80) and no co-borrower (the last field).
function exportRecord(n) {
  const fields = Array.from({ length: 239 }, (_, i) => `f${i}`);
  fields[0] = `C:\\POINT\\BORROWER\\SOAK${n}.BRW`;
  fields[76] = 'Jane';
  fields[78] = `Soak${n}`;
  fields[80] = '1001';
  fields[238] = '';
  return `${fields.join('\t')}\r\n`;
}

// The reports Point's import.exe (the demo's stand-in) was handed, a borrower number for
// each start.
function importStarts() {
  const log = folderHolding(driveC, 'import.log');
  if (!log) return [];
  const text = readFileSync(join(log, 'import.log'), 'latin1');
  return [...text.matchAll(/SOAK(\d+)\.txt/gi)].map((m) => Number(m[1]));
}
const importedBorrowers = () => new Set(importStarts());
// The borrowers whose report file is on drive C: (written whole or not at all).
function savedReports() {
  const saved = new Set();
  (function walk(dir) {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      if (entry.isDirectory()) walk(join(dir, entry.name));
      const match = entry.name.match(/^SOAK(\d+)\.txt$/i);
      if (match) saved.add(Number(match[1]));
    }
  })(driveC);
  return saved;
}
// A report is received once Point imported it or, where a kill fell between the report file
// being saved and import.exe being started, once its file is on drive C: (the agent never
// starts an import twice, so that one waits for the officer).
const receivedReports = () => new Set([...importedBorrowers(), ...savedReports()]);

let loads = 0;
let ordersSent = 0;
const sentBorrowers = new Set();
const submits = new Map(); // borrower → times Submit was pressed on its order's panel
const takenBy = new Map(); // page → orders it took up and sent
let takenTwice = 0; // moments two pages showed one order's panel
let interrupted = 0; // rounds a kill cut short
let stalled = 0; // rounds cut short with no kill about
let closedItself = 0; // rounds whose control closed itself after a download
let nextBorrower = 1;
const exportFile = () => {
  const folder = folderHolding(driveC, 'KAVRO.IMP');
  if (!folder) throw new Error('no export folder (KAVRO.IMP) on drive C:');
  return join(folder, 'TELMARO.EXP');
};
const addOne = (map, key) => map.set(key, (map.get(key) || 0) + 1);

// Point exports the next order once the last one has gone. An export still there (a kill
// came before the agent removed it, or a page was closed on its panel) is the order this
// round sends, as the officer would.
function exportOrder() {
  if (existsSync(exportFile())) return;
  const borrower = nextBorrower++;
  writeFileSync(join(borrowerDir, `SOAK${borrower}.BRW`), 'borrower');
  writeFileSync(exportFile(), exportRecord(borrower), { encoding: 'latin1' });
}

// The page whose control took the exported order up: of the round's page and the standing
// pages, the one showing its panel ("Please Select a Product:"), with the borrower the panel
// names ("Jane Soak12 1001"). Two pages showing one borrower's panel took one order up twice.
async function orderHolder(roundPage) {
  for (const end = Date.now() + WAIT_MS; Date.now() < end; await sleep(250)) {
    const pages = [{ name: 'round page', page: roundPage }, ...standing.filter((slot) => slot.page)
      .map((slot) => ({ name: slot.name, page: slot.page, slot }))];
    const holding = [];
    for (const candidate of pages) {
      const state = await pageState(candidate.page);
      if (state.status === 'Please Select a Product:') holding.push({ ...candidate, description: state.description });
    }
    const shown = holding.map((h) => h.description);
    if (new Set(shown).size < shown.length) {
      takenTwice += 1;
      say(`one order on two pages at once: ${holding.map((h) => `${h.name} "${h.description}"`).join(', ')}`);
    }
    if (holding.length > 0) return holding[0];
  }
  throw new Error('no page took the exported order up');
}

// The officer's part of an order on `page`: a product, the card, the name and its expiry.
async function fillOrder(page) {
  await page.locator('#face [data-control="cmbProducts"]').selectOption({ label: 'Rapid Rescore' });
  const card = page.locator('#face [data-control="txtCCAcount"]');
  await card.waitFor({ state: 'visible', timeout: WAIT_MS });
  await card.click();
  await page.keyboard.type('4111111111111111');
  await page.locator('#face [data-control="txtCCName"]').click();
  await page.keyboard.type('Jane Soak');
  await page.locator('#face [data-control="cmbCCExpiresYear"]').selectOption({ index: 3 });
  await settled(page);
}

// Has the exported order sent from whichever page took it up, counted for that page.
async function sendOrder(roundPage, mark) {
  mark('order panel');
  const holder = await orderHolder(roundPage);
  if (holder.slot) holder.slot.busy = true;
  try {
    const shown = holder.description.match(/Soak(\d+)/i);
    if (!shown) throw new Error(`the order panel names no soak borrower: "${holder.description}"`);
    const borrower = Number(shown[1]);
    mark(`card, on the ${holder.name}`, holder.page);
    await fillOrder(holder.page);
    mark(`submit, on the ${holder.name}`, holder.page);
    await clearStatusHistory(holder.page);
    await holder.page.locator('#face [data-control="btnSubmit"]').click();
    addOne(submits, borrower);
    await waitForStatusShown(holder.page, 'File successfully sent to the server');
    ordersSent += 1;
    sentBorrowers.add(borrower);
    addOne(takenBy, holder.name);
  } finally {
    if (holder.slot) holder.slot.busy = false;
  }
}

// A line naming where a round stalled: the page it waited on and every standing page.
async function sayStalled(step, error, page) {
  const others = [];
  for (const slot of standing) if (slot.page && slot.page !== page) others.push(`${slot.name}: ${await describePage(slot.page)}`);
  say(`a round stalled with no kill about, at "${step}": ${String(error.message).split('\n')[0]}; ` +
    `${await describePage(page)}${others.length ? `; ${others.join('; ')}` : ''}`);
}

// One page load: the face comes up; an order round also has one order sent, from whichever
// page takes it up, and then stays a while, so the control polls the mailbox and hands
// reports to Point with kills about.
async function round(withOrder) {
  loads += 1;
  const killsBefore = kills;
  let step = 'load';
  const page = await newControlPage();
  let stepPage = page;
  const mark = (name, on = page) => {
    step = name;
    stepPage = on;
  };
  try {
    await page.goto(controlUrl, { timeout: WAIT_MS });
    await waitForText(page, 'lblStatus', /Welcome to Tarnwick|Scanning|Please Select/);
    if (!withOrder) return;
    mark('login');
    await waitForText(page, 'lblStatus', /^Scanning for Exports and Mailbox Reports|^Please Select a Product:$/);
    // The export comes at a random moment: written just after the round page's tick, it
    // would be seen first by every other page's control, whose ticks fall sooner.
    await sleep(Math.random() * 2000);
    exportOrder();
    await sendOrder(page, mark);
    // The page stays a while; the control may close itself meanwhile ("Closing..." once it
    // has handed the reports on), which ends the round as well.
    mark('linger');
    await waitOnPage(page, 'lblStatus', /(?!)/, Math.random() * 15000).catch(() => {});
  } catch (error) {
    if (restarting || kills !== killsBefore) {
      interrupted += 1;
    } else if (error.message === CONTROL_GONE) {
      // The control handed reports on and closed itself ("Closing..."), as it does after a
      // download; an order exported meanwhile waits for the next round.
      closedItself += 1;
      if (step !== 'login') say(`closed itself at "${step}"`);
    } else {
      stalled += 1;
      await sayStalled(step, error, stepPage);
    }
  } finally {
    await page.close({ runBeforeUnload: true }).catch(() => {});
    if (restarting) await restarting.catch(() => {});
  }
}

say(`agent on ${address}, sandbox provider at ${sandboxUrl}; ${minutes} min, ${loadTarget} loads, ${killTarget} kills, ` +
  `${pageCount} pages open`);
const keeper = keepStandingPages();
let lastNote = 0;
while (Date.now() < deadline || loads < loadTarget) {
  // Orders fill the time; plain loads keep up with the loads' share of it.
  const due = (loadTarget * (Date.now() - started)) / (minutes * 60000);
  const withOrder = Date.now() < deadline && loads >= due;
  await round(withOrder);
  if (Date.now() - lastNote > 60000) {
    lastNote = Date.now();
    const last = samples.at(-1);
    say(`loads ${loads}, orders sent ${ordersSent}, reports received ${receivedReports().size}, kills ${kills}` +
      (last ? `, RSS ${last.rss} kB, threads ${last.threads}` : ''));
  }
}
killTimers.forEach(clearTimeout);
clearInterval(aimer);
if (restarting) await restarting.catch(() => {});

// An order round a kill cut short leaves its export on drive C:. The agent takes an export up
// before it polls the mailbox again, so the drain page would sit on that order's panel and
// never download a report: the order is sent first.
for (let tries = 0; existsSync(exportFile()) && tries < 3; tries += 1) await round(true);
if (existsSync(exportFile())) say('an exported order could not be sent before the drain');

// The drain: one page stays open until every report the provider holds has reached Point.
say('draining the mailbox');
const drainPage = await newControlPage();
await drainPage.goto(controlUrl, { timeout: WAIT_MS }).catch((error) => say(`the drain page did not load: ${error.message}`));
let stableSince = Date.now();
let lastCount = -1;
for (const end = Date.now() + 600000; Date.now() < end; ) {
  const received = receivedReports();
  const count = received.size;
  if (count !== lastCount) {
    lastCount = count;
    stableSince = Date.now();
  }
  const all = [...sentBorrowers].every((n) => received.has(n));
  if (all && Date.now() - stableSince > 20000) break;
  await sleep(2000);
}
const drainStatus = await drainPage.locator('#face [data-control="lblStatus"]').textContent({ timeout: 2000 }).catch(() => '?');
const drainWindows = await drainPage.locator('.window').allTextContents().catch(() => []);
say(`drain over; the face says "${drainStatus}"` +
  (drainWindows.length ? `; windows: ${drainWindows.map((w) => w.slice(0, 160)).join(' | ')}` : ''));
await drainPage.close({ runBeforeUnload: true }).catch(() => {});
keepingStanding = false;
await keeper;
for (const slot of standing) {
  if (!slot.page) continue;
  say(`${slot.name} at the end: ${await describePage(slot.page)}`);
  await slot.page.close({ runBeforeUnload: true }).catch(() => {});
}
sample();
clearInterval(sampler);
await context.close();
await browser.close();

agent.child.kill('SIGTERM');
await exited(agent.child);
const agentStatus = agent.child.exitCode;
sandbox.child.kill('SIGTERM');
await exited(sandbox.child);
const accepted = [...sandbox.output().matchAll(/^Accepted order: .*SOAK(\d+)\.BRW$/gim)].map((m) => Number(m[1]));
const stillInMailbox = Number((sandbox.output().match(/reports still in the mailbox: (\d+)/) || [0, -1])[1]);

// Half-written: a temporary file left anywhere on drive C:, or a report file that does not
// end its record.
const halfWritten = [];
(function walk(dir) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) walk(path);
    else if (entry.name.endsWith('.tmp')) halfWritten.push(path);
    else if (/^SOAK\d+\.txt$/i.test(entry.name)) {
      const text = readFileSync(path, 'latin1');
      if (!text.endsWith('\r\n') || statSync(path).size === 0) halfWritten.push(path);
    }
  }
})(driveC);
const imported = importedBorrowers();
const savedOnly = [...savedReports()].filter((n) => !imported.has(n));
const received = receivedReports();
const lost = [...new Set(accepted.filter((n) => !received.has(n)))];
// Handed on twice: more import starts for a borrower than orders the provider took for it.
const count = (list) => list.reduce((m, n) => m.set(n, (m.get(n) || 0) + 1), new Map());
const acceptedCount = count(accepted);
const twice = [...count(importStarts())].filter(([n, starts]) => starts > (acceptedCount.get(n) || 0)).map(([n]) => n);
// Posted twice: the provider accepted an order more often than Submit was pressed on its panel.
const postedTwice = [...acceptedCount].filter(([n, times]) => times > (submits.get(n) || 0)).map(([n]) => n);

// The order history against what the provider and Point saw. A step is recorded once it is
// done, so what a kill cannot lose is a step the face or Point already showed: an order
// confirmed on the face has its "sent" step, a report file on drive C: its "report written"
// (told before the report is marked done in the spool, so a kill between the two hands it on
// again). An order the provider took whose answer a kill cut off, or an import started just
// before a kill, may lack its step: those are counted, not failed. And the journal never tells
// of a step that was not done.
function journalSteps() {
  const out = execFileSync(binary, ['--settings', join(demoDir, 'settings.db'), 'history', '--since', '7d', '--json'],
    { encoding: 'utf8', maxBuffer: 256 * 1024 * 1024 });
  const steps = new Map(); // borrower number → step names across its orders
  for (const order of JSON.parse(out)) {
    const shown = order.borrower.match(/Soak(\d+)/i);
    if (!shown) continue;
    const n = Number(shown[1]);
    if (!steps.has(n)) steps.set(n, new Set());
    for (const step of order.steps) steps.get(n).add(step.step);
  }
  return steps;
}
let journal = new Map();
let journalError = '';
try {
  journal = journalSteps();
} catch (error) {
  journalError = String(error.message).split('\n')[0];
}
const hasStep = (n, step) => journal.get(n)?.has(step) ?? false;
const acceptedSet = new Set(accepted);
const confirmedUnrecorded = [...sentBorrowers].filter((n) => !hasStep(n, 'sent'));
const unconfirmedUnrecorded = [...acceptedSet].filter((n) => !sentBorrowers.has(n) && !hasStep(n, 'sent'));
const writtenUnrecorded = [...savedReports()].filter((n) => !hasStep(n, 'report written'));
const importUnrecorded = [...imported].filter((n) => !hasStep(n, 'import started'));
const sentNotAccepted = [...journal.keys()].filter((n) => hasStep(n, 'sent') && !acceptedSet.has(n));
const writtenNotSaved = [...journal.keys()].filter((n) => hasStep(n, 'report written') && !received.has(n));
const historyOk = !journalError && confirmedUnrecorded.length === 0 && writtenUnrecorded.length === 0 &&
  sentNotAccepted.length === 0 && writtenNotSaved.length === 0;
const listed = (list) => `${list.length}${list.length ? ` (borrowers ${list.join(', ')})` : ''}`;

console.log('\nRSS and threads of the agent over time (one line a minute):');
console.log('   time s    RSS kB  threads  agent');
let shownMinute = -1;
for (const s of samples) {
  const minute = Math.floor(s.at / 60);
  if (minute === shownMinute && s !== samples.at(-1)) continue;
  shownMinute = minute;
  console.log(`${String(s.at).padStart(9)} ${String(s.rss).padStart(9)} ${String(s.threads).padStart(8)} ${String(s.life).padStart(6)}`);
}
// Memory over one agent's life: kills restart it, so the longest life is the one to read.
const byLife = new Map();
for (const s of samples) byLife.set(s.life, [...(byLife.get(s.life) || []), s]);
const longest = [...byLife.values()].sort((a, b) => (b.at(-1).at - b[0].at) - (a.at(-1).at - a[0].at))[0];
if (longest && longest.length > 1) {
  const rss = longest.map((s) => s.rss);
  console.log(`the longest-lived agent (${longest.at(-1).at - longest[0].at} s): RSS ${rss[0]} kB at first, ` +
    `max ${Math.max(...rss)} kB, ${rss.at(-1)} kB at its end; threads ${Math.min(...longest.map((s) => s.threads))}–` +
    `${Math.max(...longest.map((s) => s.threads))}`);
}
const steady = samples.filter((s) => s.at >= 60);
if (steady.length > 1) {
  const rss = steady.map((s) => s.rss);
  console.log(`RSS after the first minute: min ${Math.min(...rss)} kB, max ${Math.max(...rss)} kB, last ${rss.at(-1)} kB`);
}
console.log(`\npage loads and closes: ${loads}`);
if (standing.length) {
  console.log(`pages open besides each round's: ${standing.length} (loaded ${standing.map((slot) => slot.loads).join(', ')} times)`);
}
console.log(`agent killed with SIGKILL and restarted: ${kills}`);
console.log(`kills while a mailbox answer was in the spool: ${killsWithSpool} (${aimed} aimed there)`);
console.log(`rounds cut short by a kill: ${interrupted}`);
console.log(`rounds ended early by the control closing itself after a download: ${closedItself}`);
console.log(`rounds stalled with no kill about: ${stalled}`);
console.log(`orders sent (confirmed on the face): ${ordersSent}`);
console.log(`orders taken up and sent, by page: ${[...takenBy].map(([name, n]) => `${name} ${n}`).join(', ') || 'none'}`);
console.log(`orders the provider accepted: ${accepted.length}`);
console.log(`orders posted more often than Submit was pressed: ${postedTwice.length}` +
  `${postedTwice.length ? ` (borrowers ${postedTwice.join(', ')})` : ''}`);
console.log(`moments one order's panel was on two pages: ${takenTwice}`);
console.log(`reports received by Point: ${received.size} (imported ${imported.size}, saved but not imported ${savedOnly.length})`);
console.log(`reports handed to Point twice: ${twice.length}${twice.length ? ` (borrowers ${twice.join(', ')})` : ''}`);
console.log(`reports still in the provider's mailbox: ${stillInMailbox}`);
console.log(`files half-written: ${halfWritten.length}${halfWritten.length ? ` (${halfWritten.join(', ')})` : ''}`);
console.log(`reports lost: ${lost.length}${lost.length ? ` (borrowers ${lost.join(', ')})` : ''}`);
console.log(`agent's exit at the end: ${agentStatus}`);
console.log(`\norder history: ${journalError ? `could not be read: ${journalError}` : `${journal.size} soak borrowers`}`);
console.log(`orders confirmed on the face with no "sent" step: ${listed(confirmedUnrecorded)}`);
console.log(`orders the provider took, unconfirmed (a kill cut the answer off), with no "sent" step: ${listed(unconfirmedUnrecorded)}`);
console.log(`report files on drive C: with no "report written" step: ${listed(writtenUnrecorded)}`);
console.log(`imports started with no "import started" step (a kill just after the start): ${listed(importUnrecorded)}`);
console.log(`"sent" steps the provider never took: ${listed(sentNotAccepted)}`);
console.log(`"report written" steps with no report on drive C: ${listed(writtenNotSaved)}`);
// A run that sent no order proves nothing.
const ok = ordersSent > 0 && halfWritten.length === 0 && lost.length === 0 && twice.length === 0 &&
  postedTwice.length === 0 && takenTwice === 0 && stillInMailbox === 0 && agentStatus === 0 && historyOk;
console.log(ok ? 'soak: nothing lost' : 'soak: FAILED');
process.exit(ok ? 0 : 1);
