// The whole-process measurement: the release agent with one control open in Debian's
// chromium, logged in to the sandbox provider over https (the test certificate, trusted with
// --ca-file). Prints the page's load time and bytes (first load and a reload); then an order
// goes to the provider, which takes ten minutes over its report, and over SECONDS of the
// control waiting for it (polling the mailbox) the agent's CPU, its wakeups a second (context
// switches of all its threads) and the browser's CPU, each with its goal. Exits non-zero when
// the face did not come up or the control stopped waiting; the figures are reported, not
// judged.
// Usage: node measure.mjs TARNWICK WORK_DIR FIXTURES SECONDS
import { existsSync, mkdirSync, readFileSync, readdirSync, unlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { createRequire } from 'node:module';
import { exited, freePort, startProcess } from '../browser/agent_processes.mjs';
import { folderHolding } from '../browser/drive_folders.mjs';

const require = createRequire(new URL('../browser/package.json', import.meta.url));
const { chromium } = require('playwright-core');

const [binary, work, fixtures, secondsText] = process.argv.slice(2);
const seconds = Number(secondsText);
const WAIT_MS = 60000;
const TICKS_PER_SECOND = 100; // the kernel's USER_HZ for /proc/PID/stat
const say = (line) => console.log(line);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const children = [];
// Starts a process of the agent's binary; every one is stopped at the end.
function start(args, ready, name) {
  const started = startProcess(binary, args, ready, name);
  children.push(started.child);
  return started;
}

// CPU ticks (user + system) and wakeups of a process, all its threads together.
function processCounters(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  const ticks = Number(fields[11]) + Number(fields[12]);
  let switches = 0;
  for (const task of readdirSync(`/proc/${pid}/task`)) {
    try {
      const status = readFileSync(`/proc/${pid}/task/${task}/status`, 'utf8');
      // A wakeup is a thread that slept and was woken: a voluntary switch. Being preempted
      // (a busy machine) wakes nothing.
      switches += Number(status.match(/^voluntary_ctxt_switches:\s+(\d+)/m)[1]);
    } catch {
      // a thread that ended meanwhile
    }
  }
  return { ticks, switches };
}

// The process and every process below it (the browser's renderers, GPU and network helpers).
function descendants(pid) {
  const parents = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      parents.set(Number(name), parent);
    } catch {
      // gone
    }
  }
  const all = [pid];
  for (let i = 0; i < all.length; i += 1) {
    for (const [child, parent] of parents) if (parent === all[i]) all.push(child);
  }
  return all;
}
// The kind of one of the browser's processes: "renderer", "gpu-process", "utility" … or
// "browser" for the one that started them.
function processType(pid) {
  try {
    // A child of the browser may have written its title over its arguments, spaces between.
    const args = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split(/[\0 ]/);
    const type = args.find((arg) => arg.startsWith('--type='));
    if (!type) return 'browser';
    const kind = type.slice('--type='.length);
    const service = args.find((arg) => arg.startsWith('--utility-sub-type='));
    return kind === 'utility' && service ? service.split('.').slice(-1)[0] : kind;
  } catch {
    return 'gone';
  }
}

// The browser's CPU ticks by kind of process: every process this script started but the
// agent and the provider. A process that ended meanwhile takes its ticks with it.
function browserTicks() {
  const others = new Set(children.flatMap((child) => descendants(child.pid)));
  const ticks = new Map();
  for (const each of descendants(process.pid)) {
    if (each === process.pid || others.has(each)) continue;
    try {
      const key = `${processType(each)} ${each}`;
      ticks.set(key, processCounters(each).ticks);
    } catch {
      // gone
    }
  }
  return ticks;
}

// What each kind of the browser's processes spent between two readings, and the whole.
function browserSpent(before, after) {
  const byType = new Map();
  let total = 0;
  for (const [key, ticks] of after) {
    const spent = ticks - (before.get(key) || 0);
    const type = key.split(' ')[0];
    byType.set(type, (byType.get(type) || 0) + spent);
    total += spent;
  }
  return { total, byType };
}

// The browser's CPU over `seconds` from now: in % of a core, in all and by kind of process.
async function browserOver(seconds) {
  const before = browserTicks();
  const began = Date.now();
  await sleep(seconds * 1000);
  const over = (Date.now() - began) / 1000;
  const { total, byType } = browserSpent(before, browserTicks());
  const percent = (ticks) => (100 * ticks) / TICKS_PER_SECOND / over;
  const kinds = [...byType]
    .filter(([, ticks]) => ticks > 0)
    .map(([type, ticks]) => `${type} ${percent(ticks).toFixed(3)}%`)
    .join(', ');
  return { percent: percent(total), kinds: kinds || 'nothing' };
}

