// The page bounded by what it is handed: oversized text from the page's
// side (a file opened, watch(), a controller mapping) is refused or read
// with a message, and a long game's recording is read and resumed, the game
// still playing after each. Kept things the page cannot take (a game too
// large or unreadable, a mapping or setting it does not take, a game whose
// last start ended in a fault) are set aside, told and downloadable, and
// the page starts a new game instead of the same fault again. The page runs
// on the test's clock (support.mjs, useTestClock).
//
//   node --test host/web/test/bounds_test.mjs
// Environment as browser_test.mjs; PELKARONDE_BOUNDS_PORT (default 8720).
import {after, before, test} from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {execFileSync} from 'node:child_process';
import zlib from 'node:zlib';
import {hangMs, launch, newPage, noteHandedIn, runUntil, runner, serve, site} from './support.mjs';

const port = Number(process.env.PELKARONDE_BOUNDS_PORT || 8720);
const shots = process.env.PELKARONDE_SHOTS || '';
const MiB = 1024 * 1024;
let server, browser, page;
const problems = [];

// Runs the page's clock until check() holds, for at most pageMs of it;
// `realMs`, for what takes long in real time (a film of many games read).
const waitFor = (what, check, pageMs, realMs = hangMs) =>
    runUntil(page, what, check, pageMs, {realMs, onTimeout: async () => {
      if (shots) await page.screenshot({path: path.join(shots, 'bounds_timed_out.png')});
    }});

const message = () => page.evaluate(() => {
  const m = document.getElementById('message');
  return m.hidden ? '' : m.textContent;
});
const recording = () => page.evaluate(() => window.pelkaronde.recording());
const memory = () => page.evaluate(() => window.pelkaronde.memory());
const asideText = () => page.$eval('#aside', (e) => (e.hidden ? '' : e.textContent.replace(/\s+/g, ' ')));

// The program runs its game: host time goes on and a recording is kept.
const running = () => waitFor('the game to run', () => page.evaluate(() => {
  const p = window.pelkaronde;
  return p && p.now() > 500 && p.recording() !== '';
}), 60000);

// The page still plays: nothing stopped it, a pointer move through the
// page's input path reaches the machine, and a button's press its recording.
let moved = 0;
async function stillPlays() {
  assert.equal(await message(), '', 'the page says the game stopped');
  const x = 100 + (++moved % 400), y = 50 + (moved % 100);
  await page.evaluate((x, y) => Module._pelkaronde_page_pointer(x, y), x, y);
  await waitFor(`the move to ${x} ${y} in the mouse driver`,
                () => page.evaluate(() => Module._pelkaronde_test_pointer()).then((p) => p === x * 65536 + y),
                20000);
  const before = (await recording()).split(' press middle\n').length;
  await page.evaluate(() => {
    Module._pelkaronde_page_button(2, 1);
    Module._pelkaronde_page_button(2, 0);
  });
  await waitFor('the middle button\'s press in the recording',
                async () => (await recording()).split(' press middle\n').length > before, 20000);
}

// Downloads are caught: the anchor's click keeps its name and address.
async function catchDownloads() {
  await page.evaluate(() => {
    window.downloaded = [];
    HTMLAnchorElement.prototype.click = function() {
      if (this.download) window.downloaded.push({name: this.download, href: this.href});
    };
  });
}
// The last download's name, size and SHA-256.
const lastDownload = () => page.evaluate(async () => {
  const d = window.downloaded[window.downloaded.length - 1];
  const bytes = await (await fetch(d.href)).arrayBuffer();
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return {name: d.name, size: bytes.byteLength,
          sha: Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('')};
});
const sha = (text) => crypto.createHash('sha256').update(text).digest('hex');

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'pelkaronde.wasm')), `no web build in ${site}`);
  server = await serve(port);
  browser = await launch();
  page = await newPage(browser, problems);
  await page.goto(server.url);
  await running();
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
});

