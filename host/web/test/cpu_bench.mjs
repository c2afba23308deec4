// How much processor time the page takes: the CPU of Chromium's renderer
// process (from /proc), over 15 s at the instructions prompt, over 15 s in
// play (the countdown running, the cell cursor flashing; N started the
// page's sound, which beeps the countdown's seconds), and over the same 15 s
// of the countdown in a fresh page where the game's sound was turned off at
// once (S: the page's sound rests after a tenth of a second of quiet). Serve build-web
// first; a benchmark to run by hand, not a test. With --count it also
// counts, a second, what the page does: timers set, frames asked for,
// pictures put and drawn, sound blocks made, gamepad polls; and shows the
// renderer's time by thread (its main thread, its audio output thread, ...).
//   node host/web/test/cpu_bench.mjs [--count] [URL]
import fs from 'node:fs';
import puppeteer from 'puppeteer-core';

const counting = process.argv.includes('--count');
const url = process.argv.slice(2).find((a) => !a.startsWith('--')) || 'http://127.0.0.1:8716/index.html';
const seconds = 15;
const ticksPerSecond = 100;  // USER_HZ
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The parent of a process, or 0 once it is gone.
function parentOf(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'latin1');
    return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
  } catch {
    return 0;
  }
}

// The renderer processes of our own Chromium (others may run on the machine).
function renderers(browserPid) {
  const ours = (pid) => {
    for (let p = pid; p > 1; p = parentOf(p)) if (p === browserPid) return true;
    return false;
  };
  return fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d)).filter((pid) => {
    try {
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1');
      return cmd.includes('--type=renderer') && ours(Number(pid));
    } catch {
      return false;
    }
  });
}

function cpuTicks(pid) {
  let stat = '';
  try {
    stat = fs.readFileSync(`/proc/${pid}/stat`, 'latin1');
  } catch {
    return 0;  // gone meanwhile
  }
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return Number(fields[11]) + Number(fields[12]);  // utime + stime
}

// Counts calls of the page's timers, frames, canvas and sound, from before
// the page's own scripts run.
function countCalls() {
  const counts = (window.__counts = {});
  const wrap = (object, name, key) => {
    const original = object[name];
    object[name] = function(...args) {
      counts[key] = (counts[key] || 0) + 1;
      return original.apply(this, args);
    };
  };
  wrap(window, 'setTimeout', 'setTimeout');
  wrap(window, 'requestAnimationFrame', 'requestAnimationFrame');
  wrap(CanvasRenderingContext2D.prototype, 'putImageData', 'putImageData');
  wrap(CanvasRenderingContext2D.prototype, 'drawImage', 'drawImage');
  if (navigator.getGamepads) wrap(Navigator.prototype, 'getGamepads', 'getGamepads');
  const make = AudioContext.prototype.createScriptProcessor;
  AudioContext.prototype.createScriptProcessor = function(...args) {
    const node = make.apply(this, args);
    let handler = null;
    Object.defineProperty(node, 'onaudioprocess', {
      set(f) {
        handler = f;
        node.addEventListener('audioprocess', (e) => {
          counts.soundBlocks = (counts.soundBlocks || 0) + 1;
          return handler && handler(e);
        });
      },
      get() { return handler; },
    });
    return node;
  };
}

// The processor time of each thread of the processes, by thread name.
function threadTicks(pids) {
  const ticks = new Map();
  for (const pid of pids) {
    let tasks = [];
    try {
      tasks = fs.readdirSync(`/proc/${pid}/task`);
    } catch {
      continue;
    }
    for (const task of tasks) {
      try {
        const stat = fs.readFileSync(`/proc/${pid}/task/${task}/stat`, 'latin1');
        const name = `${pid} ${stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'))}`;
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        ticks.set(name, (ticks.get(name) || 0) + Number(fields[11]) + Number(fields[12]));
      } catch {
        // gone meanwhile
      }
    }
  }
  return ticks;
}

async function measure(what, page) {
  const pids = renderers(page.browser().process().pid);
  const before = new Map(pids.map((p) => [p, cpuTicks(p)]));
  const threadsBefore = counting ? threadTicks(pids) : null;
  const countsBefore = counting ? await page.evaluate(() => ({...window.__counts})) : {};
  await sleep(seconds * 1000);
  let busiest = 0;
  for (const p of pids) busiest = Math.max(busiest, cpuTicks(p) - before.get(p));
  const percent = (100 * busiest) / ticksPerSecond / seconds;
  console.log(`${what}: renderer ${percent.toFixed(2)} % of one core over ${seconds} s`);
  if (!counting) return;
  const counts = await page.evaluate(() => ({...window.__counts}));
  const rates = Object.keys(counts).sort().map(
      (k) => `${k} ${((counts[k] - (countsBefore[k] || 0)) / seconds).toFixed(1)}`);
  console.log(`  a second: ${rates.join(', ')}`);
  const threads = [...threadTicks(pids)]
      .map(([name, t]) => [name, t - (threadsBefore.get(name) || 0)])
      .filter(([, t]) => t > 0)
      .sort((a, b) => b[1] - a[1]);
  const shares = threads.map(([name, t]) => `${name} ${((100 * t) / ticksPerSecond / seconds).toFixed(2)} %`);
  console.log(`  by thread: ${shares.join(', ')}`);
}

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox'],
});
const [blank] = await browser.pages();

// A page of its own, with storage of its own: a fresh game, not the one the
// page before left in progress.
async function openGame() {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({width: 960, height: 780});
  if (counting) await page.evaluateOnNewDocument(countCalls);
  await page.goto(url);
  await sleep(8000);  // the start-up screen has come to its prompt
  return page;
}

let page = await openGame();
await blank.close();
await measure('at the instructions prompt', page);
await page.keyboard.press('n');
await sleep(4000);  // the countdown runs 19 s: the measure ends with it
await measure('in play (countdown, cursor flashing)', page);
await page.browserContext().close();
// The same stretch of the countdown, the game's sound turned off at once.
page = await openGame();
await page.keyboard.press('n');
await sleep(500);
await page.keyboard.press('s');
await sleep(3500);
await measure('in play, the sound off (S)', page);
await browser.close();
