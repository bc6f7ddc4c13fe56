// The built page (build/wasm/ecgview.html) in headless Chromium through
// playwright-core, opened from file:// and from a server on 127.0.0.1: a
// folder with mixed-case palettes, a default.epl, short and empty palettes,
// a companion that is no palette, a picture without a palette, a
// Japanese-named picture, truncated ones, two larger than the grid's cell,
// pictures with no pixels, junk and a 65535 x 65535 tail is picked; every
// thumbnail's pixels are held against ecgthumb's (the same thumbnail
// module, natively), and those that fit, one PNG download and the ZIP's
// PNGs against the test's own model (model.js), and the bad files' messages
// against the others still shown. Two more picks add to the grid, each
// coloured from its own files. Pictures at the page's pixel limit, one
// below and one above, are picked on their own. A folder of disk images
// (one damaged, one holding another) shows the pictures inside under
// IMAGE/INNER/NAME, coloured by the palettes inside, and names what could
// not be read. The file:// run also takes the README's screenshot
// (docs/browser-page.png).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const { execFileSync } = require('child_process');
const { chromium } = require('playwright-core');
const { unzipSync, zipSync } = require('fflate');
const model = require('./model.js');
const { Floppy, root: diskRoot } = require('./disk_image.js');

const source = process.env.ECG_SOURCE_DIR || path.join(__dirname, '..', '..');
const pageFile = process.env.ECG_WEB_PAGE || path.join(source, 'build', 'wasm', 'ecgview.html');
const screenshot = path.join(source, 'docs', 'browser-page.png');
const nativeBuild = process.env.ECG_NATIVE_BUILD || path.join(source, 'build', 'native');

// Chromium as the user has it: a setting, else the first on PATH.
function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(folder, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error('no chromium on PATH (set CHROMIUM)');
}

// The folder the user picks, and what each picture must show.
function makeDisk(root) {
  const cat = model.eelPalette(model.words(1), 16, 16);
  const dog = model.rawPalette(model.words(2));
  const fallback = model.eelPalette(model.words(3).slice(0, 200), 200, 1);  // 200 colours, then black
  const japanese = model.eelPalette(model.words(4), 256, 1);
  const files = {
    'A0.ECG': model.tail(0, 16, '.ECG'),
    'CAT.ECG': model.picture(24, 16, (x, y) => x * 11 + y * 16),
    'cat.Epl': cat,
    'Sub/DOG.ECG': model.picture(20, 12, (x, y) => x * y + 3),
    'Sub/Dog.ePL': dog,
    'Sub/BIRD.ECG': model.picture(16, 16, (x, y) => y * 16 + x),
    'Sub/default.epl': fallback,
    'Solo/LONE.ECG': model.picture(12, 8, (x, y) => (x + y) * 20),
    'Solo/FLAT.ECG': model.tail(16, 0, '.ECG'),
    'Solo/ODD.ECG': model.picture(6, 6, (x, y) => x * 40 + y),
    'Solo/ODD.EPL': model.picture(4, 4, (x) => x),  // a picture, not a palette
    '表示ソ.ECG': model.picture(10, 10, (x, y) => 255 - x * y),
    '表示ソ.epl': japanese,
    'Solo/SHORT.ECG': Buffer.concat([model.picture(32, 32, (x) => x * 8).subarray(0, 300), model.tail(32, 32, '.ECG')]),
    'Solo/NEAR.ECG': Buffer.concat([model.picture(10, 10, (x, y) => x + y * 10).subarray(0, 90), model.tail(10, 10, '.ECG')]),
    'Pal/BADPAL.ECG': model.picture(8, 8, (x, y) => x * 8 + y + 1),
    'Pal/BADPAL.EPL': Buffer.alloc(0),
    'Pal/Default.EPL': model.eelPalette(model.words(5), 16, 16),
    'Pal/HALF.ECG': model.picture(8, 8, (x, y) => x * 9 + y * 3),
    'Pal/HALF.EPL': model.rawPalette(model.words(6)).subarray(0, 100),
    // Larger than the grid's 160 pixels, by sizes that do not divide evenly.
    'Wide/WIDE.ECG': model.picture(161, 10, (x, y) => x + y * 7),
    'Wide/TALL.ECG': model.picture(7, 333, (x, y) => x * 30 + y),
    'JUNK.ECG': Buffer.from('this is a text file that someone named .ECG\n'),
    'HUGE.ECG': model.tail(65535, 65535, '.ECG'),
  };
  writeFiles(root, files);
  const colours = (file) => model.coloursOf(files[file]);
  const grey = 'No palette: grey ramp';
  const shown = {
    'CAT.ECG': { palette: 'disk/cat.Epl', colours: colours('cat.Epl') },
    'Sub/DOG.ECG': { palette: 'disk/Sub/Dog.ePL', colours: colours('Sub/Dog.ePL') },
    'Sub/BIRD.ECG': { palette: 'disk/Sub/default.epl', colours: colours('Sub/default.epl'),
      warning: 'disk/Sub/default.epl holds 200 of 256 colours; the rest are black.' },
    'Solo/LONE.ECG': { mark: grey, colours: model.greyRamp },
    'Solo/ODD.ECG': { mark: 'No palette (disk/Solo/ODD.EPL: not a palette): grey ramp', colours: model.greyRamp },
    '表示ソ.ECG': { palette: 'disk/表示ソ.epl', colours: colours('表示ソ.epl') },
    'Solo/SHORT.ECG': { mark: grey, colours: model.greyRamp,
      truncated: 'Truncated: the file holds 300 of the 1024 pixels; the next 32 show the tail\'s bytes and the last 692 colour 0.' },
    'Solo/NEAR.ECG': { mark: grey, colours: model.greyRamp,
      truncated: 'Truncated: the file holds 90 of the 100 pixels; the last 10 show the tail\'s bytes.' },
    'Pal/BADPAL.ECG': { palette: 'disk/Pal/BADPAL.EPL', colours: colours('Pal/BADPAL.EPL'),
      warning: 'disk/Pal/BADPAL.EPL holds 0 of 256 colours; all are black (default.epl is not used in its place).' },
    'Pal/HALF.ECG': { palette: 'disk/Pal/HALF.EPL', colours: colours('Pal/HALF.EPL'),
      warning: 'disk/Pal/HALF.EPL holds 50 of 256 colours; the rest are black.' },
    'Wide/WIDE.ECG': { mark: grey, colours: model.greyRamp, fitted: true },
    'Wide/TALL.ECG': { mark: grey, colours: model.greyRamp, fitted: true },
  };
  // Every thumbnail is the one every host makes: ecgthumb's, natively, from
  // the same files; one that fits is the picture itself.
  for (const [name, expected] of Object.entries(shown)) {
    Object.assign(expected, model.expectedRgba(files[name], expected.colours));
    expected.native = nativeThumbnail(path.join(root, name), path.join(root, '..', 'native-thumbnail.png'));
    expected.thumbnail = expected.fitted ? expected.native : expected;
  }
  const bad = {
    'A0.ECG': ['no-pixels', /^An ECG picture with no pixels: its tail says 0 × 16\.$/],
    'Solo/FLAT.ECG': ['no-pixels', /^An ECG picture with no pixels: its tail says 16 × 0\.$/],
    'JUNK.ECG': ['not-ecg', /Not an ECG picture/],
    'HUGE.ECG': ['too-large', /65535 × 65535 pixels: too large/],
  };
  return { files, shown, bad };
}