test('oversized text from the page is refused or read with a message, and the game plays on',
     async () => {
  const before = await memory();
  assert.ok(before.most >= 128 * MiB, `the program may have ${before.most} bytes`);
  const cases = [
    // What is handed in, what the page answers; `grows`: the program's
    // memory may grow for it (the text reaches the program).
    {what: 'a controller mapping of 4e6 euro signs',
     run: () => window.pelkaronde.controller('# ' + '\u20ac'.repeat(4e6)),
     told: /^controller: the mapping is longer than 64 KiB: not kept/, grows: false},
    {what: 'a recording of 33 MiB',
     run: () => window.pelkaronde.watch('#'.repeat(33 * 1024 * 1024)),
     told: /^the recording is larger than 32 MiB$/, grows: false},
    {what: 'a recording of 4 MiB whose last line is wrong',
     run: () => window.pelkaronde.watch('pelkaronde-recording 1\n' + 'at 5 mouse 10 10\n'.repeat(240000) +
                                        'at 6 mouse x\n', 'wrong.play'),
     told: /line 240002/, grows: true},
  ];
  for (const c of cases) {
    const told = await page.evaluate(c.run);
    const text = Array.isArray(told) ? told.join('\n') : told;
    assert.match(text, c.told, c.what);
    if (!c.grows) assert.equal((await memory()).now, before.now, `${c.what}: the program's memory grew`);
    await stillPlays();
  }
  // The mapping was not kept either: a reload reads none.
  assert.equal(await page.evaluate(() => localStorage.getItem('pelkaronde-controller')), null);
});

// Recordings made to cost: read in one pass, carrying the player's files
// only, naming no output that looks like an option; each refused with the
// reader's message, as the runner and the window refuse it.
test('hostile recordings handed to watch() end with the reader\'s message', async () => {
  const cases = [
    {what: 'two megabytes of blanks before twenty thousand comments',
     text: () => ' '.repeat(2000000) + 'file PELKAR.HSC -' + ' key #'.repeat(20000) + '\n',
     told: /^script line 1: file wants its bytes as one word of hex digits, or -$/},
    {what: 'the game\'s own help replaced',
     text: () => 'pelkaronde-recording 1\nfile PELKAR.HLP 53454e44\nat 0 key n\n',
     told: /^script line 2: file PELKAR.HLP is none of the player's files/},
    {what: 'the table twice, in two cases',
     text: () => 'pelkaronde-recording 1\nfile PELKAR.HSC -\nfile pelkar.hsc 41\n',
     told: /^script line 3: file pelkar.hsc named twice$/},
    {what: 'an output named as an option',
     text: () => 'at 0 text -rf\n',
     told: /^script line 1: output file '-rf' is not a plain relative name/},
  ];
  for (const c of cases) {
    const told = await page.evaluate((text) => window.pelkaronde.watch(text, 'hostile.play'), c.text());
    assert.match(Array.isArray(told) ? told.join('\n') : told, c.told, c.what);
    await stillPlays();
  }
});

// A recording in compact form, opened from a file: the page inflates it and
// the film opens; one that breaks its layout or its limits (inflating past
// them among them) is refused with the reader's message, and the game plays on.
test('compact recordings opened from files are watched, or refused with the reader\'s message',
     async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pelkaronde-compact-'));
  // Of the layout that holds what made it (2), as every game's recording now is.
  const lines = ['pelkaronde-recording 2', 'made-by 0.1 rules 1 data 00000000', 'start 12:00:00.00',
                 'at 0 key n'];
  for (let i = 1; i <= 2000; ++i) lines.push(`at ${13 * i} mouse ${(7 * i) % 640} ${(3 * i) % 200}`);
  fs.writeFileSync(path.join(dir, 'steady.play'), lines.join('\n') + '\nend 30000\n');
  const good = execFileSync(runner, ['--compact', path.join(dir, 'steady.play')]);
  const head = good.subarray(0, 5);
  // A body laid out by hand (host/sim/compact_recording.hpp): no flags, times
  // in ms; its streams' sizes; the format's line and a `quit`; the quit's
  // time step, 10^12 + 1 ms as a varint, past the latest a script may name;
  // the format's version.
  const body = Buffer.from([0, 6, 2, 6, 0, 0, 1, 0, 2, 0x4b, 0x81, 0xa0, 0x94, 0xa5, 0x8d, 0x1d, 1]);
  const cases = [
    {what: 'a cut one', bytes: good.subarray(0, good.length >> 1),
     told: /^compact recording: its body is no DEFLATE stream, or it is cut short$/},
    {what: 'one of a later layout', bytes: Buffer.concat([good.subarray(0, 4), Buffer.from([3]), good.subarray(5)]),
     told: /^compact recording: its layout is of version 3; this program reads version 2 and those before$/},
    {what: 'one inflating past 32 MiB',
     bytes: Buffer.concat([head, zlib.deflateRawSync(Buffer.alloc(33 * MiB), {level: 9})]),
     told: /^compact recording: its body inflates past 32 MiB$/},
    {what: 'a time past the latest', bytes: Buffer.concat([head, zlib.deflateRawSync(body)]),
     told: /^compact recording: a time past the latest a script may name \(1000000000000 ms\)$/},
  ];
  for (const c of cases) {
    const told = await page.evaluate((bytes) => window.pelkaronde.watchBytes(new Uint8Array(bytes), 'bad.pkr'),
                                     Array.from(c.bytes));
    assert.match(told, c.told, c.what);
    await stillPlays();
  }
  fs.writeFileSync(path.join(dir, 'steady.pkr'), good);
  const handedIn = await noteHandedIn(page);
  await page.click('#show-recordings');
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#open')]);
  await chooser.accept([path.join(dir, 'steady.pkr')]);
  await handedIn();
  const title = () => page.evaluate(() => document.title);
  await waitFor('the film', async () => (await title()).startsWith('PELKARONDE - replay steady.pkr'), 120000);
  await page.keyboard.press('Escape');
  await waitFor('the game again', async () => (await title()) === 'PELKARONDE' &&
                (await recording()) !== '', 60000);
  await stillPlays();
});

