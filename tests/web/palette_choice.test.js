// Which dropped file colours a picture: the core's candidate names, each
// found among the dropped paths as the Linux builds find a file.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { loadEcgCore } = require('../../integrations/web/ecg_core.js');
const choice = require('../../integrations/web/palette_choice.js');

const source = process.env.ECG_SOURCE_DIR || path.join(__dirname, '..', '..');
const wasmFile = process.env.ECG_WEB_WASM || path.join(source, 'build', 'wasm', 'ecg_web.wasm');

test('palette candidates among dropped files', async () => {
  const core = await loadEcgCore(fs.readFileSync(wasmFile));
  const cases = [
    // what, dropped paths, picture, the candidates in order
    ['companion in another case', ['a/CAT.ECG', 'a/Cat.ePl'], 'a/CAT.ECG', ['a/Cat.ePl']],
    ['the exact name before a case variant', ['a/cat.epl', 'a/CAT.EPL'], 'a/CAT.ECG', ['a/CAT.EPL']],
    ['case variants: the first in byte order', ['a/cat.epl', 'a/CAT.epl', 'a/Cat.epl'], 'a/CAT.ECG', ['a/CAT.epl']],
    ['companion, then default.epl in any case', ['a/DEFAULT.EPL', 'a/cat.epl'], 'a/CAT.ECG', ['a/cat.epl', 'a/DEFAULT.EPL']],
    ['the folder must match exactly', ['A/cat.epl', 'b/default.epl'], 'a/CAT.ECG', []],
    ['default.epl of another folder does not count', ['default.epl', 'b/default.epl'], 'a/CAT.ECG', []],
    ['a picture at the top', ['default.epl'], 'CAT.ECG', ['default.epl']],
    ['no extension: the last dot, even in a folder', ['my.EPL', 'my.disk/PIC.EPL'], 'my.disk/PIC', ['my.EPL']],
    ['a Japanese name (UTF-8)', ['表示ソ.epl', 'default.epl'], '表示ソ.ECG', ['表示ソ.epl', 'default.epl']],
    ['default.ecg is its own default', ['x/Default.EPL'], 'x/default.ecg', ['x/Default.EPL']],
  ];
  for (const [what, paths, picture, expected] of cases) {
    const index = choice.indexPaths(paths);
    assert.deepStrictEqual(choice.paletteCandidates(index, core.paletteNames, picture), expected, what);
  }
});

test('pictures and palettes are told apart by name in any case', () => {
  assert.deepStrictEqual(['A.ECG', 'b.ecg', 'c.eCg', 'd.epl', 'e.ECG.bak', 'ECG'].filter(choice.isPictureName), ['A.ECG', 'b.ecg', 'c.eCg']);
  assert.deepStrictEqual(['A.EPL', 'b.epl', 'c.ECG'].filter(choice.isPaletteName), ['A.EPL', 'b.epl']);
});
