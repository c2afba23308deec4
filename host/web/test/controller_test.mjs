// The page played without a mouse: a game controller (a fake gamepad of the
// standard mapping, put in place of navigator.getGamepads before the page
// loads) and the pointer keys (F9, the arrows, Space). The page runs on the
// test's clock (support.mjs, useTestClock); each press is held until the
// page has looked at the gamepad twice (Module.page.pads.frames), the page's
// clock run a step before each look, so that the sticks move the pointer by
// the page's time and no test depends on how fast the machine is.
//
//   node --test host/web/test/controller_test.mjs
// Environment as browser_test.mjs; PELKARONDE_CONTROLLER_PORT (default 8718).
import {after, before, test} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {cellLeft, cellTop, expectedPictures, freshGame, hangMs, launch, newPage, outlet, readPng,
  region, room, runClock, runner, runUntil, serve, simulate, site, waitUntil}
  from './support.mjs';

const port = Number(process.env.PELKARONDE_CONTROLLER_PORT || 8718);
const shots = process.env.PELKARONDE_SHOTS || '';
// Standard mapping: A 0, B 1, X 2, D-pad up 12, down 13, left 14, right 15.
const A = 0, B = 1, X = 2, UP = 12, DOWN = 13, LEFT = 14, RIGHT = 15;

let server, browser, page, expected;
const problems = [];

const picture = () => page.evaluate(() => Module.pelkaronde && Module.pelkaronde.picture());
const state = () => page.evaluate(() => Module.pelkaronde && Module.pelkaronde.state());

async function screenshot(name) {
  if (shots) await page.screenshot({path: path.join(shots, name)});
}

// Runs the page's clock until check() holds, for at most pageMs of it.
const waitFor = (what, check, pageMs, options = {}) =>
    runUntil(page, what, check, pageMs, {onTimeout: () => screenshot('controller_timed_out.png'), ...options});

const samePixels = (a, b) => a && b && a.pixels.every((p, i) => p === b.pixels[i]);

function startupScreen() {
  return waitFor('the start-up screen', async () => samePixels(await picture(), expected.startup),
                 30000, {stepMs: 200});
}

// ---- the fake gamepad ----

// The page's clock between two looks at the gamepads: a display's frame
// and a little more, as the page's frames come.
const lookMs = 20;

// Until the page has looked at the gamepads again: it looks at each of its
// animation frames, which come in real time whatever its clock does.
async function nextLook() {
  const frames = await page.evaluate(() => Module.page.pads.frames);
  await waitUntil('the page to look at the gamepad',
                  () => page.evaluate((f) => Module.page.pads.frames > f, frames), hangMs,
                  {everyMs: 10});
}

// The page's clock run lookMs, then a look at the gamepads.
async function look() {
  await runClock(page, lookMs);
  await nextLook();
}

// Runs the page's clock a look at a time until check() holds, for at most
// pageMs of it.
const lookUntil = (what, check, pageMs) =>
    waitFor(what, check, pageMs, {stepMs: lookMs, afterStep: nextLook});

// Until the page has looked at the gamepad twice since now.
async function padSeen() {
  await look();
  await look();
}

async function hold(button, down) {
  await page.evaluate((i, d) => {
    window.fakePad.buttons[i] = {pressed: d, touched: d, value: d ? 1 : 0};
  }, button, down);
  await padSeen();
}

async function press(button) {
  await hold(button, true);
  await hold(button, false);
}

async function stick(x, y) {
  await page.evaluate((ax, ay) => { window.fakePad.axes = [ax, ay, 0, 0]; }, x, y);
  await padSeen();
}

// ---- the pointer and the grid ----

const pointer = () => page.evaluate(() => {
  const at = Module._pelkaronde_page_pointer_cell(0, 0);
  return {x: at >> 16, y: at & 0xffff};
});
// The cell (from 1) under a pointer, the nearest one off the grid.
const cellUnder = (p) => ({
  col: Math.min(12, Math.max(1, Math.floor((p.x / 2 - 15) / 25) + 1)),
  row: Math.min(8, Math.max(1, Math.floor((p.y - 5) / 21) + 1)),
});
const middle = (col, row) => ({x: 2 * (cellLeft(col) + 12), y: cellTop(row) + 10});

// Moves the pointer to a cell one press at a time (`step` presses the key or
// button for a direction), each press to the middle of the next cell.
async function goTo(col, row, step) {
  for (let tries = 0; tries < 40; ++tries) {
    const here = cellUnder(await pointer());
    if (here.col === col && here.row === row) return;
    const dc = Math.sign(col - here.col), dr = dc !== 0 ? 0 : Math.sign(row - here.row);
    await step(dc, dr);
    const next = {col: here.col + dc, row: here.row + dr};
    await waitFor(`the pointer at cell ${next.col},${next.row}`, async () => {
      const p = await pointer();
      return p.x === middle(next.col, next.row).x && p.y === middle(next.col, next.row).y;
    }, 5000);
  }
  assert.fail('the pointer never came to its cell');
}