// Two thousand short games in one film: the page keeps no record of their
// tones, so watching it costs what the recording's size says.
test('a film of 2 000 games opens within a small memory, and the game goes on after', async () => {
  const text = 'pelkaronde-recording 1\nstart 12:00:40.00\nat 0 key n\n' +
               'at +40000 key y\n'.repeat(2000);
  const before = await memory();
  assert.equal(await page.evaluate((t) => window.pelkaronde.watch(t, 'games.play'), text), '');
  const title = () => page.evaluate(() => document.title);
  // Reading its games takes the program long, in real time; the page's
  // clock stands still meanwhile.
  await waitFor('the film', async () => (await title()).startsWith('PELKARONDE - replay games.play'),
                300000, 300000);
  const grown = (await memory()).now - before.now;
  assert.ok(grown <= 16 * MiB, `the program's memory grew by ${grown} bytes`);
  await page.keyboard.press('Escape');
  await waitFor('the game again', async () => (await title()) === 'PELKARONDE' &&
                (await recording()) !== '', 60000);
  await stillPlays();
});

test('a 6 MB recording opened from a file is watched, and the game goes on after', async () => {
  // A recording whose pointer moves 300 000 times, a millisecond apart.
  const lines = ['pelkaronde-recording 1', 'start 12:00:00.00'];
  for (let i = 0; i < 300000; ++i) lines.push(`at ${1000 + i} mouse ${i % 640} ${i % 200}`);
  const text = lines.join('\n') + '\n';
  assert.ok(text.length > 6e6, `${text.length} bytes`);
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'pelkaronde-bounds-')), 'moves.play');
  fs.writeFileSync(file, text);
  const handedIn = await noteHandedIn(page);
  await page.click('#show-recordings');
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#open')]);
  await chooser.accept([file]);
  await handedIn();
  const title = () => page.evaluate(() => document.title);
  await waitFor('the film', async () => (await title()).startsWith('PELKARONDE - replay moves.play'), 120000);
  await page.keyboard.press('End');
  await waitFor('the film\'s end', async () => (await title()).includes('(ended'), 120000);
  await page.keyboard.press('Escape');
  await waitFor('the game again', async () => (await title()) === 'PELKARONDE' &&
                (await recording()) !== '', 60000);
  await stillPlays();
});

