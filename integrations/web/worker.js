// The page's worker: holds the dropped files and decodes on request, so the
// page stays responsive over a folder of thousands. Comes after ecg_core.js
// in one script (build_page.js joins them).
//   {type: 'init', wasm}                      the module's bytes
//   {type: 'files', id, pick, files: [{path, file}], expand}  the files of
//        one pick or drop, added to those held; a path held already now
//        stands for the new file. With `expand`, an archive or a disk image
//        among them stands for the pictures and palettes it holds, as the
//        files ARCHIVE/INNER/NAME: it stays open, read in slices, and a
//        picture's pixels are read from it when drawn. Answered with
//        {type: 'files', id, paths, problems: [{path, message}]}: the paths
//        now held for the pick, and what could not be read inside its
//        containers.
//   {type: 'decode', id, path, palette, fit}  one picture: `palette` is the
//        path of one palette for all, or null for the core's search among
//        the files picked with the picture (in a container: the palette
//        beside it there); `fit` the longest side of a thumbnail, 0 for
//        every pixel, or -1 for what it is without its pixels.
//   {type: 'facts', id, paths, palette}      what each of those pictures is
//        (a decode with fit -1), answered with {type: 'facts', id, answers}
//   {type: 'recycle', buffer}                 a picture's RGBA block the page
//        has painted, handed back to take the next whole picture
// Each decode is answered with {type: 'picture', id, ...} (rgba transferred).
'use strict';

let core = null;
let ready = null;
const files = new Map();  // path -> {pick, file}, or {pick, container, picture} for a container's picture
const opened = new Map();  // the path of a container picked -> its open container
let retired = [];          // containers picked again, open while a picture of theirs is held
let picks = new Map();    // pick -> the listing of its files, the names the module may open
const maxPixels = 1 << 26;  // 256 MiB of RGBA: beyond, the tab's memory runs out first
const syncReader = new FileReaderSync();
// A whole picture's RGBA goes to the page in a block of its own; a block
// handed back is used again, as fresh pages of 64 MiB cost more than the
// copy into them.
let spare = null;

// Folders of different picks are not known to be one folder, so a picture
// is handed only the names of the files picked with it.
function listPicks() {
  const byPick = new Map();
  for (const [path, { pick, file }] of files) {
    if (!file) continue;  // a container's picture: its palette is the container's
    if (!byPick.has(pick)) byPick.set(pick, []);
    byPick.get(pick).push({ name: path, size: file.size, file });
  }
  for (const list of picks.values()) core.release(list);
  picks = new Map([...byPick].map(([pick, held]) => [pick, core.listing(held)]));
}

// The module asks for a palette's tail and its first 512 bytes, and for
// the same file again for the next picture of its folder: a small file is
// read whole, once, and kept (a read from a worker is a round trip to the
// browser); of a large one only the bytes asked for are read.
const smallFile = 64 * 1024;
const kept = new Map();  // File -> bytes, the most recently used last
const mostKept = 256;
function bytesKept(file) {
  let bytes = kept.get(file);
  if (bytes) kept.delete(file);
  else bytes = new Uint8Array(syncReader.readAsArrayBuffer(file));
  kept.set(file, bytes);
  if (kept.size > mostKept) kept.delete(kept.keys().next().value);
  return bytes;
}
const reader = (list) => (index, offset, count) => {
  const { file } = list.files[index];
  if (file.size <= smallFile) return bytesKept(file).subarray(offset, offset + count);
  return new Uint8Array(syncReader.readAsArrayBuffer(file.slice(offset, offset + count)));
};

// A container's bytes are read in slices of the dropped file, never whole
// (ecg_core.js's sliceReader).
const runReader = (file) => core.sliceReader(file, (blob) => new Uint8Array(syncReader.readAsArrayBuffer(blob)));

const isPictureName = (path) => /\.ecg$/i.test(path);
const isPaletteName = (path) => /\.epl$/i.test(path);

