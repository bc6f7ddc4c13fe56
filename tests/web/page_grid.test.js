// The built page in headless Chromium with many pictures from one ZIP: the
// grid shows a page of cards at a time, draws the thumbnails in sight (each
// coloured by the palette the ZIP holds after the pictures) and gives up
// those scrolled far away, and the other pages show the rest; one palette
// for all, from inside the ZIP, colours them all; a ZIP picked again keeps
// drawing the picture the new one lacks.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');
const { zipSync } = require('fflate');
const model = require('./model.js');

const source = process.env.ECG_SOURCE_DIR || path.join(__dirname, '..', '..');
const pageFile = process.env.ECG_WEB_PAGE || path.join(source, 'build', 'wasm', 'ecgview.html');

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(folder, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error('no Chromium found: set CHROMIUM or put chromium on PATH');
}

const count = 900;
const name = (i) => `PICS/P${String(i).padStart(3, '0')}.ECG`;
const picture = (i) => model.picture(8, 6, (x, y) => x * 7 + y * 13 + i);

test('a grid of 901 pictures from one ZIP, a page of cards at a time', async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'ecg-web-grid-'));
  let browser = null;
  try {
    const entries = {};
    for (let i = 0; i < count; i++) entries[name(i)] = [picture(i), { level: 6 }];
    const palette = model.rawPalette(model.words(9));
    entries['PICS/DEFAULT.EPL'] = [palette, { level: 0 }];  // after every picture
    // Past the page's bound on pixels, as a dropped picture would be.
    entries['ZZZ/HUGE.ECG'] = [model.tail(65535, 65535, '.ECG'), { level: 0 }];
    const other = model.eelPalette(model.words(4), 16, 16);
    entries['MORE/OTHER.EPL'] = [other, { level: 0 }];
    fs.writeFileSync(path.join(work, 'MANY.ZIP'), zipSync(entries));
    const colours = model.coloursOf(palette);

    browser = await chromium.launch({ executablePath: findChromium(), args: ['--disable-gpu', '--no-first-run'] });
    const page = await (await browser.newContext({ viewport: { width: 1100, height: 820 } })).newPage();
    page.setDefaultTimeout(30000);
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(`file://${pageFile}`);
    await page.setInputFiles('#pick-files', path.join(work, 'MANY.ZIP'));
    await page.waitForFunction(() => document.body.dataset.doneMs !== undefined, null, { timeout: 60000 });

    const at = (i) => `#grid li[data-path="MANY.ZIP/${name(i)}"]`;
    const drawn = () => page.$$eval('#grid canvas', (all) => all.filter((c) => c.width > 0).length);
    const pixelsOf = (i) => page.$eval(`${at(i)} canvas`, (canvas) => {
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
      return { width: data.width, height: data.height, rgba: [...data.data] };
    });
    const expected = (i) => {
      const { width, height, rgba } = model.expectedRgba(picture(i), colours);
      return { width, height, rgba: [...rgba] };
    };
    const waitDrawn = (i) => page.waitForFunction((s) => { const c = document.querySelector(s); return c && c.width > 0; }, `${at(i)} canvas`);

    assert.strictEqual(await page.textContent('#pick-note'), 'Added 901 pictures to the grid. Each picture is coloured from the palettes picked with it.');
    assert.strictEqual(await page.$$eval('#grid li', (items) => items.length), 400);
    assert.strictEqual(await page.isVisible('#grid-pages'), true);
    assert.strictEqual(await page.textContent('#page-text'), 'Pictures 1–400 of 901');
    assert.strictEqual(await page.getAttribute(at(0), 'data-status'), 'decoded');
    assert.strictEqual(await page.textContent(`${at(0)} .palette`), 'Palette: MANY.ZIP/PICS/DEFAULT.EPL');
    assert.deepStrictEqual(await pixelsOf(0), expected(0));
    // Only the cards in sight (and near it) hold pixels.
    const inSight = await drawn();
    assert.ok(inSight > 0 && inSight < 200, `${inSight} thumbnails drawn of the page's 400`);

    // Scrolled to the page's end: its last card is drawn, the first given up.
    await page.$eval(at(399), (item) => item.scrollIntoView());
    await waitDrawn(399);
    assert.deepStrictEqual(await pixelsOf(399), expected(399));
    await page.waitForFunction((s) => document.querySelector(s).width === 0, `${at(0)} canvas`);
    assert.ok(await drawn() < 200);

    // The other pages: the rest, each card of the page shown made afresh.
    await page.click('#page-on');
    assert.strictEqual(await page.textContent('#page-text'), 'Pictures 401–800 of 901');
    assert.strictEqual(await page.$$eval('#grid li', (items) => items.length), 400);
    assert.strictEqual(await page.$(at(0)), null);
    await page.$eval(at(400), (item) => item.scrollIntoView());
    await waitDrawn(400);
    assert.deepStrictEqual(await pixelsOf(400), expected(400));
    await page.click('#page-on');
    assert.strictEqual(await page.textContent('#page-text'), 'Pictures 801–901 of 901');
    assert.strictEqual(await page.$$eval('#grid li', (items) => items.length), 101);
    const huge = '#grid li[data-path="MANY.ZIP/ZZZ/HUGE.ECG"]';
    assert.strictEqual(await page.getAttribute(huge, 'data-status'), 'too-large');
    assert.match(await page.textContent(`${huge} .message`), /^65535 × 65535 pixels: too large for a browser page/);
    assert.ok(await page.isDisabled('#page-on'));
    await page.$eval(at(899), (item) => item.scrollIntoView());
    await waitDrawn(899);
    assert.deepStrictEqual(await pixelsOf(899), expected(899));

    // One palette for all, from inside the ZIP: every card drawn again in it.
    const pass = await page.evaluate(() => Number(document.body.dataset.pass));
    await page.selectOption('#palette-choice', 'MANY.ZIP/MORE/OTHER.EPL');
    await page.waitForFunction((b) => Number(document.body.dataset.pass) > b && document.body.dataset.doneMs !== undefined, pass);
    await waitDrawn(899);
    assert.strictEqual(await page.textContent(`${at(899)} .palette`), 'Palette: MANY.ZIP/MORE/OTHER.EPL');
    const { width, height, rgba } = model.expectedRgba(picture(899), model.coloursOf(other));
    assert.deepStrictEqual(await pixelsOf(899), { width, height, rgba: [...rgba] });

    // A ZIP picked again under its name: the picture it holds again is
    // replaced, the one it lacks still drawn from the first.
    const first = { 'A.ECG': picture(1), 'B.ECG': picture(2) };
    const second = { 'A.ECG': picture(3) };
    for (const [folder, files] of [['one', first], ['two', second]]) {
      fs.mkdirSync(path.join(work, folder));
      fs.writeFileSync(path.join(work, folder, 'SAME.ZIP'), zipSync(Object.fromEntries(Object.entries(files).map(([n, b]) => [n, [b, { level: 6 }]]))));
    }
    const grey = (bytes) => {
      const { width, height, rgba } = model.expectedRgba(bytes, model.greyRamp);
      return { width, height, rgba: [...rgba] };
    };
    const same = (n) => `#grid li[data-path="SAME.ZIP/${n}"]`;
    const sameDrawn = async (n) => {
      await page.$eval(same(n), (item) => item.scrollIntoView());
      // Drawn, or named as bad: either ends the wait.
      await page.waitForFunction((s) => { const li = document.querySelector(s); const c = li.querySelector('canvas'); return li.dataset.status !== 'decoded' || (c && c.width > 0); }, same(n));
      assert.strictEqual(await page.getAttribute(same(n), 'data-status'), 'decoded', n);
      return page.$eval(`${same(n)} canvas`, (canvas) => {
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
        return { width: data.width, height: data.height, rgba: [...data.data] };
      });
    };
    await page.selectOption('#palette-choice', '');
    for (const folder of ['one', 'two']) {
      const before = await page.evaluate(() => Number(document.body.dataset.pass));
      await page.setInputFiles('#pick-files', path.join(work, folder, 'SAME.ZIP'));
      await page.waitForFunction((b) => Number(document.body.dataset.pass) > b && document.body.dataset.doneMs !== undefined, before);
    }
    assert.deepStrictEqual(await sameDrawn('A.ECG'), grey(second['A.ECG']));
    assert.deepStrictEqual(await sameDrawn('B.ECG'), grey(first['B.ECG']));
    assert.deepStrictEqual(errors, []);
  } finally {
    if (browser) await browser.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
});
