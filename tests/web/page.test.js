// The built page (build/wasm/ecgview.html) in headless Chromium through
// playwright-core, opened from file:// and from a server on 127.0.0.1: a
// folder with mixed-case palettes, a default.epl, a picture without a
// palette, a Japanese-named picture, a truncated one, junk and a
// 65535 x 65535 tail is picked; every thumbnail's pixels, one PNG download
// and the ZIP's PNGs are checked against the test's own model (model.js),
// and the bad files' messages against the others still shown. The file://
// run also takes the README's screenshot (docs/browser-page.png).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const { chromium } = require('playwright-core');
const { unzipSync } = require('fflate');
const model = require('./model.js');

const source = process.env.ECG_SOURCE_DIR || path.join(__dirname, '..', '..');
const pageFile = process.env.ECG_WEB_PAGE || path.join(source, 'build', 'wasm', 'ecgview.html');
const screenshot = path.join(source, 'docs', 'browser-page.png');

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
    'CAT.ECG': model.picture(24, 16, (x, y) => x * 11 + y * 16),
    'cat.Epl': cat,
    'Sub/DOG.ECG': model.picture(20, 12, (x, y) => x * y + 3),
    'Sub/Dog.ePL': dog,
    'Sub/BIRD.ECG': model.picture(16, 16, (x, y) => y * 16 + x),
    'Sub/default.epl': fallback,
    'Solo/LONE.ECG': model.picture(12, 8, (x, y) => (x + y) * 20),
    '表示ソ.ECG': model.picture(10, 10, (x, y) => 255 - x * y),
    '表示ソ.epl': japanese,
    'Solo/SHORT.ECG': Buffer.concat([model.picture(32, 32, (x) => x * 8).subarray(0, 300), model.tail(32, 32, '.ECG')]),
    'JUNK.ECG': Buffer.from('this is a text file that someone named .ECG\n'),
    'HUGE.ECG': model.tail(65535, 65535, '.ECG'),
  };
  for (const [name, bytes] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(root, name)), { recursive: true });
    fs.writeFileSync(path.join(root, name), bytes);
  }
  const colours = (file) => model.coloursOf(files[file]);
  const shown = {
    'CAT.ECG': { palette: 'disk/cat.Epl', colours: colours('cat.Epl') },
    'Sub/DOG.ECG': { palette: 'disk/Sub/Dog.ePL', colours: colours('Sub/Dog.ePL') },
    'Sub/BIRD.ECG': { palette: 'disk/Sub/default.epl', colours: colours('Sub/default.epl') },
    'Solo/LONE.ECG': { palette: null, colours: model.greyRamp },
    '表示ソ.ECG': { palette: 'disk/表示ソ.epl', colours: colours('表示ソ.epl') },
    'Solo/SHORT.ECG': { palette: null, colours: model.greyRamp },
  };
  for (const [name, expected] of Object.entries(shown)) Object.assign(expected, model.expectedRgba(files[name], expected.colours));
  return { files, shown };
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

async function checkPage(browser, url, work, disk, takeScreenshot) {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1100, height: 820 } });
  const errors = [];
  const requests = [];
  try {
    const page = await context.newPage();
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('request', (request) => requests.push(request.url()));
    await page.goto(url);
    await page.setInputFiles('#pick-folder', path.join(work, 'disk'));
    await page.waitForFunction(() => document.body.dataset.doneMs !== undefined, null, { timeout: 30000 });

    // Every picture shown, coloured as the model says; the bad ones say why.
    for (const [name, expected] of Object.entries(disk.shown)) {
      assert.strictEqual(await page.getAttribute(item(name), 'data-status'), 'decoded', name);
      assertPixels(await canvasPixels(page, `${item(name)} canvas`), expected, `${url} ${name}`);
      const palette = await page.textContent(`${item(name)} .palette`);
      if (expected.palette) assert.strictEqual(palette, `Palette: ${expected.palette}`, name);
      else assert.match(await page.textContent(`${item(name)} .palette .mark`), /^No palette: grey ramp$/, name);
      assert.match(await page.textContent(`${item(name)} .size`), new RegExp(`^${expected.width} × ${expected.height}$`));
    }
    assert.match(await page.textContent(`${item('Solo/SHORT.ECG')} .message`), /Truncated: the file holds 300 of the 1024 pixels/);
    assert.strictEqual(await page.getAttribute(item('JUNK.ECG'), 'data-status'), 'not-ecg');
    assert.match(await page.textContent(`${item('JUNK.ECG')} .message`), /Not an ECG picture/);
    assert.strictEqual(await page.getAttribute(item('HUGE.ECG'), 'data-status'), 'too-large');
    assert.match(await page.textContent(`${item('HUGE.ECG')} .message`), /65535 × 65535 pixels: too large/);
    assert.strictEqual(await page.$$eval('#grid li', (items) => items.length), 8);
    assert.strictEqual(await page.$eval('#progress', (p) => [p.value, p.max].join('/')), '8/8');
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

    // One palette for all.
    await page.selectOption('#palette-choice', 'disk/Sub/Dog.ePL');
    await page.waitForFunction(() => document.body.dataset.doneMs !== undefined, null, { timeout: 30000 });
    const dogColours = model.coloursOf(disk.files['Sub/Dog.ePL']);
    assertPixels(await canvasPixels(page, `${item('CAT.ECG')} canvas`), model.expectedRgba(disk.files['CAT.ECG'], dogColours), 'CAT under one palette for all');
    assert.strictEqual(await page.textContent(`${item('Solo/LONE.ECG')} .palette`), 'Palette: disk/Sub/Dog.ePL');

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
  const disk = makeDisk(path.join(work, 'disk'));
  const server = await serve(pageFile);
  const browser = await chromium.launch({
    executablePath: findChromium(),
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  try {
    await checkPage(browser, `file://${pageFile}`, work, disk, true);
    await checkPage(browser, `http://127.0.0.1:${server.address().port}/`, work, disk, false);
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
});
