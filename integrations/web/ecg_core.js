// The page's (and the Node tests') hold on ecg_web.wasm: instantiates the
// bare module and decodes one picture from its bytes, coloured by the first
// of its palette candidates that is a palette, else by the grey ramp. The
// decode itself is the project's core; this file only copies bytes in and
// out of the module's memory.
(function (root) {
  'use strict';

  async function loadEcgCore(wasmBytes) {
    const imports = { env: { emscripten_notify_memory_growth() {} } };
    const { instance } = await WebAssembly.instantiate(wasmBytes, imports);
    const x = instance.exports;
    x._initialize();
    const heap = () => new Uint8Array(x.memory.buffer);
    const encoder = new TextEncoder();
    const decoder = new TextDecoder();

    function copyIn(bytes) {
      const at = x.ecg_alloc(bytes.length);
      if (at === 0) throw new Error('out of memory in the decoder');
      heap().set(bytes, at);
      return at;
    }

    // The plug-in's two palette names for a picture path: the companion and
    // the folder's default.epl (null where a name would not fit).
    function paletteNames(picturePath) {
      const at = copyIn(encoder.encode(picturePath + '\0'));
      const made = x.ecg_palette_names(at);
      x.ecg_release(at);
      const name = (which) => {
        const start = x.ecg_name(which);
        const bytes = heap();
        let end = start;
        while (bytes[end] !== 0) end++;
        return decoder.decode(bytes.subarray(start, end));
      };
      return { companion: made & 1 ? name(0) : null, fallback: made & 2 ? name(1) : null };
    }

    // Decodes `bytes` (a Uint8Array). `candidates`: the palette files' bytes
    // in the order the plug-in tries them; `paletteColours` says how many of
    // its 256 colours the one taken supplied. Pictures of more than maxPixels
    // are reported, not decoded. `output`: 'rows' (palette indices), 'rgba',
    // or 'none'.
    function decode(bytes, candidates, { maxPixels = 1 << 26, output = 'rgba' } = {}) {
      const at = copyIn(bytes);
      try {
        if (x.ecg_open(at, bytes.length) !== 0) return { status: 'not-ecg' };
        const result = { status: 'decoded', width: x.ecg_width(), height: x.ecg_height(), palette: -1 };
        for (let i = 0; i < candidates.length && result.palette < 0; i++) {
          const p = copyIn(candidates[i]);
          if (x.ecg_take_palette(p, candidates[i].length) === 1) {
            result.palette = i;
            result.paletteColours = x.ecg_palette_colours(p, candidates[i].length);
          }
          x.ecg_release(p);
        }
        result.colours = heap().slice(x.ecg_colours(), x.ecg_colours() + 1024);
        const pixels = result.width * result.height;
        if (pixels > maxPixels) return { ...result, status: 'too-large' };
        if (output === 'none') return result;
        const rows = x.ecg_alloc(pixels);
        if (rows === 0) return { ...result, status: 'too-large' };
        try {
          result.delivered = x.ecg_rows(at, bytes.length, rows);
          if (output === 'rows') {
            result.rows = heap().slice(rows, rows + pixels);
            return result;
          }
          const rgba = x.ecg_alloc(pixels * 4);
          if (rgba === 0) return { ...result, status: 'too-large' };
          x.ecg_rgba(rows, pixels, rgba);
          result.rgba = new Uint8ClampedArray(heap().slice(rgba, rgba + pixels * 4).buffer);
          x.ecg_release(rgba);
          return result;
        } finally {
          x.ecg_release(rows);
        }
      } finally {
        x.ecg_release(at);
      }
    }

    return { paletteNames, decode };
  }

  if (typeof module === 'object' && module.exports) module.exports = { loadEcgCore };
  else root.loadEcgCore = loadEcgCore;
})(typeof self !== 'undefined' ? self : globalThis);