// Loose files of two more folders, picked one folder after the other.
function makePicks(work) {
  const files = {
    'more/LOOSE.ECG': model.picture(9, 7, (x, y) => x * 20 + y),
    'more/default.epl': model.eelPalette(model.words(7), 16, 16),
    'other/LOOSE.ECG': model.picture(9, 7, (x, y) => x * 20 + y),
    'other/NOPAL.ECG': model.picture(7, 9, (x, y) => x + y * 20),
  };
  writeFiles(work, files);
  return {
    loose: model.expectedRgba(files['more/LOOSE.ECG'], model.coloursOf(files['more/default.epl'])),
    nopal: model.expectedRgba(files['other/NOPAL.ECG'], model.greyRamp),
  };
}

// Pictures of just a tail (all pixels but the tail's bytes index 0) at the
// page's limit of 2^26 pixels: one below (8191 x 8193), exactly (8192 x 8192)
// and one above (8065 x 8321).
async function checkLimits(browser, url, work) {
  writeFiles(path.join(work, 'limits'), {
    'BELOW.ECG': model.tail(8191, 8193, '.ECG'),
    'EXACT.ECG': model.tail(8192, 8192, '.ECG'),
    'OVER.ECG': model.tail(8065, 8321, '.ECG'),
  });
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    await page.goto(url);
    await passOf(page, () => page.setInputFiles('#pick-folder', path.join(work, 'limits')));
    const at = (name) => `#grid li[data-path="limits/${name}"]`;
    for (const name of ['BELOW.ECG', 'EXACT.ECG']) assert.strictEqual(await page.getAttribute(at(name), 'data-status'), 'decoded', name);
    assert.strictEqual(await page.getAttribute(at('OVER.ECG'), 'data-status'), 'too-large');
    assert.match(await page.textContent(`${at('OVER.ECG')} .message`), /^8065 × 8321 pixels: too large for a browser page/);
  } finally {
    await context.close();
  }
}

// 表示ソ in Shift-JIS, as an X680x0 disk holds it.
const japanese = Buffer.from([0x95, 0x5c, 0x8e, 0xa6, 0x83, 0x5c]);

