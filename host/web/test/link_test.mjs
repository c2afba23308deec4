// Links to games in the page: a game's link, made by pelkaronde-script
// --link, opens as a film when the page is opened with it, and ends on the
// simulation's picture of its last instant, pixel for pixel; the link of a
// game played in the window, run to its end, ends on the window's own last
// picture (tests/recordings/window-end.png); a broken link
// is told and the page starts as usual, again after a reload. Share hands
// the film's link, and a kept recording's, to the device's own sharing,
// else copies it, else shows it to be copied; read back by pelkaronde-script
// the link is the very recording. The page runs on the test's clock
// (support.mjs, useTestClock).
//
//   node --test host/web/test/link_test.mjs
// Environment as browser_test.mjs; PELKARONDE_LINK_PORT (default 8721).
import {after, before, test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {freshGame, launch, linkFilmEnd, newPage, readPng, runUntil, runner, samePicture, serve,
  simulate, site, windowEnd}
  from './support.mjs';

const port = Number(process.env.PELKARONDE_LINK_PORT || 8721);
let server, browser, page;
const problems = [];

// A game as the window records one: N, two pipes laid and the pointer
// moved on, the player's files as they were (none).
const recording = [
  'pelkaronde-recording 1', 'start 12:00:40.00', 'file PELKAR.HSC -', 'file PELKAR.SLW -',
  'at 0 key n', 'at 6000.25 mouse 500 120', 'at 6100 press', 'at 6180.5 release',
  'at 6600 mouse 450 120', 'at 6700 press', 'at 6780 release', 'at 9500.125 mouse 300 90',
  'at 12000 mouse 310 95', '',
].join('\n');
let dir, link;

const title = () => page.evaluate(() => document.title);
const note = () => page.$eval('#note', (e) => (e.hidden ? '' : e.textContent));
const waitFor = (what, check, pageMs) => runUntil(page, what, check, pageMs);

// The page's own game runs: host time goes on and it is recorded.
const gameRuns = () => waitFor('the game to run', async () => await title() === 'PELKARONDE' &&
    await page.evaluate(() => {
      const p = window.pelkaronde;
      return Boolean(p && p.now() > 2000 && p.recording() !== '' &&
                     document.getElementById('message').hidden);
    }), 30000);

// The start-up screen, once it stands still at the instructions prompt for
// a second of the page's clock, is the simulation's, pixel for pixel.
async function startsAsUsual() {
  const expected = readPng(path.join(
      simulate('start 12:00:00.00\nat 6000 shot startup.png\nend 6000\n'), 'startup.png'));
  let last = null, same = 0;
  const shown = await waitFor('the start-up screen to stand still', async () => {
    const now = await page.evaluate(() => window.pelkaronde && window.pelkaronde.picture());
    same = now && last && now.pixels.every((p, i) => p === last.pixels[i]) ? same + 1 : 0;
    last = now;
    return same >= 5 && await page.evaluate(() => window.pelkarondeClock.now()) > 5000 ? now : null;
  }, 20000);
  const wrong = expected.pixels.filter((p, i) => p !== shown.pixels[i]).length;
  assert.equal(wrong, 0, `${wrong} pixels of the start-up screen differ from the simulation's`);
}

// The text of the recording a link carries, read by the native runner.
const linkedText = (l) => execFileSync(runner, ['--text', l]).toString();

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'pelkaronde.wasm')), `no web build in ${site}`);
  assert.ok(fs.existsSync(runner), `no ${runner}: build the native game first`);
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pelkaronde-link-'));
  fs.writeFileSync(path.join(dir, 'game.play'), recording);
  link = execFileSync(runner, ['--link', path.join(dir, 'game.play')]).toString();
  assert.match(link, /^#watch=[A-Za-z0-9_-]+\n$/);
  link = link.trimEnd();
  server = await serve(port);
  browser = await launch();
  page = await newPage(browser, problems);
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
});

test('a page opened with a game\'s link shows it as a film, to the simulation\'s last picture',
     async () => {
  await page.goto(server.url + link);
  await waitFor('the film', async () => (await title()).startsWith('PELKARONDE - replay link - '),
                30000);
  // Taken out of the address: a reload starts as usual.
  assert.equal(await page.evaluate(() => location.hash), '');
  await page.click('#film-keys button[aria-label="To the end"]');
  await waitFor('the film\'s end', async () => (await title()).includes('(ended'), 30000);
  const end = await page.evaluate(() => ({now: window.pelkaronde.now(), picture: window.pelkaronde.picture()}));
  const at = end.now.toFixed(6);
  assert.ok(end.now >= 12000, `the film ended at ${at} ms`);
  const out = simulate(`${recording}at ${at} shot end.png\nend ${at}\n`, {raw: true});
  const simulated = readPng(path.join(out, 'end.png'));
  assert.equal(end.picture.width, simulated.width);
  const wrong = simulated.pixels.filter((p, i) => p !== end.picture.pixels[i]).length;
  assert.equal(wrong, 0, `${wrong} pixels of the film's end differ from the simulation's`);
});

