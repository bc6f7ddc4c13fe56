// The wasm decode against the native decode, on every input of the fuzzers'
// seed corpus and every kept crasher: the same status, palette origin,
// size, colours and rows, byte for byte. The native side decodes by name
// with the plug-in's palette search (web_native_decode); the wasm side gets
// the same files as dropped files, named, and chooses the palette itself.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { loadEcgCore } = require('../../integrations/web/ecg_core.js');

const source = process.env.ECG_SOURCE_DIR || path.join(__dirname, '..', '..');
const native = process.env.ECG_NATIVE_BUILD || path.join(source, 'build', 'native');
const wasmFile = process.env.ECG_WEB_WASM || path.join(source, 'build', 'wasm', 'ecg_web.wasm');
const largestCompared = 1 << 24;

// The cases of web_native_decode, in its order and with its names.
function* cases(role, folder, place) {
  const names = fs.readdirSync(folder).filter((n) => n !== 'README.md').sort((a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)));
  const indexPicture = Buffer.concat([Buffer.from([...Array(256).keys()]), tail(16, 16)]);
  for (const name of names) {
    const bytes = fs.readFileSync(path.join(folder, name));
    if (role === 'decode') {
      yield { name: `decode${place}/${name}`, files: decodeInputFiles(bytes) };
    } else {
      yield { name: `files${place}/${name}#picture`, files: { 'd/PIC.ECG': bytes } };
      yield { name: `files${place}/${name}#palette`, files: { 'd/PIC.ECG': indexPicture, 'd/PIC.EPL': bytes } };
    }
  }
}

function tail(width, height) {
  const t = Buffer.alloc(32);
  t.writeUInt16BE(width, 4);
  t.writeUInt16BE(height, 6);
  t.write('EEL .ECG', 16, 'latin1');
  return t;
}

// fuzz/decode_input.h, read again: a layout byte (placement in bits 0-1),
// the palette's length (u16 LE), the palette, the picture.
function decodeInputFiles(data) {
  const placement = data.length > 0 ? data[0] & 3 : 0;
  let length = (data.length > 1 ? data[1] : 0) | (data.length > 2 ? data[2] << 8 : 0);
  const start = Math.min(data.length, 3);
  length = Math.min(length, data.length - start);
  const palette = data.subarray(start, start + length);
  const picture = data.subarray(start + length);
  const files = { 'd/PIC.ECG': picture };
  if (placement === 1) files['d/PIC.EPL'] = palette;
  if (placement === 2) files['d/default.epl'] = palette;
  if (placement === 3) Object.assign(files, { 'd/PIC.EPL': picture, 'd/default.epl': palette });
  return files;
}

function readNative(file) {
  const bytes = fs.readFileSync(file);
  const records = new Map();
  for (let at = 0; at < bytes.length;) {
    const nameLength = bytes.readUInt32LE(at);
    const name = bytes.toString('utf8', at + 4, at + 4 + nameLength);
    at += 4 + nameLength;
    const record = { status: bytes[at], origin: bytes[at + 1], width: bytes.readUInt16LE(at + 2), height: bytes.readUInt16LE(at + 4) };
    record.colours = bytes.subarray(at + 6, at + 6 + 1024);
    at += 6 + 1024;
    const hasRows = bytes[at++] === 1;
    if (hasRows) {
      record.rows = bytes.subarray(at, at + record.width * record.height);
      at += record.width * record.height;
    }
    records.set(name, record);
  }
  return records;
}

