// The web build played in a real browser: headless Chromium driven through
// puppeteer-core, against the page served on 127.0.0.1. What the page shows
// is read through Module.pelkaronde (the picture at native size and the
// game's state) and held against the simulation's pictures of the same
// moments, made by pelkaronde-script from the native build. The page runs
// on the test's clock (support.mjs, useTestClock), but for a first look at
// the page as a player gets it, on the browser's own clock.
//
//   node --test host/web/test/browser_test.mjs
// Environment: PELKARONDE_WEB_DIR (default build-web), PELKARONDE_SCRIPT
// (default build/pelkaronde-script), PELKARONDE_WEB_PORT (default 8716),
// CHROMIUM (default /usr/bin/chromium), PELKARONDE_SHOTS (a folder for
// screenshots of the page).
import {after, before, test} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {cellLeft, cellTop, clickCell as clickCellOn, expectedPictures, freshGame, hangMs,
  launch, layStraightRow, noteHandedIn, outlet, region, reportProblems, room, runClock, runHearing,
  runHearingFor, runner, runUntil, serve, site, useTestClock, waitUntil}
  from './support.mjs';

const port = Number(process.env.PELKARONDE_WEB_PORT || 8716);
const shots = process.env.PELKARONDE_SHOTS || '';
let url;

// ---- the page ----

let server, browser, page;
const problems = [];  // errors the browser reported
let expected;         // the simulation's pictures

async function openPage() {
  page = await browser.newPage();
  await page.setViewport({width: 960, height: 780});
  reportProblems(page, problems, {requests: true});
  await useTestClock(page);
  await page.goto(url);
}

const picture = () => page.evaluate(() => Module.pelkaronde && Module.pelkaronde.picture());
const state = () => page.evaluate(() => Module.pelkaronde && Module.pelkaronde.state());
// What the page's live region says of the screen.
const screenWords = () => page.$eval('#words', (e) => e.textContent);

// Runs the page's clock until check() holds, for at most pageMs of it.
const waitFor = (what, check, pageMs, options = {}) =>
    runUntil(page, what, check, pageMs, {onTimeout: () => screenshot('timed_out.png'), ...options});

async function screenshot(name) {
  if (shots) await page.screenshot({path: path.join(shots, name)});
}

// The start-up screen once it stands still at the instructions prompt: the
// same for a second of the page's clock, five seconds or more after the
// page loaded.
async function startupScreen() {
  let last = null, same = 0;
  return waitFor('the start-up screen to stand still', async () => {
    const now = await picture();
    same = now && last && now.pixels.every((p, i) => p === last.pixels[i]) ? same + 1 : 0;
    last = now;
    const clock = await page.evaluate(() => window.pelkarondeClock.now());
    return clock > 5000 && same >= 5 ? now : null;
  }, 20000, {stepMs: 200});
}

const clickCell = (col, row) => clickCellOn(page, col, row);

// N at the instructions prompt, then until the play loop runs.
async function startGame() {
  await page.keyboard.press('n');
  return waitFor('the first level to start', async () => {
    const s = await state();
    return s && s.level === 1 && s.countdownStart !== '' ? s : null;
  }, 15000);
}

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'pelkaronde.wasm')), `no web build in ${site}`);
  assert.ok(fs.existsSync(runner), `no ${runner}: build the native game first`);
  if (shots) fs.mkdirSync(shots, {recursive: true});
  expected = expectedPictures('WEB');
  server = await serve(port);
  url = server.url;
  browser = await launch();
  await openPage();
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
});

test('on the browser\'s own clock, the page starts and plays as a player gets it', async () => {
  // A tab of its own (its own store too), without the test's clock: the
  // page keeps time as a player's does. The waits are for what comes however
  // long the machine takes (the start-up screen standing at its prompt, the
  // level begun, the countdown moving on at all), each with a limit only a
  // hung page reaches.
  const own = await browser.createBrowserContext();
  try {
    const tab = await own.newPage();
    await tab.setViewport({width: 960, height: 780});
    reportProblems(tab, problems, {requests: true});
    await tab.goto(url);
    assert.equal(await tab.evaluate(() => typeof window.pelkarondeClock), 'undefined');
    const look = (what) => tab.evaluate((what) => window.pelkaronde && window.pelkaronde[what](), what);
    await waitUntil('the start-up screen', async () => {
      const now = await look('picture');
      return now && now.pixels.every((p, i) => p === expected.startup.pixels[i]);
    }, hangMs);
    await tab.keyboard.press('n');
    const s = await waitUntil('the first level to start', async () => {
      const now = await look('state');
      return now && now.level === 1 && now.countdownStart !== '' ? now : null;
    }, hangMs);
    await waitUntil('the countdown to run', async () => (await look('state')).barFill > s.barFill,
                    hangMs);
  } finally {
    await own.close();
  }
});

