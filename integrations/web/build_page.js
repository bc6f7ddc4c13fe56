// Builds the one-file page: page.html with its style, its scripts, the
// worker's script (ecg_core.js, worker.js), fflate's
// browser build and ecg_web.wasm (base64) inlined, so the page needs no
// other file and no network.
//   node build_page.js ECG_WEB_WASM OUTPUT_HTML
'use strict';
const fs = require('fs');
const path = require('path');

const [wasmPath, outputPath] = process.argv.slice(2);
if (!wasmPath || !outputPath) {
  console.error('usage: node build_page.js ECG_WEB_WASM OUTPUT_HTML');
  process.exit(2);
}
const here = __dirname;
const read = (file) => fs.readFileSync(path.join(here, file), 'utf8');
// Its package exports no path to the browser build, so it is read from
// the project's node_modules (npm ci) directly.
const fflate = fs.readFileSync(path.join(here, '..', '..', 'node_modules', 'fflate', 'umd', 'index.js'), 'utf8');

// An inlined script must not close its own element early.
function inlined(what, text) {
  if (/<\/script/i.test(text)) throw new Error(`${what} holds "</script", which would end its element`);
  return text;
}

const parts = {
  '/*CSS*/': read('page.css'),
  '/*WASM*/': fs.readFileSync(wasmPath).toString('base64'),
  '/*WORKER*/': inlined('the worker', ['ecg_core.js', 'worker.js'].map(read).join('\n')),
  '/*FFLATE*/': inlined('fflate', fflate),
  '/*PAGE*/': inlined('page.js', read('page.js')),
};
let html = read('page.html');
for (const [marker, text] of Object.entries(parts)) {
  if (!html.includes(marker)) throw new Error(`page.html has no ${marker}`);
  html = html.split(marker).join(text);
}
fs.mkdirSync(path.dirname(outputPath), { recursive: true });
fs.writeFileSync(outputPath, html);
