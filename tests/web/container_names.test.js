// Names beyond ASCII in archives as the page's module reads them, where the
// archive library cannot decode Shift-JIS and takes each byte for a
// character: a Shift-JIS pair whose second byte is 0x5C (表, ソ) stays one
// character in an LZH of every header level and in an unflagged ZIP, as in
// the converter, so that each picture keeps its own folder and palette.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { loadEcgCore } = require('../../integrations/web/ecg_core.js');
const model = require('./model.js');

const source = process.env.ECG_SOURCE_DIR || path.join(__dirname, '..', '..');
const wasmFile = process.env.ECG_WEB_WASM || path.join(source, 'build', 'wasm', 'ecg_web.wasm');

const readerOf = (bytes) => (index, offset, count) => bytes.subarray(offset, offset + count);
const hexOf = (entries) => Object.fromEntries(entries.map(([p, bytes]) => [p, Buffer.from(bytes).toString('hex')]));

// 表 (0x95 0x5C) at the top, ソ (0x83 0x5C) as a folder beside 画像, and
// 表示ソ, whose last byte is 0x5C, inside them.
const files = {
  '表.ECG': model.picture(6, 4, (x, y) => x * 9 + y),
  '表.epl': model.rawPalette(model.words(5)),
  'ソ/表示ソ.ECG': model.picture(5, 3, (x, y) => x + y * 7),
  'ソ/default.epl': model.rawPalette(model.words(6)),
  '画像/表示ソ.ECG': model.picture(3, 5, (x, y) => 200 - x - y),
  '画像/default.epl': model.rawPalette(model.words(7)),
};

function withFolder(body) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'ecg-names-'));
  try {
    return body(work);
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

// Packed by Debian's jlha in a Japanese locale, which writes the names in
// Shift-JIS; level 0 joins folders by '\', as MS-DOS archivers did.
function lzh(command) {
  return withFolder((work) => {
    for (const [name, bytes] of Object.entries(files)) {
      fs.mkdirSync(path.dirname(path.join(work, name)), { recursive: true });
      fs.writeFileSync(path.join(work, name), bytes);
    }
    execFileSync('jlha', [command, 'ARC.LZH', ...Object.keys(files)],
      { cwd: work, timeout: 30000, stdio: 'ignore', env: { ...process.env, LC_ALL: 'ja_JP.UTF-8' } });
    return fs.readFileSync(path.join(work, 'ARC.LZH'));
  });
}

// A ZIP of stored entries named in Shift-JIS bytes, unflagged, as Japanese
// DOS and Windows archivers wrote them; '\' between folders, without a '/'.
function shiftJisZip() {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc32 = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const common = (name, data) => {
    const fields = Buffer.alloc(26);
    fields.writeUInt16LE(20, 0);  // version needed; no flags, stored, no time
    fields.writeUInt32LE(crc32(data), 10);
    fields.writeUInt32LE(data.length, 14);
    fields.writeUInt32LE(data.length, 18);
    fields.writeUInt16LE(name.length, 22);
    return fields;
  };
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const [text, data] of Object.entries(files)) {
    const name = Buffer.from(shiftJis(text.replace('/', '\\')), 'latin1');
    const local = Buffer.concat([Buffer.from('PK\x03\x04', 'latin1'), common(name, data), name, data]);
    const tail = Buffer.alloc(14);  // comment length, disk, attributes, the local header's offset
    tail.writeUInt32LE(offset, 10);
    // Made by MS-DOS (0): the system whose archivers wrote '\'.
    centrals.push(Buffer.concat([Buffer.from('PK\x01\x02', 'latin1'), Buffer.from([20, 0]), common(name, data), tail, name]));
    locals.push(local);
    offset += local.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.write('PK\x05\x06', 0, 'latin1');
  end.writeUInt16LE(centrals.length, 8);
  end.writeUInt16LE(centrals.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

// The Shift-JIS bytes (as latin1 text) of the few characters used here.
function shiftJis(text) {
  const table = { 表: '\x95\x5c', 示: '\x8e\xa6', ソ: '\x83\x5c', 画: '\x89\xe6', 像: '\x91\x9c' };
  return [...text].map((c) => table[c] || c).join('');
}

// The pixels a picture's bytes hold: its first width × height bytes.
const pixelsHex = (bytes) => bytes.subarray(0, bytes.readUInt16BE(bytes.length - 28) * bytes.readUInt16BE(bytes.length - 26)).toString('hex');

function walked(core, bytes, body) {
  const found = core.openContainer(bytes.length, readerOf(bytes));
  try {
    return body(found);
  } finally {
    found.close();
  }
}

test('Shift-JIS names ending in 0x5C stay whole in every LZH header level and an unflagged ZIP', async () => {
  const core = await loadEcgCore(fs.readFileSync(wasmFile));
  const archives = [['LZH level 0', lzh('az0'), 'an LZH archive'], ['LZH level 1', lzh('a1'), 'an LZH archive'],
    ['LZH level 2', lzh('a'), 'an LZH archive'], ['ZIP', shiftJisZip(), 'a ZIP archive']];
  for (const [what, bytes, kind] of archives) {
    walked(core, bytes, (found) => {
      assert.strictEqual(found.kind, kind, what);
      assert.deepStrictEqual(found.problems, [], what);
      const paths = [...found.pictures.map((p) => p.path), ...found.palettes.map((p) => p.path)];
      assert.deepStrictEqual(paths.sort(), Object.keys(files).sort(), what);
      for (const picture of found.pictures) {
        const got = core.decodePicture(found, picture, { output: 'rows' });
        assert.strictEqual(Buffer.from(got.rows).toString('hex'), pixelsHex(files[picture.path]), `${what}: ${picture.path}`);
      }
      for (const palette of found.palettes) {
        assert.strictEqual(Buffer.from(palette.bytes).toString('hex'), files[palette.path].toString('hex'), `${what}: ${palette.path}`);
      }
    });
  }
});

test('each picture of a level-0 LZH coloured from the palette beside it', async () => {
  const core = await loadEcgCore(fs.readFileSync(wasmFile));
  walked(core, lzh('az0'), (found) => {
    const paletteOf = Object.fromEntries(found.pictures.map((p) => [p.path, p.facts.palette]));
    for (const [picture, palette] of [['表.ECG', '表.epl'], ['ソ/表示ソ.ECG', 'ソ/default.epl'], ['画像/表示ソ.ECG', '画像/default.epl']]) {
      assert.strictEqual(paletteOf[picture], palette, picture);
    }
  });
});
