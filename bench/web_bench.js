// scripts/bench --browser: the wasm decode of a 4096 x 4096 picture in
// Node beside the native decode of the same bytes (ecg_bench_memory), in
// alternating rounds, as a ratio; then the page (build/wasm/ecgview.html,
// headless Chromium) from picking a folder of 200 pictures of 512 x 512,
// each with its palette, to the last thumbnail shown.
//   node bench/web_bench.js ECG_BENCH_MEMORY ECG_WEB_WASM PAGE WORK_FOLDER
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { loadEcgCore } = require('../integrations/web/ecg_core.js');
const model = require('../tests/web/model.js');

const [nativeBench, wasmFile, pageFile, work] = process.argv.slice(2);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const rounds = 5;
const runsPerRound = 9;

function findChromium() {
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(folder, 'chromium');
    if (fs.existsSync(candidate)) return candidate;
  }
  throw new Error('no chromium on PATH');
}

async function decodeRatio() {
  const big = path.join(work, 'BIG.ECG');
  fs.writeFileSync(big, model.picture(4096, 4096, (x, y) => x ^ y));
  const bytes = new Uint8Array(fs.readFileSync(big));
  const core = await loadEcgCore(fs.readFileSync(wasmFile));
  // The module alone, as the native side runs: the bytes already in its
  // memory, rows allocated and decoded, no copy out.
  const { instance } = await WebAssembly.instantiate(fs.readFileSync(wasmFile), { env: { emscripten_notify_memory_growth() {} } });
  const x = instance.exports;
  x._initialize();
  const at = x.ecg_alloc(bytes.length);
  new Uint8Array(x.memory.buffer).set(bytes, at);
  const moduleOnly = () => {
    x.ecg_open(at, bytes.length);
    const rows = x.ecg_alloc(x.ecg_width() * x.ecg_height());
    x.ecg_rows(at, bytes.length, rows);
    x.ecg_release(rows);
  };
  const native = [], module = [], wasm = [], wasmRgba = [];
  for (let round = 0; round < rounds; round++) {
    native.push(Number(execFileSync(nativeBench, [big, String(runsPerRound)]).toString()));
    const times = [], rgbaTimes = [], moduleTimes = [];
    for (let i = 0; i < runsPerRound; i++) {
      let start = process.hrtime.bigint();
      moduleOnly();
      moduleTimes.push(Number(process.hrtime.bigint() - start) / 1e6);
      start = process.hrtime.bigint();
      core.decode(bytes, [], { output: 'rows' });
      times.push(Number(process.hrtime.bigint() - start) / 1e6);
      start = process.hrtime.bigint();
      core.decode(bytes, [], { output: 'rgba' });
      rgbaTimes.push(Number(process.hrtime.bigint() - start) / 1e6);
    }
    module.push(median(moduleTimes));
    wasm.push(median(times));
    wasmRgba.push(median(rgbaTimes));
  }
  return { native: median(native), module: median(module), wasm: median(wasm), wasmRgba: median(wasmRgba) };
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

(async () => {
  fs.mkdirSync(work, { recursive: true });
  const decode = await decodeRatio();
  const page = await pageTime();
  console.log('| browser run                                             |       ms |');
  console.log('|---------------------------------------------------------|----------|');
  console.log(`| native decode, 4096 x 4096, from memory                 | ${decode.native.toFixed(1).padStart(8)} |`);
  console.log(`| wasm decode in Node, the same picture, in the module    | ${decode.module.toFixed(1).padStart(8)} |`);
  console.log(`| ratio wasm / native                                     | ${(decode.module / decode.native).toFixed(2).padStart(8)} |`);
  console.log(`| wasm decode with the copies in and out (ecg_core.js)    | ${decode.wasm.toFixed(1).padStart(8)} |`);
  console.log(`| wasm decode and RGBA for a canvas, the same picture     | ${decode.wasmRgba.toFixed(1).padStart(8)} |`);
  console.log(`| page: 200 pictures of 512 x 512 picked to last shown    | ${page.toFixed(0).padStart(8)} |`);
  console.log();
  console.log(`Decodes: medians of ${rounds} alternating rounds of ${runsPerRound} (native, then wasm); the ratio compares like with like: bytes in memory, rows allocated and filled; page: median of 3 runs in headless Chromium.`);
})().catch((error) => {
  console.error(`web_bench: ${error.stack || error}`);
  process.exit(1);
});
