// The page and the hall of fame: build/pelkaronde-hall serving on 127.0.0.1
// with a store of its own for each test, and the page in headless Chromium.
// A game sent to the hall is on its board, whose Watch link opens the game
// as a film in the hall's page, ending on the window's own last picture; a
// game played in the page served by the hall, entering the table, is sent
// when the player asks and shown ranked with its score; the page of another
// server, told of the hall in its settings, sends a kept game the hall
// refuses and shows the hall's reason as text. The page's control is
// worked by keyboard, touch and mouse. The page runs on the test's
// clock (support.mjs, useTestClock); the hall answers in real time, waited
// for with generous limits.
//
//   node --test host/web/test/hall_test.mjs
// Environment as browser_test.mjs; PELKARONDE_HALL (default
// build/pelkaronde-hall), PELKARONDE_HALL_PAGE_PORT (default 8722: the page
// served elsewhere than the hall; the halls take free ports of their own).
import {after, before, test} from 'node:test';
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {freshGame, gameState, hangMs, launch, layStraightRow, linkFilmEnd, newPage, room, root,
  runClock, runUntil, samePicture, serve, site, startLevel, waitUntil, windowEnd}
  from './support.mjs';

const hallProgram = process.env.PELKARONDE_HALL || path.join(root, 'build/pelkaronde-hall');
const pagePort = Number(process.env.PELKARONDE_HALL_PAGE_PORT || 8722);
let browser, page;
const problems = [];

// A hall of its own for test `t`: a fresh store in a folder of its own, the
// page served at /play/, on the port the hall picks and says on its first
// line. Once the test is over, whatever became of it, the browser's page
// leaves it (no request of the page's then finds it gone) and it is ended,
// its folder removed.
async function startHall(t) {
  t.after(() => page.goto('about:blank'));
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pelkaronde-hall-'));
  const hall = spawn(hallProgram, ['serve', '--db', path.join(dir, 'hall.sqlite'),
                                   '--listen', '127.0.0.1:0', '--site', site],
                     {stdio: ['ignore', 'pipe', 'pipe']});
  const ended = new Promise((resolve) => hall.once('exit', resolve));
  t.after(async () => {
    if (hall.exitCode === null && hall.signalCode === null) {
      hall.kill();
      await ended;
    }
    fs.rmSync(dir, {recursive: true, force: true});
  });
  let said = '', complained = '';
  hall.stderr.on('data', (chunk) => { complained += chunk; });
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('the hall never said where it serves')), hangMs);
    hall.stdout.on('data', (chunk) => {
      said += chunk;
      const m = /^pelkaronde-hall: serving (http:\/\/127\.0\.0\.1:\d+\/) /.exec(said);
      if (!m) return;
      clearTimeout(timer);
      resolve(m[1]);
    });
    hall.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`the hall ended (${code}) before it served: ${complained}`));
    });
  });
  hall.stdout.resume();
  return url;
}

// What the hall says of game `id`, once it is on the board or refused.
const verdict = (hall, id) => waitUntil(`the hall's verdict on ${id}`, async () => {
  const g = await (await fetch(`${hall}api/games/${id}`)).json();
  return g.state === 'board' || g.state === 'refused' ? g : null;
}, hangMs);

// What the page's box about the hall says, once `done` matches it; null
// before.
const hallBox = (done) => page.evaluate((done) => {
  const told = document.getElementById('hall-told');
  const link = document.getElementById('hall-link');
  const now = {shown: !document.getElementById('hall').hidden, text: told.textContent,
               elements: told.childElementCount, link: link.hidden ? '' : link.href};
  return new RegExp(done).test(now.text) ? now : null;
}, done.source);
// The same once the hall has answered, which it does in real time.
const hallSays = (what, done) => waitUntil(what, () => hallBox(done), hangMs);

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'pelkaronde.wasm')), `no web build in ${site}`);
  assert.ok(fs.existsSync(hallProgram), `no ${hallProgram}: build the native game first`);
  browser = await launch();
  page = await newPage(browser, problems);
});

after(async () => {
  if (browser) await browser.close();
});

test('the board lists a game sent to the hall; its Watch link plays it to the window\'s last picture',
     async (t) => {
  const hall = await startHall(t);
  const sent = await fetch(`${hall}api/games?name=pkr`, {method: 'POST', body: fs.readFileSync(windowEnd.pkr)});
  assert.equal(sent.status, 202);
  const {id} = await sent.json();
  const g = await verdict(hall, id);
  assert.equal(g.state, 'board', g.reason);
  // The board as a page: the game's row, and its Watch link.
  await page.goto(hall);
  const rows = await page.$$eval('tbody tr', (rows) => rows.map((r) => ({
    cells: Array.from(r.cells).slice(0, 4).map((c) => c.textContent),
    watch: r.querySelector('a') && r.querySelector('a').getAttribute('href'),
  })));
  assert.deepEqual(rows, [{cells: ['1', g.name, String(g.score), String(g.level)], watch: `/g/${id}`}]);
  await Promise.all([page.waitForNavigation(), page.click(`a[href="/g/${id}"]`)]);
  // The hall's page opens the film (/play/#watch=...), which plays through
  // at its own pace: some 100 s of the page's clock.
  const shown = await linkFilmEnd(page, 103000);
  assert.equal(new URL(page.url()).pathname, '/play/');
  samePicture(shown, windowEnd.picture(), 'the film\'s end and the window\'s last picture');
  await page.keyboard.press('Escape');
});