test('a film that needs more memory than the page has is told, and the game goes on', async () => {
  // A recording of 800 000 pointer moves, read while there is room; then
  // the program's memory is filled up to its most but for 8 MiB, too little
  // for the film to be played: what it needs is told, and as the page hears
  // it the room is given back, for the game to go on.
  const told = await page.evaluate(() => {
    const text = 'pelkaronde-recording 1\n' + 'at 1000 mouse 320 100\n'.repeat(800000);
    const opened = window.pelkaronde.watch(text, 'large.play');
    if (opened) return opened;
    const held = [];
    for (let at; (at = _malloc(1024 * 1024));) held.push(at);
    held.splice(0, 8).forEach((at) => _free(at));
    window.filled = held.length;
    const onNote = Module.onNote;
    Module.onNote = (note) => {
      held.splice(0).forEach((at) => _free(at));
      Module.onNote = onNote;
      onNote(note);
    };
    return '';
  });
  assert.equal(told, '');
  assert.ok(await page.evaluate(() => window.filled) > 8, 'the memory was not filled');
  const note = await waitFor('the film told', () => page.$eval('#note', (e) => !e.hidden && e.textContent),
                             60000);
  assert.match(note, /^That recording cannot be watched: it needs more memory than the page has \(256 MiB\)\.( |$)/);
  assert.equal(await page.evaluate(() => document.title), 'PELKARONDE');
  await waitFor('the game again', async () => (await recording()) !== '', 60000);
  await stillPlays();
});

test('a long game: 60 000 inputs are recorded, read by recording(), and go on after a reload',
     async () => {
  // Through the page's own input path, a hundred changes of the middle
  // button (which the game counts, and each of which a recording keeps) at
  // a time, the page taking its turn between, with 5 ms of its clock.
  const before = (await recording()).split(' middle\n').length;
  await page.evaluate(async () => {
    for (let batch = 0; batch < 600; ++batch) {
      for (let i = 0; i < 100; ++i) Module._pelkaronde_page_button(2, i % 2 === 0 ? 1 : 0);
      await window.pelkarondeClock.run(5);
    }
  });
  const text = await waitFor('the last change in the recording', async () => {
    const now = await recording();
    return now.split(' middle\n').length >= before + 60000 ? now : null;
  }, 60000);
  assert.ok(text.length > 1e6, `the recording has ${text.length} bytes`);
  await page.keyboard.press('n');
  const kept = await waitFor('the game kept in the browser', async () => {
    const now = await page.evaluate(() => ({text: window.pelkaronde.recording(), saved: window.pelkaronde.saved()}));
    return / key n\n/.test(now.text) && now.saved === now.text.length ? now.text : null;
  }, 30000);
  await page.reload();
  await waitFor('the game to go on', async () => {
    const now = await page.evaluate(() => window.pelkaronde && window.pelkaronde.recording());
    return now && now.startsWith(kept);
  }, 120000);
  assert.equal(await asideText(), '', 'nothing was set aside');
  // A game reopened stands still until the player acts: a tap wakes it,
  // and lays nothing.
  await page.evaluate(() => {
    Module._pelkaronde_page_button(2, 1);
    Module._pelkaronde_page_button(2, 0);
  });
  await stillPlays();
});

// ---- kept things the page cannot take ----

