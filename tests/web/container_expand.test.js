// Archives and disk images as the page's module opens them (through
// ecg_core.js): the pictures inside under their paths, their pixels read
// from the container when drawn, the palettes with their bytes, Shift-JIS
// names as text, other files left inside, a damaged file or folder named
// while the rest is shown, a container inside a container entered once and
// one deeper only named, a file that is no container told apart, and the
// container read in slices, never whole. Images are our own writer's
// (disk_image.js).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { loadEcgCore } = require('../../integrations/web/ecg_core.js');
const { Floppy, root } = require('./disk_image.js');
const model = require('./model.js');

const source = process.env.ECG_SOURCE_DIR || path.join(__dirname, '..', '..');
const wasmFile = process.env.ECG_WEB_WASM || path.join(source, 'build', 'wasm', 'ecg_web.wasm');

// 表示ソ in Shift-JIS: both 表 and ソ end in 0x5C, a '\' in ASCII.
const japanese = Buffer.from([0x95, 0x5c, 0x8e, 0xa6, 0x83, 0x5c]);

const readerOf = (bytes) => (index, offset, count) => bytes.subarray(offset, offset + count);
// The container walked, and each picture's pixels read from it as the page
// draws them: {kind, files: {path: hex}, problems}, a picture's hex its
// palette indices (or its status when it has none), a palette's its bytes.
function expand(core, bytes, read = readerOf(bytes)) {
  const found = core.openContainer(bytes.length, read);
  if (found === null) return null;
  try {
    const files = {};
    for (const picture of found.pictures) {
      const got = picture.facts.status === 'decoded' ? core.decodePicture(found, picture, { output: 'rows' }) : picture.facts;
      files[picture.path] = got.status === 'decoded' ? Buffer.from(got.rows).toString('hex') : got.status;
    }
    for (const { path: p, bytes: b } of found.palettes) files[p] = Buffer.from(b).toString('hex');
    return { kind: found.kind, files, problems: found.problems, pictures: found.pictures };
  } finally {
    found.close();
  }
}
const filesOf = (found) => found.files;
// What the page shows of each file: a picture's indices, a palette's bytes.
const hex = (files) => Object.fromEntries(Object.entries(files).map(([p, bytes]) => {
  if (!/\.ecg$/i.test(p)) return [p, bytes.toString('hex')];
  if (bytes.length < 32 || bytes.toString('latin1', bytes.length - 16, bytes.length - 8) !== 'EEL .ECG') return [p, 'not-ecg'];
  const pixels = bytes.readUInt16BE(bytes.length - 28) * bytes.readUInt16BE(bytes.length - 26);
  return [p, bytes.subarray(0, pixels).toString('hex')];
}));

// A disk of pictures and palettes in the root and in folders, 18 + 3 and
// Shift-JIS names, and files the page has no use for.
function pictureDisk() {
  const files = {
    'CAT.ECG': model.picture(24, 16, (x, y) => x * 11 + y * 16),
    'CAT.EPL': model.eelPalette(model.words(1), 16, 16),
    'PICS/LONGNAMEOF18BYTE.ECG': model.picture(1100, 1, (x) => x),  // two clusters
    [`PICS/${japanese.toString('latin1')}.ECG`]: model.picture(10, 10, (x, y) => 255 - x * y),
    'PICS/DEFAULT.EPL': model.rawPalette(model.words(2)),
    'PICS/EMPTY.ECG': Buffer.alloc(0),
  };
  const disk = new Floppy();
  disk.addFile(root, 'README', 'TXT', Buffer.from('not a picture\n'));
  disk.addFile(root, 'CAT', 'ECG', files['CAT.ECG']);
  disk.addFile(root, 'CAT', 'EPL', files['CAT.EPL']);
  const pics = disk.addFolder(root, 'PICS');
  disk.addFile(pics, 'LONGNAMEOF18BYTE', 'ECG', files['PICS/LONGNAMEOF18BYTE.ECG']);
  disk.addFile(pics, japanese, 'ECG', files[`PICS/${japanese.toString('latin1')}.ECG`]);
  disk.addFile(pics, 'DEFAULT', 'EPL', files['PICS/DEFAULT.EPL']);
  disk.addFile(pics, 'EMPTY', 'ECG', files['PICS/EMPTY.ECG']);
  disk.addFile(pics, 'NOTES', 'DOC', Buffer.alloc(3000, 7));
  const shown = hex(files);
  shown['PICS/表示ソ.ECG'] = shown[`PICS/${japanese.toString('latin1')}.ECG`];
  delete shown[`PICS/${japanese.toString('latin1')}.ECG`];
  return { disk, shown };
}