const dpad = (dc, dr) => press(dc < 0 ? LEFT : dc > 0 ? RIGHT : dr < 0 ? UP : DOWN);
const arrow = (dc, dr) =>
  page.keyboard.press(dc < 0 ? 'ArrowLeft' : dc > 0 ? 'ArrowRight' : dr < 0 ? 'ArrowUp' : 'ArrowDown');

// Starts a level with room for two pipes in front of the start piece.
async function startLevel(start) {
  const started = async () => {
    await start();
    return waitFor('the first level to start', async () => {
      const s = await state();
      return s && s.level === 1 && s.countdownStart !== '' ? s : null;
    }, 15000);
  };
  let s = await started();
  for (let tries = 1; room(s) < 2; ++tries) {
    assert.ok(tries < 5, 'no level with room for two pipes');
    await freshGame(page);
    await page.reload();
    await startupScreen();
    s = await started();
  }
  return s;
}

// Lays the pipe of the cell `i` steps in front of the start piece, again
// while it does not carry the liquid straight on; returns the state after.
async function layStraight(s, i, step, click) {
  const {dc, dr} = outlet(s);
  const straight = (kind) => kind === 3 || kind === (s.startDir === 2 || s.startDir === 4 ? 1 : 2);
  for (;;) {
    const kind = s.pieceQueue[s.queuePos + 1];
    const placed = s.queuePos;
    await goTo(s.startCol + dc * i, s.startRow + dr * i, step);
    await click();
    s = await waitFor('the piece to be laid', async () => {
      const now = await state();
      return now.queuePos > placed ? now : null;
    }, 8000);
    if (straight(kind)) return s;
  }
}

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'pelkaronde.wasm')), `no web build in ${site}`);
  assert.ok(fs.existsSync(runner), `no ${runner}: build the native game first`);
  if (shots) fs.mkdirSync(shots, {recursive: true});
  expected = expectedPictures('PAD');
  server = await serve(port);
  browser = await launch();
  page = await newPage(browser, problems);
  await page.evaluateOnNewDocument(() => {
    window.makePad = (index) => ({
      id: 'Fake pad (STANDARD GAMEPAD)', index, connected: true, mapping: 'standard',
      axes: [0, 0, 0, 0], timestamp: 0,
      buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0})),
    });
    window.fakePad = window.makePad(0);
    window.fakePads = [window.fakePad, null, null, null];
    navigator.getGamepads = () => window.fakePads;
  });
  await page.goto(server.url);
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
});

test('the page looks at no gamepad until one is connected', async () => {
  await startupScreen();
  assert.equal(await page.evaluate(() => Module.page.pads.frames), 0);
  await page.evaluate(() => window.dispatchEvent(new Event('gamepadconnected')));
  await padSeen();
  // The page says so, and what the controller does.
  assert.match(await page.$eval('#note', (e) => e.textContent), /A controller is connected/);
});

let level;
test('the D-pad moves the pointer a cell a press; A lays the pipe', async () => {
  // B is N by default: a new game.
  level = await startLevel(async () => {
    await page.evaluate(() => window.dispatchEvent(new Event('gamepadconnected')));
    await press(B);
  });
  level = await layStraight(level, 1, dpad, () => press(A));
});

test('a level played with the gamepad alone records and replays exactly', async () => {
  level = await layStraight(level, 2, dpad, () => press(A));
  await screenshot('controller_pipes.png');
  // X is P: the pause, where the page's recording is held against the simulation's.
  await press(X);
  // The pause's screen: black above its line of text. It empties the
  // keyboard's buffer as it opens, so the key that ends it comes after.
  await waitFor('the pause', async () => {
    const p = await picture();
    return p.width === 320 && region(p, 0, 0, 320, 72).every((v) => v === 0) &&
           region(p, 0, 72, 320, 8).some((v) => v !== 0);
  }, 10000);
  let last = null;
  await waitFor('the game to stand still', async () => {
    const now = await state();
    const still = last && now.barFill === last.barFill && now.queuePos === last.queuePos;
    last = now;
    return still;
  }, 10000, {stepMs: 200});
  const taken = await page.evaluate(() => ({
    text: window.pelkaronde.recording(),
    now: window.pelkaronde.now(),
    picture: window.pelkaronde.picture(),
  }));
  const at = taken.now.toFixed(6);
  const out = simulate(`${taken.text}at ${at} shot paused.png\nend ${at}\n`, {raw: true});
  const replayed = readPng(path.join(out, 'paused.png'));
  const wrong = replayed.pixels.filter((p, i) => p !== taken.picture.pixels[i]).length;
  assert.equal(wrong, 0, `${wrong} pixels differ from the page's`);
  await press(X);
  // The liquid runs out at the end of the two pipes: the initials, typed.
  const entryRow = (p) => region(p, 0, 72, 320, 8);  // " INPUT YOUR INITIALS: ___"
  await waitFor('the initials entry', async () => {
    const now = await picture();
    return now && now.width === 320 && entryRow(now).every((p, i) => p === entryRow(expected.entry)[i]);
  }, 90000, {stepMs: 200});
  await page.keyboard.type('PAD');
  const initials = (p) => region(p, 80, 80, 24, 8);  // slot 1 of the table
  await waitFor('the table with the initials', async () => {
    const now = await picture();
    return now && now.width === 320 && initials(now).every((p, i) => p === initials(expected.table)[i]);
  }, 10000);
});

