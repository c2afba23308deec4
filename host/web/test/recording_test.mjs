// A game in the page is recorded as the window records one: the recording
// taken from window.pelkaronde.recording() while the game is paused replays
// in pelkaronde-script to the very picture the page shows at that instant.
//
//   node --test host/web/test/recording_test.mjs
// Environment as browser_test.mjs; PELKARONDE_RECORDING_PORT (default 8718).
import {after, before, test} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {cellLeft, cellTop, launch, outlet, readPng, runner, serve, simulate, site, sleep}
  from './support.mjs';

const port = Number(process.env.PELKARONDE_RECORDING_PORT || 8718);
let server, browser, page;
const problems = [];

const state = () => page.evaluate(() => window.pelkaronde && window.pelkaronde.state());

async function waitFor(what, check, timeoutMs) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) assert.fail(`waited ${timeoutMs} ms for ${what}`);
    await sleep(200);
  }
}

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'pelkaronde.wasm')), `no web build in ${site}`);
  assert.ok(fs.existsSync(runner), `no ${runner}: build the native game first`);
  server = await serve(port);
  browser = await launch();
  page = await browser.newPage();
  await page.setViewport({width: 960, height: 780});
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`page: ${e.message}`));
  await page.goto(server.url);
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
});

test('a recording taken while paused replays to the page\'s picture, pixel for pixel', async () => {
  // The instructions prompt, then the level, a piece laid by a click.
  // At the prompt the game waits for a key: host time stands still.
  let before = -1;
  await waitFor('the instructions prompt', async () => {
    const now = await page.evaluate(() => window.pelkaronde ? window.pelkaronde.now() : -1);
    const still = now > 3000 && now === before;
    before = now;
    return still;
  }, 30000);
  await page.keyboard.press('n');
  const s = await waitFor('the first level to start', async () => {
    const now = await state();
    return now && now.level === 1 && now.countdownStart !== '' ? now : null;
  }, 15000);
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
  }, 10000);
  // The recording, the instant and the picture, all at one instant: the page
  // runs none of the game while this runs.
  const taken = await page.evaluate(() => ({
    text: window.pelkaronde.recording(),
    now: window.pelkaronde.now(),
    picture: window.pelkaronde.picture(),
  }));
  assert.match(taken.text, /^pelkaronde-recording 1\n/);
  assert.match(taken.text, /\bkey n\b/);
  const at = taken.now.toFixed(6);
  const out = simulate(`${taken.text}at ${at} shot paused.png\nend ${at}\n`, {raw: true});
  const replayed = readPng(path.join(out, 'paused.png'));
  assert.equal(replayed.width, taken.picture.width);
  assert.equal(replayed.height, taken.picture.height);
  const wrong = replayed.pixels.filter((p, i) => p !== taken.picture.pixels[i]).length;
  assert.equal(wrong, 0, `${wrong} pixels differ from the page's`);
});

test('no error in the browser\'s console', () => {
  assert.deepEqual(problems, []);
});
