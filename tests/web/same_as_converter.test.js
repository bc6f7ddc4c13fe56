// The page's module and the native converter (ECG_NATIVE_BUILD's ecgconv)
// on the same containers: the same pictures (told by their tail, whatever
// their name), and the same problems under the same paths in the same
// words. The containers are the test's own: a ZIP holding pictures with
// and without the .ECG name, palettes before and after them, a file named
// .ECG that is none, a name leading outside, a disk image inside (with a
// container inside that, passed over) and a damaged one; an LZH made by
// jlha holding CAT.PIC; and, where the disk writer (disk_tool) writes them,
// a SCSI hard disk of two partitions holding the same path, one inside a
// ZIP, and a D88 with a chain that loops.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync, spawnSync } = require('child_process');
const { zipSync } = require('fflate');
const { loadEcgCore } = require('../../integrations/web/ecg_core.js');
const { Floppy, root } = require('./disk_image.js');
const model = require('./model.js');

const source = process.env.ECG_SOURCE_DIR || path.join(__dirname, '..', '..');
const wasmFile = process.env.ECG_WEB_WASM || path.join(source, 'build', 'wasm', 'ecg_web.wasm');
const nativeBuild = process.env.ECG_NATIVE_BUILD || path.join(source, 'build', 'native');

const picture = (seed, width = 6, height = 4) => model.picture(width, height, (x, y) => x * seed + y);

function zipOf(files) {
  return Buffer.from(zipSync(Object.fromEntries(Object.entries(files).map(([name, bytes]) => [name, [bytes, { level: 6 }]]))));
}

function collection(work) {
  const inner = new Floppy();
  inner.addFile(root, 'IN', 'ECG', picture(3));
  inner.addFile(root, 'IN', 'EPL', model.rawPalette(model.words(5)));
  inner.addFile(root, 'MORE', 'ZIP', zipOf({ 'DEEP.ECG': picture(4) }));  // one level too deep
  const damaged = new Floppy();
  damaged.addFile(root, 'GOOD', 'ECG', picture(6));
  const lost = damaged.addFile(root, 'LOST', 'ECG', picture(7, 40, 40));
  damaged.setFat(lost, 0xff0);  // a cluster the disk does not have
  // A folder whose one cluster is full, so that its listing goes on into a
  // cluster the disk does not have: the listing stops there.
  const broken = damaged.addFolder(root, 'BROKEN');
  for (let i = 0; i < 30; i++) damaged.addFile(broken, `F${i}`, 'TXT', Buffer.alloc(0));
  damaged.setFat(broken, 0x900);
  const zip = zipOf({
    'A/CAT.EPL': model.rawPalette(model.words(1)),
    'A/CAT.PIC': picture(2),                        // a picture by its tail
    'A/NOTE.ECG': Buffer.from('not a picture\n'),   // named as one, and none
    'B/SHORT.ECG': picture(8).subarray(5),
    'B/LATE.ECG': picture(9),
    'B/default.epl': model.rawPalette(model.words(2)).subarray(0, 7),  // after the pictures
    '../EVIL.ECG': picture(10),
    'IMG.XDF': inner.bytes,
    'BAD.XDF': damaged.bytes,
    'README.TXT': Buffer.from('words\n'),
  });
  fs.writeFileSync(path.join(work, 'T.ZIP'), zip);
  const lzhWork = path.join(work, 'lzh');
  fs.mkdirSync(lzhWork);
  fs.writeFileSync(path.join(lzhWork, 'CAT.PIC'), picture(11));
  fs.writeFileSync(path.join(lzhWork, 'CAT.EPL'), model.rawPalette(model.words(12)));
  execFileSync('jlha', ['ao5', path.join(work, 'T.LZH'), 'CAT.PIC', 'CAT.EPL'], { cwd: lzhWork, timeout: 30000, stdio: 'ignore' });
  return ['T.ZIP', 'T.LZH'];
}

// The converter's word on `name`: the pictures it converted, and each
// other line naming a path inside the container, as {path: reason}.
function converterOf(work, name) {
  const out = path.join(work, `out-${name}`);
  const run = spawnSync(path.join(nativeBuild, 'bin', 'ecgconv'), ['-r', '-v', '-o', out, name], { cwd: work, timeout: 60000, encoding: 'utf8' });
  assert.ok(run.status === 0 || run.status === 1, `ecgconv ${name}: ${run.stderr}`);
  const pictures = [...run.stdout.matchAll(new RegExp(`^${name}/(.*) -> `, 'gm'))].map((m) => m[1]).sort();
  const lines = {};
  for (const [, where, reason] of run.stderr.matchAll(new RegExp(`^ecgconv: ${name}/(.*?): (.*)$`, 'gm'))) lines[where] = reason;
  return { pictures, lines };
}

