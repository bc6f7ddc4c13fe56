// The test's own reading of the formats, written from the file layout and
// not from src/ or integrations/web: the files the page test drops, and the
// colours each pixel must show. Also a small PNG reader, for the page's
// downloads.
'use strict';
const zlib = require('zlib');

function tail(width, height, type) {
  const bytes = Buffer.alloc(32);
  bytes.writeUInt16BE(width, 4);
  bytes.writeUInt16BE(height, 6);
  bytes.write(`EEL ${type}`, 16, 'latin1');
  return bytes;
}

// A picture whose index at (x, y) is pattern(x, y).
function picture(width, height, pattern) {
  const pixels = Buffer.alloc(width * height);
  for (let y = 0; y < height; y++) for (let x = 0; x < width; x++) pixels[y * width + x] = pattern(x, y) & 255;
  return Buffer.concat([pixels, tail(width, height, '.ECG')]);
}

const wordBytes = (words) => Buffer.from(words.flatMap((w) => [w >> 8, w & 255]));
const eelPalette = (words, width, height) => Buffer.concat([wordBytes(words), tail(width, height, '.EPL')]);
const rawPalette = (words) => wordBytes(words);

// Colour words that differ in every channel from index to index.
const words = (seed) => [...Array(256).keys()].map((i) => (i * 2654435761 + seed * 40503) >>> 7 & 0xFFFF);

// A palette file's 256 colours as [r, g, b]: an EEL palette's width x height
// words (at most 256), else the first 256 words; missing words are black.
function coloursOf(file) {
  const isEel = file.length >= 32 && file.toString('latin1', file.length - 16, file.length - 8).toLowerCase() === 'eel .epl';
  const count = isEel ? Math.min(256, file.readUInt16BE(file.length - 28) * file.readUInt16BE(file.length - 26)) : 256;
  const widen = (c) => (c << 3) | (c >> 2);
  return [...Array(256).keys()].map((i) => {
    const word = i < count && 2 * i + 1 < file.length ? file.readUInt16BE(2 * i) : 0;
    return [widen(word >> 6 & 31), widen(word >> 11 & 31), widen(word >> 1 & 31)];
  });
}

const greyRamp = [...Array(256).keys()].map((i) => [i, i, i]);

// The RGBA a picture file must show: its first width x height bytes, tail
// bytes included when the file is short, then index 0.
function expectedRgba(file, colours) {
  const width = file.readUInt16BE(file.length - 28);
  const height = file.readUInt16BE(file.length - 26);
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; i++) {
    const [r, g, b] = colours[i < file.length ? file[i] : 0];
    rgba.set([r, g, b, 255], 4 * i);
  }
  return { width, height, rgba };
}

// 8-bit RGBA or RGB PNGs, all five filters.
function readPng(png) {
  if (png.toString('latin1', 1, 4) !== 'PNG') throw new Error('not a PNG');
  let at = 8;
  let width = 0, height = 0, channels = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 6 && body[9] !== 2)) throw new Error(`PNG of depth ${body[8]}, colour type ${body[9]}`);
      channels = body[9] === 6 ? 4 : 3;
    }
    if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      const p = a + b - c;
      const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
      line[i] = (line[i] + [0, a, b, (a + b) >> 1, paeth][filter]) & 255;
    }
    for (let x = 0; x < width; x++) {
      for (let k = 0; k < 3; k++) out[4 * (y * width + x) + k] = line[x * channels + k];
      out[4 * (y * width + x) + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    previous = line;
  }
  return { width, height, rgba: out };
}

module.exports = { tail, picture, eelPalette, rawPalette, words, coloursOf, greyRamp, expectedRgba, readPng };
