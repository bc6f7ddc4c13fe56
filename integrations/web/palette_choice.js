// Which dropped files colour a picture, by the plug-in's rules: its two
// candidate names (the companion, then default.epl in that folder, as the
// core builds them: names(path) -> {companion, fallback}), each found among
// the dropped files as the Linux builds find a file: that exact path, else
// the first file of the same folder whose name matches ignoring ASCII case,
// in byte order. The folder part must match exactly, as on disk.
(function (root) {
  'use strict';

  const foldAscii = (text) => text.replace(/[A-Z]/g, (c) => c.toLowerCase());
  const utf8 = new TextEncoder();

  function byteOrder(a, b) {
    const x = utf8.encode(a);
    const y = utf8.encode(b);
    for (let i = 0; i < x.length && i < y.length; i++) if (x[i] !== y[i]) return x[i] - y[i];
    return x.length - y.length;
  }

  function foldedKey(path) {
    const slash = path.lastIndexOf('/');
    return path.slice(0, slash + 1) + foldAscii(path.slice(slash + 1));
  }

  // An index of the dropped paths, for one lookup per candidate name.
  function indexPaths(paths) {
    const exact = new Set(paths);
    const folded = new Map();
    for (const path of [...paths].sort(byteOrder)) {
      const key = foldedKey(path);
      if (!folded.has(key)) folded.set(key, path);
    }
    return { find: (name) => (exact.has(name) ? name : folded.get(foldedKey(name)) ?? null) };
  }

  // The dropped paths to try for `picturePath`, in order, without repeats.
  function paletteCandidates(index, names, picturePath) {
    const { companion, fallback } = names(picturePath);
    const found = [];
    for (const name of [companion, fallback]) {
      const path = name === null ? null : index.find(name);
      if (path !== null && !found.includes(path)) found.push(path);
    }
    return found;
  }

  const isPictureName = (path) => /\.ecg$/i.test(path);
  const isPaletteName = (path) => /\.epl$/i.test(path);

  const api = { indexPaths, paletteCandidates, isPictureName, isPaletteName, byteOrder };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.paletteChoice = api;
})(typeof self !== 'undefined' ? self : globalThis);
