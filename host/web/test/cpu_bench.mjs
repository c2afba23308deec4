// How much processor time the page takes: the CPU of Chromium's renderer
// process (from /proc), over 15 s at the instructions prompt and over 15 s
// in play (the countdown running, the cell cursor flashing). Serve build-web
// first; a benchmark to run by hand, not a test.
//   node host/web/test/cpu_bench.mjs [URL]
import fs from 'node:fs';
import puppeteer from 'puppeteer-core';

const url = process.argv[2] || 'http://127.0.0.1:8716/index.html';
const seconds = 15;
const ticksPerSecond = 100;  // USER_HZ
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function renderers(browserPid) {
  return fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d)).filter((pid) => {
    try {
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1');
      return cmd.includes('--type=renderer');
    } catch {
      return false;
    }
  });
}

function cpuTicks(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'latin1');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return Number(fields[11]) + Number(fields[12]);  // utime + stime
}

async function measure(what) {
  const pids = renderers();
  const before = new Map(pids.map((p) => [p, cpuTicks(p)]));
  await sleep(seconds * 1000);
  let busiest = 0;
  for (const p of pids) busiest = Math.max(busiest, cpuTicks(p) - before.get(p));
  const percent = (100 * busiest) / ticksPerSecond / seconds;
  console.log(`${what}: renderer ${percent.toFixed(2)} % of one core over ${seconds} s`);
}

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox'],
});
const [blank] = await browser.pages();
const page = await browser.newPage();
await blank.close();
await page.setViewport({width: 960, height: 780});
await page.goto(url);
await sleep(8000);  // the start-up screen has come to its prompt
await measure('at the instructions prompt');
await page.keyboard.press('n');
await sleep(4000);
await measure('in play (countdown, cursor flashing)');
await browser.close();