test('the start-up screen is the simulation\'s, pixel for pixel', async () => {
  const shown = await startupScreen();
  await screenshot('startup.png');
  assert.equal(shown.width, 320);
  assert.equal(shown.height, 200);
  const wrong = shown.pixels.filter((p, i) => p !== expected.startup.pixels[i]).length;
  assert.equal(wrong, 0, `${wrong} pixels differ from the simulation's`);
  // A screen reader reads the question from the page's live region.
  assert.match(await screenWords(), /DO YOU NEED INSTRUCTIONS\? \(Y\/N\)/);
});

test('from the keyboard alone: Tab goes through the page\'s controls, which take their keys',
     async () => {
  const focused = () => page.evaluate(() => {
    const e = document.activeElement;
    return e === document.body ? 'body' : e.id;
  });
  const typedToGame = async () =>
    /\nat [\d.]+ (key|type) /.test(await page.evaluate(() => Module.pelkaronde.recording()));
  await page.click('#canvas');
  assert.equal(await focused(), 'canvas', 'a click on the picture gives it the keyboard');
  // Tab moves on from the picture through every control in turn.
  const order = [];
  for (let i = 0; i < 7; ++i) {
    await page.keyboard.press('Tab');
    order.push(await focused());
  }
  assert.deepEqual(order, ['show-keys', 'mute', 'volume', 'full', 'pointer-keys', 'new-game',
                           'show-recordings']);
  // The arrows move the focused slider.
  await page.focus('#volume');
  const volume = () => page.$eval('#volume', (e) => Number(e.value));
  const was = await volume();
  await page.keyboard.press('ArrowLeft');
  assert.equal(await volume(), was - 5, 'the arrows move the focused slider');
  await page.keyboard.press('ArrowRight');
  assert.equal(await volume(), was);
  // Enter and Space work a focused button.
  await page.focus('#mute');
  const muted = () => page.$eval('#mute', (e) => e.getAttribute('aria-pressed'));
  await page.keyboard.press('Enter');
  assert.equal(await muted(), 'true');
  await page.keyboard.press('Space');
  assert.equal(await muted(), 'false');
  await runClock(page, 500);
  assert.ok(!await typedToGame(), 'a key of the page\'s controls reached the game');
  // The skip link, the first stop, gives the picture the keyboard.
  await page.focus('#skip');
  await page.keyboard.press('Enter');
  assert.equal(await focused(), 'canvas');
});

let playing;  // the state once the first piece is laid