// Puts `text` in the browser's store as the unfinished game, in place of
// the one in progress (whose file the program keeps writing through its own
// handle: the new one is another file).
async function keepUnfinished(text) {
  await page.evaluate(async (text) => {
    try {
      FS.unlink('/player/unfinished.play');
    } catch (e) { /* none yet */ }
    FS.writeFile('/player/unfinished.play', text);
    await new Promise((resolve, reject) => FS.syncfs(false, (e) => (e ? reject(e) : resolve())));
  }, text);
}

// After the page loaded again: the game runs afresh (no input recorded),
// and the box tells what was set aside. Returns what the box says.
async function setAsideAndFresh(what) {
  await running();
  const told = await waitFor(`the page to tell ${what}`, async () => {
    const text = await asideText();
    return text.includes(what) ? text : null;
  }, 30000);
  assert.doesNotMatch(await recording(), /\nat [\d.]+ (key|type|click|press|release)/, 'a new game');
  return told;
}

// What the box offers for download as `name` (its start), its bytes those
// kept; returns the file's name.
async function downloadedFromBox(bytes, name = 'unfinished-') {
  await catchDownloads();
  await page.click(`#aside-items button[aria-label^="Download ${name}"]`);
  const got = await lastDownload();
  assert.ok(got.name.startsWith(name), got.name);
  assert.equal(got.size, bytes.length);
  assert.equal(got.sha, sha(bytes));
  return got.name;
}

