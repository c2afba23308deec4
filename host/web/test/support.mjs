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

// Waits until check() gives a value, looking every `everyMs`, and returns
// it; past timeoutMs the test fails naming `what`, after `onTimeout` (a
// screenshot to look at) when given. The limits are generous: the verdict
// is the condition's, not the machine's speed.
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
// into `problems` (see reportProblems).
export async function newPage(browser, problems, viewport = {width: 960, height: 780}) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  reportProblems(page, problems);
  return page;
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

// A rectangle of a picture, row by row.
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

export function region(picture, x, y, w, h) {
  const out = [];
  for (let row = y; row < y + h; ++row) {
    for (let col = x; col < x + w; ++col) out.push(picture.pixels[row * picture.width + col]);
  }
  return out;
}


// ---- the page ----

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


// A new game for a page about to be reloaded, which would go on with the
// game in progress: that game is ended, and the page waits until the
// browser's store holds the new one, still without input.
export async function freshGame(page) {
  await page.evaluate(() => window.pelkaronde && window.pelkaronde.newGame());
  const end = Date.now() + 20000;
  for (;;) {
    const kept = await page.evaluate(() => {
      const p = window.pelkaronde;
      const text = p ? p.recording() : '';
      return text !== '' && !/\nat [\d.]+ (key|type|click|press|release)/.test(text) &&
             p.saved() === text.length;
    });
    if (kept) return;
    assert.ok(Date.now() < end, 'the new game was not kept in the browser');
    await sleep(200);
  }
}

// Serves build-web on 127.0.0.1:port until stop() is called. The server
// says when it listens; one that cannot (the port is taken, by another
// server perhaps) is told here, rather than the tests talking to whatever
// answers on that port.
export async function serve(port) {
  const server = spawn('python3', ['-u', '-m', 'http.server', '-b', '127.0.0.1', '-d', site,
                                   String(port)],
                       {stdio: ['ignore', 'pipe', 'ignore']});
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
  return {url, stop: () => new Promise((resolve) => {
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
