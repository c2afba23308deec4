// The page on a phone: headless Chromium emulating a touch screen of
// 390 x 844 CSS pixels at 3x, upright and on its side. A level is started
// and played by taps only, the initials typed through the text field that
// the phone's keyboard types into; the layout keeps every key in view; the
// page starts and plays offline after the first visit. The page runs on the
// test's clock (support.mjs, useTestClock).
//
//   node --test host/web/test/phone_test.mjs
// Environment as browser_test.mjs; PELKARONDE_PHONE_PORT (default 8717).
import {after, before, test} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {cellLeft, cellTop, expectedPictures, freshGame, hangMs, launch, newPage, outlet, region,
  room, runner, runUntil, serve, site, waitUntil}
  from './support.mjs';

const port = Number(process.env.PELKARONDE_PHONE_PORT || 8717);
const shots = process.env.PELKARONDE_SHOTS || '';
const portrait = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const landscape = {...portrait, width: 844, height: 390, isLandscape: true};

let server, browser, page, expected;
const problems = [];

const picture = () => page.evaluate(() => Module.pelkaronde && Module.pelkaronde.picture());
const state = () => page.evaluate(() => Module.pelkaronde && Module.pelkaronde.state());

async function screenshot(name) {
  if (shots) await page.screenshot({path: path.join(shots, name)});
}

// Runs the page's clock until check() holds, for at most pageMs of it.
const waitFor = (what, check, pageMs, options = {}) =>
    runUntil(page, what, check, pageMs, {onTimeout: () => screenshot('phone_timed_out.png'), ...options});

const samePixels = (a, b) => a && b && a.pixels.every((p, i) => p === b.pixels[i]);

// The start-up screen once it shows the simulation's picture at its prompt.
function startupScreen() {
  return waitFor('the start-up screen', async () => samePixels(await picture(), expected.startup),
                 30000, {stepMs: 200});
}

// Taps the on-screen key `name` ("N", "PgUp"; its label goes on with what
// it does: "N No"), or the key whose whole label is `name`.
async function tapKey(name) {
  const key = await page.$(`#strip button[aria-label^="${name} "]:not([hidden]), ` +
                           `#strip button[aria-label="${name}"]:not([hidden])`);
  assert.ok(key, `no key ${name}`);
  await key.tap();
}

// The keys the strip shows, by their names: ["Y", "N"].
function stripKeys() {
  return page.evaluate(() => Array.from(document.querySelectorAll('#strip button'))
      .filter((b) => !b.hidden && b.id !== 'abc')
      .map((b) => b.getAttribute('aria-label').split(' ')[0]));
}

// Runs the page's clock until the strip shows `keys`.
function stripShows(keys, what) {
  return waitFor(`the strip to show the keys of ${what}`, async () => {
    const now = await stripKeys();
    return now.join(' ') === keys.join(' ') ? now : null;
  }, 10000);
}

async function startGame() {
  await tapKey('N');
  return waitFor('the first level to start', async () => {
    const s = await state();
    return s && s.level === 1 && s.countdownStart !== '' ? s : null;
  }, 15000);
}

// A tap on the middle of a cell of the grid.
async function tapCell(col, row) {
  const p = await page.evaluate((x, y) => {
    const r = Module.canvas.getBoundingClientRect();
    return {x: r.left + ((x + 0.5) * r.width) / 640, y: r.top + ((y + 0.5) * r.height) / 200};
  }, 2 * (cellLeft(col) + 12), cellTop(row) + 10);
  await page.touchscreen.tap(p.x, p.y);
}

// Where every part of the page lies, and whether the page scrolls.
function layout() {
  return page.evaluate(() => {
    const box = (e) => {
      const r = e.getBoundingClientRect();
      return {left: r.left, top: r.top, right: r.right, bottom: r.bottom};
    };
    const root = document.scrollingElement;
    return {
      width: innerWidth, height: innerHeight,
      scrollWidth: root.scrollWidth, scrollHeight: root.scrollHeight,
      canvas: box(Module.canvas),
      stage: box(document.getElementById('stage')),
      keys: Array.from(document.querySelectorAll('#strip button'), (b) => ({
        label: b.getAttribute('aria-label'), ...box(b), visible: b.offsetParent !== null,
        cut: b.scrollWidth > b.clientWidth + 1 || b.scrollHeight > b.clientHeight + 1})),
      tools: Array.from(document.querySelectorAll('#tools > *'), (b) => ({
        label: b.id, ...box(b), cut: b.scrollWidth > b.clientWidth + 1})),
    };
  });
}

