// scripts/bench --browser: the wasm module's path for a 4096 x 4096 picture
// in Node beside the native decode of the same bytes (ecg_bench_memory: to
// palette indices, and to RGBA through the module's own rows) and this
// machine's floor under that path (the RGBA block written, the indices
// copied, each pixel's colour looked up), in alternating rounds, as
// ratios; then the page (build/wasm/ecgview.html,
// headless Chromium) from picking a folder of 200 pictures of 512 x 512,
// each with its palette, to the last thumbnail shown; and from picking one
// ZIP of 10,000 and of 100,000 small pictures to the thumbnails in sight
// shown, with the peak memory of the browser's processes meanwhile (the
// page's cost must grow in step with its pictures, its memory with what
// it shows).
//   node bench/web_bench.js ECG_BENCH_MEMORY ECG_WEB_WASM PAGE WORK_FOLDER
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { loadEcgCore } = require('../integrations/web/ecg_core.js');
const model = require('../tests/web/model.js');

const [nativeBench, wasmFile, pageFile, work] = process.argv.slice(2);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const rounds = Number(process.env.ROUNDS || 5);
const runsPerRound = 9;

function findChromium() {
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(folder, 'chromium');
    if (fs.existsSync(candidate)) return candidate;
  }
  throw new Error('no chromium on PATH');
}

const time = (what) => {
  const start = process.hrtime.bigint();
  what();
  return Number(process.hrtime.bigint() - start) / 1e6;
};

async function decodeRatio() {
  const big = path.join(work, 'BIG.ECG');
  fs.writeFileSync(big, model.picture(4096, 4096, (x, y) => x ^ y));
  const bytes = new Uint8Array(fs.readFileSync(big));
  const core = await loadEcgCore(fs.readFileSync(wasmFile));
  const list = core.listing([{ name: 'BIG.ECG', size: bytes.length }]);
  const read = () => new Uint8Array(0);
  const handedBack = new ArrayBuffer(4096 * 4096 * 4);
  const ways = {
    // As the native side runs: palette indices, nothing handed out.
    indices: () => core.decode(bytes, list, 0, read, { output: 'rows', use: () => 0 }),
    // The whole path: the bytes in, RGBA for a canvas ready in the module.
    rgba: () => core.decode(bytes, list, 0, read, { output: 'rgba', use: () => 0 }),
    // And copied out, as the worker hands it to the page: into a fresh
    // block, and into one handed back (as the page hands each back).
    copied: () => core.decode(bytes, list, 0, read, { output: 'rgba' }),
    recycled: () => core.decode(bytes, list, 0, read, { output: 'rgba', into: handedBack }),
  };
  const nativeWays = ['indices', 'rgba', 'fill', 'copy', 'lookup'];
  const nativeTimes = Object.fromEntries(nativeWays.map((k) => [k, []]));
  const times = Object.fromEntries(Object.keys(ways).map((k) => [k, []]));
  for (let round = 0; round < rounds; round++) {
    for (const way of nativeWays) {
      nativeTimes[way].push(Number(execFileSync(nativeBench, [big, String(runsPerRound), way]).toString()));
    }
    for (const [name, way] of Object.entries(ways)) {
      const these = [];
      for (let i = 0; i < runsPerRound; i++) these.push(time(way));
      times[name].push(median(these));
    }
  }
  const medians = (of) => Object.fromEntries(Object.entries(of).map(([k, v]) => [k, median(v)]));
  return { native: medians(nativeTimes), module: medians(times) };
}

async function pageTime() {
  const { chromium } = require('playwright-core');
  const folder = path.join(work, 'batch');
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(folder, { recursive: true });
  for (let i = 0; i < 200; i++) {
    const name = `P${String(i).padStart(3, '0')}`;
    fs.writeFileSync(path.join(folder, `${name}.ECG`), model.picture(512, 512, (x, y) => x + y + i));
    fs.writeFileSync(path.join(folder, `${name}.EPL`), model.eelPalette(model.words(i), 16, 16));
  }
  const browser = await chromium.launch({
    executablePath: findChromium(),
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  const times = [];
  try {
    for (let run = 0; run < 3; run++) {
      const page = await browser.newPage();
      await page.goto(`file://${path.resolve(pageFile)}`);
      await page.setInputFiles('#pick-folder', folder);
      await page.waitForFunction(() => document.body.dataset.doneMs !== undefined, null, { timeout: 120000 });
      times.push(Number(await page.evaluate(() => document.body.dataset.doneMs)));
      await page.close();
    }
  } finally {
    await browser.close();
  }
  return median(times);
}

// The resident memory of this process's Chromium, every process of it.
function chromiumMegabytes() {
  const parents = new Map();
  const sizes = new Map();
  for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
      parents.set(pid, status.match(/PPid:\s+(\d+)/)[1]);
      const rss = status.match(/VmRSS:\s+(\d+)/);
      sizes.set(pid, rss ? Number(rss[1]) / 1024 : 0);
    } catch {
      // gone meanwhile
    }
  }
  const ours = String(process.pid);
  const under = (pid) => {
    for (let p = parents.get(pid); p && p !== '0'; p = parents.get(p)) if (p === ours) return true;
    return false;
  };
  let total = 0;
  for (const [pid, size] of sizes) if (under(pid)) total += size;
  return total;
}