test('an unfinished game too large, unreadable or parting ways, a mapping or setting not taken: set aside, told',
     async () => {
  const huge = 'pelkaronde-recording 1\nstart 12:00:00.00\n' + 'at 100 mouse 1 1\n'.repeat(2 * MiB);
  assert.ok(huge.length > 32 * MiB);
  const cases = [
    {what: 'larger than 32 MiB', game: huge,
     mapping: '# ' + 'x'.repeat(70 * 1024), volume: 'loud', hall: 'javascript:alert(1)'},
    // A volume kept by an earlier page is taken as it is: the same number,
    // heard at the window's level for it.
    {what: 'line 2', game: 'pelkaronde-recording 1\nat 5 key \x1b[2J\n', volume: '80'},
    // Its checks say the game went otherwise when it was played: it is not
    // handed over changed.
    {what: 'this recording parts ways at level 1',
     game: 'pelkaronde-recording 2\nstart 12:00:40.00\nat 0 key n\n' +
           'check 100 level 1 start 0123456789abcdef\nat 49000 mouse 10 10\n'},
  ];
  for (const c of cases) {
    await keepUnfinished(c.game);
    await page.evaluate((c) => {
      if (c.mapping) localStorage.setItem('pelkaronde-controller', c.mapping);
      if (c.volume) localStorage.setItem('pelkaronde-volume', c.volume);
      if (c.hall) localStorage.setItem('pelkaronde-hall', c.hall);
    }, c);
    await page.reload();
    const told = await setAsideAndFresh(c.what);
    if (shots) await page.screenshot({path: path.join(shots, `bounds_set_aside_${cases.indexOf(c)}.png`)});
    assert.ok(!told.includes('\x1b'), told);
    const file = await downloadedFromBox(c.game);
    assert.match(file, /^unfinished-\d{8}-\d{6}(-\d+)?\.play$/);
    // Recordings lists it, to download or forget.
    await page.click('#show-recordings');
    const listed = await page.$$eval('#recording-list li', (items) => items.map((i) => i.textContent));
    assert.ok(listed.some((l) => l.startsWith(`Set aside: ${file}`)), listed.join('\n'));
    await page.click('#show-recordings');
    if (c.mapping) {
      assert.match(told, /controller's mapping .* longer than 64 KiB/);
      assert.equal(await page.evaluate(() => localStorage.getItem('pelkaronde-controller')), null);
      assert.equal(await page.evaluate(() => localStorage.getItem('pelkaronde-controller-set-aside')),
                   c.mapping);
      await downloadedFromBox(c.mapping, 'controller-mapping.txt');
    }
    if (c.volume === 'loud') {
      assert.match(told, /volume kept in this browser \("loud"\) is not one the page takes/);
      assert.equal(await page.$eval('#volume', (e) => e.value), '60');
      assert.equal(await page.evaluate(() => localStorage.getItem('pelkaronde-volume-set-aside')), 'loud');
      assert.ok(Math.abs(await page.evaluate(() => window.pelkaronde.soundLevel().level) - 0.36) < 1e-6);
    }
    if (c.hall) {
      // Read as the program reads a hall's address: none is used.
      assert.ok(told.includes(`The hall of fame kept in this browser ("${c.hall}") is not one the page ` +
                              'takes (it does not begin with http:// or https://): none is used'), told);
      assert.equal(await page.evaluate(() => localStorage.getItem('pelkaronde-hall')), null);
      assert.equal(await page.evaluate(() => localStorage.getItem('pelkaronde-hall-set-aside')), c.hall);
      assert.equal(await page.evaluate(() => window.pelkaronde.hall()), '');
    }
    if (c.volume === '80') {
      assert.equal(await page.$eval('#volume', (e) => e.value), '80');
      assert.ok(Math.abs(await page.evaluate(() => window.pelkaronde.soundLevel().level) - 0.64) < 1e-6);
    }
    await page.click('#aside-close');
    await stillPlays();
  }
  // Forgotten from the list: gone from the store.
  const before = await page.evaluate(() => window.pelkaronde.setAside().length);
  assert.equal(before, cases.length);
  page.once('dialog', (d) => d.accept());
  await page.click('#show-recordings');
  await page.click('#recording-list button[aria-label^="Forget"]');
  await waitFor('the game forgotten', async () =>
    (await page.evaluate(() => window.pelkaronde.setAside().length)) === before - 1, 10000);
  await page.click('#show-recordings');
});

test('a fault: Play again starts a new game, the game that was going on set aside', async () => {
  // A game with input, kept in the browser.
  await page.keyboard.press('n');
  const kept = await waitFor('the game kept in the browser', async () => {
    const now = await page.evaluate(() => ({text: window.pelkaronde.recording(), saved: window.pelkaronde.saved()}));
    return / key n\n/.test(now.text) && now.saved === now.text.length ? now.text : null;
  }, 30000);
  // The program aborts, as it would on a fault of its own.
  await page.evaluate(() => {
    try {
      abort('a fault of the test\x07');
    } catch (e) { /* the abort's own exception */ }
  });
  const shown = await waitFor('the fault told', message, 10000);
  assert.match(shown, /stopped on an error/);
  await Promise.all([page.waitForNavigation(), page.click('#message button')]);
  const told = await setAsideAndFresh('could not go on');
  assert.match(told, /the page stopped on an error: .*a fault of the test\\x07/);
  await downloadedFromBox(kept);
  await page.click('#aside-close');
  await stillPlays();
});

test('a start that never got to the game: the next start sets the game aside', async () => {
  await page.keyboard.press('n');
  await waitFor('the game kept in the browser', async () => {
    const now = await page.evaluate(() => ({text: window.pelkaronde.recording(), saved: window.pelkaronde.saved()}));
    return / key n\n/.test(now.text) && now.saved === now.text.length;
  }, 30000);
  // As a start that hangs or crashes leaves it: its note that a start is
  // under way, never cleared (here put back after the page's own pagehide).
  await page.evaluate(() => {
    localStorage.setItem('pelkaronde-starting', 'yes');
    window.addEventListener('pagehide', () => localStorage.setItem('pelkaronde-starting', 'yes'));
  });
  await page.reload();
  const told = await setAsideAndFresh('could not go on');
  assert.match(told, /the last start never got as far as the game/);
  // This start went well: the next one sets nothing aside.
  await page.click('#aside-close');
  await stillPlays();
  await page.reload();
  await running();
  assert.equal(await asideText(), '');
});

test('no error in the browser\'s console', () => {
  assert.deepEqual(problems, []);
});
