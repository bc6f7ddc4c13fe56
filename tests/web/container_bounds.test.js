// Hostile archives as the page's module walks them: an xz tar whose
// header asks for a 4 GiB dictionary is named for the memory it wants (not
// taken for a file that is no container, which the page would then call
// no picture), one asking for 64 MiB reads; a path thousands of folders
// deep is refused by name while the picture beside it is handed out. The
// xz and the ZIP are written here byte by byte (no encoder writes such a
// header).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { loadEcgCore } = require('../../integrations/web/ecg_core.js');
const model = require('./model.js');

const source = process.env.ECG_SOURCE_DIR || path.join(__dirname, '..', '..');
const wasmFile = process.env.ECG_WEB_WASM || path.join(source, 'build', 'wasm', 'ecg_web.wasm');

// The container walked as the page walks it: {kind, files: [{path, rows}],
// problems}, each picture's palette indices as the page draws them.
function expand(core, bytes) {
  const found = core.openContainer(bytes.length, (index, offset, count) => bytes.subarray(offset, offset + count));
  if (found === null) return null;
  try {
    const files = found.pictures.map((picture) => ({ path: picture.path,
      rows: picture.facts.status === 'decoded' ? Buffer.from(core.decodePicture(found, picture, { output: 'rows' }).rows) : null }));
    return { kind: found.kind, files, problems: found.problems };
  } finally {
    found.close();
  }
}
// CRC-32 as xz and ZIP reckon it (zlib's own is not in every Node the page supports).
const crc32 = (bytes) => {
  let crc = 0xffffffff;
  for (const byte of bytes) {
    crc ^= byte;
    for (let bit = 0; bit < 8; bit++) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return (crc ^ 0xffffffff) >>> 0;
};
const le32 = (value) => { const b = Buffer.alloc(4); b.writeUInt32LE(value >>> 0); return b; };
const le16 = (value) => { const b = Buffer.alloc(2); b.writeUInt16LE(value); return b; };

// One file as a ustar archive, its end blocks after it.
function tar(name, data) {
  const header = Buffer.alloc(512);
  header.write(name, 0, 'latin1');
  const octal = (at, width, value) => header.write(value.toString(8).padStart(width - 1, '0'), at, 'latin1');
  octal(100, 8, 0o644);
  octal(108, 8, 0);
  octal(116, 8, 0);
  octal(124, 12, data.length);
  octal(136, 12, 733924860);
  header.write('0', 156, 'latin1');
  header.write('ustar\x0000', 257, 'latin1');
  header.fill(' ', 148, 156);
  let sum = 0;
  for (const byte of header) sum += byte;
  header.write(sum.toString(8).padStart(6, '0') + '\x00', 148, 'latin1');
  const padding = Buffer.alloc((512 - (data.length % 512)) % 512 + 1024);
  return Buffer.concat([header, data, padding]);
}

// `data` as one xz stream of one block, held as LZMA2's uncompressed
// chunks, the filter's dictionary property `bits` (40: 4 GiB; 28: 64 MiB).
function xz(data, bits) {
  const number = (value) => { const out = []; while (value >= 0x80) { out.push((value & 0x7f) | 0x80); value = Math.floor(value / 128); } out.push(value); return Buffer.from(out); };
  const pad4 = (length) => Buffer.alloc((4 - (length % 4)) % 4);
  const flags = Buffer.from([0x00, 0x01]);  // CRC32 check
  const streamHeader = Buffer.concat([Buffer.from([0xfd, 0x37, 0x7a, 0x58, 0x5a, 0x00]), flags, le32(crc32(flags))]);
  const blockFields = Buffer.from([0x02, 0x00, 0x21, 0x01, bits, 0x00, 0x00, 0x00]);
  const blockHeader = Buffer.concat([blockFields, le32(crc32(blockFields))]);
  const chunks = [];
  for (let at = 0; at < data.length; at += 65536) {
    const piece = data.subarray(at, at + 65536);
    chunks.push(Buffer.from([at === 0 ? 0x01 : 0x02, (piece.length - 1) >> 8, (piece.length - 1) & 0xff]), piece);
  }
  chunks.push(Buffer.from([0x00]));
  const compressed = Buffer.concat(chunks);
  const unpadded = blockHeader.length + compressed.length + 4;
  const block = Buffer.concat([blockHeader, compressed, pad4(blockHeader.length + compressed.length), le32(crc32(data))]);
  const records = Buffer.concat([Buffer.from([0x00]), number(1), number(unpadded), number(data.length)]);
  const indexBody = Buffer.concat([records, pad4(records.length)]);
  const index = Buffer.concat([indexBody, le32(crc32(indexBody))]);
  const footerFields = Buffer.concat([le32(index.length / 4 - 1), flags]);
  const footer = Buffer.concat([le32(crc32(footerFields)), footerFields, Buffer.from('YZ', 'latin1')]);
  return Buffer.concat([streamHeader, block, index, footer]);
}

// A ZIP of stored entries.
function storedZip(entries) {
  const locals = [];
  const central = [];
  let offset = 0;
  for (const [name, data] of entries) {
    const nameBytes = Buffer.from(name, 'latin1');
    const common = Buffer.concat([le16(20), le16(0), le16(0), le16(0x6020), le16(0x1a85), le32(crc32(data)),
      le32(data.length), le32(data.length), le16(nameBytes.length), le16(0)]);
    const local = Buffer.concat([le32(0x04034b50), common, nameBytes, data]);
    central.push(Buffer.concat([le32(0x02014b50), le16(20), common, le16(0), le16(0), le16(0), le32(0), le32(offset), nameBytes]));
    locals.push(local);
    offset += local.length;
  }
  const directory = Buffer.concat(central);
  const end = Buffer.concat([le32(0x06054b50), le16(0), le16(0), le16(entries.length), le16(entries.length),
    le32(directory.length), le32(offset), le16(0)]);
  return Buffer.concat([...locals, directory, end]);
}

test('an xz tar asking for more memory than its bound is named for it', async () => {
  const core = await loadEcgCore(fs.readFileSync(wasmFile));
  const picture = model.picture(12, 8, (x, y) => x * 20 + y);
  const archive = tar('CAT.ECG', picture);
  const huge = expand(core, xz(archive, 40));
  assert.notStrictEqual(huge, null, 'taken for no container');
  assert.strictEqual(huge.kind, 'a tar archive');
  assert.deepStrictEqual(huge.files, []);
  assert.deepStrictEqual(huge.problems.map(({ path: p }) => p), ['']);
  assert.match(huge.problems[0].message, /its xz compression needs 4097 MiB of memory, more than the 128 MiB allowed/);
  const usual = expand(core, xz(archive, 28));
  assert.deepStrictEqual(usual.problems, []);
  assert.deepStrictEqual(usual.files.map(({ path: p, rows }) => [p, rows && rows.toString('hex')]),
    [['CAT.ECG', picture.subarray(0, 12 * 8).toString('hex')]]);
});

test('a path 32,000 folders deep is refused by name, the picture beside it handed out', async () => {
  const core = await loadEcgCore(fs.readFileSync(wasmFile));
  const picture = model.picture(6, 5, (x, y) => x + y);
  const deep = 'd/'.repeat(32000) + 'X.ECG';
  const found = expand(core, storedZip([['GOOD.ECG', picture], [deep, picture], ['d/'.repeat(254) + 'Y.ECG', picture]]));
  assert.deepStrictEqual(found.files.map(({ path: p }) => p), ['GOOD.ECG', 'd/'.repeat(254) + 'Y.ECG']);
  assert.strictEqual(found.problems.length, 1);
  assert.match(found.problems[0].message, /its name is more than 255 folders deep/);
});