function checkLayout(l, orientation) {
  assert.ok(l.scrollWidth <= l.width, `${orientation}: the page scrolls sideways`);
  assert.ok(l.scrollHeight <= l.height, `${orientation}: the page scrolls`);
  const overlaps = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 &&
                             a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
  const shown = [...l.keys.filter((k) => k.visible), ...l.tools];
  assert.ok(l.keys.some((k) => k.visible), `${orientation}: no key shows`);
  for (const k of shown) {
    assert.ok(k.left >= 0 && k.top >= 0 && k.right <= l.width + 0.5 && k.bottom <= l.height + 0.5,
              `${orientation}: ${k.label} is out of view`);
    assert.ok(!overlaps(k, l.canvas), `${orientation}: ${k.label} lies over the picture`);
    assert.ok(k.right - k.left >= 44 - 0.5 && k.bottom - k.top >= 44 - 0.5,
              `${orientation}: ${k.label} is too small to tap ` +
              `(${k.right - k.left} x ${k.bottom - k.top})`);
    assert.ok(!k.cut, `${orientation}: ${k.label}'s label is cut off`);
  }
  // Room between the targets: 8 px at least (as drawn, at whole pixels).
  for (const a of shown) {
    for (const b of shown) {
      if (a === b) continue;
      const apart = Math.max(b.left - a.right, a.left - b.right, b.top - a.bottom, a.top - b.bottom);
      assert.ok(apart >= 8 - 0.5, `${orientation}: ${a.label} and ${b.label} are ${apart} px apart`);
    }
  }
  return l;
}

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'pelkaronde.wasm')), `no web build in ${site}`);
  assert.ok(fs.existsSync(runner), `no ${runner}: build the native game first`);
  if (shots) fs.mkdirSync(shots, {recursive: true});
  expected = expectedPictures('WEB');
  server = await serve(port);
  browser = await launch();
  page = await newPage(browser, problems, portrait);
  await page.goto(server.url);
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
});

test('upright: the picture full width on top, every key below it in view', async () => {
  await startupScreen();
  const l = checkLayout(await layout(), 'portrait');
  assert.ok(Math.abs(l.canvas.right - l.canvas.left - l.width) <= 1, 'the picture is not full width');
  assert.ok(l.keys.filter((k) => k.visible).every((k) => k.top >= l.canvas.bottom),
            'a key is not below the picture');
  await screenshot('phone_portrait.png');
});

test('a level started and played by taps, the initials typed through the text field', async () => {
  let s = await startGame();
  for (let tries = 1; room(s) < 2; ++tries) {
    assert.ok(tries < 5, 'no level with room for two pipes');
    await freshGame(page);
    await page.reload();
    await startupScreen();
    s = await startGame();
  }
  // Two pipes that carry the liquid straight on; a piece that does not is
  // replaced by tapping the cell again.
  const dir = s.startDir;
  const {dc, dr} = outlet(s);
  const straight = (kind) => kind === 3 || kind === (dir === 2 || dir === 4 ? 1 : 2);
  let placed = s.queuePos;
  for (let i = 1; i <= 2; ++i) {
    for (;;) {
      const kind = s.pieceQueue[placed + 1];
      await tapCell(s.startCol + dc * i, s.startRow + dr * i);
      s = await waitFor('the piece to be laid', async () => {
        const now = await state();
        return now.queuePos > placed ? now : null;
      }, 8000);
      placed = s.queuePos;
      if (straight(kind)) break;
    }
  }
  await screenshot('phone_playing.png');
  const entryRow = (p) => region(p, 0, 72, 320, 8);  // " INPUT YOUR INITIALS: ___"
  await waitFor('the initials entry', async () => {
    const now = await picture();
    return now && now.width === 320 && entryRow(now).every((p, i) => p === entryRow(expected.entry)[i]);
  }, 90000, {stepMs: 200});
  // The ABC key opens the phone's keyboard; what it types comes as text,
  // without key events, as a phone's keyboard sends it: W as a character,
  // then E and B as a keyboard that composes words sends them (the word
  // changed in the field as it grows, then committed), each reaching the
  // game once.
  await stripShows(['Enter'], 'the initials');
  await tapKey('ABC: type with the keyboard');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');
  await page.keyboard.sendCharacter('W');
  const ime = await page.target().createCDPSession();
  for (const text of ['E', 'EB']) {
    await ime.send('Input.imeSetComposition', {text, selectionStart: text.length,
                                                selectionEnd: text.length});
  }
  await ime.send('Input.insertText', {text: 'EB'});
  const initials = (p) => region(p, 80, 80, 24, 8);  // slot 1 of the table
  await waitFor('the table with the initials', async () => {
    const now = await picture();
    return now && now.width === 320 && initials(now).every((p, i) => p === initials(expected.table)[i]);
  }, 10000);
  await screenshot('phone_table.png');
  // Nothing more to type: the field, and the phone's keyboard with it, has
  // closed, and no letter was left over to answer the next question.
  await stripShows(['Space'], 'the table');
  assert.notEqual(await page.evaluate(() => document.activeElement.id), 'typing');
  assert.equal(await page.evaluate(() => document.getElementById('abc').hidden), true);
});