test('N starts the sound and the level; a click on a cell lays the queue\'s first piece there; the countdown runs',
     async () => {
  await page.keyboard.press('n');
  const s = await runHearing(page, 'the first level to start', async () => {
    const now = await state();
    return now && now.level === 1 && now.countdownStart !== '' ? now : null;
  }, 15000);
  assert.equal(s.queuePos, 0);
  await waitFor('the score in words', async () => /SCORE: 0 +L#:1/.test(await screenWords()), 2000);
  // N, the first key, started the sound: the queue's tones as it is drawn.
  // The page's clock stands still while the device plays what it was given,
  // in real time; the wait ends as soon as the device has played a tone.
  let peak = 0;
  await waitUntil('the queue\'s tones to be heard', async () => {
    peak = Math.max(peak, await page.evaluate(() => Module.pelkaronde.soundPeak()));
    return peak > 0.01;
  }, hangMs, {everyMs: 50, onTimeout: () => console.log(`the loudest sample was ${peak}`)});
  // The next piece, framed at the right of the strip below the grid.
  const before = await picture();
  const next = region(before, 124 + 2, 176 + 2, 21, 17);
  const {dc, dr} = outlet(s);
  const col = s.startCol + dc, row = s.startRow + dr;
  assert.notDeepEqual(region(before, cellLeft(col) + 2, cellTop(row) + 2, 21, 17), next,
                      'the cell already shows the piece');
  await clickCell(col, row);
  playing = await waitFor('the piece to be laid', async () => {
    const now = await state();
    return now.queuePos === 1 ? now : null;
  }, 5000);
  // The cell shows the piece (inside the cursor's frame, which may be on it).
  const after = await picture();
  assert.deepEqual(region(after, cellLeft(col) + 2, cellTop(row) + 2, 21, 17), next);
  await screenshot('first_piece.png');
  const bar = playing.barFill;
  await runHearingFor(page, 2500);
  const later = await state();
  assert.equal(later.flowState, 0);
  assert.ok(later.barFill > bar, `the countdown bar stands at ${later.barFill}`);
  // The countdown ticks once a second: the sound rests between the ticks
  // (within a second of the page's clock, the device playing all the while),
  // and the next tick is still heard.
  await runHearing(page, 'the sound to rest between the ticks',
                   () => page.evaluate(() => Module.pelkaronde.soundRests()), 1000);
  await page.evaluate(() => Module.pelkaronde.soundPeak());
  let loudest = 0;
  await runHearing(page, 'the next tick to be heard', async () => {
    loudest = Math.max(loudest, await page.evaluate(() => Module.pelkaronde.soundPeak()));
    return loudest > 0.01;
  }, 1500);
});

// The page's visibility as the browser would report it, and its event.
async function setHidden(hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', {value: h, configurable: true});
    Object.defineProperty(document, 'visibilityState',
                          {value: h ? 'hidden' : 'visible', configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

test('the game stands still while the tab is hidden', async () => {
  assert.ok(playing, 'no game under way');
  await setHidden(true);
  await runClock(page, 300);
  const hidden = await state();
  await runClock(page, 2500);
  const still = await state();
  assert.equal(still.barFill, hidden.barFill);
  assert.equal(still.countdownStart, hidden.countdownStart);
  await setHidden(false);
  await waitFor('the countdown to go on', async () => {
    const now = await state();
    return now.barFill > still.barFill ? now : null;
  }, 3000);
});

test('the canvas, drawn again only where the picture changed, is the whole drawing\'s',
     async () => {
  assert.ok(playing, 'no game under way');
  // In play the countdown and the cursor change a few rows at a time. The
  // canvas as those changes left it, then drawn again whole, in one go so
  // that no picture comes in between.
  await runClock(page, 2500);
  const {changed, shown, whole} = await page.evaluate(() => {
    const canvas = Module.canvas;
    const read = () => canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const before = read();
    Module.pelkaronde.fit();
    const after = read();
    let differ = 0;
    for (let i = 0; i < before.length; ++i) differ += before[i] !== after[i] ? 1 : 0;
    return {changed: differ, shown: before.length / 4, whole: after.some((v, i) => i % 4 !== 3 && v)};
  });
  assert.ok(shown > 320 * 200, `the canvas has ${shown} pixels`);
  assert.ok(whole, 'the canvas is black');
  assert.equal(changed, 0, `${changed} colour values differ from the whole drawing`);
});

test('a game played to its end: the initials entered are in the table after a reload',
     async () => {
  assert.ok(playing, 'no game under way');
  // Two straight pipes score enough for the table. The start piece and the
  // queue are random: where the level leaves no room for them, or its
  // countdown runs out before they are laid, the page starts again.
  let s = await state();
  for (let tries = 1;; ++tries) {
    assert.ok(tries <= 6, 'no level where two straight pipes were laid in time');
    if (room(s) >= 2 && s.flowState === 0 && (s = await layStraightRow(page, s, 2, {onTimeout: () => screenshot('timed_out.png')}))) break;
    await freshGame(page);
    await page.reload();
    await startupScreen();
    s = await startGame();
  }
  // The liquid runs through both pipes and ends; the score enters the table.
  const entryRow = (p) => region(p, 0, 72, 320, 8);  // " INPUT YOUR INITIALS: ___"
  await waitFor('the initials entry', async () => {
    const now = await picture();
    return now && now.width === 320 && entryRow(now).every((p, i) => p === entryRow(expected.entry)[i]);
  }, 90000, {stepMs: 200});
  await screenshot('entry.png');
  // A key every 100 ms of the page's clock.
  for (const key of 'WEB') {
    await page.keyboard.type(key);
    await runClock(page, 100);
  }
  const initials = (p) => region(p, 80, 80, 24, 8);  // slot 1 of the table
  await waitFor('the table with the initials', async () => {
    const now = await picture();
    return now && now.width === 320 && initials(now).every((p, i) => p === initials(expected.table)[i]);
  }, 10000);
  await screenshot('table.png');
  assert.match(await screenWords(), /WEB/, 'the table in words has the initials');
  await page.keyboard.press('x');
  await runClock(page, 1000);

  await freshGame(page);

  await page.reload();
  await startupScreen();
  await startGame();
  await page.keyboard.press('h');
  await waitFor('the table kept by the browser', async () => {
    const now = await picture();
    return now && now.width === 320 && initials(now).every((p, i) => p === initials(expected.table)[i]);
  }, 10000);
  await screenshot('table_after_reload.png');
});

// The level of each volume, as the window gives it (host/volume_test.cpp).
const levels = [[0, 0], [5, 0.0025], [50, 0.25], [60, 0.36], [80, 0.64], [100, 1]];
const near = (a, b) => Math.abs(a - b) < 1e-6;

test('the volume slider plays each volume at the window\'s level; its default is the window\'s',
     async () => {
  const heard = () => page.evaluate(() => Module.pelkaronde.soundLevel());
  const slider = () => page.$eval('#volume', (e) => e.value);
  // Never set in this browser: the program's default.
  assert.equal(await slider(), '60');
  let now = await heard();
  assert.ok(near(now.level, 0.36) && near(now.gain, 0.36), JSON.stringify(now));
  for (const [volume, level] of levels) {
    await page.$eval('#volume', (e, v) => {
      e.value = String(v);
      e.dispatchEvent(new Event('input'));
    }, volume);
    now = await heard();
    assert.ok(near(now.level, level) && near(now.gain, level), `${volume}: ${JSON.stringify(now)}`);
  }
  await page.click('#mute');
  assert.equal((await heard()).gain, 0);
  await page.click('#mute');
  await page.evaluate(() => localStorage.removeItem('pelkaronde-volume'));
});

test('the table\'s recordings: listed, downloaded and watched; a .play opened or dropped is watched',
     async () => {
  const title = () => page.evaluate(() => document.title);
  const note = () => page.$eval('#note', (e) => (e.hidden ? '' : e.textContent));
  // Watched until the end, then closed: the game is the player's again.
  async function watchedThenClosed(name) {
    await waitFor(`the film of ${name}`, async () => (await title()).startsWith(`PELKARONDE - replay ${name} - `),
                  10000);
    await page.keyboard.press('End');
    await waitFor('the film\'s end', async () => (await title()).includes('(ended'), 30000);
    await page.keyboard.press('Escape');
    await waitFor('the game again', async () => (await title()) === 'PELKARONDE' &&
                  await page.evaluate(() => window.pelkaronde.recording() !== ''), 30000);
  }

  await page.click('#show-recordings');
  const listed = await page.$$eval('#recording-list li', (items) => items.map((i) => i.textContent));
  assert.equal(listed.length, 1, listed.join('\n'));
  assert.match(listed[0], /^WEB \d+ L1 Watch Download$/);
  const [kept] = await page.evaluate(() => window.pelkaronde.recordings());

  // Downloaded: the file's own bytes under its own name.
  await page.evaluate(() => {
    window.downloaded = [];
    HTMLAnchorElement.prototype.click = function() {
      if (this.download) window.downloaded.push({name: this.download, href: this.href});
    };
  });
  await page.click('#recording-list button[aria-label^="Download"]');
  const file = await page.evaluate(async () => {
    const d = window.downloaded[0];
    return {name: d.name, text: await (await fetch(d.href)).text()};
  });
  assert.equal(file.name, kept.file);
  assert.match(file.name, /^WEB-\d+-L1-\d{8}-\d{6}\.play$/);
  assert.match(file.text, /^pelkaronde-recording 2\n/);
  assert.match(file.text, /\n# entered the top-five table in row 1: WEB \d+ level 1\n$/);

  await page.click('#recording-list button[aria-label^="Watch"]');
  await watchedThenClosed(kept.name);

  // The same file opened with the page's picker, then dropped on the page.
  const handedIn = await noteHandedIn(page);
  const mine = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'pelkaronde-open-')), 'mine.play');
  fs.writeFileSync(mine, file.text);
  await page.click('#show-recordings');
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#open')]);
  await chooser.accept([mine]);
  await handedIn();
  await watchedThenClosed('mine.play');
  const drop = (name, text) => page.evaluate((name, text) => {
    const data = new DataTransfer();
    data.items.add(new File([text], name));
    document.getElementById('canvas').dispatchEvent(
        new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}));
  }, name, text);
  await drop('dropped\x07.play', file.text);
  await handedIn();
  await watchedThenClosed('dropped\\x07.play');

  // One that cannot be read is told, its bytes escaped, and the game goes on.
  await drop('later.play', 'pelkaronde-recording 1\nat 5 key \x1b[2J\n');
  await handedIn();
  const told = await waitFor('the note', async () => /cannot be watched/.test(await note()) && note(), 5000);
  assert.match(told, /line 2/);
  assert.ok(told.includes('\\x1b[2J') && !told.includes('\x1b'), told);
  assert.equal(await title(), 'PELKARONDE');
});

test('the program\'s end is shown on the page', async () => {
  await page.keyboard.press('x');  // the table goes
  await runClock(page, 500);
  await page.keyboard.press('q');
  await runClock(page, 1000);
  await page.keyboard.press('y');
  await waitFor('the exit screen', async () => {
    const now = await picture();
    return now && now.width === 640 ? now : null;
  }, 5000);
  await runClock(page, 1500);  // the screen is drawn, then the keys typed so far are dropped
  await page.keyboard.press('x');
  const shown = await waitFor('the page to say so', () => page.evaluate(() => {
    const message = document.getElementById('message');
    return !message.hidden && message.textContent;
  }), 5000);
  assert.match(shown, /has ended/);
  await screenshot('ended.png');
});

test('no error in the browser\'s console', () => {
  assert.deepEqual(problems, []);
});
