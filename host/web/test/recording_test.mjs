// A game in the page is recorded as the window records one: the recording
// taken from window.pelkaronde.recording() while the game is paused replays
// in pelkaronde-script to the very picture the page shows at that instant.
// Watched on the page (window.pelkaronde.watch), it ends on the simulation's
// picture; the game goes on after the viewer closes, and again after the
// page is reloaded mid-level, with the same pipes on the board. The page
// runs on the test's clock (support.mjs, useTestClock).
//
//   node --test host/web/test/recording_test.mjs
// Environment as browser_test.mjs; PELKARONDE_RECORDING_PORT (default 8718).
import {after, before, test} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {cellLeft, cellTop, freshGame, launch, newPage, outlet, readPng, region, room, runner,
  runClock, runUntil, serve, simulate, site, startLevel as startLevelOn}
  from './support.mjs';

const port = Number(process.env.PELKARONDE_RECORDING_PORT || 8718);
let server, browser, page;
const problems = [];
let taken = null;  // the recording taken while paused, and where the piece went

const state = () => page.evaluate(() => window.pelkaronde && window.pelkaronde.state());

// Runs the page's clock until check() holds, for at most pageMs of it.
const waitFor = (what, check, pageMs, options = {}) => runUntil(page, what, check, pageMs, options);

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'pelkaronde.wasm')), `no web build in ${site}`);
  assert.ok(fs.existsSync(runner), `no ${runner}: build the native game first`);
  server = await serve(port);
  browser = await launch();
  page = await newPage(browser, problems);
  await page.goto(server.url);
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
});

const startLevel = () => startLevelOn(page);

test('a recording taken while paused replays to the page\'s picture, pixel for pixel', async () => {
  // A level, a piece laid by a click. The start piece lies anywhere but on
  // the grid's edge: where it faces the edge from the cell next to it, the
  // piece laid after the reload (in the second cell in front of it) would
  // fall off the grid, and the page starts again.
  let s = await startLevel();
  for (let tries = 1; room(s) < 2; ++tries) {
    assert.ok(tries < 5, 'no level with room for two pipes');
    await freshGame(page);
    await page.reload();
    s = await startLevel();
  }
  const {dc, dr} = outlet(s);
  const box = await page.evaluate(() => {
    const r = Module.canvas.getBoundingClientRect();
    return {left: r.left, top: r.top, width: r.width, height: r.height};
  });
  const x = 2 * (cellLeft(s.startCol + dc) + 12), y = cellTop(s.startRow + dr) + 10;
  await page.mouse.click(box.left + ((x + 0.5) * box.width) / 640,
                         box.top + ((y + 0.5) * box.height) / 200);
  await waitFor('the piece to be laid', async () => (await state()).queuePos === 1, 8000);
  await page.keyboard.press('p');
  // Paused: the countdown stands still.
  let last = null;
  await waitFor('the pause', async () => {
    const now = await state();
    const still = last && now.barFill === last.barFill && now.queuePos === last.queuePos;
    last = now;
    return still;
  }, 10000, {stepMs: 200});
  // The recording, the instant and the picture, all at one instant: the page
  // runs none of the game while this runs.
  taken = await page.evaluate(() => ({
    text: window.pelkaronde.recording(),
    now: window.pelkaronde.now(),
    picture: window.pelkaronde.picture(),
    barFill: window.pelkaronde.state().barFill,
  }));
  assert.match(taken.text, /^pelkaronde-recording 2\n/);
  assert.match(taken.text, /\bkey n\b/);
  const at = taken.now.toFixed(6);
  const out = simulate(`${taken.text}at ${at} shot paused.png\nend ${at}\n`, {raw: true});
  const replayed = readPng(path.join(out, 'paused.png'));
  assert.equal(replayed.width, taken.picture.width);
  assert.equal(replayed.height, taken.picture.height);
  const wrong = replayed.pixels.filter((p, i) => p !== taken.picture.pixels[i]).length;
  assert.equal(wrong, 0, `${wrong} pixels differ from the page's`);
  taken.cells = [{col: s.startCol + dc, row: s.startRow + dr}];
  taken.next = {col: s.startCol + 2 * dc, row: s.startRow + 2 * dr};
  taken.box = box;
});

const title = () => page.evaluate(() => document.title);
// The cells' pipes, inside the frame the cell cursor draws round a cell.
const pixelsOf = (picture, cells) =>
  cells.map((c) => region(picture, cellLeft(c.col) + 2, cellTop(c.row) + 2, 21, 17));