// A page as plain as can be that does what the idle face must: its status line, in the same
// font, gains a full stop every second. What a browser spends on that is the floor of a face
// whose status line ticks.
const TICKING_LINE = `<!DOCTYPE html><html><body style="margin:0;background:#d4d0c8">
<div id="line" style="position:absolute;left:8px;top:8px;width:464px;height:49px;overflow:hidden;
white-space:pre-wrap;overflow-wrap:break-word;line-height:1.2;font:14pt Tahoma,Verdana,'DejaVu Sans',sans-serif">
</div><script>
let dots = 0;
setInterval(() => {
  dots += 1;
  document.getElementById('line').textContent = 'Scanning for Exports and Mailbox Reports ' + '.'.repeat(dots);
}, 1000);
</script></body></html>`;

// The wakeups of each of the agent's threads, by the thread's name.
function threadSwitches(pid) {
  const byThread = new Map();
  for (const task of readdirSync(`/proc/${pid}/task`)) {
    try {
      const name = readFileSync(`/proc/${pid}/task/${task}/comm`, 'utf8').trim();
      const status = readFileSync(`/proc/${pid}/task/${task}/status`, 'utf8');
      byThread.set(`${name} ${task}`, Number(status.match(/^voluntary_ctxt_switches:\s+(\d+)/m)[1]));
    } catch {
      // a thread that ended meanwhile
    }
  }
  return byThread;
}