test('a disk image: its pictures and palettes, by their paths', async () => {
  const core = await loadEcgCore(fs.readFileSync(wasmFile));
  const { disk, shown } = pictureDisk();
  for (const [what, bytes] of [['raw', disk.bytes], ['DIM', disk.dim()]]) {
    const found = expand(core, bytes);
    assert.strictEqual(found.kind, 'a disk image', what);
    assert.deepStrictEqual(filesOf(found), shown, what);
    assert.deepStrictEqual(found.problems, [], what);
    // Each call is whole: the same again.
    assert.deepStrictEqual(filesOf(expand(core, bytes)), shown, `${what}, again`);
  }
});

test('damage inside a disk image is named and the rest handed out', async () => {
  const core = await loadEcgCore(fs.readFileSync(wasmFile));
  const good = model.picture(4, 4, (x, y) => x + y);
  const disk = new Floppy();
  disk.addFile(root, 'GOOD', 'ECG', good);
  const loop = disk.addFile(root, 'LOOP', 'ECG', model.picture(40, 40, (x) => x));  // two clusters
  disk.setFat(loop + 1, loop);
  const out = disk.addFile(root, 'OUT', 'EPL', model.rawPalette(model.words(3)));
  disk.setFat(out, 0xff0);  // a cluster the disk does not have
  // A folder whose one cluster is full, so that its listing goes on into
  // a cluster the disk does not have.
  const folder = disk.addFolder(root, 'BROKEN');
  for (let i = 0; i < 30; i++) disk.addFile(folder, `F${i}`, 'TXT', Buffer.alloc(0));
  disk.setFat(folder, 0x900);
  const found = expand(core, disk.bytes);
  assert.deepStrictEqual(filesOf(found), hex({ 'GOOD.ECG': good }));
  const byPath = Object.fromEntries(found.problems.map(({ path: p, message }) => [p, message]));
  assert.deepStrictEqual(Object.keys(byPath).sort(), ['', 'LOOP.ECG', 'OUT.EPL']);
  assert.match(byPath['LOOP.ECG'], /^[^:]*loop/);
  assert.match(byPath['OUT.EPL'], /^passed over: .*outside.* \(named as a palette\)$/);
  assert.match(byPath[''], /^damaged \(a disk image\): .*BROKEN.*; the entries before the damage are read$/);
});

test('damage under a Shift-JIS name shows the name as the entries do', async () => {
  const core = await loadEcgCore(fs.readFileSync(wasmFile));
  const disk = new Floppy();
  const folder = disk.addFolder(root, japanese);
  for (let i = 0; i < 30; i++) disk.addFile(folder, `F${i}`, 'TXT', Buffer.alloc(0));
  disk.addFile(folder, 'BAD', 'ECG', Buffer.alloc(0));
  disk.setFat(folder, 0x900);
  const found = expand(core, disk.bytes);
  assert.deepStrictEqual(found.problems.map(({ path: p }) => p), ['']);
  assert.match(found.problems[0].message, /^damaged \(a disk image\): 表示ソ: .*; the entries before the damage are read$/);
});

test('a container inside a container: entered once, deeper only named', async () => {
  const core = await loadEcgCore(fs.readFileSync(wasmFile));
  const picture = (seed) => model.picture(6, 5, (x, y) => x * seed + y);
  const deepest = new Floppy();
  deepest.addFile(root, 'DEEP', 'ECG', picture(3));
  const inner = new Floppy();
  inner.addFile(root, 'INNER', 'ECG', picture(5));
  inner.addFile(root, 'DEEPER', 'DIM', deepest.dim());
  const outer = new Floppy();
  outer.addFile(root, 'TOP', 'ECG', picture(7));
  const games = outer.addFolder(root, 'GAMES');
  outer.addFile(games, japanese, 'DIM', inner.dim());
  const found = expand(core, outer.bytes);
  assert.deepStrictEqual(filesOf(found), hex({ 'TOP.ECG': picture(7), 'GAMES/表示ソ.DIM/INNER.ECG': picture(5) }));
  assert.deepStrictEqual(found.problems.map(({ path: p }) => p), ['GAMES/表示ソ.DIM/DEEPER.DIM']);
  assert.match(found.problems[0].message, /^passed over: a disk image inside a container inside another; only one level is entered$/);
});

test('files that are no container', async () => {
  const core = await loadEcgCore(fs.readFileSync(wasmFile));
  const disk = pictureDisk().disk.bytes;
  const cases = [
    ['an empty file', Buffer.alloc(0)],
    ['text', Buffer.from('just some words\n')],
    // A picture whose size is a floppy's is what its tail says.
    ['a picture of a floppy\'s size', Buffer.concat([disk.subarray(0, disk.length - 32), model.tail(1232, 1024, '.ECG')])],
  ];
  for (const [what, bytes] of cases) assert.strictEqual(expand(core, bytes), null, what);
});

