// The whole-process measurement: the release agent with one control open in Debian's
// chromium, logged in to the sandbox provider over https (the test certificate, trusted with
// --ca-file). Prints the page's load time and bytes (first load and a reload); then an order
// goes to the provider, which takes ten minutes over its report, and over SECONDS of the
// control waiting for it (polling the mailbox) the agent's CPU, its wakeups a second (context
// switches of all its threads) and the browser's CPU, each with its goal. The browser's CPU is
// set beside floors taken in the same browser: a page fed its one line over a WebSocket once a
// second, as the status line is, and a blank page; the face with an order on screen shows
// what it costs when nothing changes. Exits non-zero when the face did not come up or the control stopped waiting; the
// figures are reported, not judged.
// Usage: node measure.mjs TARNWICK WORK_DIR FIXTURES SECONDS
import { execFileSync, spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, readdirSync, unlinkSync, writeFileSync } from 'node:fs';
import { createServer as createHttpServer } from 'node:http';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { exited, freePort, startProcess } from '../browser/agent_processes.mjs';
import { folderHolding } from '../browser/drive_folders.mjs';

const require = createRequire(new URL('../browser/package.json', import.meta.url));
const { chromium } = require('playwright-core');

const [binary, work, fixtures, secondsText] = process.argv.slice(2);
const seconds = Number(secondsText);
const WAIT_MS = 60000;
// After the debugging client detaches, the page's renderer goes on working for a while (more
// than 15 s, several times the idle figure at first), and about 30 s after it spends some
// 150 ms at once: each figure is taken only after this long, so that it is the page's and not
// the client's.
const SETTLE_MS = 40000;
// How long the control waits for the report, set for the demo's user: long enough for the
// settling and the figure (the default, 45 s, is not).
const MAILBOX_TIMEOUT_S = 300;
const longest = MAILBOX_TIMEOUT_S - SETTLE_MS / 1000 - 30;
if (!(seconds >= 1 && seconds <= longest)) {
  throw new Error(`SECONDS must be from 1 to ${longest}: the control waits ${MAILBOX_TIMEOUT_S} s for the report`);
}
const say = (line) => console.log(line);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const children = [];
const browserProcesses = []; // the browser, ended at the end
// Starts a process of the agent's binary; every one is stopped at the end.
function start(args, ready, name) {
  const started = startProcess(binary, args, ready, name);
  children.push(started.child);
  return started;
}

// CPU time (in seconds, to the nanosecond: the scheduler's own count, not the 10 ms ticks of
// /proc/PID/stat) and wakeups of a process, all its threads together and each thread's by its
// name. A thread that ended takes its share with it; the threads measured here live as long as
// their process.
function processCounters(pid) {
  let cpu = 0;
  let switches = 0;
  const threads = new Map();
  for (const task of readdirSync(`/proc/${pid}/task`)) {
    try {
      cpu += Number(readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]) / 1e9;
      const status = readFileSync(`/proc/${pid}/task/${task}/status`, 'utf8');
      // A wakeup is a thread that slept and was woken: a voluntary switch. Being preempted
      // (a busy machine) wakes nothing.
      const woken = Number(status.match(/^voluntary_ctxt_switches:\s+(\d+)/m)[1]);
      switches += woken;
      threads.set(`${status.match(/^Name:\s+(.*)$/m)[1]} ${task}`, woken);
    } catch {
      // a thread that ended meanwhile
    }
  }
  return { cpu, switches, threads };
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

// The browser's CPU time by process: every process this script started but the agent and
// the provider. A process that ended meanwhile takes its time with it.
function browserCpu() {
  const others = new Set(children.flatMap((child) => descendants(child.pid)));
  const cpu = new Map();
  for (const each of descendants(process.pid)) {
    if (each === process.pid || others.has(each)) continue;
    try {
      const key = `${processType(each)} ${each}`;
      cpu.set(key, processCounters(each).cpu);
    } catch {
      // gone
    }
  }
  return cpu;
}

// What each kind of the browser's processes spent between two readings, and the whole.
function browserSpent(before, after) {
  const byType = new Map();
  let total = 0;
  for (const [key, cpu] of after) {
    const spent = cpu - (before.get(key) || 0);
    const type = key.split(' ')[0];
    byType.set(type, (byType.get(type) || 0) + spent);
    total += spent;
  }
  return { total, byType };
}

