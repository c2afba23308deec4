// What the browser tests share: the simulation's pictures (pelkaronde-script
// from the native build) and reading them, the page served on 127.0.0.1,
// Chromium, and the game's grid as the tests aim at it.
import assert from 'node:assert/strict';
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const site = process.env.PELKARONDE_WEB_DIR || path.join(root, 'build-web');
export const runner = process.env.PELKARONDE_SCRIPT || path.join(root, 'build/pelkaronde-script');
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits until check() gives a value, looking every `everyMs` of real time,
// and returns it; past timeoutMs the test fails naming `what`, after
// `onTimeout` (a screenshot to look at) when given. For what happens in
// real time whatever the game's clock does (the page loading, the browser's
// own work); the limits are generous: the verdict is the condition's, not
// the machine's speed.
export async function waitUntil(what, check, timeoutMs, {onTimeout, everyMs = 200} = {}) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) {
      if (onTimeout) await onTimeout();
      assert.fail(`waited ${timeoutMs} ms for ${what}`);
    }
    await sleep(everyMs);
  }
}

// A new tab of `browser` at the given size, what goes wrong in it gathered
// into `problems` (see reportProblems), on the test's clock (useTestClock).
export async function newPage(browser, problems, viewport = {width: 960, height: 780}) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  reportProblems(page, problems);
  await useTestClock(page);
  return page;
}

// ---- the page's clock ----

// Puts the page, each time it loads from now on, on a clock of the test's
// own (library.js): the page's time stands still but while the program
// waits, and moves only as far as the test runs it (runClock, runUntil).
// The game's countdowns, its pictures and its reactions to input then come
// at the same instants of the page's clock however fast the machine is.
export async function useTestClock(page) {
  await page.evaluateOnNewDocument(() => { window.pelkarondeTestClock = true; });
}

// No page should take this long in real time for anything a test waits
// for: only a page that hangs does.
export const hangMs = 180000;

// Runs the page's clock `ms` further and returns once the program waits for
// more, and the copies to the browser's store asked for meanwhile are made
// (those take real time: they never use up the page's). Returns how far the
// clock was run: 0 while the page is still loading, before its clock is
// there.
export async function runClock(page, ms) {
  let ran;
  try {
    ran = await page.evaluate(async (ms) => {
      if (!window.pelkarondeClock) return window.pelkaronde ? -1 : 0;
      await window.pelkarondeClock.run(ms);
      return ms;
    }, ms);
  } catch (error) {
    // The page went away meanwhile (a reload): its new clock starts afresh.
    if (/context was destroyed|navigat/i.test(String(error))) return 0;
    throw error;
  }
  assert.notEqual(ran, -1, 'the page runs on the browser\'s clock: useTestClock() before it loads');
  if (ran === 0) await sleep(20);
  return ran;
}

// Runs the page's clock a step of `stepMs` at a time until check() gives a
// value, which it returns; check() is asked before each step. The test
// fails, naming `what`, once `pageMs` of the page's clock went by without
// it (after `onTimeout`, a screenshot to look at, when given), or should
// the page hang (hangMs of real time). `afterStep`: run after each step
// (the page's own work to wait for, in real time).
export async function runUntil(page, what, check, pageMs,
                               {stepMs = 50, onTimeout, afterStep, realMs = hangMs} = {}) {
  const hang = Date.now() + realMs;
  let ran = 0;
  for (;;) {
    const value = await check();
    if (value) return value;
    const hung = Date.now() > hang;
    if (ran >= pageMs || hung) {
      if (onTimeout) await onTimeout();
      assert.fail(hung ? `the page hung: ${realMs} ms of real time went by waiting for ${what} ` +
                         `(after ${ran} ms of the page's clock)`
                       : `waited ${pageMs} ms of the page's clock for ${what}`);
    }
    const step = await runClock(page, Math.min(stepMs, pageMs - ran));
    ran += step;
    if (step > 0 && afterStep) await afterStep();
  }
}

// After a step of the page's clock, while the game's sound runs: until the
// sound device has made a whole block more.
async function heard(page) {
  const blocks = () => page.evaluate(() => window.pelkaronde.soundBlocks());
  const now = await blocks();
  if (!now.running) return;
  await waitUntil('the sound device to make a block', async () => {
    const later = await blocks();
    return later.made > now.made || !later.running;
  }, hangMs, {everyMs: 5});
}

