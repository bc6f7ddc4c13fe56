// Builds the one-file page: page.html with its style, its scripts, the
// worker's script (ecg_core.js, worker.js), fflate's
// browser build and ecg_web.wasm (base64) inlined, so the page needs no
// other file and no network; and, since the page is a copy of the libraries
// in it, their licences (THIRD_PARTY_NOTICES, which the build writes for
// the libraries compiled into the module, and fflate's).
//   node build_page.js ECG_WEB_WASM THIRD_PARTY_NOTICES OUTPUT_HTML
'use strict';
const fs = require('fs');
const path = require('path');

const [wasmPath, noticesPath, outputPath] = process.argv.slice(2);
if (!wasmPath || !noticesPath || !outputPath) {
  console.error('usage: node build_page.js ECG_WEB_WASM THIRD_PARTY_NOTICES OUTPUT_HTML');
  process.exit(2);
}
const here = __dirname;
const read = (file) => fs.readFileSync(path.join(here, file), 'utf8');
// Its package exports no path to the browser build, so it is read from
// the project's node_modules (npm ci) directly.
const fflateFolder = path.join(here, '..', '..', 'node_modules', 'fflate');
const fflate = fs.readFileSync(path.join(fflateFolder, 'umd', 'index.js'), 'utf8');
const fflateVersion = JSON.parse(fs.readFileSync(path.join(fflateFolder, 'package.json'), 'utf8')).version;
const notices = fs.readFileSync(noticesPath, 'utf8') +
  `\n\n==== fflate ${fflateVersion} (npm) ====\n\n` + fs.readFileSync(path.join(fflateFolder, 'LICENSE'), 'utf8');
const escaped = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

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
  '/*NOTICES*/': escaped(notices),
};
let html = read('page.html');
for (const [marker, text] of Object.entries(parts)) {
  if (!html.includes(marker)) throw new Error(`page.html has no ${marker}`);
  html = html.split(marker).join(text);
}
fs.mkdirSync(path.dirname(outputPath), { recursive: true });
fs.writeFileSync(outputPath, html);