// A folder holding two disk images, three archives and a loose picture:
// the files each
// image holds, their paths as the page names them, and the bytes (raw
// names turned into text by hand).
function makeBoxes(work) {
  const inside = {
    'GAME.XDF/CAT.ECG': model.picture(24, 16, (x, y) => x * 7 + y * 16),
    'GAME.XDF/CAT.EPL': model.eelPalette(model.words(11), 16, 16),
    'GAME.XDF/PICS/表示ソ.ECG': model.picture(10, 12, (x, y) => 200 - x * y),
    'GAME.XDF/PICS/DEFAULT.EPL': model.rawPalette(model.words(12)),
    'GAME.XDF/INNER.DIM/SUB.ECG': model.picture(9, 9, (x, y) => x * 25 + y),
    'GAME.XDF/INNER.DIM/SUB.EPL': model.rawPalette(model.words(13)),
    'BAD.XDF/GOOD.ECG': model.picture(8, 6, (x, y) => x + y * 8),
    'PICS.ZIP/PICS/CAT.ECG': model.picture(12, 7, (x, y) => x * 3 + y * 30),
    'PICS.ZIP/PICS/cat.epl': model.rawPalette(model.words(14)),
    'PICS.ZIP/PICS/表示ソ.ECG': model.picture(7, 12, (x, y) => x * y + 9),
    'PICS.ZIP/PICS/Default.Epl': model.eelPalette(model.words(15), 256, 1),
    'PICS.ZIP/ユニ.ECG': model.picture(6, 6, (x, y) => x * 40 + y * 2),
    'PICS.ZIP/DISK/SMALL.DIM/SMALL.ECG': model.picture(11, 3, (x, y) => x * 20 + y),
    'PICS.ZIP/DISK/SMALL.DIM/SMALL.EPL': model.rawPalette(model.words(16)),
    'BROKEN.ZIP/FIRST.ECG': model.picture(13, 5, (x, y) => x * 19 + y * 3),
    // Runs of one colour, so that jlha compresses them.
    'ARC.LZH/ART/DOG.ECG': model.picture(64, 24, (x, y) => (x >> 3) * 17 + (y >> 3) * 5),
    'ARC.LZH/ART/Dog.epl': model.eelPalette(model.words(17), 16, 16),
    'ARC.LZH/TOP.ECG': model.picture(24, 64, (x, y) => 255 - (x >> 2) * 13 - (y >> 3)),
    'ARC.LZH/DEFAULT.EPL': model.rawPalette(model.words(18)),
  };
  const deepest = new Floppy();
  deepest.addFile(diskRoot, 'DEEP', 'ECG', model.picture(4, 4, (x) => x));
  const inner = new Floppy();
  inner.addFile(diskRoot, 'SUB', 'ECG', inside['GAME.XDF/INNER.DIM/SUB.ECG']);
  inner.addFile(diskRoot, 'SUB', 'EPL', inside['GAME.XDF/INNER.DIM/SUB.EPL']);
  inner.addFile(diskRoot, 'DEEP', 'DIM', deepest.dim());
  const game = new Floppy();
  game.addFile(diskRoot, 'CAT', 'ECG', inside['GAME.XDF/CAT.ECG']);
  game.addFile(diskRoot, 'CAT', 'EPL', inside['GAME.XDF/CAT.EPL']);
  game.addFile(diskRoot, 'README', 'DOC', Buffer.from('not a picture\n'));
  game.addFile(diskRoot, 'INNER', 'DIM', inner.dim());
  const pics = game.addFolder(diskRoot, 'PICS');
  game.addFile(pics, japanese, 'ECG', inside['GAME.XDF/PICS/表示ソ.ECG']);
  game.addFile(pics, 'DEFAULT', 'EPL', inside['GAME.XDF/PICS/DEFAULT.EPL']);
  const bad = new Floppy();
  bad.addFile(diskRoot, 'GOOD', 'ECG', inside['BAD.XDF/GOOD.ECG']);
  const loop = bad.addFile(diskRoot, 'LOOP', 'ECG', model.picture(40, 40, (x) => x));
  bad.setFat(loop + 1, loop);
  // GOOD.ECG's companion, unreadable: passed over, and the card says so.
  const unreadable = bad.addFile(diskRoot, 'GOOD', 'EPL', model.picture(40, 40, (x) => x));
  bad.setFat(unreadable + 1, unreadable);
  const small = new Floppy();
  small.addFile(diskRoot, 'SMALL', 'ECG', inside['PICS.ZIP/DISK/SMALL.DIM/SMALL.ECG']);
  small.addFile(diskRoot, 'SMALL', 'EPL', inside['PICS.ZIP/DISK/SMALL.DIM/SMALL.EPL']);
  // One name stored as Shift-JIS bytes, unflagged, as Japanese archivers
  // wrote them: written as a placeholder of as many ASCII bytes, then the
  // bytes put in its place (no checksum covers a name).
  const zip = Buffer.from(zipSync({
    'PICS/CAT.ECG': inside['PICS.ZIP/PICS/CAT.ECG'],
    'PICS/cat.epl': inside['PICS.ZIP/PICS/cat.epl'],
    'PICS/XXXXXX.ECG': inside['PICS.ZIP/PICS/表示ソ.ECG'],
    'PICS/Default.Epl': inside['PICS.ZIP/PICS/Default.Epl'],
    'ユニ.ECG': inside['PICS.ZIP/ユニ.ECG'],
    '../EVIL.ECG': model.picture(4, 4, (x) => x),
    'DISK/SMALL.DIM': small.dim(),
    'README.TXT': Buffer.from('not a picture\n'),
    'HUGE.ECG': [model.picture(4, 4, (x) => x), { level: 0 }],
  }));
  for (let at = zip.indexOf('PICS/XXXXXX.ECG'); at >= 0; at = zip.indexOf('PICS/XXXXXX.ECG', at + 1)) japanese.copy(zip, at + 5);
  // HUGE.ECG says it holds one byte more than a picture of 2^30 pixels
  // and its tail, but holds 48: its size in the local and the central
  // header.
  for (let at = zip.indexOf('HUGE.ECG'); at >= 0; at = zip.indexOf('HUGE.ECG', at + 1)) {
    const central = zip.readUInt32LE(at - 46) === 0x02014b50;
    zip.writeUInt32LE(2 ** 30 + 33, central ? at - 46 + 24 : at - 30 + 22);
  }
  // A ZIP archive cut inside its second entry's bytes.
  const whole = Buffer.from(zipSync({
    'FIRST.ECG': [inside['BROKEN.ZIP/FIRST.ECG'], { level: 0 }],
    'SECOND.ECG': [model.picture(30, 30, (x, y) => x + y), { level: 0 }],
  }));
  const broken = whole.subarray(0, whole.indexOf('SECOND.ECG') + 10 + 400);
  // An LZH archive packed by Debian's jlha (-lh5-), from the files staged.
  const lzhFiles = ['ART/DOG.ECG', 'ART/Dog.epl', 'TOP.ECG', 'DEFAULT.EPL'];
  writeFiles(path.join(work, 'lzh'), Object.fromEntries(lzhFiles.map((name) => [name, inside[`ARC.LZH/${name}`]])));
  execFileSync('jlha', ['ao5', path.join(work, 'ARC.LZH'), ...lzhFiles], { cwd: path.join(work, 'lzh'), timeout: 30000, stdio: 'ignore' });
  const lzh = fs.readFileSync(path.join(work, 'ARC.LZH'));
  // The pictures compressed (a palette's random words may be stored).
  assert.ok(lzh.toString('latin1').split('-lh5-').length - 1 >= 2, 'jlha packed the pictures with -lh5-');
  writeFiles(path.join(work, 'boxes'), {
    'GAME.XDF': game.bytes, 'BAD.XDF': bad.bytes, 'LOOSE.ECG': model.picture(5, 3, (x, y) => x * 50 + y),
    'PICS.ZIP': zip, 'BROKEN.ZIP': broken, 'ARC.LZH': lzh,
  });
  // The same files loose, for ecgthumb to read natively.
  writeFiles(path.join(work, 'unpacked'), inside);
  const colours = (name) => model.coloursOf(inside[name]);
  const shown = {
    'boxes/GAME.XDF/CAT.ECG': { inside: 'GAME.XDF/CAT.ECG', palette: 'boxes/GAME.XDF/CAT.EPL', colours: colours('GAME.XDF/CAT.EPL') },
    'boxes/GAME.XDF/PICS/表示ソ.ECG': { inside: 'GAME.XDF/PICS/表示ソ.ECG', palette: 'boxes/GAME.XDF/PICS/DEFAULT.EPL', colours: colours('GAME.XDF/PICS/DEFAULT.EPL') },
    'boxes/GAME.XDF/INNER.DIM/SUB.ECG': { inside: 'GAME.XDF/INNER.DIM/SUB.ECG', palette: 'boxes/GAME.XDF/INNER.DIM/SUB.EPL', colours: colours('GAME.XDF/INNER.DIM/SUB.EPL') },
    'boxes/BAD.XDF/GOOD.ECG': { inside: 'BAD.XDF/GOOD.ECG', palette: null, colours: model.greyRamp, mark: 'No palette (boxes/BAD.XDF/GOOD.EPL: not a palette): grey ramp' },
    'boxes/BROKEN.ZIP/FIRST.ECG': { inside: 'BROKEN.ZIP/FIRST.ECG', palette: null, colours: model.greyRamp },
    'boxes/ARC.LZH/ART/DOG.ECG': { inside: 'ARC.LZH/ART/DOG.ECG', palette: 'boxes/ARC.LZH/ART/Dog.epl', colours: colours('ARC.LZH/ART/Dog.epl') },
    'boxes/ARC.LZH/TOP.ECG': { inside: 'ARC.LZH/TOP.ECG', palette: 'boxes/ARC.LZH/DEFAULT.EPL', colours: colours('ARC.LZH/DEFAULT.EPL') },
    'boxes/PICS.ZIP/PICS/CAT.ECG': { inside: 'PICS.ZIP/PICS/CAT.ECG', palette: 'boxes/PICS.ZIP/PICS/cat.epl', colours: colours('PICS.ZIP/PICS/cat.epl') },
    'boxes/PICS.ZIP/PICS/表示ソ.ECG': { inside: 'PICS.ZIP/PICS/表示ソ.ECG', palette: 'boxes/PICS.ZIP/PICS/Default.Epl', colours: colours('PICS.ZIP/PICS/Default.Epl') },
    'boxes/PICS.ZIP/ユニ.ECG': { inside: 'PICS.ZIP/ユニ.ECG', palette: null, colours: model.greyRamp },
    'boxes/PICS.ZIP/DISK/SMALL.DIM/SMALL.ECG': { inside: 'PICS.ZIP/DISK/SMALL.DIM/SMALL.ECG', palette: 'boxes/PICS.ZIP/DISK/SMALL.DIM/SMALL.EPL', colours: colours('PICS.ZIP/DISK/SMALL.DIM/SMALL.EPL') },
  };
  for (const expected of Object.values(shown)) {
    Object.assign(expected, model.expectedRgba(inside[expected.inside], expected.colours));
    expected.native = nativeThumbnail(path.join(work, 'unpacked', expected.inside), path.join(work, 'native-thumbnail.png'));
  }
  const problems = [
    ['boxes/BAD.XDF/GOOD.EPL', /^passed over: the cluster chain loops \(named as a palette\)$/],
    ['boxes/BAD.XDF/LOOP.ECG', /^the cluster chain loops$/],
    ['boxes/BROKEN.ZIP', /^damaged \(a ZIP archive\): SECOND\.ECG: .*; the entries before the damage are read$/],
    ['boxes/BROKEN.ZIP/SECOND.ECG', /./],
    ['boxes/GAME.XDF/INNER.DIM/DEEP.DIM', /^passed over: a disk image inside a container inside another; only one level is entered$/],
    ['boxes/PICS.ZIP', /^damaged \(a ZIP archive\): HUGE\.ECG: /],
    ['boxes/PICS.ZIP/../EVIL.ECG', /^its name leads outside the archive$/],
    ['boxes/PICS.ZIP/HUGE.ECG', /./],
  ];
  return { shown, problems, loose: 'boxes/LOOSE.ECG' };
}