// The pictures and palettes a pick holds: a file that is neither by its
// name may be an archive or a disk image, which the module opens and walks;
// its palettes are then files of their own, each its bytes in a Blob, and
// its pictures entries read from it when drawn.
function expandContainers(picked, problems) {
  const held = [];
  for (const entry of picked) {
    let found = null;
    try {
      if (!isPictureName(entry.path) && !isPaletteName(entry.path)) {
        found = core.openContainer(entry.file.size, runReader(entry.file));
      }
    } catch (error) {
      found = { pictures: [], palettes: [], problems: [{ path: '', message: `could not be looked into: ${error && error.message || error}` }], close() {} };
    }
    // A container picked again under its path is closed once none of its
    // pictures is held (a picture the new one lacks stays in the grid).
    if (opened.has(entry.path)) retired.push(opened.get(entry.path));
    opened.delete(entry.path);
    if (found === null) {
      held.push(entry);
      continue;
    }
    if (found.handle !== undefined) opened.set(entry.path, found);
    for (const picture of found.pictures) {
      if (picture.facts.palette !== null) picture.facts.palette = `${entry.path}/${picture.facts.palette}`;
      picture.facts.tried = picture.facts.tried.map((tried) => `${entry.path}/${tried}`);
      held.push({ path: `${entry.path}/${picture.path}`, container: found, picture });
    }
    for (const { path, bytes } of found.palettes) held.push({ path: `${entry.path}/${path}`, file: new Blob([bytes]) });
    for (const { path, message } of found.problems) problems.push({ path: path ? `${entry.path}/${path}` : entry.path, message });
  }
  return held;
}

function addFiles({ id, pick, files: picked, expand }) {
  const problems = [];
  const held = expand ? expandContainers(picked, problems) : picked;
  for (const { path, file, container, picture } of held) files.set(path, file ? { pick, file } : { pick, container, picture });
  if (retired.length > 0) {
    const used = new Set([...files.values()].map((f) => f.container));
    for (const container of retired) if (!used.has(container)) container.close();
    retired = retired.filter((container) => used.has(container));
  }
  listPicks();
  paletteColours.clear();
  postMessage({ type: 'files', id, paths: [...files].filter(([, f]) => f.pick === pick).map(([path]) => path), problems });
}

// A palette for all, for a container's pictures: its colours, read once
// while the files stay as they are.
const paletteColours = new Map();  // path -> {colours, count} or null
function coloursOfPalette(path) {
  if (!paletteColours.has(path)) {
    const { file } = files.get(path);
    const list = core.listing([{ name: path, size: file.size, file }]);
    try {
      paletteColours.set(path, core.paletteOf(list, reader(list)));
    } finally {
      core.release(list);
    }
  }
  return paletteColours.get(path);
}
const greyRamp = Uint8Array.from({ length: 1024 }, (_, i) => (i % 4 === 3 ? 0 : i >> 2));

// A container's picture: what the walk found, and its pixels read from the
// container when asked for.
function decodeInContainer({ id, path, palette, fit }, { container, picture }) {
  const { facts } = picture;
  const forAll = palette !== null ? coloursOfPalette(palette) : null;
  // The page's bound on pixels, as for a dropped picture.
  const status = facts.status === 'decoded' && facts.width * facts.height > maxPixels ? 'too-large' : facts.status;
  const answer = {
    type: 'picture', id, path, status, size: facts.size, width: facts.width, height: facts.height,
    palette: palette !== null ? (forAll ? palette : null) : facts.palette,
    paletteColours: palette !== null ? (forAll ? forAll.count : 0) : facts.paletteColours,
    paletteIsCompanion: palette === null && facts.origin === 'companion',
    triedPalettes: palette !== null ? (forAll ? [] : [palette]) : facts.tried,
  };
  if (answer.palette !== null && answer.paletteColours < 256) answer.paletteWords = core.paletteWords(answer.paletteColours);
  if (answer.status !== 'decoded' || fit < 0) return [answer, []];
  const colours = palette !== null ? (forAll ? forAll.colours : greyRamp) : null;
  const into = fit === 0 ? spare : null;
  const result = core.decodePicture(container, picture, { colours, maxPixels, fit, into });
  if (result.rgba && result.rgba.buffer === into) spare = null;
  answer.status = result.status;
  if (result.status !== 'decoded') return [{ ...answer, message: result.message }, []];
  answer.rgba = result.rgba;
  answer.shownWidth = result.outputWidth;
  answer.shownHeight = result.outputHeight;
  return [answer, [result.rgba.buffer]];
}