// What Share finds on the device: navigator.share and the clipboard, each
// there and taking the link, refusing it, or missing.
async function device(share, clipboard) {
  await page.evaluate((share, clipboard) => {
    window.shared = [];
    window.copied = [];
    const answer = (how, list) => (text) => {
      list.push(text);
      if (how === 'abort') return Promise.reject(new DOMException('no', 'AbortError'));
      if (how === 'refuse') return Promise.reject(new DOMException('no', 'NotAllowedError'));
      return Promise.resolve();
    };
    Object.defineProperty(navigator, 'share', {configurable: true,
      value: share === 'none' ? undefined : (data) => answer(share, window.shared)(data.url)});
    Object.defineProperty(navigator, 'clipboard', {configurable: true,
      value: clipboard === 'none' ? undefined : {writeText: answer(clipboard, window.copied)}});
    document.getElementById('shared-close').click();
  }, share, clipboard);
}

// What came of a press of Share: the links shared and copied, the note and
// the link shown to copy by hand, once as many links as `expected` has
// were shared and copied, and a note or the link shown where it has one.
async function sharedBy(button, expected) {
  await page.click(button);
  return waitFor('the link to be shared', () => page.evaluate((expected) => {
    const n = document.getElementById('note');
    const shown = document.getElementById('shared').hidden ? ''
                : document.getElementById('shared-link').value;
    const now = {shared: window.shared, copied: window.copied, told: n.hidden ? '' : n.textContent,
                 shown, selected: document.activeElement.id === 'shared-link' &&
                                  document.activeElement.selectionStart === 0 &&
                                  document.activeElement.selectionEnd === shown.length};
    const done = now.shared.length === expected.shared && now.copied.length === expected.copied &&
                 (!expected.told || now.told) && (!expected.shown || now.shown);
    return done ? now : null;
  }, {shared: expected.shared.length, copied: expected.copied.length, told: Boolean(expected.told),
      shown: Boolean(expected.shown)}), 10000);
}

test('Share hands the film\'s link to the device, else copies it, else shows it', async () => {
  const film = `${server.url}${link}`;  // the film came from this link: the same letters
  const cases = [
    {what: 'the device shares', share: 'take', clipboard: 'take', shared: [film], copied: []},
    {what: 'no sharing: copied', share: 'none', clipboard: 'take', shared: [], copied: [film],
     told: /The link to the game is copied/},
    {what: 'sharing refused: copied', share: 'refuse', clipboard: 'take', shared: [film],
     copied: [film], told: /copied/},
    {what: 'the clipboard refused: shown', share: 'none', clipboard: 'refuse', shared: [],
     copied: [film], shown: film},
    {what: 'no clipboard: shown', share: 'none', clipboard: 'none', shared: [], copied: [],
     shown: film},
  ];
  for (const c of cases) {
    await device(c.share, c.clipboard);
    const now = await sharedBy('#film-share', c);
    assert.deepEqual(now.shared, c.shared, c.what);
    assert.deepEqual(now.copied, c.copied, c.what);
    if (c.told) assert.match(now.told, c.told, c.what);
    assert.equal(now.shown, c.shown || '', c.what);
    if (c.shown) assert.ok(now.selected, `${c.what}: the link is not selected`);
  }
  // The player chose not to share: nothing else happens. (The page's answer
  // to the refusal runs in the same turn as the refusal, before this looks.)
  await device('abort', 'take');
  await page.click('#film-share');
  const after = await waitFor('the share asked', () => page.evaluate(() =>
    (window.shared.length === 1 ? {copied: window.copied, boxHidden: document.getElementById('shared').hidden}
                                : null)), 10000);
  assert.deepEqual(after, {copied: [], boxHidden: true});
  assert.equal(linkedText(film), recording);
  // Closed, the game goes on.
  await device('none', 'take');
  await page.keyboard.press('Escape');
  await gameRuns();
});

