// How long a long game's link takes to open in the page: a benchmark to run
// by hand, not a test. It writes a 30-minute recording with the pointer
// crossing cells all the time (some 380 moves a minute, as a hand over the
// grid makes once a recording keeps only what the game tells apart), a
// click every 1.5 s and Y, N and Enter every 5 s (to get out of the
// prompts), makes its link with pelkaronde-script --link, and opens the
// page at that link in Chromium on the browser's own clock, three times;
// it prints the link's length and, for each opening, the milliseconds from
// asking for the page to the film's title, and from the page's load to it.
//   node host/web/test/link_bench.mjs [MINUTES]    (default 30)
// Environment as browser_test.mjs; PELKARONDE_LINK_BENCH_PORT (default 8822).
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {launch, runner, serve, site, sleep} from './support.mjs';

const minutes = Number(process.argv[2] || 30);
const port = Number(process.env.PELKARONDE_LINK_BENCH_PORT || 8822);

// The game: the moves go from cell middle to cell middle (the places a
// recording writes), at round instants, as a recording of a window game has them.
function recording() {
  let seed = 1990;
  const random = (n) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % n;
  };
  const end = minutes * 60000;
  const events = [];  // [instant, words], put in order of time after
  for (let t = 1500; t < end; t += 1500) events.push([t, 'press'], [t, 'release']);
  for (let t = 5000; t < end; t += 5000) {
    events.push([t + 1, 'key y'], [t + 11, 'key n'], [t + 21, 'key enter']);
  }
  let column = 6, row = 4;
  for (let t = 1000 + 10 * random(30); t < end; t += 10 * (5 + random(25))) {  // 50 to 290 ms
    column = Math.min(12, Math.max(1, column + random(3) - 1));
    row = Math.min(8, Math.max(1, row + random(3) - 1));
    events.push([t, `mouse ${2 * (15 + 25 * (column - 1) + 12)} ${5 + 21 * (row - 1) + 10}`]);
  }
  events.sort((a, b) => a[0] - b[0]);
  return ['pelkaronde-recording 1', 'start 12:00:00.00', 'file PELKAR.HSC -', 'file PELKAR.SLW -',
          'at 0 key n', ...events.map(([t, words]) => `at ${t} ${words}`), `end ${end}`].join('\n') +
         '\n';
}

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pelkaronde-link-bench-'));
const file = path.join(dir, 'long.play');
const text = recording();
fs.writeFileSync(file, text);
const link = execFileSync(runner, ['--link', file]).toString().trimEnd();
console.log(`a ${minutes}-minute game: ${text.length} bytes of text, ` +
            `${text.split('\n').length} lines, a link of ${link.length} characters`);
if (!fs.existsSync(path.join(site, 'pelkaronde.wasm'))) throw new Error(`no web build in ${site}`);

const server = await serve(port);
const browser = await launch();
try {
  for (let i = 1; i <= 3; ++i) {
    const page = await browser.newPage();
    await page.setViewport({width: 960, height: 780});
    await page.goto('about:blank');
    const asked = Date.now();
    await page.goto(server.url + link, {waitUntil: 'load'});
    const loaded = Date.now();
    for (;;) {
      const title = await page.evaluate(() => document.title);
      if (title.startsWith('PELKARONDE - replay link')) break;
      if (Date.now() - asked > 120000) throw new Error(`no film after 2 minutes: "${title}"`);
      await sleep(5);
    }
    const shown = Date.now();
    console.log(`opening ${i}: the film's title ${shown - asked} ms after asking for the page ` +
                `(${shown - loaded} ms after its load)`);
    await page.close();
  }
} finally {
  await browser.close();
  await server.stop();
  fs.rmSync(dir, {recursive: true, force: true});
}
