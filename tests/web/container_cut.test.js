// Archives the page's module cannot read as they are, and what it says of
// them: one cut shorter than the library reads ahead, known by its first
// bytes' signature, is that archive, damaged, with a reason (not a file
// that is no container, which the page would then call no picture); a ZIP
// LZMA entry whose properties ask for a 4 GiB dictionary is refused for
// its memory before it is allocated, the entry beside it handed out. The
// archives are made here: tar.gz by Node's zlib, 7z by Debian's 7z, LZH by
// jlha, the ZIPs byte by byte.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { execFileSync } = require('child_process');
const { loadEcgCore } = require('../../integrations/web/ecg_core.js');
const model = require('./model.js');

const source = process.env.ECG_SOURCE_DIR || path.join(__dirname, '..', '..');
const wasmFile = process.env.ECG_WEB_WASM || path.join(source, 'build', 'wasm', 'ecg_web.wasm');

// The container walked as the page walks it: its kind, its problems, and
// each picture's path with its pixels (hex) or its status.
function expand(core, bytes) {
  const found = core.openContainer(bytes.length, (index, offset, count) => bytes.subarray(offset, offset + count));
  if (found === null) return null;
  try {
    const files = found.pictures.map((picture) => {
      const got = core.decodePicture(found, picture, { output: 'rows' });
      return [picture.path, got.status === 'decoded' ? Buffer.from(got.rows).toString('hex') : got.status];
    });
    return { kind: found.kind, files, problems: found.problems };
  } finally {
    found.close();
  }
}
const pixelsOf = (bytes) => bytes.subarray(0, bytes.readUInt16BE(bytes.length - 28) * bytes.readUInt16BE(bytes.length - 26)).toString('hex');
const le32 = (value) => { const b = Buffer.alloc(4); b.writeUInt32LE(value >>> 0); return b; };
const le16 = (value) => { const b = Buffer.alloc(2); b.writeUInt16LE(value); return b; };
const crc32 = (bytes) => {
  let crc = 0xffffffff;
  for (const byte of bytes) {
    crc ^= byte;
    for (let bit = 0; bit < 8; bit++) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return (crc ^ 0xffffffff) >>> 0;
};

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
  return Buffer.concat([header, data, Buffer.alloc((512 - (data.length % 512)) % 512 + 1024)]);
}

// A ZIP of entries [name, method, stored bytes, size, crc].
function zip(entries) {
  const locals = [];
  const central = [];
  let offset = 0;
  for (const [name, method, stored, size, crc] of entries) {
    const nameBytes = Buffer.from(name, 'latin1');
    const common = Buffer.concat([le16(20), le16(0), le16(method), le16(0x6020), le16(0x1a85), le32(crc),
      le32(stored.length), le32(size), le16(nameBytes.length), le16(0)]);
    const local = Buffer.concat([le32(0x04034b50), common, nameBytes, stored]);
    central.push(Buffer.concat([le32(0x02014b50), le16(20), common, le16(0), le16(0), le16(0), le32(0), le32(offset), nameBytes]));
    locals.push(local);
    offset += local.length;
  }
  const directory = Buffer.concat(central);
  const end = Buffer.concat([le32(0x06054b50), le16(0), le16(0), le16(entries.length), le16(entries.length),
    le32(directory.length), le32(offset), le16(0)]);
  return Buffer.concat([...locals, directory, end]);
}

test('an archive cut within its first bytes is that archive, damaged, with a reason', async () => {
  const core = await loadEcgCore(fs.readFileSync(wasmFile));
  // Noise compresses little: each form is some KiB, past every cut below.
  const picture = model.picture(64, 64, (x, y) => (x * 7919 + y * 104729 + ((x * y) >> 3)) & 255);
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'ecg-cut-'));
  try {
    fs.writeFileSync(path.join(work, 'CAT.ECG'), picture);
    for (const command of [['7z', 'a', '-bd', 'cat.7z', 'CAT.ECG'], ['jlha', 'a', 'cat.lzh', 'CAT.ECG']]) {
      execFileSync(command[0], command.slice(1), { cwd: work, timeout: 30000, stdio: 'ignore' });
    }
    const deflated = zlib.deflateRawSync(picture);
    // [form, whole bytes, kind, bytes of its signature]
    const forms = [
      ['tar.gz', zlib.gzipSync(tar('CAT.ECG', picture)), 'a tar archive', 3],
      ['ZIP', zip([['CAT.ECG', 8, deflated, picture.length, crc32(picture)]]), 'a ZIP archive', 4],
      ['7z', fs.readFileSync(path.join(work, 'cat.7z')), 'a 7z archive', 6],
      ['LZH', fs.readFileSync(path.join(work, 'cat.lzh')), 'an LZH archive', 7],
    ];
    for (const [form, whole, kind, signature] of forms) {
      for (const length of [signature, signature + 5, 40, 300]) {
        assert.ok(length < whole.length, `${form} of ${whole.length} bytes`);
        const found = expand(core, whole.subarray(0, length));
        assert.notStrictEqual(found, null, `${form} cut at ${length}: taken for no container`);
        assert.strictEqual(found.kind, kind, `${form} cut at ${length}`);
        assert.ok(found.problems.length > 0 && found.problems.every(({ message }) => message !== '' && !/the archive cannot be read/.test(message)),
          `${form} cut at ${length}: ${JSON.stringify(found.problems)}`);
      }
      assert.strictEqual(expand(core, whole.subarray(0, signature - 1)), null, `${form} short of its signature`);
    }
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
});

test('a ZIP LZMA entry asking for a 4 GiB dictionary is refused for its memory, the one beside it read', async () => {
  const core = await loadEcgCore(fs.readFileSync(wasmFile));
  const good = model.picture(12, 8, (x, y) => x * 20 + y);
  // 2 bytes of version, 2 of the properties' size, lc/lp/pb, a dictionary
  // of 2^32 - 1 bytes; the data after them is never decompressed.
  const lzma = Buffer.concat([Buffer.from([9, 20, 5, 0, 0x5d]), le32(0xffffffff), Buffer.alloc(64, 0x55)]);
  const found = expand(core, zip([['GOOD.ECG', 0, good, good.length, crc32(good)], ['CAT.ECG', 14, lzma, good.length, crc32(good)]]));
  assert.notStrictEqual(found, null);
  assert.strictEqual(found.kind, 'a ZIP archive');
  assert.deepStrictEqual(found.problems.map(({ path: p }) => p), ['CAT.ECG']);
  assert.match(found.problems[0].message, /its LZMA compression needs 4097 MiB of memory, more than the 128 MiB allowed/);
  assert.deepStrictEqual(found.files, [['GOOD.ECG', pixelsOf(good)]]);
});