// One ZIP of `count` pictures of 32 x 24 (each its own pattern, deflated),
// picked; the time to the thumbnails in sight and the peak memory.
async function zipTime(browser, count) {
  const { zipSync } = require('fflate');
  const file = path.join(work, `MANY${count}.ZIP`);
  if (!fs.existsSync(file)) {
    const entries = {};
    for (let i = 0; i < count; i++) entries[`PICS/P${String(i).padStart(6, '0')}.ECG`] = [model.picture(32, 24, (x, y) => x * 3 + y + i), { level: 6 }];
    fs.writeFileSync(file, zipSync(entries));
  }
  const page = await browser.newPage();
  try {
    await page.goto(`file://${path.resolve(pageFile)}`);
    const base = chromiumMegabytes();
    let peak = base;
    const sampler = setInterval(() => { peak = Math.max(peak, chromiumMegabytes()); }, 100);
    try {
      await page.setInputFiles('#pick-files', file);
      await page.waitForFunction(() => document.body.dataset.doneMs !== undefined, null, { timeout: 600000, polling: 200 });
    } finally {
      clearInterval(sampler);
    }
    return { ms: Number(await page.evaluate(() => document.body.dataset.doneMs)), megabytes: peak - base };
  } finally {
    await page.close();
  }
}

async function zipTimes() {
  const { chromium } = require('playwright-core');
  const browser = await chromium.launch({ executablePath: findChromium(), args: ['--disable-gpu', '--no-first-run'] });
  try {
    const runs = { 10000: [], 100000: [] };
    for (let run = 0; run < 3; run++) for (const count of Object.keys(runs)) runs[count].push(await zipTime(browser, Number(count)));
    return Object.fromEntries(Object.entries(runs).map(([count, these]) => [count, {
      ms: median(these.map((r) => r.ms)), megabytes: median(these.map((r) => r.megabytes)) }]));
  } finally {
    await browser.close();
  }
}

(async () => {
  fs.mkdirSync(work, { recursive: true });
  if (process.env.ONLY_ZIP) {
    const z = await zipTimes();
    for (const [count, { ms, megabytes }] of Object.entries(z)) console.log(`${count}: ${ms} ms, +${megabytes.toFixed(0)} MB`);
    return;
  }
  const d = await decodeRatio();
  const page = await pageTime();
  const zips = await zipTimes();
  const ratio = (ms, of) => (of === undefined ? '' : (ms / of).toFixed(2)).padStart(8);
  const row = (what, ms, of, ofRgba) => console.log(`| ${what.padEnd(68)} | ${ms.toFixed(1).padStart(8)} | ${ratio(ms, of)} | ${ratio(ms, ofRgba)} |`);
  console.log(`| ${'browser run'.padEnd(68)} |       ms | × native | × n. RGBA |`);
  console.log(`|${'-'.repeat(70)}|----------|----------|----------|`);
  const n = d.native, m = d.module;
  row('native decode, 4096 x 4096, from memory (palette indices)', n.indices);
  row('native floor: memset of the 64 MiB of RGBA, a non-zero byte', n.fill, n.indices);
  row('native floor: memcpy of the 16 MiB of indices (bytes in)', n.copy, n.indices);
  row('native floor: each pixel\'s colour looked up, none written', n.lookup, n.indices);
  row('native, the same to RGBA through the module\'s rows (like for like)', n.rgba, n.indices);
  row('module: the bytes in, palette indices', m.indices, n.indices);
  row('module: the bytes in, RGBA for a canvas ready (whole path)', m.rgba, n.indices, n.rgba);
  row('module: the same, the RGBA copied out to a fresh block', m.copied, n.indices, n.rgba);
  row('module: the same, copied out to a block handed back (page)', m.recycled, n.indices, n.rgba);
  row('page: 200 pictures of 512 x 512 picked to those in sight shown', page);
  const perPicture = (count) => zips[count].ms / count;
  for (const count of [10000, 100000]) {
    console.log(`| ${`page: one ZIP of ${count} pictures picked to those in sight shown`.padEnd(68)} | ${zips[count].ms.toFixed(1).padStart(8)} | ${''.padStart(8)} | ${''.padStart(8)} |`);
  }
  console.log(`| ${'page: 100,000 against 10,000, per picture (1.00: in step)'.padEnd(68)} | ${''.padStart(8)} | ${(perPicture(100000) / perPicture(10000)).toFixed(2).padStart(8)} | ${''.padStart(8)} |`);
  console.log();
  console.log(`Peak memory of the browser's processes over the page before the pick: 10,000 pictures +${zips[10000].megabytes.toFixed(0)} MB, 100,000 +${zips[100000].megabytes.toFixed(0)} MB (medians of 3).`);
  console.log(`Decodes: medians of ${rounds} alternating rounds of ${runsPerRound} (native, then each way in the module), through ecg_core.js as the worker calls it, each reusing its memory from run to run; page: median of 3 runs in headless Chromium.`);
})().catch((error) => {
  console.error(`web_bench: ${error.stack || error}`);
  process.exit(1);
});