test('the recording watched on the page ends on the simulation\'s picture, and the game goes on',
     async () => {
  assert.ok(taken, 'the recording of the test before');
  assert.equal(await page.evaluate((t) => window.pelkaronde.watch(t, 'taken.play'), taken.text), '');
  await waitFor('the film to begin', async () => (await title()).startsWith('PELKARONDE - replay taken.play'),
                10000);
  // The end at once: the film stands there, on the last input's instant.
  await page.click('#film-keys button[aria-label="To the end"]');
  await waitFor('the film\'s end', async () => (await title()).includes('(ended'), 20000);
  // Standing still, the pause button offers to play.
  assert.equal(await page.$eval('#film-keys button[aria-label="Pause or play"]',
                                (e) => e.textContent), 'Play');
  const end = await page.evaluate(() => ({now: window.pelkaronde.now(), picture: window.pelkaronde.picture()}));
  const at = end.now.toFixed(6);
  const out = simulate(`${taken.text}at ${at} shot end.png\nend ${at}\n`, {raw: true});
  const simulated = readPng(path.join(out, 'end.png'));
  const wrong = simulated.pixels.filter((p, i) => p !== end.picture.pixels[i]).length;
  assert.equal(wrong, 0, `${wrong} pixels of the film's end differ from the simulation's`);
  // Closed: the game goes on where it stopped, still paused.
  await page.keyboard.press('Escape');
  // Its recording goes on once the part played before has run up again.
  const goesOn = () => page.evaluate(() => window.pelkaronde.recording() !== '');
  const s = await waitFor('the game to go on', async () => {
    const now = await state();
    return (await title()) === 'PELKARONDE' && await goesOn() && now.level === 1 && now.queuePos === 1
        ? now : null;
  }, 20000);
  assert.equal(s.barFill, taken.barFill);
});

// A game that goes on from its last input, the pause key, recorded in
// `recorded`: once the pause has had its time to take hold (it empties the
// keyboard's buffer as it opens), a key ends it.
async function endPause(recorded) {
  const paused = Number(/at ([\d.]+) key p\n$/.exec(recorded)[1]);
  await waitFor('the pause to take hold', async () =>
    (await page.evaluate(() => window.pelkaronde.now())) > paused + 1500, 10000);
  await page.keyboard.press('x');
}

test('a page reloaded mid-level goes on with the same pipes on the board', async () => {
  // Out of the pause; a second piece laid in line with the first.
  await endPause(await page.evaluate(() => window.pelkaronde.recording()));
  await waitFor('the board again', async () => (await state()).barFill > 0 &&
                (await page.evaluate(() => window.pelkaronde.picture())).pixels.some((p) => p !== 0), 10000);
  const {col, row} = taken.next;
  const x = 2 * (cellLeft(col) + 12), y = cellTop(row) + 10;
  await page.mouse.click(taken.box.left + ((x + 0.5) * taken.box.width) / 640,
                         taken.box.top + ((y + 0.5) * taken.box.height) / 200);
  await waitFor('the second piece', async () => (await state()).queuePos === 2, 8000);
  const cells = [...taken.cells, taken.next];
  const board = pixelsOf(await page.evaluate(() => window.pelkaronde.picture()), cells);
  await page.keyboard.press('p');
  // Once the browser's store holds all the recording, the page is reloaded.
  const recorded = await waitFor('the game kept in the browser', async () => {
    const now = await page.evaluate(() => ({text: window.pelkaronde.recording(), saved: window.pelkaronde.saved()}));
    return now.text.includes(' key p') && now.saved === now.text.length && /at [\d.]+ key p\n$/.test(now.text)
        ? now.text : null;
  }, 15000);
  await page.reload();
  await waitFor('the game to go on after the reload', async () => {
    const now = await state();
    const going = await page.evaluate(() => window.pelkaronde && window.pelkaronde.recording() !== '');
    return going && now && now.level === 1 && now.queuePos === 2;
  }, 30000);
  const going = await page.evaluate(() => window.pelkaronde.recording());
  assert.ok(going.startsWith(recorded), 'the recording goes on from where it was');
  // The game reopened stands still until its player is back, and says so;
  // the first key only wakes it.
  const stood = await page.evaluate(() => window.pelkaronde.now());
  await runClock(page, 3000);
  assert.equal(await page.evaluate(() => window.pelkaronde.now()), stood, 'the game did not wait');
  assert.match(await page.$eval('#note', (e) => e.textContent), /tap or press a key to play on/);
  await page.keyboard.press('x');
  await waitFor('the game to go on', async () =>
    (await page.evaluate(() => window.pelkaronde.now())) > stood, 3000);
  assert.equal(await page.evaluate(() => window.pelkaronde.recording()), going,
               'the key that woke the game reached it');
  await endPause(recorded);
  await waitFor('the same pipes on the board', async () => {
    const now = pixelsOf(await page.evaluate(() => window.pelkaronde.picture()), cells);
    return now.every((cell, i) => cell.every((p, j) => p === board[i][j]));
  }, 10000);
});

test('no error in the browser\'s console', () => {
  assert.deepEqual(problems, []);
});