// One picture's answer, and the blocks it transfers.
async function decodeOne(request) {
  const { id, path, palette, fit } = request;
  const held = files.get(path);
  if (held.container) return decodeInContainer(request, held);
  const { pick, file } = held;
  const bytes = new Uint8Array(await file.arrayBuffer());
  const chosen = palette !== null ? files.get(palette).file : null;
  const list = chosen ? core.listing([{ name: path, size: file.size, file }, { name: palette, size: chosen.size, file: chosen }]) : picks.get(pick);
  const pictureIndex = list.indexOf(path);
  const paletteForAll = chosen ? list.indexOf(palette) : -1;
  const into = fit === 0 ? spare : null;
  let result;
  try {
    result = core.decode(bytes, list, pictureIndex, reader(list), { paletteForAll, maxPixels, fit: Math.max(fit, 0), into, output: fit < 0 ? 'none' : 'rgba' });
  } finally {
    if (chosen) core.release(list);
  }
  if (result.rgba && result.rgba.buffer === into) spare = null;
  const answer = {
    type: 'picture', id, path, status: result.status, size: bytes.length,
    width: result.width, height: result.height,
    palette: result.palette >= 0 ? list.names[result.palette] : null,
    paletteColours: result.paletteColours,
    paletteIsCompanion: result.origin === 'companion',
    triedPalettes: result.tried.map((i) => list.names[i]),
  };
  if (answer.palette !== null && answer.paletteColours < 256) answer.paletteWords = core.paletteWords(answer.paletteColours);
  if (answer.status !== 'decoded' || fit < 0) return [answer, []];
  answer.rgba = result.rgba;
  answer.shownWidth = result.outputWidth;
  answer.shownHeight = result.outputHeight;
  return [answer, [result.rgba.buffer]];
}

// Requests are served one after the other, in the order they came; a
// failure answers its own request and leaves the queue going.
let queue = Promise.resolve();
onmessage = ({ data }) => {
  if (data.type === 'init') {
    ready = loadEcgCore(data.wasm).then((loaded) => { core = loaded; });
    return;
  }
  queue = queue.then(async () => {
    try {
      await ready;
      if (data.type === 'files') {
        addFiles(data);
      } else if (data.type === 'decode') {
        postMessage(...await decodeOne(data));
      } else if (data.type === 'facts') {
        // What many pictures are, without their pixels, in one answer: a
        // grid of 100,000 costs a few hundred round trips, not 100,000.
        const answers = [];
        for (const path of data.paths) {
          try {
            answers.push((await decodeOne({ id: data.id, path, palette: data.palette, fit: -1 }))[0]);
          } catch (error) {
            answers.push({ type: 'picture', id: data.id, path, status: 'unreadable', message: String(error && error.message || error) });
          }
        }
        postMessage({ type: 'facts', id: data.id, answers });
      } else if (data.type === 'recycle') {
        if (spare === null || data.buffer.byteLength > spare.byteLength) spare = data.buffer;
      }
    } catch (error) {
      if (data.type === 'files') postMessage({ type: 'files', id: data.id, paths: [], problems: [{ path: '', message: String(error && error.message || error) }] });
      if (data.type === 'facts') postMessage({ type: 'facts', id: data.id, answers: data.paths.map((path) => ({ path, status: 'unreadable', message: String(error && error.message || error) })) });
      if (data.type === 'decode') {
        postMessage({ type: 'picture', id: data.id, path: data.path, status: 'unreadable', message: String(error && error.message || error) });
      }
    }
  });
};