test('a container whose bytes cannot be read is named', async () => {
  const core = await loadEcgCore(fs.readFileSync(wasmFile));
  const { disk } = pictureDisk();
  const bytes = disk.bytes;
  // The boot sector and the FAT read, then the page's reader fails.
  const failing = (index, offset, count) => {
    if (offset + count > 16 * 1024) throw new Error('the file went away');
    return bytes.subarray(offset, offset + count);
  };
  const found = expand(core, bytes, failing);
  assert.deepStrictEqual(found.files, {});
  assert.deepStrictEqual(found.problems, [{ path: '', message: 'could not be read: the file went away' }]);
});

test('an LZH archive with Shift-JIS names, as packed by jlha', async () => {
  const core = await loadEcgCore(fs.readFileSync(wasmFile));
  const os = require('os');
  const { execFileSync } = require('child_process');
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'ecg-lzh-'));
  try {
    // Named in UTF-8 on disk; the archiver writes them in Shift-JIS in a
    // Japanese locale, as an X680x0 or MS-DOS archiver did.
    const files = { '表示ソ.ECG': model.picture(12, 8, (x, y) => x * 20 + y), 'SUB/表示ソ.EPL': model.rawPalette(model.words(4)) };
    fs.mkdirSync(path.join(work, 'SUB'));
    for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(work, name), bytes);
    execFileSync('jlha', ['ao5', 'ARC.LZH', ...Object.keys(files)],
      { cwd: work, timeout: 30000, stdio: 'ignore', env: { ...process.env, LC_ALL: 'ja_JP.UTF-8' } });
    const lzh = fs.readFileSync(path.join(work, 'ARC.LZH'));
    assert.ok(lzh.includes(Buffer.concat([Buffer.from('SUB'), Buffer.from([0xff]), japanese])) || lzh.includes(japanese),
      'jlha wrote the names in Shift-JIS');
    const found = expand(core, lzh);
    assert.strictEqual(found.kind, 'an LZH archive');
    assert.deepStrictEqual(found.problems, []);
    assert.deepStrictEqual(filesOf(found), hex(files));
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
});

test('a dropped container is read in slices of the file, never whole, and its pictures when drawn', async () => {
  const core = await loadEcgCore(fs.readFileSync(wasmFile));
  const { zipSync } = require('fflate');
  const pictures = {};
  for (let i = 0; i < 20; i++) pictures[`BIG${i}.ECG`] = model.picture(1024, 1024, (x, y) => (x ^ y) + i);
  const zip = Buffer.from(zipSync(Object.fromEntries(Object.entries(pictures).map(([n, b]) => [n, [b, { level: 0 }]]))));
  // A File as the worker has it: only slices of it are read.
  const slices = [];
  const file = { size: zip.length, slice: (start, end) => ({ start, end }) };
  const readSlice = ({ start, end }) => {
    slices.push(end - start);
    return zip.subarray(start, end);
  };
  const found = core.openContainer(file.size, core.sliceReader(file, readSlice));
  try {
    assert.deepStrictEqual(found.pictures.map((p) => p.path).sort(), Object.keys(pictures).sort());
    const walked = slices.length;
    for (const picture of found.pictures) {
      const got = core.decodePicture(found, picture, { output: 'rows' });
      const expected = pictures[picture.path];
      assert.ok(Buffer.from(got.rows).equals(expected.subarray(0, 1024 * 1024)), picture.path);
    }
    assert.ok(slices.length > walked, 'the pixels are read from the file when drawn');
    assert.ok(Math.max(...slices) <= 4 * 1024 * 1024, `the longest slice: ${Math.max(...slices)} bytes of ${zip.length}`);
    // The walk and the drawing, each about one pass over the file.
    const read = slices.reduce((a, b) => a + b, 0);
    assert.ok(read < 3 * zip.length, `${read} bytes read of ${zip.length}`);
  } finally {
    found.close();
  }
  // Pixels changed in the file after the walk are what is drawn: nothing
  // of them was held.
  const floppy = new Floppy();
  const cat = model.picture(24, 16, (x, y) => x + y);
  floppy.addFile(root, 'CAT', 'ECG', cat);
  const bytes = Buffer.from(floppy.bytes);
  const disk = core.openContainer(bytes.length, readerOf(bytes));
  try {
    const at = bytes.indexOf(cat);
    bytes[at] = 0xee;
    const got = core.decodePicture(disk, disk.pictures[0], { output: 'rows' });
    assert.strictEqual(got.rows[0], 0xee);
    assert.ok(Buffer.from(got.rows).subarray(1).equals(cat.subarray(1, 24 * 16)));
  } finally {
    disk.close();
  }
});