// Steps of the page's clock shorter than a block of the sound device's.
const hearingStepMs = 20;

// runUntil with the game's sound heard as a player hears it. The sound
// device plays in real time, the test's clock runs much faster: after each
// step of hearingStepMs the test waits, while the sound runs, for the
// device to make a whole block more. Host time thus never runs ahead of
// what the device plays, whatever the machine's speed, and the mixer leaves
// out nothing for being late.
export function runHearing(page, what, check, pageMs, options = {}) {
  return runUntil(page, what, check, pageMs,
                  {...options, stepMs: hearingStepMs, afterStep: () => heard(page)});
}

// Runs the page's clock `ms` further, the sound heard as runHearing hears it.
export async function runHearingFor(page, ms) {
  for (let ran = 0; ran < ms;) {
    const step = await runClock(page, Math.min(hearingStepMs, ms - ran));
    ran += step;
    if (step > 0) await heard(page);
  }
}

// Notes each recording the page hands to the program from a file (opened
// or dropped): the browser reads the file in real time, before the game's
// clock has any part in it. Returns what waits until the next one is handed
// in.
export async function noteHandedIn(page) {
  await page.evaluate(() => {
    const hooks = window.pelkaronde, watchBytes = hooks.watchBytes;
    window.handedIn = 0;
    hooks.watchBytes = function(...args) {
      ++window.handedIn;
      return watchBytes.apply(this, args);
    };
  });
  let seen = 0;
  return async () => {
    await waitUntil('the file to be read and handed to the game',
                    () => page.evaluate((n) => window.handedIn > n, seen), hangMs);
    ++seen;
  };
}

// Gathers what went wrong in the page into `problems`: errors on its
// console, uncaught exceptions and, with `requests`, requests that failed.
export function reportProblems(page, problems, {requests = false} = {}) {
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`page: ${e.message}`));
  if (requests) {
    page.on('requestfailed', (r) => problems.push(`request: ${r.url()} ${r.failure()?.errorText}`));
  }
}

// ---- the simulation's pictures ----

// The pixels of a PNG as the runner writes them (8-bit RGB, not
// interlaced), 0xRRGGBB each.
export function readPng(file) {
  const bytes = fs.readFileSync(file);
  let at = 8;
  let width = 0, height = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.equal(body[8], 8, 'bit depth');
      assert.equal(body[9], 2, 'colour type RGB');
      assert.equal(body[12], 0, 'not interlaced');
    }
    if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * 3;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= 3 ? rows[y * stride + i - 3] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + i] : 0;
      const c = i >= 3 && y > 0 ? rows[(y - 1) * stride + i - 3] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      if (filter === 2) predicted = b;
      if (filter === 3) predicted = (a + b) >> 1;
      if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rows[y * stride + i] = (line[i] + predicted) & 255;
    }
  }
  const pixels = [];
  for (let i = 0; i < width * height; ++i) {
    pixels.push((rows[3 * i] << 16) | (rows[3 * i + 1] << 8) | rows[3 * i + 2]);
  }
  return {width, height, pixels};
}

// Runs a play script in a fresh game folder holding the delivered data
// files (a recording, `raw`, as it is: it plays on a scratch copy of the
// files it holds, with the data files read from that folder); returns the
// folder of its outputs.
export function simulate(script, {raw = false} = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pelkaronde-web-'));
  for (const name of ['PELKAR.SCR', 'PELKAR.HLP']) {
    fs.copyFileSync(path.join(root, 'data', name), path.join(dir, name));
  }
  fs.writeFileSync(path.join(dir, 'play.script'), raw ? script : 'dir .\n' + script);
  const out = path.join(dir, 'out');
  const data = raw ? ['--data-dir', dir] : [];
  execFileSync(runner, [...data, '--output', out, path.join(dir, 'play.script')],
               {stdio: ['ignore', 'ignore', 'inherit']});
  return out;
}

