// The browser build's libarchive: archive_link.wasm (linked as ecg_web is)
// reads every archive of its check, and neither it nor ecg_web asks the
// page for anything beyond what ecg_core.js gives at instantiation.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');

// What the page supplies (integrations/web/ecg_core.js).
const pageImports = ['env.ecg_container_item', 'env.ecg_file_read', 'env.emscripten_notify_memory_growth', 'wasi_snapshot_preview1.proc_exit'];

function importsOf(file) {
  const module = new WebAssembly.Module(fs.readFileSync(file));
  return WebAssembly.Module.imports(module).map((i) => `${i.module}.${i.name}`).sort();
}

test('ecg_web imports only what the page gives', () => {
  for (const name of importsOf(process.env.ECG_WEB_WASM)) assert.ok(pageImports.includes(name), name);
});

test('a module calling libarchive imports only what the page gives', () => {
  for (const name of importsOf(process.env.ECG_ARCHIVE_LINK_WASM)) assert.ok(pageImports.includes(name), name);
});

test('archives of every kind read through libarchive in the module', async () => {
  const bytes = fs.readFileSync(process.env.ECG_ARCHIVE_LINK_WASM);
  const { instance } = await WebAssembly.instantiate(bytes, {
    wasi_snapshot_preview1: { proc_exit(code) { throw new Error(`the module stopped (${code})`); } },
    env: { emscripten_notify_memory_growth() {}, ecg_file_read() { return 0; } },
  });
  const x = instance.exports;
  x._initialize();
  const faults = x.archive_link_check();
  const heap = new Uint8Array(x.memory.buffer);
  const at = x.archive_link_report();
  const report = new TextDecoder().decode(heap.subarray(at, heap.indexOf(0, at)));
  assert.strictEqual(faults, 0, report);
  // Each entry seen, by the reader of its format (the module checks names
  // and contents itself).
  for (const line of ['zip deflate (ZIP 2.0 (deflation)): PICTURE.ECG 70000 bytes',
    'zip deflate (ZIP 2.0 (deflation)): \\x83e\\x83X\\x83g/\\x95\\.EPL 1024 bytes',
    'lzh -lh5- (lha -lh5-): PICTURE.ECG 4096 bytes', 'lzh -lh5- (lha -lh5-): SUB/PALETTE.EPL 1024 bytes',
    '7z lzma2 (7-Zip): PICTURE.ECG 4096 bytes', '7z lzma2 (7-Zip): SUB/PALETTE.EPL 1024 bytes', 'tar.xz (POSIX ustar format): DIR/PICTURE.ECG 5000 bytes',
    'tar.bz2 (POSIX ustar format): DIR/PICTURE.ECG 5000 bytes']) {
    assert.ok(report.includes(line), `${line}\nnot in\n${report}`);
  }
});
