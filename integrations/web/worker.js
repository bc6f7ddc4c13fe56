// The page's worker: holds the dropped files and decodes on request, so the
// page stays responsive over a folder of thousands. Comes after ecg_core.js
// and palette_choice.js in one script (build_page.js joins them).
//   {type: 'init', wasm}                      the module's bytes
//   {type: 'files', pick, files: [{path, file}]}  the files of one pick or
//        drop, added to those held; a path held already now stands for the
//        new file
//   {type: 'decode', id, path, palette, fit}  one picture: `palette` is the
//        path of one palette for all, or null for the plug-in's search among
//        the files picked with the picture; `fit` the longest side of a
//        thumbnail, or 0 for every pixel.
// Each decode is answered with {type: 'picture', id, ...} (rgba transferred).
'use strict';

let core = null;
let ready = null;
const files = new Map();    // path -> {pick, file}
let indexes = new Map();    // pick -> the index of that pick's paths
const maxPixels = 1 << 26;  // 256 MiB of RGBA: beyond, the tab's memory runs out first

async function bytesOf(path) {
  return new Uint8Array(await files.get(path).file.arrayBuffer());
}

// Folders of different picks are not known to be one folder, so a picture
// is coloured only from files picked with it.
function indexPicks() {
  const byPick = new Map();
  for (const [path, { pick }] of files) {
    if (!byPick.has(pick)) byPick.set(pick, []);
    byPick.get(pick).push(path);
  }
  indexes = new Map([...byPick].map(([pick, paths]) => [pick, paletteChoice.indexPaths(paths)]));
}

// Every `step`-th pixel of every `step`-th row: a thumbnail that keeps the
// picture's own colours (no blend of neighbours).
function shrink(rgba, width, height, fit) {
  const step = Math.max(1, Math.ceil(Math.max(width, height) / fit));
  if (step === 1) return { rgba, width, height };
  const w = Math.ceil(width / step);
  const h = Math.ceil(height / step);
  const out = new Uint8ClampedArray(w * h * 4);
  const from = new Uint32Array(rgba.buffer);
  const to = new Uint32Array(out.buffer);
  for (let y = 0; y < h; y++) for (let x = 0; x < w; x++) to[y * w + x] = from[y * step * width + x * step];
  return { rgba: out, width: w, height: h };
}

async function decodeOne({ id, path, palette, fit }) {
  const index = indexes.get(files.get(path).pick);
  const candidates = palette !== null ? [palette] : paletteChoice.paletteCandidates(index, core.paletteNames, path);
  const bytes = await bytesOf(path);
  const candidateBytes = [];
  for (const candidate of candidates) candidateBytes.push(await bytesOf(candidate));
  const result = core.decode(bytes, candidateBytes, { maxPixels });
  const answer = {
    type: 'picture', id, path, status: result.status, size: bytes.length,
    width: result.width, height: result.height,
    palette: result.palette >= 0 ? candidates[result.palette] : null,
    paletteColours: result.palette >= 0 ? result.paletteColours : 0,
    triedPalettes: candidates,
  };
  // An empty companion is still a palette, so default.epl was not tried.
  const { companion } = core.paletteNames(path);
  answer.paletteIsCompanion = palette === null && answer.palette !== null && companion !== null && index.find(companion) === answer.palette;
  // A canvas cannot be 0 pixels wide or tall: such a tail is reported.
  if (result.status === 'decoded' && result.width * result.height === 0) answer.status = 'no-pixels';
  if (answer.status !== 'decoded') return postMessage(answer);
  const shown = fit > 0 ? shrink(result.rgba, result.width, result.height, fit) : { rgba: result.rgba, width: result.width, height: result.height };
  answer.rgba = shown.rgba;
  answer.shownWidth = shown.width;
  answer.shownHeight = shown.height;
  postMessage(answer, [shown.rgba.buffer]);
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
        for (const { path, file } of data.files) files.set(path, { pick: data.pick, file });
        indexPicks();
      } else if (data.type === 'decode') {
        await decodeOne(data);
      }
    } catch (error) {
      if (data.type === 'decode') {
        postMessage({ type: 'picture', id: data.id, path: data.path, status: 'unreadable', message: String(error && error.message || error) });
      }
    }
  });
};
