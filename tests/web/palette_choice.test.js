// Which dropped file colours a picture, chosen by the module itself from
// the names it is handed (the core's search: the companion, then
// default.epl, each that exact name or the first of the same folder in byte
// order that matches it ignoring ASCII case), and how many colours the one
// taken supplies. Each call is whole: the same call gives the same answer
// whatever came before it.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { loadEcgCore } = require('../../integrations/web/ecg_core.js');
const model = require('./model.js');

const source = process.env.ECG_SOURCE_DIR || path.join(__dirname, '..', '..');
const wasmFile = process.env.ECG_WEB_WASM || path.join(source, 'build', 'wasm', 'ecg_web.wasm');

const picture = model.picture(4, 2, (x, y) => x + y * 4);
const noPalette = model.picture(2, 2, (x) => x);  // an ECG picture: never a palette

function decode(core, files, picturePath, options = {}) {
  const list = core.listing(Object.keys(files).map((name) => ({ name, size: files[name].length })));
  const { names } = list;
  const read = (i, offset, count) => files[names[i]].subarray(offset, offset + count);
  const paletteForAll = options.paletteForAll ? names.indexOf(options.paletteForAll) : -1;
  const got = core.decode(files[picturePath], list, names.indexOf(picturePath), read, { output: 'none', ...options, paletteForAll });
  return { palette: got.palette >= 0 ? names[got.palette] : null, origin: got.origin, tried: got.tried.map((i) => names[i]), colours: got.paletteColours };
}

test('palette candidates among dropped files', async () => {
  const core = await loadEcgCore(fs.readFileSync(wasmFile));
  const cases = [
    // what, dropped paths besides the picture, picture, the candidates in order
    ['companion in another case', ['a/Cat.ePl'], 'a/CAT.ECG', ['a/Cat.ePl']],
    ['the exact name before a case variant', ['a/cat.epl', 'a/CAT.EPL'], 'a/CAT.ECG', ['a/CAT.EPL']],
    ['the exact name before a variant earlier in byte order', ['a/CAT.EPL', 'a/Cat.EPA', 'a/Cat.EPL', 'a/Cat.EPLX'], 'a/Cat.ECG', ['a/Cat.EPL']],
    ['case variants: the first in byte order', ['a/cat.epl', 'a/CAT.epl', 'a/Cat.epl'], 'a/CAT.ECG', ['a/CAT.epl']],
    ['companion, then default.epl in any case', ['a/DEFAULT.EPL', 'a/cat.epl'], 'a/CAT.ECG', ['a/cat.epl', 'a/DEFAULT.EPL']],
    ['every letter folds, A to Z', ['q/abcdefghijklmnopqrstuvwxyz.epl'], 'q/ABCDEFGHIJKLMNOPQRSTUVWXYZ.ECG', ['q/abcdefghijklmnopqrstuvwxyz.epl']],
    ['the folder must match exactly', ['A/cat.epl', 'b/default.epl'], 'a/CAT.ECG', []],
    ['default.epl of another folder does not count', ['default.epl', 'b/default.epl'], 'a/CAT.ECG', []],
    ['a picture at the top', ['default.epl'], 'CAT.ECG', ['default.epl']],
    ['no extension: the last dot, even in a folder', ['my.EPL', 'my.disk/PIC.EPL'], 'my.disk/PIC', ['my.EPL']],
    ['a Japanese name (UTF-8)', ['表示ソ.epl', 'default.epl'], '表示ソ.ECG', ['表示ソ.epl', 'default.epl']],
    ['default.ecg is its own default: tried once', ['x/Default.EPL'], 'x/default.ecg', ['x/Default.EPL']],
    // Found by halving among many: the variants lie among others of every case.
    ['case variants among a thousand names of the folder',
      [...[...Array(1000).keys()].map((i) => `a/${i % 2 ? 'c' : 'C'}${String(i).padStart(4, '0')}.epl`), 'a/cat.Epl', 'a/Cat.epl', 'b/CAT.EPL', 'a/CATS.EPL'],
      'a/CAT.ECG', ['a/Cat.epl']],
  ];
  const run = ([what, paths, picturePath, expected]) => {
    // None a palette: every candidate is tried, in order, each once.
    const none = Object.fromEntries([[picturePath, picture], ...paths.map((p) => [p, noPalette])]);
    assert.deepStrictEqual(decode(core, none, picturePath), { palette: null, origin: null, tried: expected, colours: 0 }, what);
    // All palettes: the first candidate colours it.
    const all = Object.fromEntries([[picturePath, picture], ...paths.map((p) => [p, model.rawPalette(model.words(3))])]);
    const got = decode(core, all, picturePath);
    assert.strictEqual(got.palette, expected.length ? expected[0] : null, what);
  };
  cases.forEach(run);
  [...cases].reverse().forEach(run);
});