// The simulation's pictures the page's tests hold the page to: the start-up
// screen at its prompt, and a first game whose two straight pipes score
// enough for the table, with its initials entry and the table after the
// initials were typed.
export function expectedPictures(initials) {
  const startup = simulate('start 12:00:00.00\nat 6000 shot startup.png\nend 6000\n');
  const game = simulate(
      'start 12:00:40.00\nat 0 key n\nat 6000 mouse 500 120\nat +100 click\n' +
      'at +500 mouse 450 120\nat +100 click\nat 40000 shot entry.png\n' +
      `at 40100 type ${initials}\nat 43000 shot table.png\nend 43000\n`);
  return {
    startup: readPng(path.join(startup, 'startup.png')),
    entry: readPng(path.join(game, 'entry.png')),
    table: readPng(path.join(game, 'table.png')),
  };
}

// A rectangle of a picture, row by row.
export function region(picture, x, y, w, h) {
  const out = [];
  for (let row = y; row < y + h; ++row) {
    for (let col = x; col < x + w; ++col) out.push(picture.pixels[row * picture.width + col]);
  }
  return out;
}

// Holds the picture `shown` to `expected` (readPng's, or the page's
// picture()), pixel for pixel: `what` names the two in the message.
export function samePicture(shown, expected, what) {
  assert.deepEqual([shown.width, shown.height], [expected.width, expected.height], what);
  const wrong = expected.pixels.filter((p, i) => p !== shown.pixels[i]).length;
  assert.equal(wrong, 0, `${wrong} pixels of ${what} differ`);
}

// The window's own last picture of the game in tests/recordings/window-end
// (.play, and .pkr its compact form): played in the window, closed at PLAY
// AGAIN?, and the window's screenshot (F12) of that prompt just before it
// closed, at the game's 320 x 200.
export const windowEnd = {
  play: path.join(root, 'tests/recordings/window-end.play'),
  pkr: path.join(root, 'tests/recordings/window-end.pkr'),
  picture: () => readPng(path.join(root, 'tests/recordings/window-end.png')),
};

// ---- the page ----

// The page's title: the film's while one is shown.
export const pageTitle = (page) => page.evaluate(() => document.title);

// The film of a link opened on `page` (its title says so), played through
// at its own pace on the page's clock to its end, at most `pageMs` of it;
// returns the picture it ends on. The film stays shown.
export async function linkFilmEnd(page, pageMs) {
  await runUntil(page, 'the link\'s film', async () =>
    (await pageTitle(page)).startsWith('PELKARONDE - replay link - '), 30000);
  await runUntil(page, 'the film\'s end', async () => (await pageTitle(page)).includes('(ended'),
                 pageMs, {stepMs: 200});
  return page.evaluate(() => window.pelkaronde.picture());
}

// The game's grid: a cell's top left pixel on the graphics screen.
export const cellLeft = (c) => 15 + 25 * (c - 1);
export const cellTop = (r) => 5 + 21 * (r - 1);

// The step to the cell the start piece's outlet faces.
export function outlet(s) {
  const dir = s.startDir;
  return {dc: dir === 2 ? 1 : dir === 4 ? -1 : 0, dr: dir === 3 ? 1 : dir === 1 ? -1 : 0};
}

// How many cells lie in front of the start piece, up to the grid's edge.
export function room(s) {
  const {dc, dr} = outlet(s);
  let n = 0;
  for (let c = s.startCol + dc, r = s.startRow + dr; c >= 1 && c <= 12 && r >= 1 && r <= 8;
       c += dc, r += dr) {
    ++n;
  }
  return n;
}

// The game's state, as the play-script runner's `state` writes it.
export const gameState = (page) => page.evaluate(() => window.pelkaronde && window.pelkaronde.state());

// The instructions prompt, where the game waits for a key and host time
// stands still, then N: returns the state once the first level runs.
export async function startLevel(page) {
  let before = -1;
  await runUntil(page, 'the instructions prompt', async () => {
    const now = await page.evaluate(() => window.pelkaronde ? window.pelkaronde.now() : -1);
    const still = now > 3000 && now === before;
    before = now;
    return still;
  }, 30000, {stepMs: 200});
  await page.keyboard.press('n');
  return runUntil(page, 'the first level to start', async () => {
    const now = await gameState(page);
    return now && now.level === 1 && now.countdownStart !== '' ? now : null;
  }, 15000);
}

