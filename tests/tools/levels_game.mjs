// Plays a game on the page up to a level no hand reaches here, and writes
// the page's own recording of it: a tool (not a test) that made
// tests/recordings/levels-ten.play and levels-nine-long.play. Headless
// Chromium on the test's clock (host/web/test/support.mjs), the page served
// from PELKARONDE_WEB_DIR (default build-web/).
//
//   node tests/tools/levels_game.mjs [LEVEL] [OUT.play] [INITIALS]
//
// Each level is planned from the game's state (the start piece, the piece
// queue) and its picture (the obstacles): a path of pipes from the start
// piece's outlet, the pieces laid in queue order, each either at the path's
// end when it fits there or on a spare cell off the path; the cells are
// clicked one at a time, each once the game has laid the piece before.
// Levels 1 to LEVEL - 1 (default 10) are played so; at LEVEL no pipe is laid
// and the game ends: the initials (default LVL) are typed, the table is
// closed with a key, and the recording is written at PLAY AGAIN?.
// PELKARONDE_LEVELS_PORT (default 8840) is the page's port.
// PELKARONDE_LEVELS_PIPES (default 0) is the pipes a level's path is
// planned for, when more than its points ask for (fewer when no such path
// is found): a longer path keeps the liquid running longer, and so the
// level (some 3 s a pipe).
// PELKARONDE_LEVELS_SPARES (default 1) is the most spare cells a level uses:
// a long path leaves many pieces off it, and a piece laid over another
// blasts it while the liquid runs on. levels-nine-long.play is
// `PELKARONDE_LEVELS_PIPES=32 PELKARONDE_LEVELS_SPARES=12 node tests/tools/levels_game.mjs 9`.
import fs from 'node:fs';
import {launch, newPage, runUntil, serve} from '../../host/web/test/support.mjs';

// ---- the plan ----

// Each piece kind's openings (1 up, 2 right, 3 down, 4 left): straight
// across, straight up and down, the cross, and the four bends.
const open = {1: [2, 4], 2: [1, 3], 3: [1, 2, 3, 4], 4: [2, 3], 5: [3, 4], 6: [1, 2], 7: [1, 4]};
const step = {1: [0, -1], 2: [1, 0], 3: [0, 1], 4: [-1, 0]};
const opposite = (d) => ((d + 1) % 4) + 1;
const cellLeft = (c) => 15 + 25 * (c - 1);
const cellTop = (r) => 5 + 21 * (r - 1);
const inGrid = (c, r) => c >= 1 && c <= 12 && r >= 1 && r <= 8;
const magenta = 0xff55ff;

// Where the liquid leaves a piece of `kind` it entered moving `m` (it runs
// straight through a cross); 0 when the piece has no opening on that side.
function exitOf(kind, m) {
  const side = opposite(m);
  if (!open[kind] || !open[kind].includes(side)) return 0;
  return kind === 3 ? m : open[kind].find((d) => d !== side);
}

// The obstacles: the game refuses a cell whose pixel (1, 1) is magenta.
function obstacles(picture) {
  const blocked = new Set();
  for (let c = 1; c <= 12; ++c) {
    for (let r = 1; r <= 8; ++r) {
      const at = (cellTop(r) + 1) * picture.width + cellLeft(c) + 1;
      if (picture.pixels[at] === magenta) blocked.add(`${c},${r}`);
    }
  }
  return blocked;
}

// The pieces' cells in queue order, making a path of `goal` pipes (fewer
// when none is found) with the fewest pieces: [{col, row, path}].
function plan(s, blocked, goal, {most = 30, spares = 1} = {}) {
  const queue = s.pieceQueue, first = s.queuePos + 1;
  const taken = new Set([...blocked, `${s.startCol},${s.startRow}`]);
  const c0 = s.startCol + step[s.startDir][0], r0 = s.startRow + step[s.startDir][1];
  if (!inGrid(c0, r0)) return null;
  // A search gives up after this many steps: a long path may have none to
  // find, and looking for it through every way of laying the queue would
  // take for ever.
  const steps = 200000;
  const search = (want, limit) => {
    const used = new Set(taken), actions = [];
    let left = steps;
    const go = (c, r, m, length, k) => {
      if (length >= want) return true;
      if (--left < 0) return false;
      if (k - first >= limit || limit - (k - first) < want - length) return false;
      if (!inGrid(c, r) || used.has(`${c},${r}`)) return false;
      const out = exitOf(queue[k], m);
      if (out) {
        used.add(`${c},${r}`);
        actions.push({col: c, row: r, path: true});
        if (go(c + step[out][0], r + step[out][1], out, length + 1, k + 1)) return true;
        actions.pop();
        used.delete(`${c},${r}`);
      }
      actions.push({path: false});
      if (go(c, r, m, length, k + 1)) return true;
      actions.pop();
      return false;
    };
    return go(c0, r0, s.startDir, 0, first) ? actions : null;
  };
  let actions = null;
  for (let want = goal; want >= 1 && !actions; --want) {
    for (let limit = want; limit <= want + most && !actions; ++limit) actions = search(want, limit);
  }
  if (!actions) return null;
  // The spare cells: free, and as far from the path and the start as can
  // be; with `spares` above 1, that many taken in turn, the farthest first,
  // of those not next to the path or the start: a piece laid on an empty
  // cell is laid at once, one laid over another blasts it first, and the
  // liquid runs on meanwhile.
  const path = actions.filter((a) => a.path);
  const near = [...path, {col: s.startCol, row: s.startRow}];
  const free = [];
  for (let c = 1; c <= 12; ++c) {
    for (let r = 1; r <= 8; ++r) {
      if (taken.has(`${c},${r}`) || path.some((a) => a.col === c && a.row === r)) continue;
      const d = Math.min(...near.map((a) => Math.abs(a.col - c) + Math.abs(a.row - r)));
      free.push({col: c, row: r, d});
    }
  }
  free.sort((a, b) => b.d - a.d);
  const cells = free.filter((f, i) => i === 0 || (i < spares && f.d >= 2));
  let n = 0;
  for (const a of actions) {
    if (a.path) continue;
    const {col, row} = cells[n++ % cells.length];
    Object.assign(a, {col, row});
  }
  return {actions, pipes: path.length};
}