test('the colours a palette supplies', async () => {
  const core = await loadEcgCore(fs.readFileSync(wasmFile));
  const raw = model.rawPalette(model.words(5));
  const cases = [
    ['an empty file: still the palette, default.epl not tried', Buffer.alloc(0), 0],
    ['100 bytes of a raw dump', raw.subarray(0, 100), 50],
    ['an odd last byte sets a colour', raw.subarray(0, 101), 51],
    ['a raw dump longer than 512 bytes', Buffer.concat([raw, raw]), 256],
    ['an EEL palette of 200 x 1', model.eelPalette(model.words(1).slice(0, 200), 200, 1), 200],
    ['an EEL palette of 32 x 32: its first 256', model.eelPalette(model.words(1).concat(model.words(2)), 32, 32), 256],
    ['an EEL palette of 16 x 16 with 100 bytes: its tail is read as colours', model.eelPalette(model.words(1).slice(0, 50), 16, 16), 66],
  ];
  for (const [what, bytes, colours] of cases) {
    const files = { 'd/P.ECG': picture, 'd/P.EPL': bytes, 'd/default.epl': raw };
    assert.deepStrictEqual(decode(core, files, 'd/P.ECG'), { palette: 'd/P.EPL', origin: 'companion', tried: ['d/P.EPL'], colours }, what);
  }
  // One palette for all, that is no palette: the grey ramp, and it was tried.
  const files = { 'd/P.ECG': picture, 'other/X.EPL': noPalette };
  assert.deepStrictEqual(decode(core, files, 'd/P.ECG', { paletteForAll: 'other/X.EPL' }), { palette: null, origin: null, tried: ['other/X.EPL'], colours: 0 });
});

test('an index that names no file is no name and no palette; a reader is held to the room it was given', async () => {
  const core = await loadEcgCore(fs.readFileSync(wasmFile));
  const list = core.listing([{ name: 'd/P.ECG', size: picture.length }, { name: 'd/P.EPL', size: 512 }]);
  const read = () => model.rawPalette(model.words(1));
  for (const [pictureIndex, paletteForAll] of [[-1, -1], [2, -1], [0, 2]]) {
    const got = core.decode(picture, list, pictureIndex, read, { paletteForAll, output: 'none' });
    assert.deepStrictEqual([got.status, got.palette, got.tried], ['decoded', -1, []], `${pictureIndex}, ${paletteForAll}`);
  }
  // A reader that gives more than it was asked for writes no further.
  const generous = (i, offset, count) => Buffer.concat([model.rawPalette(model.words(1)).subarray(offset, offset + count), Buffer.alloc(1 << 16, 0xFF)]);
  const got = core.decode(picture, list, 0, generous, { output: 'rows' });
  assert.deepStrictEqual([got.status, got.palette, got.paletteColours], ['decoded', 1, 256]);
  assert.ok(Buffer.from(got.colours).equals(Buffer.from(model.coloursOf(model.rawPalette(model.words(1))).flatMap(([r, g, b]) => [b, g, r, 0]))));
  assert.deepStrictEqual([...got.rows], [...picture.subarray(0, 8)]);
});

test('a palette that cannot be read fails the call by its name, and the next call is whole', async () => {
  const core = await loadEcgCore(fs.readFileSync(wasmFile));
  const list = core.listing([{ name: 'd/P.ECG', size: picture.length }, { name: 'd/P.EPL', size: 512 }]);
  const failing = () => {
    throw new Error('gone since it was picked');
  };
  assert.deepStrictEqual(core.decode(picture, list, 0, failing, { output: 'rows' }), { status: 'unreadable', message: 'd/P.EPL: gone since it was picked' });
  const palette = model.rawPalette(model.words(2));
  const got = core.decode(picture, list, 0, (i, offset, count) => palette.subarray(offset, offset + count), { output: 'rows' });
  assert.deepStrictEqual([got.status, got.palette, got.paletteColours, got.tried], ['decoded', 1, 256, [1]]);
});