test('a game played in the hall\'s page enters the table and, when the player asks, is ranked',
     async (t) => {
  const hall = await startHall(t);
  await page.goto(`${hall}play/`);
  // Two straight pipes score enough for the table. The start piece and the
  // queue are random: where the level leaves no room for them, or its
  // countdown runs out before they are laid, the page starts again.
  let s = await startLevel(page);
  for (let tries = 1;; ++tries) {
    assert.ok(tries <= 6, 'no level where two straight pipes were laid in time');
    if (room(s) >= 2 && s.flowState === 0 && (s = await layStraightRow(page, s, 2))) break;
    await freshGame(page);
    await page.reload();
    s = await startLevel(page);
  }
  const words = () => page.$eval('#words', (e) => e.textContent);
  await runUntil(page, 'the initials entry', async () => /INPUT YOUR INITIALS/.test(await words()), 90000,
                 {stepMs: 200});
  // Until the game has kept its recording, nothing of the hall is offered.
  assert.equal(await page.$eval('#hall', (e) => e.hidden), true);
  for (const key of 'WEB') {
    await page.keyboard.type(key);
    await runClock(page, 100);
  }
  await runUntil(page, 'the table with the initials', async () => /WEB/.test(await words()), 10000);
  // The offer comes once the game has kept its recording, at its next wait.
  const offer = await runUntil(page, 'the offer to send the game', () => hallBox(/entered the table/),
                               5000);
  const [kept] = await page.evaluate(() => window.pelkaronde.recordings());
  assert.match(kept.name, /^WEB \d+ L1$/);
  assert.deepEqual(offer, {shown: true, text: `${kept.name} entered the table.`, elements: 0, link: ''});
  // Nothing went to the hall unasked.
  const board = async () => (await (await fetch(`${hall}api/board`)).json()).total;
  assert.equal(await board(), 0);
  // From the keyboard: the button takes Enter, the game does not.
  const recorded = await page.evaluate(() => window.pelkaronde.recording());
  await page.focus('#hall-send');
  await page.keyboard.press('Enter');
  const ranked = await hallSays('the game ranked', /^On the board/);
  const score = Number(/^WEB (\d+) L1$/.exec(kept.name)[1]);
  assert.equal(ranked.text, `On the board of the hall of fame: ${kept.name} is ranked 1, score ${score}, ` +
                            'level 1, by WEB.');
  assert.match(ranked.link, new RegExp(`^${hall}g/[0-9a-f]{16}$`));
  assert.equal(await board(), 1);
  await runClock(page, 500);
  const later = await page.evaluate(() => window.pelkaronde.recording());
  assert.ok(later.startsWith(recorded) && !/\nat [\d.]+ (key|type) /.test(later.slice(recorded.length)),
            'a key of the page\'s control reached the game');
  // The link is the game's film on the hall's page.
  const film = await fetch(ranked.link, {redirect: 'manual'});
  assert.equal(film.status, 303);
  assert.match(film.headers.get('location'), /^\/play\/#watch=/);
  await freshGame(page);
});

test('a page elsewhere sends to the hall set in its settings, and shows a refusal as text',
     async (t) => {
  const hall = await startHall(t);
  const server = await serve(pagePort);
  t.after(server.stop);
  // A phone's: the player taps.
  await page.setViewport({width: 390, height: 844, isMobile: true, hasTouch: true});
  await page.goto(server.url);
  await runUntil(page, 'the game to start', () => page.evaluate(() =>
    Boolean(window.pelkaronde && window.pelkaronde.recording() !== '')), 30000);
  // A recording of the window's game with a check line changed, kept as the
  // table keeps a game's.
  const file = 'END-685-L2-20261212-120000.play';
  const changed = fs.readFileSync(windowEnd.play, 'latin1')
                      .replace(/^(check [\d.]+ level 1 start )fef387d43c98ae0a$/m, '$10123456789abcdef');
  assert.ok(changed.includes('0123456789abcdef'));
  await page.evaluate((file, text) => {
    FS.mkdirTree('/player/replays');
    FS.writeFile('/player/replays/' + file, text);
  }, file, changed);
  const send = '#recording-list button[aria-label="Send END 685 L2 to the hall of fame"]';
  await page.click('#show-recordings');
  // No hall: nothing to send to.
  assert.equal(await page.$(send), null);
  assert.equal(await page.evaluate(() => window.pelkaronde.hall('ftp://example.org/')),
               'it does not begin with http:// or https://');
  assert.equal(await page.evaluate((h) => window.pelkaronde.hall(h), hall), '');
  assert.equal(await page.evaluate(() => localStorage.getItem('pelkaronde-hall')), hall);
  await (await page.$(send)).tap();
  const refused = await hallSays('the refusal', /refused/);
  assert.equal((await (await fetch(`${hall}api/board`)).json()).total, 0);
  // The reason, in the hall's own words, as text.
  const sent = await (await fetch(`${hall}api/games`, {method: 'POST', body: changed})).json();
  const g = await verdict(hall, sent.id);
  assert.equal(g.state, 'refused');
  assert.match(g.reason, /parts ways at level 1/);
  assert.deepEqual(refused, {shown: true, text: `The hall of fame refused END 685 L2: ${g.reason}`,
                             elements: 0, link: ''});
  // OK, by the mouse, closes the box; the keyboard is the game's.
  await page.click('#hall-close');
  assert.deepEqual(await page.evaluate(() => [document.getElementById('hall').hidden,
                                              document.activeElement.id]), [true, 'canvas']);
  // Forgotten, the hall is offered no more.
  assert.equal(await page.evaluate(() => window.pelkaronde.hall('')), '');
  assert.equal(await page.$(send), null);
  await page.click('#show-recordings');
});

test('no error in the browser\'s console', () => {
  assert.deepEqual(problems, []);
});