// Pipes enough for level `level`: the liquid scores some 63 points or more
// a pipe, the spare cell's dry pipe costs 75, and the level asks for
// 10 * level + 200 points.
const spares = Number(process.env.PELKARONDE_LEVELS_SPARES || 1);
const pipesFor = (level) =>
  Math.max(Math.ceil((10 * level + 200 + 75 + 120) / 63), Number(process.env.PELKARONDE_LEVELS_PIPES || 0));

// ---- the page ----

const upTo = Number(process.argv[2] || 10);
const out = process.argv[3] || 'levels.play';
const initials = process.argv[4] || 'LVL';
const server = await serve(Number(process.env.PELKARONDE_LEVELS_PORT || 8840));
const browser = await launch();
const problems = [];
const page = await newPage(browser, problems);

const state = () => page.evaluate(() => window.pelkaronde && window.pelkaronde.state());
const now = () => page.evaluate(() => (window.pelkaronde ? window.pelkaronde.now() : -1));
const digest = () => page.evaluate(() => {
  if (!window.pelkaronde) return -1;
  const p = window.pelkaronde.picture();
  let h = 2166136261;
  for (const v of p.pixels) h = Math.imul(h ^ v, 16777619);
  return h >>> 0;
});

// Until the picture has stood still for `stillMs` of the game's clock, or
// that clock itself stands still (the game waits for a key), or `check()`
// holds (its value returned; null otherwise).
async function stillOr(what, stillMs, check = async () => null) {
  let last = -1, since = 0, before = -1, same = 0;
  const r = await runUntil(page, what, async () => {
    const v = await check();
    if (v) return {v};
    const d = await digest(), t = await now();
    if (d !== last) [last, since] = [d, t];
    same = t === before ? same + 1 : 0;
    before = t;
    return t - since >= stillMs || same >= 3 ? {v: null} : null;
  }, 300000, {stepMs: 100});
  return r.v;
}

// Level `level` laid out and its countdown running, after `before`.
const fresh = (level, before) => async () => {
  const s = await state();
  return s && s.level === level && s.flowState === 0 && s.flowEnded === 0 && s.queuePos === 0 &&
         s.countdownStart !== '' && s.countdownStart !== before ? s : null;
};

async function click(col, row) {
  const box = await page.evaluate(() => {
    const r = Module.canvas.getBoundingClientRect();
    return {left: r.left, top: r.top, width: r.width, height: r.height};
  });
  const x = 2 * (cellLeft(col) + 12), y = cellTop(row) + 10;
  await page.mouse.click(box.left + ((x + 0.5) * box.width) / 640,
                         box.top + ((y + 0.5) * box.height) / 200);
}

try {
  await page.goto(server.url);
  // At the instructions prompt the game waits for a key: its clock stands still.
  let before = -1;
  await runUntil(page, 'the instructions prompt', async () => {
    const t = await now(), still = t > 3000 && t === before;
    before = t;
    return still;
  }, 60000, {stepMs: 200});
  await page.keyboard.press('n');
  let s = await runUntil(page, 'level 1', fresh(1, ''), 60000, {stepMs: 50});
  while (s && s.level < upTo) {
    const blocked = obstacles(await page.evaluate(() => window.pelkaronde.picture()));
    const p = plan(s, blocked, pipesFor(s.level), {spares});
    if (!p) throw new Error(`no path from the start piece at level ${s.level}`);
    console.log(`level ${s.level}: ${blocked.size} obstacles, ${p.pipes} pipes of ` +
                `${p.actions.length} pieces`);
    for (const [i, a] of p.actions.entries()) {
      await click(a.col, a.row);
      const laid = await runUntil(page, `the piece at ${a.col},${a.row}`, async () => {
        const n = await state();
        return n.queuePos > i || n.flowEnded ? n : null;
      }, 10000, {stepMs: 20});
      if (laid.flowEnded) throw new Error(`level ${s.level}: the liquid ended first`);
    }
    await runUntil(page, 'the liquid\'s end', async () => (await state()).flowEnded === 1, 300000,
                   {stepMs: 200});
    // The next level, or a prompt: the longest still picture between two
    // levels is the level's closing sound, some 3.4 s.
    s = await stillOr('the next level or a prompt', 6000, fresh(s.level + 1, s.countdownStart));
    console.log(`  score ${(await state()).score}`);
  }
  if (!s) throw new Error('the game ended before its last level');
  console.log(`level ${s.level}: no pipe`);
  await runUntil(page, 'the liquid\'s end', async () => (await state()).flowEnded === 1, 300000,
                 {stepMs: 200});
  await stillOr('the initials', 6000);
  await page.keyboard.type(initials);
  await stillOr('the table', 2000);
  await page.keyboard.press('Space');
  await stillOr('PLAY AGAIN?', 2000);
  fs.writeFileSync(out, await page.evaluate(() => window.pelkaronde.recording()));
  console.log(`${out}: ${((await now()) / 60000).toFixed(1)} minutes`);
  if (problems.length) console.log(problems.join('\n'));
} finally {
  await browser.close();
  await server.stop();
}