// Where driver units (x 0-639, y 0-199) lie on the page.
export async function pagePoint(page, x, y) {
  const box = await page.evaluate(() => {
    const r = Module.canvas.getBoundingClientRect();
    return {left: r.left, top: r.top, width: r.width, height: r.height};
  });
  return {x: box.left + ((x + 0.5) * box.width) / 640, y: box.top + ((y + 0.5) * box.height) / 200};
}

// A click of the mouse on a cell of the grid.
export async function clickCell(page, col, row) {
  const p = await pagePoint(page, 2 * (cellLeft(col) + 12), cellTop(row) + 10);
  await page.mouse.click(p.x, p.y);
}

// Lays pieces in the cells in front of the start piece until `cells` of them
// carry the liquid straight on; a piece that does not is replaced. A first
// piece laid already lies in the first cell. Null when the countdown ran out
// first (the queue is random: some levels need many replacements).
// `options`: runUntil's, for its waits.
export async function layStraightRow(page, s, cells, options = {}) {
  const dir = s.startDir;
  const {dc, dr} = outlet(s);
  const straight = (kind) => kind === 3 || kind === (dir === 2 || dir === 4 ? 1 : 2);
  let placed = s.queuePos;
  for (let i = placed === 1 && straight(s.pieceQueue[1]) ? 2 : 1; i <= cells; ++i) {
    for (;;) {
      const kind = s.pieceQueue[placed + 1];
      if ((await gameState(page)).flowState !== 0) return null;
      await clickCell(page, s.startCol + dc * i, s.startRow + dr * i);
      s = await runUntil(page, 'the piece to be laid', async () => {
        const now = await gameState(page);
        return now.queuePos > placed || now.flowState !== 0 ? now : null;
      }, 8000, options);
      if (s.queuePos <= placed) return null;
      placed = s.queuePos;
      if (straight(kind)) break;
    }
  }
  return s;
}

// A new game for a page about to be reloaded, which would go on with the
// game in progress: that game is ended, and the page runs until the
// browser's store holds the new one, still without input.
export async function freshGame(page) {
  await page.evaluate(() => window.pelkaronde && window.pelkaronde.newGame());
  await runUntil(page, 'the new game to be kept in the browser', () => page.evaluate(() => {
    const p = window.pelkaronde;
    const text = p ? p.recording() : '';
    return text !== '' && !/\nat [\d.]+ (key|type|click|press|release)/.test(text) &&
           p.saved() === text.length;
  }), 20000, {stepMs: 200});
}

// Serves build-web on 127.0.0.1:port until stop() is called. The server
// says when it listens; one that cannot (the port is taken, by another
// server perhaps) is told here, rather than the tests talking to whatever
// answers on that port.
export async function serve(port) {
  const server = spawn('python3', ['-u', '-m', 'http.server', '-b', '127.0.0.1', '-d', site,
                                   String(port)],
                       {stdio: ['ignore', 'pipe', 'pipe']});
  // What it answered each request: {path, status}, from its log.
  const answered = [];
  let log = '';
  server.stderr.on('data', (chunk) => {
    log += chunk;
    const lines = log.split('\n');
    log = lines.pop();
    for (const line of lines) {
      const m = /"GET (\S+) HTTP[^"]*" (\d{3})/.exec(line);
      if (m) answered.push({path: m[1], status: Number(m[2])});
    }
  });
  let exited = false;
  const listening = new Promise((resolve, reject) => {
    let said = '';
    server.stdout.on('data', (chunk) => {
      said += chunk;
      if (said.includes('Serving HTTP')) resolve();
    });
    server.once('exit', () => {
      exited = true;
      reject(new Error(`the page's server could not listen on port ${port}; ` +
                       'is it taken? (PELKARONDE_*_PORT choose others)'));
    });
  });
  await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('the page was not served')), 10000);
    listening.then(() => {
      clearTimeout(timer);
      resolve();
    }, (error) => {
      clearTimeout(timer);
      reject(error);
    });
  });
  server.stdout.resume();  // what it says from now on is not read
  const url = `http://127.0.0.1:${port}/index.html`;
  return {url, answered, stop: () => new Promise((resolve) => {
    if (exited) return resolve();
    server.once('exit', resolve);
    server.kill();
  })};
}

export function launch() {
  return puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ['--no-sandbox', '--mute-audio'],
  });
}