test('the left stick moves the pointer, and stops with it', async () => {
  const from = await pointer();
  await stick(0.1, 0);  // in the dead zone
  assert.deepEqual(await pointer(), from);
  await stick(from.x < 320 ? 1 : -1, 0);
  await lookUntil('the pointer to move across', async () => Math.abs((await pointer()).x - from.x) > 40,
                  10000);
  await stick(0, 0);
  const stopped = await pointer();
  await padSeen();
  assert.deepEqual(await pointer(), stopped);
  assert.equal(stopped.y, from.y);
});

// Whether the left button is down, by the last press or release the
// recording holds.
async function mouseDown() {
  const text = await page.evaluate(() => window.pelkaronde.recording());
  const changes = [...text.matchAll(/\nat [\d.]+ (press|release)\b/g)];
  return changes.length > 0 && changes[changes.length - 1][1] === 'press';
}

// Until the page has looked at the gamepads `n` times since now.
async function looks(n) {
  for (let i = 0; i < n; ++i) await look();
}

test('two gamepads: each stick moves the pointer at its own speed, as in the window', async () => {
  await page.evaluate(() => { window.fakePads[1] = window.makePad(1); });
  await padSeen();
  const from = await pointer();
  // Each within its dead zone: still, though the two together reach past it.
  await page.evaluate(() => {
    window.fakePad.axes = [0.15, 0, 0, 0];
    window.fakePads[1].axes = [0.15, 0, 0, 0];
  });
  await looks(30);
  assert.deepEqual(await pointer(), from);
  // The second's A holds the left button; gone, it lets go.
  await page.evaluate(() => { window.fakePads[1].buttons[0] = {pressed: true, touched: true, value: 1}; });
  await lookUntil('the left button to go down', async () => (await mouseDown()) === true, 10000);
  await page.evaluate(() => { window.fakePads[1] = null; });
  await lookUntil('the left button to come up', async () => (await mouseDown()) === false, 10000);
  // The first alone, pushed further, moves it again.
  await stick(from.x < 320 ? 0.6 : -0.6, 0);
  await lookUntil('the pointer to move', async () => (await pointer()).x !== from.x, 10000);
  await stick(0, 0);
});

test('the mapping kept in the browser: bad lines told, their buttons as by default', async () => {
  const told = await page.evaluate(() =>
    window.pelkaronde.controller('controller-b = banana\ncontroller-zz = n\n'));
  assert.deepEqual(told, [
    'controller:1: controller-b = "banana" is not click, none, a letter, a digit or a key such as ' +
      'enter; using n',
    'controller:2: unknown setting "controller-zz"; line ignored']);
  const warned = [];
  page.on('console', (m) => { if (/^warn/.test(m.type())) warned.push(m.text()); });
  await freshGame(page);
  await page.reload();
  await startupScreen();
  assert.match(await page.$eval('#note', (e) => (e.hidden ? '' : e.textContent)), /not understood/);
  assert.ok(warned.some((w) => w.includes('controller-b = "banana"')), warned.join('\n'));
  assert.deepEqual(await page.evaluate(() => window.pelkaronde.controller('')), []);
});

test('the pointer keys: F9, the arrows and Space lay a pipe; the page says they are on', async () => {
  await freshGame(page);
  await page.reload();
  await startupScreen();
  const note = () => page.$eval('#note', (e) => (e.hidden ? '' : e.textContent));
  const s = await startLevel(() => page.keyboard.press('n'));
  assert.equal(await note(), '');
  await page.keyboard.press('F9');
  await waitFor('the note', async () => /Pointer keys on/.test(await note()), 5000);
  assert.equal(await page.$eval('#pointer-keys', (e) => e.getAttribute('aria-pressed')), 'true');
  await layStraight(s, 1, arrow, () => page.keyboard.press('Space'));
  await screenshot('controller_pointer_keys.png');
  // A screen reader is told what lies under the pointer the keys moved:
  // the straight pipe just laid in front of the start.
  const {dc, dr} = outlet(s);
  const across = s.startDir === 2 || s.startDir === 4 ? 'across' : 'up and down';
  const laid = new RegExp(`^column ${s.startCol + dc}, row ${s.startRow + dr}: ` +
                          `(a pipe ${across}|a cross)$`);
  await waitFor('the cell under the pointer in words', async () =>
    laid.test(await page.$eval('#pointer-words', (e) => e.textContent)), 2000);
  // The page's button turns them off as F9 does.
  await page.click('#pointer-keys');
  await waitFor('the note to go', async () => (await note()) === '', 5000);
  const before = await pointer();
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('F9');
  await waitFor('the note', async () => /Pointer keys on/.test(await note()), 5000);
  assert.deepEqual(await pointer(), before);
});

test('no error in the browser\'s console', () => {
  assert.deepEqual(problems, []);
});