test('the strip follows the screen; the options menu is left by touch alone', async () => {
  // From the table of the last test: a tap on the picture is any key.
  await tapCell(6, 4);
  await stripShows(['Y', 'N'], 'play again?');
  await tapKey('Y');
  const play = ['O', 'P', 'S', 'H', 'I', 'B', 'Q'];
  await stripShows(play, 'play');
  const steps = [
    // [key tapped, the keys of the screen it opens, what it is]
    ['O', ['I', 'P', 'S', 'H', 'Q', 'R'], 'the options menu'],
    ['P', ['Space'], 'the pause'],
    [null, ['I', 'P', 'S', 'H', 'Q', 'R'], 'the options menu again'],
    ['R', play, 'play again'],
    ['I', ['\u2191', '\u2193', 'PgUp', 'PgDn', 'G'], 'the instructions'],
    ['G', play, 'play after the instructions'],
    ['Q', ['Y', 'N'], 'the question of quitting'],
    ['N', play, 'play, not quitting'],
  ];
  for (const [key, keys, what] of steps) {
    if (key) {
      await tapKey(key);
    } else {
      await tapCell(6, 4);  // any key
    }
    await stripShows(keys, what);
  }
  // Back in play, the countdown runs on.
  const s = await state();
  await waitFor('the countdown to run', async () => (await state()).barFill > s.barFill, 5000);
});

test('on its side: the picture as high as the screen, the keys beside it', async () => {
  await page.setViewport(landscape);
  // The page's layout follows the browser's resize, in real time.
  await waitUntil('the picture to fit', async () => {
    const l = await layout();
    return Math.abs(l.canvas.bottom - l.canvas.top - l.height) <= 1 ? l : null;
  }, hangMs);
  const l = checkLayout(await layout(), 'landscape');
  assert.ok(l.keys.filter((k) => k.visible).every((k) => k.left >= l.canvas.right),
            'a key is not beside the picture');
  await screenshot('phone_landscape.png');
  await page.setViewport(portrait);
});

test('at every size from 360 x 640 to 1280 x 800, every control in view and easy to tap',
     async () => {
  const sizes = [[360, 640], [640, 360], [390, 844], [820, 1180], [1180, 820], [1280, 800]];
  for (const [width, height] of sizes) {
    await page.setViewport({...portrait, width, height, isLandscape: width > height});
    // The page's layout follows the browser's resize, in real time: until
    // the picture fills its room across or down, the same on two looks.
    let last = '';
    const settled = await waitUntil(`the page to settle at ${width} x ${height}`, async () => {
      const l = await layout();
      const across = (b) => b.right - b.left, down = (b) => b.bottom - b.top;
      const fitted = l.width === width && l.height === height && across(l.canvas) > 0 &&
                     (Math.abs(across(l.canvas) - across(l.stage)) <= 1 ||
                      Math.abs(down(l.canvas) - down(l.stage)) <= 1);
      const now = JSON.stringify(l), same = now === last;
      last = now;
      return fitted && same ? l : null;
    }, hangMs, {everyMs: 100});
    checkLayout(settled, `${width} x ${height}`);
    await screenshot(`phone_${width}x${height}.png`);
  }
  await page.setViewport(portrait);
});

test('after the first visit the page starts and plays offline', async () => {
  // The service worker fetches and keeps the page's files in real time.
  await waitUntil('the service worker to keep the page', () => page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return Boolean(registration && registration.active && navigator.serviceWorker.controller);
  }), hangMs);
  // Each file came whole from the server once: the worker kept what the
  // page had fetched (its own requests answered 304, not modified).
  const sent = {};
  for (const a of server.answered) {
    if (a.status === 200) sent[a.path] = (sent[a.path] || 0) + 1;
  }
  for (const [file, times] of Object.entries(sent)) {
    assert.equal(times, 1, `${file} was sent ${times} times`);
  }
  assert.ok(server.answered.some((a) => a.status === 304), 'the worker fetched the files anew');
  const bytes = Object.keys(sent).reduce((n, file) => {
    const local = path.join(site, file === '/' ? 'index.html' : file.replace(/\?.*/, ''));
    return n + (fs.existsSync(local) ? fs.statSync(local).size : 0);
  }, 0);
  console.log(`# the first visit: ${Object.keys(sent).length} files, ${bytes} bytes`);
  await freshGame(page);
  await server.stop();
  server = null;
  await page.reload();
  await startupScreen();
  await startGame();
  await screenshot('phone_offline.png');
});

test('no error in the browser\'s console', () => {
  assert.deepEqual(problems, []);
});