try {
  // The workstation: the demo lays out Point on drive C:, then the provider serves https.
  const sandboxPort = await freePort();
  const agentPort = await freePort();
  const demoDir = join(work, 'demo');
  const driveC = join(demoDir, 'drive_c');
  const demo = start(['demo', '--demo-dir', demoDir, '--port', '0', '--sandbox-port', String(sandboxPort)], /^Open /m, 'the demo');
  await demo.up;
  demo.child.kill('SIGTERM');
  await exited(demo.child);
  const sampleExport = folderHolding(driveC, 'TELMARO.EXP');
  if (sampleExport) unlinkSync(join(sampleExport, 'TELMARO.EXP'));
  const sandbox = start(['sandbox-server', '--port', String(sandboxPort),
    '--tls-cert', join(fixtures, 'server.pem'), '--tls-key', join(fixtures, 'server.key'),
    '--report-delay', '600'],
  /Sandbox provider at (\S+)/, 'the sandbox');
  const sandboxUrl = (await sandbox.up)[1];
  if (!sandboxUrl.startsWith('https://')) throw new Error(`the sandbox serves ${sandboxUrl}, not https`);
  const agent = start(['--drives', `C=${driveC}`, '--settings', join(demoDir, 'settings.db'),
    'run', '--port', String(agentPort), '--url', sandboxUrl, '--ca-file', join(fixtures, 'ca.pem'),
    '--provider', 'DEMO', '--subscriber', '1001', '--user', 'officer'],
  /Tarnwick agent at (\S+)/, 'the agent');
  await agent.up;
  const controlUrl = `http://127.0.0.1:${agentPort}/control?ProviderID=DEMO&SubscriberID=1001&UserID=officer&URL=${encodeURIComponent(sandboxUrl)}`;

  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  let bytes = 0;
  let requests = 0;
  cdp.on('Network.loadingFinished', (event) => { bytes += event.encodedDataLength; requests += 1; });

  // A load: from navigation until the face shows its status line.
  const status = page.locator('#face [data-control="lblStatus"]');
  async function load(how) {
    bytes = 0;
    requests = 0;
    const began = Date.now();
    if (how === 'first') await page.goto(controlUrl);
    else await page.reload();
    await status.waitFor({ timeout: WAIT_MS });
    say(`Page load (${how}): ${Date.now() - began} ms, ${requests} requests, ${(bytes / 1024).toFixed(1)} KB`);
  }
  await load('first');

  // The demo remembered the password for its own address; asked again, the person types it.
  const login = page.locator('.window', { hasText: 'Login' });
  const scanning = /^Scanning for Exports and Mailbox Reports/;
  const settled = await Promise.race([
    login.waitFor({ timeout: WAIT_MS }).then(() => 'login'),
    page.waitForFunction((pattern) => new RegExp(pattern).test(
      document.querySelector('#face [data-control="lblStatus"]')?.textContent ?? ''), scanning.source,
    { timeout: WAIT_MS }).then(() => 'scanning'),
  ]);
  if (settled === 'login') {
    await login.locator('[data-control="txtLogin(3)"]').click();
    await page.keyboard.type('Pass1234');
    await login.locator('[data-control="OKButton"]').click();
    await login.waitFor({ state: 'detached', timeout: WAIT_MS });
  }
  await page.waitForFunction((pattern) => new RegExp(pattern).test(
    document.querySelector('#face [data-control="lblStatus"]')?.textContent ?? ''), scanning.source,
  { timeout: WAIT_MS });
  await load('reload');
  await page.waitForFunction((pattern) => new RegExp(pattern).test(
    document.querySelector('#face [data-control="lblStatus"]')?.textContent ?? ''), scanning.source,
  { timeout: WAIT_MS });

  // An order of a borrower Point knows, for a product paid without a card.
  const exportFolder = folderHolding(driveC, 'KAVRO.IMP');
  if (!exportFolder) throw new Error('no export folder (KAVRO.IMP) on drive C:');
  mkdirSync(join(driveC, 'POINT', 'BORROWER'), { recursive: true });
  writeFileSync(join(driveC, 'POINT', 'BORROWER', 'MEASURE.BRW'), 'borrower');
  const fields = Array.from({ length: 239 }, (_, i) => `f${i}`);
  fields[0] = 'C:\\POINT\\BORROWER\\MEASURE.BRW';
  fields[76] = 'Jane';
  fields[78] = 'Measure';
  fields[80] = '1001';
  fields[238] = '';
  writeFileSync(join(exportFolder, 'TELMARO.EXP'), `${fields.join('\t')}\r\n`, { encoding: 'latin1' });
  await page.waitForFunction(() => document.querySelector('#face [data-control="lblStatus"]')?.textContent === 'Please Select a Product:',
    null, { timeout: WAIT_MS });
  const products = page.locator('#face [data-control="cmbProducts"]');
  await products.selectOption({ label: 'Rapid Rescore' });
  const card = page.locator('#face [data-control="txtCCAcount"]');
  await card.waitFor({ state: 'visible', timeout: WAIT_MS });
  await card.click();
  await page.keyboard.type('4111111111111111');
  await page.locator('#face [data-control="txtCCName"]').click();
  await page.keyboard.type('Jane Measure');
  await page.locator('#face [data-control="cmbCCExpiresYear"]').selectOption({ index: 3 });
  await sleep(1000);
  await page.locator('#face [data-control="btnSubmit"]').click();
  await page.waitForFunction((pattern) => new RegExp(pattern).test(
    document.querySelector('#face [data-control="lblStatus"]')?.textContent ?? ''), scanning.source,
  { timeout: WAIT_MS });
  if (existsSync(join(exportFolder, 'TELMARO.EXP'))) throw new Error('the order was not sent');

  // Idle: the control waits for the report, polling the mailbox over https.
  await sleep(5000);
  const agentBefore = processCounters(agent.child.pid);
  const threadsBefore = threadSwitches(agent.child.pid);
  const began = Date.now();
  const face = await browserOver(seconds);
  const spent = (Date.now() - began) / 1000;
  const agentAfter = processCounters(agent.child.pid);
  const threadsAfter = threadSwitches(agent.child.pid);
  const percent = (ticks) => ((100 * ticks) / TICKS_PER_SECOND / spent).toFixed(3);
  const statusText = await status.textContent();
  if (!scanning.test(statusText)) throw new Error(`the control stopped scanning: "${statusText}"`);
  say(`Idle agent CPU: ${percent(agentAfter.ticks - agentBefore.ticks)}% of a core over ${spent.toFixed(0)} s (goal: at most 0.05%)`);
  say(`Idle agent wakeups: ${((agentAfter.switches - agentBefore.switches) / spent).toFixed(2)}/s (goal: at most 1.2/s)`);
  const byThread = [...threadsAfter]
    .map(([key, count]) => [key, (count - (threadsBefore.get(key) || 0)) / spent])
    .filter(([, rate]) => rate > 0)
    .map(([key, rate]) => `${key.split(' ')[0]} ${rate.toFixed(2)}`);
  say(`  by thread: ${byThread.join(', ') || 'none'}`);

  // The floors, in the same browser with the mouse where it was: a page whose one line gains a
  // full stop a second, as the face's status line does, and a blank page.
  // (on a blank page first: the control page's content policy would keep its script from running)
  await page.goto('about:blank');
  await page.setContent(TICKING_LINE);
  await page.waitForFunction(() => document.getElementById('line').textContent.endsWith('.'));
  await sleep(5000);
  const ticking = await browserOver(seconds);
  await page.goto('about:blank');
  await sleep(5000);
  const blank = await browserOver(seconds);
  say(`Idle face, browser CPU: ${face.percent.toFixed(3)}% of a core (${face.kinds})`);
  say(`  a page whose one line ticks: ${ticking.percent.toFixed(3)}% (${ticking.kinds})`);
  say(`  a blank page: ${blank.percent.toFixed(3)}% (${blank.kinds})`);
  say(`Idle face beyond a page whose one line ticks: ${Math.max(0, face.percent - ticking.percent).toFixed(3)}% of a core (goal: at most 0.1%)`);
  await browser.close();
} finally {
  for (const child of children) child.kill('SIGTERM');
  await Promise.all(children.map(exited));
}