// The browser's CPU over `seconds` from now: in % of a core, in all and by kind of process.
async function browserOver(seconds) {
  const before = browserCpu();
  const began = Date.now();
  await sleep(seconds * 1000);
  const over = (Date.now() - began) / 1000;
  const { total, byType } = browserSpent(before, browserCpu());
  const percent = (cpu) => (100 * cpu) / over;
  const kinds = [...byType]
    .filter(([, cpu]) => percent(cpu) >= 0.0005)
    .map(([type, cpu]) => `${type} ${percent(cpu).toFixed(3)}%`)
    .join(', ');
  return { percent: percent(total), kinds: kinds || 'nothing' };
}

// A page as plain as can be that does what the idle face must: once a second a snapshot of
// the status line comes over a WebSocket, as the agent sends it (an event block with the
// label's ~25 properties), and the line, in the status line's font and box, shows its caption.
// What a browser spends on that is the floor of a face whose status line ticks.
const FED_LINE = `<!DOCTYPE html><html><body style="margin:0;background:#d4d0c8">
<div id="line" style="position:absolute;left:8px;top:8px;width:464px;height:49px;overflow:hidden;
white-space:pre-wrap;overflow-wrap:break-word;line-height:1.2;font:14pt Tahoma,Verdana,'DejaVu Sans',sans-serif">
</div><script>
const feed = new WebSocket('ws://' + location.host + '/feed');
feed.addEventListener('message', (e) => {
  const data = String(e.data).split('\\n').find((line) => line.startsWith('data: '));
  if (!data) return;
  const caption = JSON.parse(data.slice(6)).forms[0].controls[0].props.Caption;
  const line = document.getElementById('line');
  if (line.firstChild) line.firstChild.data = caption;
  else line.textContent = caption;
});
</script></body></html>`;