// The page's: the pictures it shows, and each problem it lists (a file
// named as a picture that is none among them, as the page's card says it),
// as {path: words}.
function pageOf(core, work, name) {
  const bytes = fs.readFileSync(path.join(work, name));
  const found = core.openContainer(bytes.length, (index, offset, count) => bytes.subarray(offset, offset + count));
  try {
    const pictures = found.pictures.filter((p) => p.facts.status === 'decoded').map((p) => p.path).sort();
    const problems = {};
    for (const p of found.pictures) if (p.facts.status === 'not-ecg') problems[p.path] = 'passed over: not an ECG picture';
    for (const { path: where, message } of found.problems) problems[where] = message;
    return { pictures, problems };
  } finally {
    found.close();
  }
}

function compare(core, work, names) {
  for (const name of names) {
    const converter = converterOf(work, name);
    const page = pageOf(core, work, name);
    assert.deepStrictEqual(page.pictures, converter.pictures, `${name}: the pictures`);
    // Every line of the converter that is not about a picture it
    // converted or a palette it read is one of the page's problems.
    const converted = new Set(converter.pictures);
    const problems = Object.fromEntries(Object.entries(converter.lines).filter(([where]) => !converted.has(where) && !/\.epl$/i.test(where)));
    assert.deepStrictEqual(page.problems, problems, `${name}: the problems`);
  }
}

test('the converter and the page: the same pictures and problems for one container', async () => {
  const core = await loadEcgCore(fs.readFileSync(wasmFile));
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'ecg-web-same-'));
  try {
    const names = collection(work);
    compare(core, work, names);
    assert.ok(pageOf(core, work, 'T.ZIP').pictures.includes('A/CAT.PIC'), 'CAT.PIC is shown');
    assert.ok(pageOf(core, work, 'T.LZH').pictures.includes('CAT.PIC'), 'CAT.PIC is shown');
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
});

test('hard disks and D88s: the same pictures and problems', async (t) => {
  const diskTool = path.join(nativeBuild, 'bin', 'disk_tool');
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'ecg-web-same-disks-'));
  try {
    const write = (name, bytes) => fs.writeFileSync(path.join(work, name), bytes);
    write('a', picture(3));
    write('b', picture(5, 9, 7));
    write('p', model.rawPalette(model.words(6)));
    write('big', picture(9, 64, 64));
    write('hds.txt', ['d\tPART1/PICS', 'f\tPART1/PICS/CAT.ECG\ta', 'f\tPART1/PICS/CAT.EPL\tp',
      'd\tPART2/PICS', 'f\tPART2/PICS/CAT.ECG\tb', 'f\tPART2/DOG.PIC\ta', ''].join('\n'));
    write('d88.txt', ['f\tTOP.ECG\ta', 'f\tTOP.EPL\tp', 'f\tLOOP.ECG\tbig', ''].join('\n'));
    const pack = (...args) => spawnSync(diskTool, ['pack', ...args], { cwd: work, timeout: 60000 });
    if (pack('--hds', 'T.HDS', 'hds.txt').status === 2) return t.skip('this disk writer writes no hard disks');
    assert.strictEqual(pack('--d88', '--loop', 'LOOP.ECG', 'T.D88', 'd88.txt').status, 0);
    write('HD.ZIP', zipOf({ 'GAMES/T.HDS': fs.readFileSync(path.join(work, 'T.HDS')) }));
    const core = await loadEcgCore(fs.readFileSync(wasmFile));
    compare(core, work, ['T.HDS', 'T.D88', 'HD.ZIP']);
    const hds = pageOf(core, work, 'T.HDS');
    assert.deepStrictEqual(hds.pictures, ['PART1/PICS/CAT.ECG', 'PART2/DOG.PIC', 'PART2/PICS/CAT.ECG']);
    assert.deepStrictEqual(Object.keys(pageOf(core, work, 'T.D88').problems), ['LOOP.ECG']);
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
});