// The general-purpose flags of each entry of a ZIP's central directory,
// by name: bit 11 says the name is UTF-8.
function zipNameFlags(zip) {
  const flags = {};
  for (let at = zip.lastIndexOf(Buffer.from('PK\x05\x06', 'latin1')), n = zip.readUInt16LE(at + 10), entry = zip.readUInt32LE(at + 16); n > 0; n--) {
    const nameLength = zip.readUInt16LE(entry + 28);
    flags[zip.toString('utf8', entry + 46, entry + 46 + nameLength)] = zip.readUInt16LE(entry + 8);
    entry += 46 + nameLength + zip.readUInt16LE(entry + 30) + zip.readUInt16LE(entry + 32);
  }
  return flags;
}

// The disk images picked as a folder: their pictures in the grid, each
// thumbnail ecgthumb's of the same file loose, the palettes inside used,
// what could not be read listed, and the ZIP download under the same
// paths, its names flagged UTF-8; then one picked and two dropped as
// loose files.
async function checkContainers(browser, url, work, boxes) {
  const context = await browser.newContext({ acceptDownloads: true });
  try {
    const page = await context.newPage();
    page.setDefaultTimeout(10000);
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(url);
    await passOf(page, () => page.setInputFiles('#pick-folder', path.join(work, 'boxes')));
    const at = (name) => `#grid li[data-path="${name}"]`;
    const paths = await page.$$eval('#grid li', (items) => items.map((li) => [li.dataset.path, li.dataset.status, li.querySelector('.name').textContent]));
    assert.deepStrictEqual(paths, [...Object.keys(boxes.shown), boxes.loose].sort(byteOrder).map((p) => [p, 'decoded', p]));
    for (const [name, expected] of Object.entries(boxes.shown)) {
      const thumbnail = await canvasPixels(page, `${at(name)} canvas`);
      assertPixels(thumbnail, expected, `${name} as the model colours it`);
      assertPixels(thumbnail, expected.native, `${name} beside ecgthumb of the file loose`);
      if (expected.palette) assert.strictEqual(await page.textContent(`${at(name)} .palette`), `Palette: ${expected.palette}`, name);
      else assert.strictEqual(await page.textContent(`${at(name)} .palette .mark`), expected.mark || 'No palette: grey ramp', name);
    }
    assert.match(await page.textContent('#pick-note'), /^Added 12 pictures to the grid\. .* What could not be read inside archives and disk images is listed below\.$/);
    assert.strictEqual(await page.isVisible('#problems-box'), true);
    const problems = await page.$$eval('#problems li', (items) => items.map((li) => [li.dataset.path, li.querySelector('.message').textContent]));
    assert.deepStrictEqual(problems.map(([p]) => p), boxes.problems.map(([p]) => p));
    problems.forEach(([p, message], i) => assert.match(message, boxes.problems[i][1], p));
    // The palette menu offers the palettes inside too.
    const offered = await page.$$eval('#palette-choice option', (options) => options.map((o) => o.value).filter(Boolean));
    assert.deepStrictEqual(offered, ['boxes/ARC.LZH/ART/Dog.epl', 'boxes/ARC.LZH/DEFAULT.EPL', 'boxes/GAME.XDF/CAT.EPL', 'boxes/GAME.XDF/INNER.DIM/SUB.EPL', 'boxes/GAME.XDF/PICS/DEFAULT.EPL',
      'boxes/PICS.ZIP/DISK/SMALL.DIM/SMALL.EPL', 'boxes/PICS.ZIP/PICS/Default.Epl', 'boxes/PICS.ZIP/PICS/cat.epl']);

    const [zip] = await Promise.all([page.waitForEvent('download'), page.click('#download-zip')]);
    const bytes = fs.readFileSync(await zip.path());
    const entries = unzipSync(bytes);
    const png = (name) => name.replace(/\.ECG$/, '.png');
    assert.deepStrictEqual(Object.keys(entries).sort(byteOrder), [...Object.keys(boxes.shown), boxes.loose].map(png).sort(byteOrder));
    for (const [name, expected] of Object.entries(boxes.shown)) assertPixels(model.readPng(Buffer.from(entries[png(name)])), expected, `ZIP ${name}`);
    const flags = zipNameFlags(bytes);
    for (const name of ['boxes/GAME.XDF/PICS/表示ソ.ECG', 'boxes/PICS.ZIP/PICS/表示ソ.ECG']) assert.strictEqual(flags[png(name)] & 0x800, 0x800, `${name} flagged UTF-8`);

    // The same images picked again as loose files: named without a folder,
    // and the list of problems holds their new answers only.
    await passOf(page, () => page.setInputFiles('#pick-files', [path.join(work, 'boxes', 'BAD.XDF')]));
    assert.strictEqual(await page.getAttribute(at('BAD.XDF/GOOD.ECG'), 'data-status'), 'decoded');
    assert.deepStrictEqual(await page.$$eval('#problems li', (items) => items.map((li) => li.dataset.path)),
      ['BAD.XDF/GOOD.EPL', 'BAD.XDF/LOOP.ECG', ...boxes.problems.map(([p]) => p)].sort(byteOrder));

    // Dropped: an archive and a disk image as loose files of a drop.
    const base64 = (name) => fs.readFileSync(path.join(work, 'boxes', name)).toString('base64');
    const transfer = await page.evaluateHandle((files) => {
      const dropped = new DataTransfer();
      for (const [name, text] of files) dropped.items.add(new File([Uint8Array.from(atob(text), (c) => c.charCodeAt(0))], name));
      return dropped;
    }, [['PICS.ZIP', base64('PICS.ZIP')], ['GAME.XDF', base64('GAME.XDF')]]);
    await passOf(page, () => page.dispatchEvent('#drop', 'drop', { dataTransfer: transfer }));
    for (const [name, palette] of [['PICS.ZIP/PICS/CAT.ECG', 'PICS.ZIP/PICS/cat.epl'], ['GAME.XDF/CAT.ECG', 'GAME.XDF/CAT.EPL'], ['GAME.XDF/INNER.DIM/SUB.ECG', 'GAME.XDF/INNER.DIM/SUB.EPL']]) {
      assert.strictEqual(await page.textContent(`${at(name)} .palette`), `Palette: ${palette}`, name);
      assertPixels(await canvasPixels(page, `${at(name)} canvas`), boxes.shown[`boxes/${name}`], `${name} dropped`);
    }
    assert.deepStrictEqual(errors, []);
  } finally {
    await context.close();
  }
}

