// The control's face in Debian's chromium, against a running test agent (tarnwick_test_agent):
// the face is drawn, double-clicks and message boxes go through the agent and come back, and
// calls without the control's token are refused.
// Usage: node face_test.mjs AGENT_ADDRESS SCREENSHOT_PATH COUNTS_FILE
import { chmodSync, existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { folderHolding } from './drive_folders.mjs';

const [address, screenshotPath, countsPath] = process.argv.slice(2);
if (!address) {
  console.error('usage: node face_test.mjs AGENT_ADDRESS [SCREENSHOT_PATH] [COUNTS_FILE]');
  process.exit(2);
}
const controlUrl =
  `${address}control?ProviderID=DEMO&SubscriberID=1001&UserID=officer` +
  `&URL=${encodeURIComponent('http://127.0.0.1:9/')}`;
// How long the face may take to show what the agent did (a sanitizer build is slow).
const WAIT_MS = 20000;

const tests = [];
const test = (name, body) => tests.push({ name, body });

function check(condition, message) {
  if (!condition) throw new Error(message);
}

// The text of a control of the face, once it matches `pattern` (a RegExp; the page's
// policy allows no eval, so the test cannot hand it code as text).
async function waitForText(page, control, pattern, what, timeout = WAIT_MS) {
  const selector = `#face [data-control="${control}"]`;
  try {
    await page.waitForFunction(
      ([sel, source, flags]) => {
        const el = document.querySelector(sel);
        return el && new RegExp(source, flags).test(el.textContent);
      },
      [selector, pattern.source, pattern.flags],
      { timeout },
    );
  } catch (error) {
    const now = await page.locator(selector).textContent().catch(() => '(none)');
    throw new Error(`${control} never showed ${what}; it shows "${now}"`);
  }
  return page.locator(selector).textContent();
}

async function colorOf(page, control) {
  return page.locator(`#face [data-control="${control}"]`).evaluate((el) => getComputedStyle(el).color);
}

// The texts of a window (or the face) that do not fit their boxes: captions, buttons, check
// boxes, titles and message texts, each as "name: text".
async function cutOffTexts(locator) {
  return locator.evaluate((root) => {
    const texts = root.querySelectorAll('.label, .button, .check, .frame .caption, .title .text, .body .text');
    return [...texts]
      .filter((el) => el.offsetParent !== null && el.textContent.trim() !== '')
      .filter((el) => el.scrollWidth > el.clientWidth + 1 || el.scrollHeight > el.clientHeight + 1)
      .map((el) => `${el.dataset.control || el.className}: ${el.textContent}`);
  });
}

async function checkNothingCutOff(locator, what) {
  const cut = await cutOffTexts(locator);
  check(cut.length === 0, `${what} shows every text whole; cut off: ${JSON.stringify(cut)}`);
}

// axe-core, the accessibility checker, goes into every page the tests open (as a script the
// browser runs before the page's own, which the page's script policy does not stop).
const axeScript = fileURLToPath(new URL('./node_modules/axe-core/axe.min.js', import.meta.url));

// The serious and critical accessibility faults axe-core finds in a page or frame.
async function accessibilityFaults(target) {
  return target.evaluate(async () => {
    const results = await window.axe.run(document, { resultTypes: ['violations'] });
    return results.violations
      .filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.id} (${v.impact}) at ${v.nodes.slice(0, 4).map((n) => n.target.join(' ')).join(', ')}`);
  });
}

async function checkAccessible(target, what) {
  const faults = await accessibilityFaults(target);
  check(faults.length === 0, `${what} has no serious or critical accessibility faults: ${faults.join('; ')}`);
}

// The screenshot of what a test opened, beside the face's own (build/…/face-NAME.png), and
// the accessibility check of the page it is in: every form and dialog the tests open is
// checked as it shows.
async function screenshot(target, name, { axe = true } = {}) {
  if (screenshotPath) await target.screenshot({ path: screenshotPath.replace(/\.png$/, `-${name}.png`) });
  if (axe) {
    const where = typeof target.page === 'function' ? target.page() : target;
    await checkAccessible(where, name);
  }
}

// The control's id and token, as its page holds them.
async function credentials(page) {
  return page.evaluate(() => ({
    instance: document.querySelector('meta[name="tarnwick-instance"]').content,
    token: document.querySelector('meta[name="tarnwick-token"]').content,
  }));
}

// A command posted from inside the page (its own origin), as the face posts them.
async function postFromPage(page, body) {
  return page.evaluate(async (payload) => {
    const response = await fetch('/api/command', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(payload),
    });
    return { status: response.status, body: await response.json() };
  }, body);
}

// Opens a control's event stream from here; once it is open, returns { ended }: a promise
// that the control ends (true when the stream says so, false when it stops without that).
async function followUntilEnded(instance, token) {
  const response = await fetch(`${address}api/events?instance=${instance}&token=${token}`);
  check(response.ok, `the event stream opens: ${response.status}`);
  const reader = response.body.getReader();
  const decoder = new TextDecoder();
  const ended = (async () => {
    let seen = '';
    for (;;) {
      const { value, done } = await reader.read();
      if (done) return seen.includes('event: ended');
      seen += decoder.decode(value, { stream: true });
      if (seen.includes('event: ended')) return true;
    }
  })();
  return { ended };
}

async function openFace(context) {
  const page = await context.newPage();
  await page.goto(controlUrl);
  await waitForText(page, 'lblStatus', /Welcome to Tarnwick/, 'the welcome');
  return page;
}

test('the face shows the welcome status and the revision', async (context) => {
  const page = await openFace(context);
  const revision = await waitForText(page, 'lblRevision', /^Revision: \S+$/, 'a revision');
  check(!revision.includes('Debug'), `the face starts outside debug mode: "${revision}"`);
  check(await page.locator('#face [data-control="lblHelp"]').isVisible(), 'the help link shows');
  check(!(await page.locator('#face [data-control="btnSubmit"]').isVisible()), 'no order panel yet');
  if (screenshotPath) await page.locator('#face').screenshot({ path: screenshotPath });
  await checkAccessible(page, 'the face');
});

test('a double-click on the revision shows debug mode in red, a second takes it away', async (context) => {
  const page = await openFace(context);
  await waitForText(page, 'lblRevision', /^Revision:/, 'the revision');
  await page.locator('#face [data-control="lblRevision"]').dblclick();
  await waitForText(page, 'lblRevision', / \(Debug Mode\)$/, '"(Debug Mode)"');
  // The model's colours, drawn dark enough to read on the dialog grey.
  const rgb = async () => (await colorOf(page, 'lblRevision')).match(/\d+/g).map(Number);
  const [r, g, b] = await rgb();
  check(r > 150 && g === 0 && b === 0, `debug mode is red, not rgb(${r}, ${g}, ${b})`);
  await page.locator('#face [data-control="lblRevision"]').dblclick();
  await waitForText(page, 'lblRevision', /^Revision: \S+$/, 'the plain revision');
  const grey = await rgb();
  check(grey[0] === grey[1] && grey[1] === grey[2] && grey[0] > 60 && grey[0] < 128, `the plain revision is grey text, not ${grey}`);
});

test('a message box shows as a dialog above the face and its answer reaches the control', async (context) => {
  const page = await openFace(context);
  const reply = await postFromPage(page, { ...(await credentials(page)), command: 'test-msgbox' });
  check(reply.status === 200, `the test hook was taken: ${JSON.stringify(reply)}`);
  const box = page.locator('.msgbox');
  await box.waitFor({ state: 'visible', timeout: WAIT_MS });
  check((await box.locator('.title').textContent()) === 'Tarnwick test', 'the box has its title');
  check((await box.locator('.body .text').textContent()) === 'Shall the test go on?', 'and its text');
  const buttons = await box.locator('.buttons button').allTextContents();
  check(JSON.stringify(buttons) === '["Yes","No"]', `Yes/No buttons, not ${buttons}`);
  check(await box.locator('.icon.question').isVisible(), 'a question icon');
  check(await page.evaluate(() => document.getElementById('face').inert), 'the face is held while it is up');
  await checkNothingCutOff(box, 'the message box');
  check(
    (await page.evaluate(() => document.activeElement.textContent)) === 'Yes',
    'the box opens with its default button focused',
  );
  await screenshot(page, 'msgbox');
  await box.locator('button', { hasText: 'No' }).click();
  await waitForText(page, 'lblStatus', /^Answer: No$/, 'the answer');
  await box.waitFor({ state: 'detached', timeout: WAIT_MS });
  check(!(await page.evaluate(() => document.getElementById('face').inert)), 'the face takes input again');
});

// Waits until the agent has taken up every event the page sent.
async function settled(page) {
  await page.waitForFunction(
    // Nothing sent yet counts as nothing on its way.
    () => (document.body.dataset.sent || '0') === document.body.dataset.applied,
    null,
    { timeout: WAIT_MS },
  );
}

test('typing reaches the control in the order typed', async (context) => {
  const page = await openFace(context);
  await postFromPage(page, { ...(await credentials(page)), command: 'test-order-panel' });
  const name = page.locator('#face [data-control="txtCCName"]');
  await name.waitFor({ state: 'visible', timeout: WAIT_MS });
  await name.click();
  const typed = 'Jane Q. Public-Smith of 1234 Long Street, Springfield, Anystate 99999';
  await page.keyboard.type(typed);
  // Leaving the box shows what the agent holds.
  await page.keyboard.press('Tab');
  await settled(page);
  check((await name.inputValue()) === typed, `the agent holds "${await name.inputValue()}"`);
  const color = await name.evaluate((el) => getComputedStyle(el).backgroundColor);
  check(color === 'rgb(255, 255, 255)', `the filled name box is white, not ${color}`);
  await checkNothingCutOff(page.locator('#face'), 'the order panel');
  await screenshot(page.locator('#face'), 'order');
});

test('the card-number box edits at the caret and over the selection, from the keyboard and the mouse', async (context) => {
  const page = await openFace(context);
  await postFromPage(page, { ...(await credentials(page)), command: 'test-order-panel' });
  const card = page.locator('#face [data-control="txtCCAcount"]');
  await card.waitFor({ state: 'visible', timeout: WAIT_MS });
  await card.click();
  // The digits the box holds once the agent has taken every key (its hyphens only group them).
  const digits = async () => {
    await settled(page);
    return (await card.inputValue()).replace(/-/g, '');
  };
  const steps = [
    { what: 'typed', keys: [{ type: '41111111' }], digits: '41111111' },
    { what: 'Delete after Home', keys: [{ press: 'Home' }, { press: 'Delete' }], digits: '1111111' },
    { what: 'a digit over a Shift selection', keys: [{ press: 'End' }, { press: 'Shift+ArrowLeft' }, { press: 'Shift+ArrowLeft' }, { type: '9' }], digits: '111119' },
    { what: 'a letter over the selection is refused', keys: [{ press: 'Shift+Home' }, { type: 'x' }], digits: '111119' },
    { what: 'select-all and Backspace', keys: [{ press: 'ControlOrMeta+a' }, { press: 'Backspace' }], digits: '' },
    { what: 'typed again', keys: [{ type: '12345678' }], digits: '12345678' },
  ];
  for (const step of steps) {
    for (const key of step.keys) {
      if (key.type) await page.keyboard.type(key.type);
      else await page.keyboard.press(key.press);
      await settled(page);
    }
    const now = await digits();
    check(now === step.digits, `${step.what}: the box holds ${now}, not ${step.digits}`);
  }
  const edge = await card.boundingBox();
  await page.mouse.click(edge.x + 3, edge.y + edge.height / 2);
  await page.keyboard.type('5');
  check((await digits()) === '512345678', `a click at the left edge puts the caret first: ${await digits()}`);
  await screenshot(page.locator('#face'), 'card-edited');
});

test('a file dialog shows as a window above the face and its choice reaches the control', async (context) => {
  const page = await openFace(context);
  await postFromPage(page, { ...(await credentials(page)), command: 'test-open-file' });
  const dialog = page.locator('.window', { hasText: 'Choose a Borrower File' });
  await dialog.waitFor({ state: 'visible', timeout: WAIT_MS });
  const list = dialog.locator('[data-control="lstFiles"] .item');
  await page.waitForFunction(() => document.querySelectorAll('[data-control="lstFiles"] .item').length >= 2, null, {
    timeout: WAIT_MS,
  });
  const entries = await list.allTextContents();
  check(JSON.stringify(entries) === '["..\\\\","JONES.BRW","SMITH.BRW"]', `the borrower files, not ${entries}`);
  check(await page.evaluate(() => document.getElementById('face').inert), 'the face is held while it is up');
  await checkNothingCutOff(dialog, 'the file dialog');
  await page.waitForFunction(() => document.activeElement?.dataset?.control === 'txtFileName', null, {
    timeout: WAIT_MS,
  });
  await screenshot(page, 'file-dialog');
  await list.filter({ hasText: 'SMITH.BRW' }).dblclick();
  await waitForText(page, 'lblStatus', /^File: C:\\POINT\\BORROWER\\SMITH\.BRW$/, 'the chosen file');
  await dialog.waitFor({ state: 'hidden', timeout: WAIT_MS });
});

test('a password box sends keys, shows only its mask and never sends the password', async (context) => {
  const page = await openFace(context);
  const password = 's3cret!';
  await postFromPage(page, { ...(await credentials(page)), command: 'test-password', expect: password });
  // What the page sends from here on.
  const bodies = [];
  page.on('request', (request) => bodies.push(request.postData() || ''));
  const dialog = page.locator('.window', { hasText: 'Test Password' });
  await dialog.waitFor({ state: 'visible', timeout: WAIT_MS });
  const box = dialog.locator('[data-control="txtPassword"]');
  check((await box.getAttribute('type')) === 'password', 'the box hides what is typed');
  await checkNothingCutOff(dialog, 'the password dialog');
  await screenshot(page, 'password');
  await box.click();
  await page.keyboard.type(password);
  await page.keyboard.press('Backspace');
  await page.keyboard.type('!');
  await settled(page);
  check((await box.inputValue()) === '*'.repeat(password.length), 'the page holds only the mask');
  await page.keyboard.press('Enter');
  await waitForText(page, 'lblStatus', /^Password typed: as expected$/, 'the password taken');
  await dialog.waitFor({ state: 'hidden', timeout: WAIT_MS });
  const leaked = bodies.filter((body) => body.includes('s3c'));
  check(leaked.length === 0, `no request holds the password: ${leaked}`);
});

// What the password box holds, as its mask shows it, once the agent has taken every key.
async function maskLength(page, box) {
  await settled(page);
  return (await box.inputValue()).length;
}

test('a password box edits at the caret and over the selection, from the keyboard and the mouse', async (context) => {
  const page = await openFace(context);
  // What the steps below leave: any Windows-1252 character is taken.
  const expected = 'Za\u20ac\u00e9';
  await postFromPage(page, { ...(await credentials(page)), command: 'test-password', expect: expected });
  const dialog = page.locator('.window', { hasText: 'Test Password' });
  await dialog.waitFor({ state: 'visible', timeout: WAIT_MS });
  const box = dialog.locator('[data-control="txtPassword"]');
  await box.click();
  const steps = [
    { what: 'typed', keys: [{ type: 'secret' }], length: 6 },
    { what: 'a key after Home and an arrow', keys: [{ press: 'Home' }, { press: 'ArrowRight' }, { type: 'X' }], length: 7 },
    { what: 'a key over a Shift selection', keys: [{ press: 'Shift+End' }, { type: 'Y' }], length: 3 },
    { what: 'select-all and Delete', keys: [{ press: 'ControlOrMeta+a' }, { press: 'Delete' }], length: 0 },
    { what: 'Delete after an arrow', keys: [{ type: 'ab' }, { press: 'ArrowLeft' }, { press: 'Delete' }], length: 1 },
    { what: 'Backspace at the start', keys: [{ press: 'Home' }, { press: 'Backspace' }], length: 1 },
    { what: 'letters beyond ASCII', keys: [{ press: 'End' }, { type: '\u20ac\u00e9' }], length: 3 },
  ];
  for (const step of steps) {
    for (const key of step.keys) {
      if (key.type) await page.keyboard.type(key.type);
      else await page.keyboard.press(key.press);
      // Each key lands on the text as the agent holds it.
      await settled(page);
    }
    const length = await maskLength(page, box);
    check(length === step.length, `${step.what}: the box holds ${length} characters, not ${step.length}`);
  }
  // A click at the left edge puts the caret before the first character.
  const edge = await box.boundingBox();
  await page.mouse.click(edge.x + 3, edge.y + edge.height / 2);
  await page.keyboard.type('Z');
  check((await maskLength(page, box)) === 4, 'the click placed the caret');
  await screenshot(page, 'password-edited');
  await page.keyboard.press('Enter');
  await waitForText(page, 'lblStatus', /^Password typed: as expected$/, 'the password as edited');
});

test('the password change dialog opens with the old password box focused, and shows every caption whole', async (context) => {
  const page = await openFace(context);
  await postFromPage(page, { ...(await credentials(page)), command: 'test-change-password' });
  const dialog = page.locator('.window', { hasText: 'Change Password' });
  await dialog.waitFor({ state: 'visible', timeout: WAIT_MS });
  const old = dialog.locator('[data-control="txtOld"]');
  try {
    await page.waitForFunction(() => document.activeElement?.dataset?.control === 'txtOld', null, {
      timeout: WAIT_MS,
    });
  } catch (error) {
    const focused = await page.evaluate(() => document.activeElement?.dataset?.control || document.activeElement?.tagName);
    throw new Error(`the old password box never took the focus; ${focused} has it`);
  }
  await checkNothingCutOff(dialog, 'the password change dialog');
  await screenshot(page, 'change-password');
  // Typing straight away, with no click first, reaches the agent's box.
  await page.keyboard.type('old1');
  await settled(page);
  check((await old.inputValue()) === '****', `the old password box holds the typing: "${await old.inputValue()}"`);
  await dialog.locator('[data-control="CancelButton"]').click();
  await waitForText(page, 'lblStatus', /^Change Password closed$/, 'the dialog closed');
});

// Waits until the control named has the keyboard.
async function focusOn(page, control) {
  try {
    await page.waitForFunction((name) => document.activeElement?.dataset?.control === name, control, {
      timeout: WAIT_MS,
    });
  } catch (error) {
    const focused = await page.evaluate(() => document.activeElement?.dataset?.control || document.activeElement?.tagName);
    throw new Error(`${control} never took the focus; ${focused} has it`);
  }
}

test('the password change dialog moves by Tab after the server refused a change, and confirms one it made', async (context) => {
  const sandbox = process.env.TARNWICK_TEST_SANDBOX;
  check(sandbox, 'the run script names the sandbox provider');
  const page = await context.newPage();
  await page.goto(`${address}control?ProviderID=DEMO&SubscriberID=1001&UserID=expired&URL=${encodeURIComponent(sandbox)}`);
  await waitForText(page, 'lblStatus', /Welcome to Tarnwick/, 'the welcome');
  await postFromPage(page, { ...(await credentials(page)), command: 'test-change-password' });
  const dialog = page.locator('.window', { hasText: 'Change Password' });
  await dialog.waitFor({ state: 'visible', timeout: WAIT_MS });
  const boxes = ['txtOld', 'txtNew1', 'txtNew2'].map((name) => dialog.locator(`[data-control="${name}"]`));
  // The three boxes filled from the keyboard alone, Tab between them.
  const fill = async (texts) => {
    await focusOn(page, 'txtOld');
    for (const [i, text] of texts.entries()) {
      if (i > 0) await page.keyboard.press('Tab');
      await page.keyboard.type(text);
      await settled(page);
    }
    const lengths = [];
    for (const box of boxes) lengths.push((await box.inputValue()).length);
    const wanted = texts.map((t) => t.length);
    check(JSON.stringify(lengths) === JSON.stringify(wanted), `each box holds its own typing: ${lengths}, not ${wanted}`);
  };
  await fill(['wrong1', 'New12345', 'New12345']);
  await page.keyboard.press('Enter');
  const box = page.locator('.msgbox');
  await box.waitFor({ state: 'visible', timeout: WAIT_MS });
  const refusal = await box.locator('.body .text').textContent();
  check(/The old password is not correct\./.test(refusal), `the server's reason: "${refusal}"`);
  await screenshot(page, 'change-password-refused');
  await page.keyboard.press('Enter');
  await box.waitFor({ state: 'detached', timeout: WAIT_MS });
  await fill(['Old12345', 'New12345', 'New12345']);
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Shift+Tab');
  await focusOn(page, 'txtOld');
  await page.keyboard.press('Enter');
  await box.waitFor({ state: 'visible', timeout: WAIT_MS });
  const confirmation = await box.locator('.body .text').textContent();
  check(confirmation === 'Your password has been changed.', `a confirmation, not "${confirmation}"`);
  await screenshot(page, 'change-password-done');
  await page.keyboard.press('Enter');
  await waitForText(page, 'lblStatus', /^Change Password closed$/, 'the dialog closed');
});

test('the help link opens the help page in a window of its own', async (context) => {
  // The provider's help pages, answered here.
  await context.route('http://127.0.0.1:9/**', (route) =>
    route.fulfill({ contentType: 'text/html', body: '<title>Help</title>' }),
  );
  const page = await openFace(context);
  const [popup] = await Promise.all([
    context.waitForEvent('page', { timeout: WAIT_MS }),
    page.locator('#face [data-control="lblHelp"]').click(),
  ]);
  check(popup.url() === 'http://127.0.0.1:9/kavro3help/tarnwick/frame.html', `the help page, not ${popup.url()}`);
  check((await popup.evaluate(() => window.opener)) === null, 'the help page has no hold on the face');
  await popup.close();
  // The same from the keyboard: the link is a tab stop with the link role, and Enter follows it.
  const help = page.locator('#face [data-control="lblHelp"]');
  check((await help.getAttribute('role')) === 'link', 'the help label is a link');
  await page.locator('body').click({ position: { x: 1, y: 1 } });
  let reached = false;
  for (let i = 0; i < 30 && !reached; i += 1) {
    await page.keyboard.press('Tab');
    reached = await page.evaluate(() => document.activeElement?.dataset?.control === 'lblHelp');
  }
  check(reached, 'Tab reaches the help link');
  const [again] = await Promise.all([context.waitForEvent('page', { timeout: WAIT_MS }), page.keyboard.press('Enter')]);
  check(again.url() === popup.url(), `Enter on the link opens the help page, not ${again.url()}`);
});

test('the control closes its browser window, or says it is done when it may not', async (context) => {
  const page = await openFace(context);
  const { instance, token } = await credentials(page);
  const { ended } = await followUntilEnded(instance, token);
  const closed = page.waitForEvent('close', { timeout: WAIT_MS }).then(() => 'closed', () => 'open');
  await postFromPage(page, { instance, token, command: 'test-close-browser' });
  check(await ended, 'the control ended with its window');
  if ((await closed) === 'open') {
    check(await page.locator('#ended').isVisible(), 'a window the browser keeps says the control is done');
  }
});

test('the face says so when the agent cannot be reached, until it answers again', async (context) => {
  const page = await openFace(context);
  const notice = page.locator('#unreachable');
  check(!(await notice.isVisible()), 'no notice while the agent answers');
  await context.setOffline(true);
  await page.locator('#face [data-control="lblRevision"]').dblclick();
  await notice.waitFor({ state: 'visible', timeout: WAIT_MS });
  check(/start it again/.test(await notice.textContent()), 'the notice says what to do');
  await screenshot(page, 'unreachable');
  await context.setOffline(false);
  await page.locator('#face [data-control="lblRevision"]').dblclick();
  await notice.waitFor({ state: 'hidden', timeout: WAIT_MS });
});

test('the provider page of the sandbox tells the person to start Tarnwick when it is not running', async (context) => {
  const sandbox = process.env.TARNWICK_TEST_SANDBOX;
  check(sandbox, 'the run script names the sandbox provider');
  const page = await context.newPage();
  // Nothing listens on the discard port: the page's agent is not running.
  await page.goto(`${sandbox}Tarnwick/Tarnwick.asp?P=DEMO&S=1001&U=officer&agent=${encodeURIComponent('http://127.0.0.1:9')}`);
  const missing = page.locator('#tarnwick-missing');
  await missing.waitFor({ state: 'visible', timeout: WAIT_MS });
  check(/tarnwick run/.test(await missing.textContent()), 'the page says how to start it');
  check(!(await page.locator('iframe').isVisible()), 'and shows no broken frame');
  await screenshot(page, 'agent-missing');
});

test('a control page opened without the provider address says so and how to give one', async (context) => {
  const page = await context.newPage();
  await page.goto(`${address}control?ProviderID=DEMO&SubscriberID=1001&UserID=officer`);
  const notice = page.locator('#no-provider');
  await notice.waitFor({ state: 'visible', timeout: WAIT_MS });
  check(/--url/.test(await notice.textContent()), 'the notice names the option');
  await screenshot(page, 'no-provider');
  const withAddress = await openFace(context);
  check(!(await withAddress.locator('#no-provider').isVisible()), 'a page with the address shows no notice');
});

test('calls without the control token are refused', async (context) => {
  const page = await openFace(context);
  const { instance, token } = await credentials(page);
  const wrong = token.replace(/^./, (c) => (c === '0' ? '1' : '0'));
  for (const body of [
    { instance, command: 'test-msgbox' },
    { instance, token: wrong, command: 'test-msgbox' },
    { instance, token: token.slice(0, 16), command: 'test-msgbox' },
  ]) {
    const reply = await postFromPage(page, body);
    check(reply.status === 403, `${JSON.stringify(body.token)} refused with 403, not ${reply.status}`);
  }
  const events = await page.evaluate(
    async (url) => (await fetch(url)).status,
    `/api/events?instance=${instance}&token=${wrong}`,
  );
  check(events === 403, `the event stream refuses a wrong token with 403, not ${events}`);
  check((await page.locator('.msgbox').count()) === 0, 'no message box came of them');
});

test('a page without an address the agent can check may not embed the control', async (context) => {
  const page = await context.newPage();
  await page.setContent(`<iframe src="${controlUrl}" width="600" height="200"></iframe>`);
  const frame = page.frameLocator('iframe');
  await frame.locator('body').waitFor({ timeout: WAIT_MS });
  const text = await frame.locator('body').textContent();
  check(/can be embedded only/.test(text), `the frame shows the refusal, not "${text}"`);
});

test('closing the page closes its control', async (context) => {
  const page = await openFace(context);
  const { instance, token } = await credentials(page);
  const { ended } = await followUntilEnded(instance, token);
  await page.close({ runBeforeUnload: false });
  check(await ended, 'the control ended when its page closed');
  const after = await fetch(`${address}api/command`, {
    method: 'POST',
    body: JSON.stringify({ instance, token, command: 'test-msgbox' }),
  });
  check(after.status === 404, `the control is gone afterwards (${after.status})`);
});

test('thirty pages open at once in one browser all draw their face, each with its own control', async (context) => {
  // A browser keeps six connections per host: pages that each held one for their news would
  // leave the seventh without a way to load.
  const pages = await Promise.all(Array.from({ length: 30 }, () => context.newPage()));
  // What went wrong on a page that does not draw: its console's errors, requests that failed,
  // a renderer that crashed.
  const trouble = pages.map((page) => {
    const seen = [];
    page.on('console', (message) => {
      if (message.type() === 'error' || message.type() === 'warning') seen.push(`console: ${message.text()}`);
    });
    page.on('pageerror', (error) => seen.push(`error: ${error.message}`));
    page.on('requestfailed', (request) => seen.push(`failed: ${request.url()} (${request.failure()?.errorText})`));
    page.on('crash', () => seen.push('the renderer crashed'));
    return seen;
  });
  await Promise.all(pages.map((page) => page.goto(controlUrl)));
  // Thirty pages load at once into an agent built with sanitizers: on a busy machine the last
  // of them may take far longer than one page does.
  for (const [i, page] of pages.entries()) {
    try {
      await waitForText(page, 'lblStatus', /Welcome to Tarnwick/, `the welcome on page ${i + 1}`, 6 * WAIT_MS);
    } catch (error) {
      throw new Error(`${error.message}; the page saw: ${trouble[i].join(' | ') || 'nothing amiss'}`);
    }
  }
  const ids = new Set(await Promise.all(pages.map(async (page) => (await credentials(page)).instance)));
  check(ids.size === pages.length, `every page has a control of its own (${ids.size})`);
  // The news of each control reaches its own page, the last opened as the first.
  const last = pages[pages.length - 1];
  await last.locator('#face [data-control="lblRevision"]').dblclick();
  await waitForText(last, 'lblRevision', / \(Debug Mode\)$/, '"(Debug Mode)" on the last page');
  const first = await pages[0].locator('#face [data-control="lblRevision"]').textContent();
  check(!first.includes('Debug'), `the first page's control was left alone: "${first}"`);
  await screenshot(last.locator('#face'), 'thirty-pages', { axe: false });
});

// A point36 export record of 56 fields: the borrower file, the name shown, the last name;
// no co-borrower (the last field).
function pointRecord() {
  const fields = ['C:\\POINT\\BORROWER\\SMITH.BRW', 'John', 'Smith', '1001'];
  while (fields.length < 55) fields.push(`f${fields.length}`);
  fields.push('');
  return `${fields.join('\t')}\r\n`;
}

test('an order Point exports comes up on the face, takes a typed card, reaches the provider and its report comes back into Point and a window', async (context) => {
  const sandbox = process.env.TARNWICK_TEST_SANDBOX;
  const driveC = process.env.TARNWICK_TEST_DRIVE_C;
  check(sandbox && driveC, 'the run script names the sandbox provider and drive C:');
  const page = await context.newPage();
  await page.goto(
    `${address}control?ProviderID=DEMO&SubscriberID=1001&UserID=officer&URL=${encodeURIComponent(sandbox)}`,
  );
  await waitForText(page, 'lblStatus', /Welcome to Tarnwick/, 'the welcome');
  await postFromPage(page, { ...(await credentials(page)), command: 'test-startup' });

  // No remembered password: the login dialog asks for it.
  const login = page.locator('.window', { hasText: 'Login' });
  await login.waitFor({ state: 'visible', timeout: WAIT_MS });
  await login.locator('[data-control="txtLogin(2)"]').fill('officer');
  const password = login.locator('[data-control="txtLogin(3)"]');
  await password.click();
  // A mistyped password first: the refusal leaves it selected, so that typing replaces it.
  await page.keyboard.type('Pass12');
  await page.keyboard.press('Enter');
  await login.locator('[data-control="lblLoginStatus"]', { hasText: 'Login Failed, Try again.' }).waitFor({ timeout: WAIT_MS });
  await settled(page);
  await page.waitForFunction(
    () => {
      const el = document.activeElement;
      return el?.dataset?.control === 'txtLogin(3)' && el.selectionStart === 0 && el.selectionEnd === el.value.length;
    },
    null,
    { timeout: WAIT_MS },
  );
  await screenshot(page, 'login-failed');
  await page.keyboard.type('Pass1234');
  check((await maskLength(page, password)) === 8, 'the new password replaced the wrong one');
  await login.locator('[data-control="OKButton"]').click();
  await login.waitFor({ state: 'detached', timeout: WAIT_MS });
  await waitForText(page, 'lblStatus', /^Scanning for Exports and Mailbox Reports \.+$/, 'scanning');

  // Point writes its export file where the templates were put.
  const exportFolder = folderHolding(driveC, 'KAVRO.IMP');
  check(exportFolder, 'the LOS preparation wrote the import template into the export folder');
  writeFileSync(join(exportFolder, 'TELMARO.EXP'), pointRecord(), { encoding: 'latin1' });
  await waitForText(page, 'lblStatus', /^Please Select a Product:$/, 'the order panel');
  await waitForText(page, 'lblDescription', /^File: John Smith 1001$/, 'the order');

  // A product paid by card brings the card fields.
  const products = page.locator('#face [data-control="cmbProducts"]');
  await products.selectOption({ label: 'Rapid Rescore' });
  const card = page.locator('#face [data-control="txtCCAcount"]');
  await card.waitFor({ state: 'visible', timeout: WAIT_MS });
  await card.click();
  await page.keyboard.type('4111 1111-1111x1111');
  await settled(page);
  await page.waitForFunction(
    () => document.querySelector('#face [data-control="txtCCAcount"]').value === '4111-1111-1111-1111',
    null,
    { timeout: WAIT_MS },
  );
  await page.locator('#face [data-control="txtCCName"]').click();
  await page.keyboard.type('John Smith');
  await page.locator('#face [data-control="cmbCCExpiresYear"]').selectOption({ index: 3 });
  await settled(page);
  await screenshot(page.locator('#face'), 'point-order');
  const reportWindow = context.waitForEvent('page', {
    timeout: 3 * WAIT_MS,
    predicate: (opened) => opened.url().includes('Report.asp'),
  });
  reportWindow.catch(() => {});
  await page.locator('#face [data-control="btnSubmit"]').click();
  await waitForText(page, 'lblStatus', /^File successfully sent to the server$/, 'the provider accepting the order');
  check(!(await page.locator('#face [data-control="btnSubmit"]').isVisible()), 'the order panel is gone');
  // The export file goes once the provider answered (after the short pause of the verdict).
  const exportThere = () => readdirSync(exportFolder).some((name) => name.toUpperCase() === 'TELMARO.EXP');
  for (const deadline = Date.now() + WAIT_MS; exportThere() && Date.now() < deadline; ) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  check(!exportThere(), 'the export file is gone once the provider answered');

  // The next mailbox download brings the report: its record is saved beside the borrower
  // file, Point's import program is started on it, and the report page opens
  // in a window of its own (or, where the browser holds the window back, behind a link).
  const importLog = join(driveC, 'POINT', 'import.log');
  for (const deadline = Date.now() + WAIT_MS; !existsSync(importLog) && Date.now() < deadline; ) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  check(existsSync(importLog), 'the import program was started');
  const importLines = readFileSync(importLog, 'latin1').trim().split('\n');
  check(importLines.length === 1, `the import program ran once: ${JSON.stringify(importLines)}`);
  const borrowerFolder = join(driveC, 'POINT', 'BORROWER');
  const saved = readdirSync(borrowerFolder).find((name) => name.toUpperCase() === 'SMITH.TXT');
  check(saved, `the report record is saved beside the borrower file: ${readdirSync(borrowerFolder)}`);
  const record = readFileSync(join(borrowerFolder, saved), 'latin1');
  check(record.includes('C:\\POINT\\BORROWER\\SMITH.BRW\t'), `the record names the borrower file: ${record.slice(0, 80)}`);
  check(record.endsWith('\r\n'), 'the record ends its line as Windows does');
  // import.exe RECORD TEMPLATE /L /E: the record into the borrower file it names.
  check(
    importLines[0] === `C:\\POINT\\BORROWER\\${saved} C:\\Program Files\\Tarnwick\\DEMO\\KAVRO.IMP /L /E`,
    `the import takes the record and the export folder's template: ${importLines[0]}`,
  );
  const report = await Promise.race([
    reportWindow,
    page
      .locator('#notice a', { hasText: 'Open it' })
      .waitFor({ timeout: WAIT_MS })
      .then(async () => {
        const [opened] = await Promise.all([
          context.waitForEvent('page', { timeout: WAIT_MS }),
          page.locator('#notice a', { hasText: 'Open it' }).click(),
        ]);
        return opened;
      }),
  ]);
  await report.waitForLoadState();
  check(/\/Report\.asp\?ID=\d+/.test(report.url()), `the report page opened, not ${report.url()}`);
  const shown = await report.locator('body').textContent();
  check(/Credit report/.test(shown) && /Product: /.test(shown), `the report page shows the report: "${shown}"`);
  await screenshot(report, 'report', { axe: false });
});

// An X12 order: "~" between elements, CR LF after each segment, the applicant in LX~1.
function x12Order() {
  return [
    'ST~833~0001', 'BMG~00~ORDER', 'REF~55~SINGLE', 'LX~1', 'IN1~1~01~SY~123456789',
    'IN2~02~JOHN', 'IN2~05~SMITH', 'SE~7~0001', '',
  ].join('\r\n');
}

test('an X12 order in the export folder reaches the provider and its report comes back as 0.200 and 0.864', async (context) => {
  const sandbox = process.env.TARNWICK_TEST_SANDBOX;
  const driveC = process.env.TARNWICK_TEST_DRIVE_C;
  check(sandbox && driveC, 'the run script names the sandbox provider and drive C:');
  // The X12 LOS: its folders, a prelink and a postlink program that record their starts,
  // and LOS.ini in the install folder naming them.
  const los = join(driveC, 'X12');
  for (const folder of ['export', 'import', 'scan']) mkdirSync(join(los, folder), { recursive: true });
  const programs = join(driveC, 'Program Files', 'Tarnwick', 'X12TEST');
  mkdirSync(programs, { recursive: true });
  for (const name of ['prelink', 'postlink']) {
    const file = join(programs, `${name}.sh`);
    writeFileSync(file, `#!/bin/sh\necho ${name} >> "${join(los, 'runs')}"\n`);
    chmodSync(file, 0o755);
  }
  writeFileSync(
    join(driveC, 'Program Files', 'Tarnwick', 'LOS.ini'),
    [
      '[Current LOS]', 'LOSFILETYPE=X12TEST', '[X12TEST Settings]', 'PreLink Export Path=C:\\X12\\export',
      'PostLink Import Path=C:\\X12\\import', 'Scan Path=C:\\X12\\scan', 'Scan File=*.txt',
      '[X12TEST Prelink]', 'Command1=X12TEST\\prelink.sh', '[X12TEST Postlink]', 'Command1=X12TEST\\postlink.sh', '',
    ].join('\r\n'),
  );

  const page = await context.newPage();
  await page.goto(
    `${address}control?ProviderID=DEMO&SubscriberID=1002&UserID=clerk&URL=${encodeURIComponent(sandbox)}`,
  );
  await waitForText(page, 'lblStatus', /Welcome to Tarnwick/, 'the welcome');
  await postFromPage(page, { ...(await credentials(page)), command: 'test-startup' });
  const login = page.locator('.window', { hasText: 'Login' });
  await login.waitFor({ state: 'visible', timeout: WAIT_MS });
  await login.locator('[data-control="txtLogin(2)"]').fill('clerk');
  await login.locator('[data-control="txtLogin(3)"]').click();
  await page.keyboard.type('Clerk123');
  await settled(page);
  await login.locator('[data-control="OKButton"]').click();
  await login.waitFor({ state: 'detached', timeout: WAIT_MS });
  await waitForText(page, 'lblStatus', /^Scanning for Exports and Mailbox Reports \.+$/, 'scanning');
  const switched = await postFromPage(page, { ...(await credentials(page)), command: 'test-x12-los' });
  check(switched.status === 200, `the LOS switch was taken: ${JSON.stringify(switched)}`);

  writeFileSync(join(los, 'export', 'SMITH.833'), x12Order(), { encoding: 'latin1' });
  await waitForText(page, 'lblStatus', /^File successfully sent to the server$/, 'the provider accepting the order');
  await waitForText(page, 'lblDescription', /^File: JOHN SMITH 123456789$/, 'the order read');
  const imported = () => ['0.200', '0.864'].every((name) => existsSync(join(los, 'import', name)));
  const postlinked = () => existsSync(join(los, 'runs')) && /postlink/.test(readFileSync(join(los, 'runs'), 'latin1'));
  for (const deadline = Date.now() + WAIT_MS; !(imported() && postlinked()) && Date.now() < deadline; ) {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  check(imported(), `the report and its print image are written: ${readdirSync(join(los, 'import'))}`);
  const image = readFileSync(join(los, 'import', '0.864'), 'latin1');
  check(/JOHN SMITH\n/.test(image) && image.endsWith('\r\n'), 'the print image names the applicant, as the provider sent it, then CR LF');
  const runs = readFileSync(join(los, 'runs'), 'latin1').split('\n').filter((line) => line === 'postlink');
  check(runs.length === 1, `the postlink program started once after the report: ${runs.length}`);
  check(readdirSync(join(los, 'export')).length === 0, 'the order file is gone once the provider took it');
});

// The supervisor's face: a control of the sandbox provider logged in through its dialog.
async function openSupervisorFace(context, sandbox) {
  const page = await context.newPage();
  await page.goto(`${address}control?ProviderID=DEMO&SubscriberID=1001&UserID=super&URL=${encodeURIComponent(sandbox)}`);
  await waitForText(page, 'lblStatus', /Welcome to Tarnwick/, 'the welcome');
  await postFromPage(page, { ...(await credentials(page)), command: 'test-startup' });
  return page;
}

// The Setup link's login (the identity and password filled in from the control's own), then
// the Options dialog.
async function openOptions(page) {
  await page.locator('#face [data-control="lblSetup"]').click();
  const login = page.locator('.window', { hasText: 'Login' });
  await login.waitFor({ state: 'visible', timeout: WAIT_MS });
  await login.locator('[data-control="OKButton"]').click();
  const options = page.locator('.window', { hasText: 'Select LOS' });
  await options.waitFor({ state: 'visible', timeout: WAIT_MS });
  return options;
}

// A dialog taller than the page: its body scrolls, its title and OK/Cancel stay in view, and
// Tab goes round its controls without leaving it.
async function checkFitsTheFrame(page, dialog) {
  const viewport = page.viewportSize();
  const inView = async (locator, what) => {
    const b = await locator.boundingBox();
    check(
      b && b.y >= 0 && b.x >= 0 && b.y + b.height <= viewport.height && b.x + b.width <= viewport.width,
      `${what} is in view: ${JSON.stringify(b)}`,
    );
  };
  const scroller = dialog.locator('.scroller');
  for (const end of ['bottom', 'top']) {
    await scroller.evaluate((el, to) => {
      el.scrollTop = to === 'bottom' ? el.scrollHeight : 0;
    }, end);
    await inView(dialog.locator('.title'), `the title, scrolled to the ${end}`);
    await inView(dialog.locator('[data-control="OKButton"]'), `OK, scrolled to the ${end}`);
    await inView(dialog.locator('[data-control="CancelButton"]'), `Cancel, scrolled to the ${end}`);
  }
  await screenshot(page, 'options-720x480');
  await settled(page);
  const focused = () => page.evaluate(() => document.activeElement?.dataset?.control || '');
  const inside = () => page.evaluate(() => Boolean(document.activeElement?.closest('.window')));
  const first = await focused();
  check(first !== '', 'a control of the dialog has the focus');
  let wrapped = false;
  for (let i = 0; i < 80 && !wrapped; i += 1) {
    await page.keyboard.press('Tab');
    check(await inside(), `Tab stays in the dialog (press ${i + 1})`);
    wrapped = (await focused()) === first;
  }
  check(wrapped, `Tab comes round to ${first} again`);
  await page.keyboard.press('Shift+Tab');
  check(await inside(), 'Shift+Tab stays in the dialog');
  await page.keyboard.press('Tab');
  check((await focused()) === first, 'Shift+Tab and Tab come back to where they started');
}

test('a supervisor changes an option through the Setup link and finds it there on the next visit', async (context) => {
  const sandbox = process.env.TARNWICK_TEST_SANDBOX;
  check(sandbox, 'the run script names the sandbox provider');
  const page = await openSupervisorFace(context, sandbox);
  const login = page.locator('.window', { hasText: 'Login' });
  await login.waitFor({ state: 'visible', timeout: WAIT_MS });
  await login.locator('[data-control="txtLogin(3)"]').click();
  await page.keyboard.type('Super123');
  await settled(page);
  await login.locator('[data-control="OKButton"]').click();
  await login.waitFor({ state: 'detached', timeout: WAIT_MS });
  await waitForText(page, 'lblStatus', /^Scanning for Exports and Mailbox Reports \.+$/, 'scanning');

  let options = await openOptions(page);
  check(await options.locator('[data-control="chkLockSettings"]').isVisible(), 'a supervisor may lock the settings');
  check(await options.locator('[data-control="cmdSetDefaults"]').isVisible(), 'and set the defaults');
  const timeout = options.locator('[data-control="txtTimeout"]');
  check((await timeout.inputValue()) === '45', `the timeout starts at 45, not ${await timeout.inputValue()}`);
  // The number is typed afresh over the old one; letters typed into it are dropped.
  await timeout.click();
  await settled(page);
  await page.keyboard.type('12x0');
  await options.locator('[data-control="chkOptions(7)"]').click();
  await settled(page);
  check((await timeout.inputValue()) === '120', `the timeout holds the digits typed, not ${await timeout.inputValue()}`);
  check(await options.locator('[data-control="chkOptions(7)"] input').isChecked(), 'Autoprint is ticked');
  await checkNothingCutOff(options, 'the Options dialog');
  await screenshot(options, 'options');
  await options.locator('[data-control="cmdAdvanced"]').click();
  await options.locator('[data-control="FrameAdvanced"]').waitFor({ state: 'visible', timeout: WAIT_MS });
  await settled(page);
  await checkNothingCutOff(options, 'the Options dialog with its advanced settings');
  await screenshot(options, 'options-advanced');

  // This workstation has no Point: OK saves the settings and says so, and the dialog stays.
  await options.locator('[data-control="OKButton"]').click();
  const box = page.locator('.msgbox');
  await box.waitFor({ state: 'visible', timeout: WAIT_MS });
  check((await box.locator('.body .text').textContent()).startsWith('Unable to find the winpoint.ini file.'), 'no Point here');
  await box.locator('button', { hasText: 'OK' }).click();
  await options.locator('[data-control="CancelButton"]').click();
  await options.waitFor({ state: 'detached', timeout: WAIT_MS });
  await page.close();

  // The next visit logs in silently; the options show what was saved.
  const again = await openSupervisorFace(context, sandbox);
  await waitForText(again, 'lblStatus', /^Scanning for Exports and Mailbox Reports \.+$/, 'scanning');
  // The frame a provider's page gives the dialog: 720 by 480.
  await again.setViewportSize({ width: 720, height: 480 });
  options = await openOptions(again);
  await checkFitsTheFrame(again, options);
  const saved = options.locator('[data-control="txtTimeout"]');
  check((await saved.inputValue()) === '120', `the saved timeout is 120, not ${await saved.inputValue()}`);
  check(await options.locator('[data-control="chkOptions(7)"] input').isChecked(), 'Autoprint is still ticked');
  await options.locator('[data-control="CancelButton"]').click();
  await options.waitFor({ state: 'detached', timeout: WAIT_MS });
});

// Keys pressed faster than the agent answers: each Tab and Shift+Tab moves the focus at once,
// each letter lands in the box the keys had reached, and no report the agent sent about an
// earlier focus pulls the focus back. Then, in the Options dialog, a link label (which takes no
// focus in the agent) keeps the focus after the agent reports the focus the keys left.
test('keys typed quickly across a dialog put the focus and the text where they were typed', async (context) => {
  const sandbox = process.env.TARNWICK_TEST_SANDBOX;
  check(sandbox, 'the run script names the sandbox provider');
  const page = await openSupervisorFace(context, sandbox);
  const login = page.locator('.window', { hasText: 'Login' });
  const scanning = page.locator('#face [data-control="lblStatus"]', { hasText: /^Scanning for Exports/ });
  // The supervisor logs in at start, unless an earlier visit left the password remembered.
  await login.or(scanning).first().waitFor({ state: 'visible', timeout: WAIT_MS });
  if (await login.isVisible()) {
    await login.locator('[data-control="txtLogin(3)"]').click();
    await page.keyboard.type('Super123');
    await login.locator('[data-control="OKButton"]').click();
  }
  await scanning.waitFor({ state: 'visible', timeout: WAIT_MS });

  // The Setup link's login, every box filled in already: each is typed afresh.
  await page.locator('#face [data-control="lblSetup"]').click();
  await login.waitFor({ state: 'visible', timeout: WAIT_MS });
  const boxes = [0, 1, 2, 3].map((i) => login.locator(`[data-control="txtLogin(${i})"]`));
  await boxes[0].click();
  await settled(page);
  const keys = [
    'ControlOrMeta+a', 'DEMO', 'Tab', 'ControlOrMeta+a', '1001', 'Tab', 'ControlOrMeta+a', 'sup',
    'Tab', 'ControlOrMeta+a', 'Super123',
    // Round the dialog: OK, Cancel, the help link, the provider box; and back to the user box.
    'Tab', 'Tab', 'Tab', 'Tab', 'Shift+Tab', 'Shift+Tab', 'Shift+Tab', 'Shift+Tab', 'Shift+Tab',
    'End', 'er',
  ];
  const pressed = new Set(['Tab', 'Shift+Tab', 'End', 'ControlOrMeta+a']);
  for (const key of keys) {
    if (pressed.has(key)) await page.keyboard.press(key);
    else await page.keyboard.type(key);
  }
  // Once the agent reflects every key, the focus is still where the keys put it.
  const focusedNow = () =>
    page.evaluate(() => document.activeElement?.dataset?.control || document.activeElement?.tagName);
  await settled(page);
  check((await focusedNow()) === 'txtLogin(2)', `the user box has the focus, not ${await focusedNow()}`);
  const values = [];
  for (const box of boxes) values.push(await box.inputValue());
  check(
    JSON.stringify(values) === JSON.stringify(['DEMO', '1001', 'super', '********']),
    `each box holds what was typed into it: ${JSON.stringify(values)}`,
  );
  await screenshot(page, 'login-typed-quickly');
  // The password went into its own box whole: the login lets the supervisor into the options.
  await page.keyboard.press('Enter');
  const options = page.locator('.window', { hasText: 'Select LOS' });
  await options.waitFor({ state: 'visible', timeout: WAIT_MS });
  await settled(page);
  // From the first control back round to the help link, to Cancel, and on to the link again.
  for (const key of ['Shift+Tab', 'Shift+Tab', 'Tab']) await page.keyboard.press(key);
  // The agent's report of the focus on Cancel has come (it reflects every event sent); the
  // link, which the agent gives no focus, keeps it.
  await settled(page);
  check((await focusedNow()) === 'Label1', `the help link keeps the focus, not ${await focusedNow()}`);
  await screenshot(options, 'options-help-link-focused');
  await options.locator('[data-control="CancelButton"]').click();
  await options.waitFor({ state: 'detached', timeout: WAIT_MS });
});

// The demo's page, as the demo prints it: the sandbox provider's page on its own origin,
// embedding the demo's agent (tests/browser/run starts the demo and passes the address).
const demoPage = process.env.TARNWICK_DEMO_PAGE || '';

test('the page the demo prints embeds its control across origins, logged in', async (context) => {
  check(demoPage, 'the demo printed its page');
  const page = await context.newPage();
  await page.goto(demoPage);
  const frameElement = await page.waitForSelector('iframe', { timeout: WAIT_MS });
  const frame = await frameElement.contentFrame();
  const origin = new URL(demoPage).origin;
  check(new URL(frame.url()).origin !== origin, `the control comes from another origin: ${frame.url()}`);
  // The silent login from the remembered password ran its course: the setup link is set up.
  try {
    await frame.waitForFunction(
      () => document.querySelector('#face [data-control="lblSetup"]')?.title === 'Click here for setup options',
      null,
      { timeout: WAIT_MS },
    );
  } catch (error) {
    const body = await frame.locator('body').textContent().catch(() => '(none)');
    throw new Error(`the control never finished its start-up; the frame shows "${body}"`);
  }
  check((await frame.locator('.window', { hasText: 'Login' }).count()) === 0, 'no login dialog');
  // The browser told the agent only the page's origin; the page passed its address itself.
  const reply = await frame.evaluate(async () => {
    const meta = (name) => document.querySelector(`meta[name="${name}"]`).content;
    const response = await fetch('/api/command', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({
        instance: meta('tarnwick-instance'),
        token: meta('tarnwick-token'),
        command: 'test-page-base',
      }),
    });
    return response.json();
  });
  check(reply.pageBaseUrl === `${origin}/tarnwick/`, `the page's folder, not ${JSON.stringify(reply)}`);
  if (screenshotPath) await page.screenshot({ path: screenshotPath.replace(/\.png$/, '-demo.png') });
  await checkAccessible(frame, 'the embedded face');
});

// Orders of borrowers written to the agent's history through the test agent, each with its
// report file (a Windows path) or none.
async function recordHistory(page, orders) {
  const creds = await credentials(page);
  for (const [borrower, file] of orders) {
    await postFromPage(page, { ...creds, command: 'test-history', borrower, file });
    await waitForText(page, 'lblStatus', new RegExp(`^History: ${borrower}$`), `the order of ${borrower} recorded`);
  }
}

// The text that names a field for a screen reader.
async function accessibleName(locator) {
  return locator.evaluate((el) => {
    const by = el.getAttribute('aria-labelledby');
    return by ? document.getElementById(by)?.textContent || '' : el.getAttribute('aria-label') || '';
  });
}

async function openHistoryWindow(page) {
  const history = page.locator('.window', { hasText: "Today's orders" });
  await history.waitFor({ state: 'visible', timeout: WAIT_MS });
  return history;
}

async function historyItems(history) {
  return history.locator('[data-control="lstOrders"] .item').allTextContents();
}

async function waitForItems(page, history, pattern, what) {
  try {
    await page.waitForFunction(
      ([source]) => {
        const items = [...document.querySelectorAll('.window [data-control="lstOrders"] .item')];
        return new RegExp(source).test(items.map((i) => i.textContent).join('\n'));
      },
      [pattern.source],
      { timeout: WAIT_MS },
    );
  } catch (error) {
    throw new Error(`the History list never showed ${what}; it shows ${JSON.stringify(await historyItems(history))}`);
  }
}

test('the History link opens today\'s orders by mouse and keyboard, found by borrower and walked with the arrows', async (context) => {
  const page = await openFace(context);
  await recordHistory(page, [
    ['Rosalind Okafor', 'C:\\HISTORY\\41.200'],
    ['Tobias Lindqvist', ''],
    ['Rosa Delgado', 'C:\\HISTORY\\42.200'],
  ]);

  // By mouse.
  await page.locator('#face [data-control="lblHistory"]').click();
  let history = await openHistoryWindow(page);
  await waitForItems(page, history, /Rosa Delgado - report back\n.*Tobias Lindqvist - sent\n.*Rosalind Okafor - report back/, 'the three orders, newest first');
  const list = history.locator('[data-control="lstOrders"]');
  check((await accessibleName(list)) === "Today's orders:", `the list is named: "${await accessibleName(list)}"`);
  const borrower = history.locator('[data-control="txtBorrower"]');
  check((await accessibleName(borrower)) === 'Borrower:', `the search box is named: "${await accessibleName(borrower)}"`);
  const file = history.locator('[data-control="txtFile"]');
  check((await accessibleName(file)) === 'Report file:', `the file is named: "${await accessibleName(file)}"`);

  // The search keeps the orders whose borrower holds the text, in any case.
  await borrower.click();
  await page.keyboard.type('ROSA');
  await waitForItems(page, history, /^[^\n]*Rosa Delgado - report back\n[^\n]*Rosalind Okafor - report back$/, 'the two Rosas');

  // The arrows move through the list, and the report file follows the order selected.
  await list.focus();
  await page.keyboard.press('Home');
  await page.waitForFunction(() => document.querySelector('.window [data-control="txtFile"]').value.endsWith('42.200'), null, { timeout: WAIT_MS });
  await page.keyboard.press('ArrowDown');
  await page.waitForFunction(() => document.querySelector('.window [data-control="txtFile"]').value.endsWith('41.200'), null, { timeout: WAIT_MS });
  check((await history.locator('[data-control="txtLosFile"]').inputValue()) === 'C:\\HISTORY\\41.200', 'the Windows path is beside the host path');
  const selected = await list.evaluate((el) => el.querySelector('.item.selected')?.textContent || '');
  check(/Rosalind Okafor/.test(selected), `the arrow selected the next order: "${selected}"`);
  check(
    await list.evaluate((el) => el.getAttribute('aria-activedescendant') === el.querySelector('.item.selected').id),
    'a screen reader is told which order is selected',
  );
  await page.keyboard.press('ArrowUp');
  await page.waitForFunction(() => document.querySelector('.window [data-control="txtFile"]').value.endsWith('42.200'), null, { timeout: WAIT_MS });
  await page.keyboard.press('ArrowDown');
  await settled(page);
  await checkNothingCutOff(history, 'the History window');
  await screenshot(page, 'history');

  // The report file is gone: Print Again says which file, and the window stays as it was.
  await history.locator('[data-control="btnPrint"]').click();
  const box = page.locator('.msgbox');
  await box.waitFor({ state: 'visible', timeout: WAIT_MS });
  const said = await box.locator('.body .text').textContent();
  check(/HISTORY\/41\.200 \(C:\\HISTORY\\41\.200\) is not there any more/.test(said), `the box names the file: "${said}"`);
  await checkNothingCutOff(box, 'the box of a report file that is gone');
  await screenshot(page, 'history-file-gone');
  await box.locator('button', { hasText: 'OK' }).click();
  await box.waitFor({ state: 'detached', timeout: WAIT_MS });
  await waitForItems(page, history, /Rosalind Okafor - report back$/, 'the order as it was');
  await history.locator('[data-control="btnClose"]').click();
  await history.waitFor({ state: 'detached', timeout: WAIT_MS });

  // By keyboard: Tab to the link, Enter; Escape closes the window.
  let onLink = false;
  for (let i = 0; i < 30 && !onLink; i += 1) {
    await page.keyboard.press('Tab');
    onLink = await page.evaluate(() => document.activeElement?.dataset?.control === 'lblHistory');
  }
  check(onLink, 'Tab reaches the History link');
  await page.keyboard.press('Enter');
  history = await openHistoryWindow(page);
  await waitForItems(page, history, /Tobias Lindqvist - sent/, 'the orders');
  await page.waitForFunction(() => Boolean(document.activeElement?.closest('.window')), null, { timeout: WAIT_MS });
  await page.keyboard.press('Escape');
  await history.waitFor({ state: 'detached', timeout: WAIT_MS });
});

test('a page closed while its History window is open ends its control, and the next page opens it again', async (context) => {
  const page = await openFace(context);
  await recordHistory(page, [['Imogen Vasquez', '']]);
  await page.locator('#face [data-control="lblHistory"]').click();
  await openHistoryWindow(page);
  const { instance, token } = await credentials(page);
  const { ended } = await followUntilEnded(instance, token);
  await page.close({ runBeforeUnload: false });
  check(await ended, 'the control ended when its page closed');

  const next = await openFace(context);
  await next.locator('#face [data-control="lblHistory"]').click();
  const history = await openHistoryWindow(next);
  await waitForItems(next, history, /Imogen Vasquez - sent/, 'the order of the page before');
});

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: [
    '--headless',
    '--no-sandbox',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ],
});
let passed = 0;
let failed = 0;
// TARNWICK_BROWSER_TESTS=text runs only the tests whose names hold it.
const only = process.env.TARNWICK_BROWSER_TESTS || '';
for (const { name, body } of tests.filter((t) => t.name.includes(only))) {
  const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
  await context.addInitScript({ path: axeScript });
  try {
    await body(context);
    passed += 1;
    console.log(`ok - ${name}`);
  } catch (error) {
    failed += 1;
    console.log(`FAIL - ${name}\n  ${String(error.stack || error).split('\n').join('\n  ')}`);
  } finally {
    await context.close();
  }
}
await browser.close();
if (countsPath) writeFileSync(countsPath, `${passed} ${failed}\n`);
console.log(`face: ${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