test('the wasm decode gives the native decode\'s results on the seed corpus and the crashers', async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'ecg-web-decode-'));
  try {
    execFileSync(path.join(native, 'bin', 'fuzz_seeds'), [path.join(work, 'corpus')], { stdio: 'ignore' });
    const folders = [
      ['decode', path.join(work, 'corpus', 'decode')],
      ['decode', path.join(source, 'fuzz', 'crashers', 'decode')],
      ['files', path.join(work, 'corpus', 'probe')],
      ['files', path.join(work, 'corpus', 'palette')],
      ['files', path.join(source, 'fuzz', 'crashers', 'files')],
    ];
    const output = path.join(work, 'native.bin');
    execFileSync(path.join(native, 'bin', 'web_native_decode'), [output, ...folders.map(([r, f]) => `${r}:${f}`)]);
    const expected = readNative(output);
    const core = await loadEcgCore(fs.readFileSync(wasmFile));
    let compared = 0;
    const kinds = new Set();
    for (const [place, [role, folder]] of folders.entries()) {
      for (const { name, files } of cases(role, folder, place)) {
        const want = expected.get(name);
        assert.ok(want, `${name}: no native result`);
        const list = core.listing(Object.keys(files).map((n) => ({ name: n, size: files[n].length })));
        const { names } = list;
        const read = (i, offset, count) => files[names[i]].subarray(offset, offset + count);
        const got = core.decode(files['d/PIC.ECG'], list, names.indexOf('d/PIC.ECG'), read, { maxPixels: largestCompared, output: 'rows' });
        const origin = { companion: 1, default: 2 }[got.origin] || 0;
        if (origin !== 0) assert.strictEqual(names[got.palette], origin === 1 ? 'd/PIC.EPL' : 'd/default.epl', `${name}: palette file`);
        assert.strictEqual(got.status === 'not-ecg' ? 1 : 0, want.status, `${name}: status`);
        kinds.add(`${got.status}/${origin}`);
        if (want.status !== 0) continue;
        assert.deepStrictEqual([got.width, got.height, origin], [want.width, want.height, want.origin], `${name}: size and palette`);
        assert.ok(Buffer.from(got.colours).equals(want.colours), `${name}: colours`);
        // A picture of no pixels has no rows to hand over.
        const rows = got.status === 'no-pixels' ? new Uint8Array(0) : got.rows;
        assert.strictEqual(rows !== undefined, want.rows !== undefined, `${name}: rows compared on one side only`);
        if (want.rows) assert.ok(Buffer.from(rows).equals(want.rows), `${name}: rows`);
        compared++;
      }
    }
    assert.strictEqual(compared + [...expected.values()].filter((r) => r.status !== 0).length, expected.size);
    // The corpus reaches every outcome: not a picture, and pictures coloured
    // by no palette, the companion and default.epl.
    for (const kind of ['not-ecg/0', 'decoded/0', 'decoded/1', 'decoded/2', 'too-large/0']) assert.ok(kinds.has(kind), `no case gave ${kind}`);
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
});

// The RGBA for a canvas, held against the model's colours, on each side of
// the size from which the module widens two pixels at a time: odd and even
// widths (a last pixel on its own), a file that ends inside a row and one
// that ends before the picture (rows of index 0), every channel different
// from pixel to pixel, and the block filled with a pattern before the call
// so no pixel is taken as it was.
test('the module\'s RGBA is each pixel\'s colour, one pixel or two at a time', async () => {
  const model = require('./model.js');
  const core = await loadEcgCore(fs.readFileSync(wasmFile));
  const paletteFile = model.eelPalette(model.words(7), 16, 16);
  const colours = model.coloursOf(paletteFile);
  const pattern = (x, y) => x * 7 + y * 13 + (x >> 3);
  const cut = (picture, keep) => Buffer.concat([picture.subarray(0, keep), picture.subarray(picture.length - 32)]);
  const cases = [
    ['1 x 1', model.picture(1, 1, pattern)],
    ['255 x 3, odd, one at a time', model.picture(255, 3, pattern)],
    ['1023 x 1025, one pixel short of two at a time', model.picture(1023, 1025, pattern)],
    ['1024 x 1024, the first two at a time', model.picture(1024, 1024, pattern)],
    ['65535 x 17, odd and widest', model.picture(65535, 17, pattern)],
    ['1 x 65535, tallest', model.picture(1, 65535, pattern)],
    ['2049 x 600 cut inside row 300', cut(model.picture(2049, 600, pattern), 2049 * 300 + 1001)],
    ['1024 x 1100 cut before its first row ends', cut(model.picture(1024, 1100, pattern), 5)],
  ];
  for (const [what, picture] of cases) {
    const files = { 'd/PIC.ECG': picture, 'd/PIC.EPL': paletteFile };
    const list = core.listing(Object.keys(files).map((n) => ({ name: n, size: files[n].length })));
    const read = (i, offset, count) => files[list.names[i]].subarray(offset, offset + count);
    const expected = model.expectedRgba(picture, colours);
    const into = new ArrayBuffer(expected.rgba.length);
    new Uint8Array(into).fill(0xA5);
    const got = core.decode(picture, list, list.names.indexOf('d/PIC.ECG'), read, { output: 'rgba', into });
    assert.strictEqual(got.status, 'decoded', what);
    assert.strictEqual(got.origin, 'companion', what);
    assert.deepStrictEqual([got.outputWidth, got.outputHeight], [expected.width, expected.height], what);
    const rgba = Buffer.from(got.rgba.buffer, got.rgba.byteOffset, got.rgba.length);
    if (!rgba.equals(expected.rgba)) {
      const i = rgba.findIndex((v, k) => v !== expected.rgba[k]);
      assert.fail(`${what}: pixel ${Math.floor(i / 4)} is ${[...rgba.subarray(i - i % 4, i - i % 4 + 4)]}, expected ${[...expected.rgba.subarray(i - i % 4, i - i % 4 + 4)]}`);
    }
  }
});