// ecgthumb's thumbnail of `file` within 160 x 160, as RGBA.
function nativeThumbnail(file, output) {
  execFileSync(path.join(nativeBuild, 'bin', 'ecgthumb'), [file, output, '160'], { timeout: 30000 });
  return model.readPng(fs.readFileSync(output));
}

function writeFiles(root, files) {
  for (const [name, bytes] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(root, name)), { recursive: true });
    fs.writeFileSync(path.join(root, name), bytes);
  }
}

// Runs `action` and waits for the pass over the grid it starts to end.
async function passOf(page, action) {
  const before = await page.evaluate(() => Number(document.body.dataset.pass || 0));
  await action();
  await page.waitForFunction((b) => Number(document.body.dataset.pass) > b && document.body.dataset.doneMs !== undefined, before, { timeout: 60000 });
}

function serve(file) {
  const server = http.createServer((request, response) => {
    if (request.url !== '/' && request.url !== '/ecgview.html') {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const canvasPixels = (page, selector) => page.$eval(selector, (canvas) => {
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
  return { width: data.width, height: data.height, rgba: [...data.data] };
});

function assertPixels(got, expected, what) {
  assert.deepStrictEqual([got.width, got.height], [expected.width, expected.height], `${what}: size`);
  const rgba = Buffer.from(got.rgba);
  if (!rgba.equals(expected.rgba)) {
    const i = rgba.findIndex((v, k) => v !== expected.rgba[k]);
    assert.fail(`${what}: pixel ${Math.floor(i / 4)} is ${[...rgba.subarray(i - i % 4, i - i % 4 + 4)]}, expected ${[...expected.rgba.subarray(i - i % 4, i - i % 4 + 4)]}`);
  }
}

const item = (name) => `#grid li[data-path="disk/${name}"]`;
const utf8Order = (a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b));
const byteOrder = utf8Order;
const textOrNull = async (page, selector) => ((await page.$(selector)) ? page.textContent(selector) : null);

async function checkPage(browser, url, work, disk, takeScreenshot) {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1100, height: 820 } });
  const errors = [];
  const requests = [];
  try {
    const page = await context.newPage();
    // Everything is shown once a pass has ended: a missing element fails fast.
    page.setDefaultTimeout(10000);
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('request', (request) => requests.push(request.url()));
    await page.goto(url);
    await passOf(page, () => page.setInputFiles('#pick-folder', path.join(work, 'disk')));

    // Every picture shown, coloured as the model says; the bad ones say why,
    // each under its own name, and the rest carry on.
    for (const [name, expected] of Object.entries(disk.shown)) {
      assert.strictEqual(await page.getAttribute(item(name), 'data-status'), 'decoded', name);
      const thumbnail = await canvasPixels(page, `${item(name)} canvas`);
      assertPixels(thumbnail, expected.thumbnail, `${url} ${name}`);
      assertPixels(thumbnail, expected.native, `${url} ${name} beside ecgthumb`);
      if (expected.palette) assert.strictEqual(await page.textContent(`${item(name)} .palette`), `Palette: ${expected.palette}`, name);
      else assert.strictEqual(await page.textContent(`${item(name)} .palette .mark`), expected.mark, name);
      assert.match(await page.textContent(`${item(name)} .size`), new RegExp(`^${expected.width} × ${expected.height}$`));
      assert.strictEqual(await textOrNull(page, `${item(name)} .palette-warning`), expected.warning || null, `${name}: palette warning`);
      assert.strictEqual(await textOrNull(page, `${item(name)} .truncated`), expected.truncated || null, `${name}: truncated note`);
    }
    for (const [name, [status, message]] of Object.entries(disk.bad)) {
      assert.strictEqual(await page.getAttribute(item(name), 'data-status'), status, name);
      assert.match(await page.textContent(`${item(name)} .message`), message, name);
    }
    const count = Object.keys(disk.shown).length + Object.keys(disk.bad).length;
    // One page holds them all: no pages to go through.
    assert.strictEqual(await page.isVisible('#grid-pages'), false);
    const names = await page.$$eval('#grid li', (items) => items.map((li) => [li.dataset.path, li.querySelector('.name').textContent]));
    assert.strictEqual(names.length, count);
    for (const [shownPath, text] of names) assert.strictEqual(text, shownPath, 'every entry shows its name');
    assert.strictEqual(await page.$eval('#progress', (p) => [p.value, p.max].join('/')), `${count}/${count}`);
    assert.strictEqual(await page.$eval('#download-zip', (b) => b.disabled), false);
    if (takeScreenshot) await page.screenshot({ path: screenshot, fullPage: true });

    // One picture opened from the keyboard at 1:1, then its PNG.
    await page.focus(`${item('Sub/DOG.ECG')} button`);
    await page.keyboard.press('Enter');
    await page.waitForSelector('#viewer[open]');
    assertPixels(await canvasPixels(page, '#viewer-canvas'), disk.shown['Sub/DOG.ECG'], 'the viewer');
    await page.check('#wide');
    await page.selectOption('#zoom', '2');
    assert.deepStrictEqual(await page.$eval('#viewer-canvas', (c) => [c.style.width, c.style.height]), ['32px', '24px']);
    const [png] = await Promise.all([page.waitForEvent('download'), page.click('#download-png')]);
    assert.strictEqual(png.suggestedFilename(), 'DOG.png');
    assertPixels(model.readPng(fs.readFileSync(await png.path())), disk.shown['Sub/DOG.ECG'], 'the PNG download');
    await page.keyboard.press('Escape');

    // All pictures as a ZIP that keeps the folders.
    const [zip] = await Promise.all([page.waitForEvent('download'), page.click('#download-zip')]);
    assert.strictEqual(zip.suggestedFilename(), 'ecg-pictures.zip');
    const entries = unzipSync(fs.readFileSync(await zip.path()));
    const expectedNames = Object.keys(disk.shown).map((name) => `disk/${name.replace(/\.ECG$/, '')}.png`).sort();
    assert.deepStrictEqual(Object.keys(entries).sort(), expectedNames);
    for (const [name, expected] of Object.entries(disk.shown)) {
      assertPixels(model.readPng(Buffer.from(entries[`disk/${name.replace(/\.ECG$/, '')}.png`])), expected, `ZIP ${name}`);
    }

    // Two more picks of loose files, as from two other folders: each adds
    // to the grid, and a picture takes only the palettes picked with it.
    const loose = (name) => `#grid li[data-path="${name}"]`;
    await passOf(page, () => page.setInputFiles('#pick-files', ['more/LOOSE.ECG', 'more/default.epl'].map((f) => path.join(work, f))));
    assert.strictEqual(await page.textContent('#pick-note'), 'Added 1 picture to the grid. Each picture is coloured from the palettes picked with it.');
    assert.strictEqual(await page.textContent(`${loose('LOOSE.ECG')} .palette`), 'Palette: default.epl');
    assertPixels(await canvasPixels(page, `${loose('LOOSE.ECG')} canvas`), disk.picks.loose, 'LOOSE.ECG with its folder\'s default.epl');
    await passOf(page, () => page.setInputFiles('#pick-files', ['other/LOOSE.ECG', 'other/NOPAL.ECG'].map((f) => path.join(work, f))));
    assert.strictEqual(await page.textContent('#pick-note'),
      'Added 1 picture to the grid; 1 already in the grid was replaced by the file of the same name just picked. Each picture is coloured from the palettes picked with it.');
    for (const name of ['LOOSE.ECG', 'NOPAL.ECG']) assert.strictEqual(await page.textContent(`${loose(name)} .palette .mark`), 'No palette: grey ramp', name);
    assertPixels(await canvasPixels(page, `${loose('NOPAL.ECG')} canvas`), disk.picks.nopal, 'NOPAL.ECG without the other pick\'s default.epl');
    assert.strictEqual(await page.$$eval('#grid li', (items) => items.length), count + 2);
    assertPixels(await canvasPixels(page, `${item('CAT.ECG')} canvas`), disk.shown['CAT.ECG'], 'CAT after the other picks');

    // One palette for all.
    await passOf(page, () => page.selectOption('#palette-choice', 'disk/Sub/Dog.ePL'));
    const dogColours = model.coloursOf(disk.files['Sub/Dog.ePL']);
    assertPixels(await canvasPixels(page, `${item('CAT.ECG')} canvas`), model.expectedRgba(disk.files['CAT.ECG'], dogColours), 'CAT under one palette for all');
    assert.strictEqual(await page.textContent(`${item('Solo/LONE.ECG')} .palette`), 'Palette: disk/Sub/Dog.ePL');
    assert.strictEqual(await page.textContent(`${loose('NOPAL.ECG')} .palette`), 'Palette: disk/Sub/Dog.ePL');

    assert.deepStrictEqual(errors, []);
    // Nothing but the page itself was ever asked for.
    assert.deepStrictEqual(requests.filter((r) => !r.startsWith('blob:') && !r.startsWith('data:')), [url]);
  } finally {
    await context.close();
  }
}

test('the page from file:// and from 127.0.0.1', async () => {
  assert.ok(fs.existsSync(pageFile), `${pageFile} is not built`);
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'ecg-web-page-'));
  let server = null;
  let browser = null;
  try {
    const disk = makeDisk(path.join(work, 'disk'));
    disk.picks = makePicks(work);
    const boxes = makeBoxes(work);
    server = await serve(pageFile);
    browser = await chromium.launch({
      executablePath: findChromium(),
      args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync'],
    });
    await checkPage(browser, `file://${pageFile}`, work, disk, true);
    await checkPage(browser, `http://127.0.0.1:${server.address().port}/`, work, disk, false);
    await checkLimits(browser, `file://${pageFile}`, work);
    await checkContainers(browser, `file://${pageFile}`, work, boxes);
  } finally {
    if (browser) await browser.close();
    if (server) server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
});