// Serves FED_LINE and feeds every page that opens its WebSocket. Resolves with its port and a
// way to stop it.
function feedServer() {
  const sockets = new Set();
  const server = createHttpServer((request, response) => {
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    response.end(FED_LINE);
  });
  server.on('upgrade', (request, socket) => {
    const accept = createHash('sha1')
      .update(`${request.headers['sec-websocket-key']}258EAFA5-E914-47DA-95CA-C5AB0DC85B11`)
      .digest('base64');
    socket.write('HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n'
      + `Sec-WebSocket-Accept: ${accept}\r\n\r\n`);
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
    socket.on('error', () => sockets.delete(socket));
  });
  const look = {};
  for (let i = 0; i < 24; i += 1) look[`Property${i}`] = i % 3 ? i : `text ${i}`;
  let ticks = 0;
  const timer = setInterval(() => {
    ticks += 1;
    const caption = `Scanning for Exports and Mailbox Reports ${'.'.repeat(ticks)}`;
    const snapshot = { applied: 0, modal: [], boxes: [], forms: [{ name: 'Face', controls: [
      { key: 'lblStatus', name: 'lblStatus', index: -1, kind: 'Label', props: { ...look, Caption: caption } }] }] };
    const text = Buffer.from(`id: ${ticks}\nevent: snapshot\ndata: ${JSON.stringify(snapshot)}\n\n`);
    // One unmasked text frame (its length in two bytes: a snapshot is under 64 KB).
    const head = Buffer.from([0x81, 126, text.length >> 8, text.length & 255]);
    for (const socket of sockets) socket.write(Buffer.concat([head, text]));
  }, 1000);
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({
      port: server.address().port,
      stop: () => {
        clearInterval(timer);
        for (const socket of sockets) socket.destroy();
        server.close();
      },
    }));
  });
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
  const timeoutFile = join(work, 'mailbox-timeout.reg');
  writeFileSync(timeoutFile, ['Windows Registry Editor Version 5.00', '',
    '[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Tarnwick\\MailboxTimeout]',
    `"DEMO1001officer"="${MAILBOX_TIMEOUT_S}"`, '', ''].join('\r\n'));
  execFileSync(binary, ['--settings', join(demoDir, 'settings.db'), 'settings', 'import', timeoutFile]);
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

  // The browser runs on its own and is driven over its debugging port only while the script
  // acts: while a figure is taken nothing is attached to it, since an attached client has every
  // message of the page's stream copied to it.
  const browserProcess = spawn('/usr/bin/chromium', ['--headless', '--no-sandbox', '--disable-gpu',
    '--no-first-run', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--window-size=800,600', `--user-data-dir=${join(work, 'browser')}`,
    '--remote-debugging-port=0', 'about:blank'], { stdio: ['ignore', 'ignore', 'pipe'] });
  browserProcesses.push(browserProcess);
  const debugging = await new Promise((resolve, reject) => {
    let said = '';
    const timer = setTimeout(() => reject(new Error(`chromium did not start: ${said}`)), WAIT_MS);
    browserProcess.stderr.on('data', (chunk) => {
      said += chunk.toString();
      const found = said.match(/DevTools listening on (ws:\/\/\S+)/);
      if (found) {
        clearTimeout(timer);
        resolve(found[1]);
      }
    });
    browserProcess.on('exit', () => reject(new Error(`chromium ended: ${said}`)));
  });
  // Attaches to the browser's one page.
  async function attach() {
    const attached = await chromium.connectOverCDP(debugging);
    const [context] = attached.contexts();
    const [first] = context.pages();
    return { attached, context, page: first || (await context.newPage()) };
  }
  const first = await attach();
  let browser = first.attached;
  let { page } = first;
  const cdp = await first.context.newCDPSession(page);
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
  // The face with the order on screen: scanning waits for the person, and nothing changes.
  await browser.close();
  await sleep(SETTLE_MS);
  const still = await browserOver(seconds);
  ({ attached: browser, page } = await attach());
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
  // The mouse stays where the person pressed Submit: over the page, as a person's would.
  const submit = await page.locator('#face [data-control="btnSubmit"]').boundingBox();
  const mouse = { x: submit.x + submit.width / 2, y: submit.y + submit.height / 2 };
  await page.mouse.click(mouse.x, mouse.y);
  await page.waitForFunction((pattern) => new RegExp(pattern).test(
    document.querySelector('#face [data-control="lblStatus"]')?.textContent ?? ''), scanning.source,
  { timeout: WAIT_MS });
  if (existsSync(join(exportFolder, 'TELMARO.EXP'))) throw new Error('the order was not sent');

  // Idle: the control waits for the report, polling the mailbox over https, with nothing
  // attached to the browser.
  await browser.close();
  await sleep(SETTLE_MS);
  const agentBefore = processCounters(agent.child.pid);
  const began = Date.now();
  const face = await browserOver(seconds);
  const spent = (Date.now() - began) / 1000;
  const agentAfter = processCounters(agent.child.pid);
  ({ attached: browser, page } = await attach());
  const statusText = await page.locator('#face [data-control="lblStatus"]').textContent();
  if (!scanning.test(statusText)) throw new Error(`the control stopped scanning: "${statusText}"`);
  const percent = (cpu) => ((100 * cpu) / spent).toFixed(3);
  say(`Idle agent CPU: ${percent(agentAfter.cpu - agentBefore.cpu)}% of a core over ${spent.toFixed(0)} s (goal: at most 0.05%)`);
  say(`Idle agent wakeups: ${((agentAfter.switches - agentBefore.switches) / spent).toFixed(2)}/s (goal: at most 1.2/s)`);
  const byThread = [...agentAfter.threads]
    .map(([key, count]) => [key, (count - (agentBefore.threads.get(key) || 0)) / spent])
    .filter(([, rate]) => rate > 0)
    .map(([key, rate]) => `${key.split(' ')[0]} ${rate.toFixed(2)}`);
  say(`  by thread: ${byThread.join(', ') || 'none'}`);

  // The floors, in the same browser with the mouse where it was: a page fed its one line over
  // a WebSocket once a second, as the face's status line is, and a blank page.
  const feed = await feedServer();
  await page.goto(`http://127.0.0.1:${feed.port}/`);
  await page.waitForFunction(() => document.getElementById('line').textContent.endsWith('.'));
  await page.mouse.move(mouse.x, mouse.y);
  await browser.close();
  await sleep(SETTLE_MS);
  const fed = await browserOver(seconds);
  ({ attached: browser, page } = await attach());
  await page.goto('about:blank');
  feed.stop();
  await page.mouse.move(mouse.x, mouse.y);
  await browser.close();
  await sleep(SETTLE_MS);
  const blank = await browserOver(seconds);
  say(`Idle face, browser CPU: ${face.percent.toFixed(3)}% of a core (${face.kinds})`);
  say(`  the face with an order on screen, nothing changing: ${still.percent.toFixed(3)}% (${still.kinds})`);
  say(`  a page fed its one line over a WebSocket: ${fed.percent.toFixed(3)}% (${fed.kinds})`);
  say(`  a blank page: ${blank.percent.toFixed(3)}% (${blank.kinds})`);
  say(`Idle face beyond the fed page: ${Math.max(0, face.percent - fed.percent).toFixed(3)}% of a core (goal: at most 0.1%)`);
} finally {
  for (const each of browserProcesses) each.kill('SIGKILL');
  for (const child of children) child.kill('SIGTERM');
  await Promise.all(children.map(exited));
}