test('a kept recording\'s Share makes its link on the page, read back as the very recording',
     async () => {
  // The page's own game as the page records it (made-by line and all, in
  // the compact form's newest layout), kept as the table keeps a game's.
  const file = 'ABC-120-L1-20261212-120000.play';
  const kept = await page.evaluate((file) => {
    const text = window.pelkaronde.recording();
    FS.mkdirTree('/player/replays');
    FS.writeFile('/player/replays/' + file, text);
    return text;
  }, file);
  assert.match(kept, /^pelkaronde-recording 2\n(#.*\n)*made-by /);
  await page.click('#show-recordings');
  const items = await page.$$eval('#recording-list li', (l) => l.map((i) => i.textContent));
  assert.deepEqual(items, ['ABC 120 L1 Watch Download']);
  const button = '#recording-list button[aria-label="Share ABC 120 L1"]';
  assert.equal(await page.$eval(button, (b) => getComputedStyle(b, '::before').content), '"Share"');
  await device('none', 'take');
  const got = await sharedBy(button, {shared: [], copied: [''], told: true});
  assert.match(got.told, /The link to the game is copied/);
  const copied = got.copied[0];
  assert.ok(copied.startsWith(`${server.url}#watch=`), copied);
  assert.match(copied, /#watch=iVBLUg[I-L]/, 'the magic and layout 2');
  assert.equal(linkedText(copied), kept);
  // The same link opens on the page.
  assert.equal(await page.evaluate((l) => window.pelkaronde.watchLink(l), copied), '');
  await waitFor('its film', async () => (await title()).startsWith('PELKARONDE - replay link - '),
                30000);
  await page.keyboard.press('Escape');
  await gameRuns();
});

test('a window game\'s link, run to its end, ends on the window\'s last picture', async () => {
  const windowLink = execFileSync(runner, ['--link', windowEnd.play]).toString().trimEnd();
  assert.equal(await page.evaluate((l) => window.pelkaronde.watchLink(l), windowLink), '');
  // Played through at its own pace, on the page's clock: the game lasted
  // some 100 s, and so does its film, prompts that stand still and all.
  const shown = await linkFilmEnd(page, 103000);
  // Closed, the game goes on, whatever the picture was.
  await page.keyboard.press('Escape');
  await gameRuns();
  samePicture(shown, windowEnd.picture(), 'the film\'s end and the window\'s last picture');
});

test('a link opened over a game left unfinished plays at once, and that game goes on after',
     async () => {
  // A level begun and paused, kept in the browser as it goes.
  let last = -1;
  await waitFor('the instructions prompt', async () => {
    const now = await page.evaluate(() => window.pelkaronde.now());
    const still = now > 3000 && now === last;
    last = now;
    return still;
  }, 30000);
  await page.keyboard.press('n');
  await waitFor('the level', () => page.evaluate(() => {
    const s = window.pelkaronde.state();
    return s && s.level === 1 && s.countdownStart !== '';
  }), 15000);
  await page.keyboard.press('p');
  const kept = await waitFor('the game kept in the browser', () => page.evaluate(() => {
    const text = window.pelkaronde.recording();
    return / key p\n$/.test(text) && window.pelkaronde.saved() === text.length ? text : null;
  }), 15000);
  await page.goto('about:blank');
  await page.goto(server.url + link);
  // The reopened game waits for its player's first key; the film asked for
  // through the link does not: it plays at once, and the first key is its.
  await waitFor('the film to play', async () => /^PELKARONDE - replay link - 0:0[1-9]/.test(await title()),
                30000);
  await page.keyboard.press('Escape');
  await waitFor('the game again', async () => await title() === 'PELKARONDE' &&
                (await page.evaluate(() => window.pelkaronde.recording())).startsWith(kept), 30000);
  assert.equal((await page.evaluate(() => window.pelkaronde.state())).level, 1);
});

test('a broken link is told and the page starts as usual, after a reload too', async () => {
  const told = 'That link cannot be watched: link: position ';
  // No game left unfinished: the page starts afresh.
  await freshGame(page);
  await page.goto('about:blank');
  await page.goto(server.url + '#watch=iVBL*gE');
  await gameRuns();
  await startsAsUsual();
  assert.equal(await note(), told +
               '12: \'*\' is not a letter of base64url (A-Z, a-z, 0-9, - and _)');
  assert.equal(await page.evaluate(() => location.hash), '');
  // Links given to the page while it runs: each told, the game going on.
  // Half its letters, in whole groups of four: the magic, and a DEFLATE
  // stream cut short.
  const cut = link.slice(0, 7 + Math.floor((link.length - 7) / 8) * 4);
  const cases = [
    {link: '#watch=', note: 'That link cannot be watched: link: it carries no game: nothing follows \'watch=\''},
    {link: '#watch=AAAAAAAA', note: 'That link cannot be watched: link: what it carries is no compact recording'},
    {link: cut,
     note: 'That link cannot be watched: compact recording: its body is no DEFLATE stream, or it is cut short'},
    {link: '#watch=iVBLUgE%1b%5b2J', note: told + '15: \'%\' is not a letter of base64url (A-Z, a-z, 0-9, - and _)'},
  ];
  for (const c of cases) {
    await page.evaluate((l) => { location.hash = l; }, c.link);
    await waitFor(`the note for ${c.link.slice(0, 40)}`, async () => await note() === c.note, 10000);
    assert.equal(await title(), 'PELKARONDE');
  }
  await page.reload();
  await gameRuns();
  await startsAsUsual();
  assert.doesNotMatch(await note(), /link/);
});

test('no error in the browser\'s console', () => {
  assert.deepEqual(problems, []);
});
