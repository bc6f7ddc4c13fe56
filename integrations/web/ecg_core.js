// The page's (and the Node tests') hold on ecg_web.wasm: instantiates the
// bare module and decodes one picture per call. The module chooses the
// palette itself, by the core's search among the names it is handed, and
// asks for the bytes of the files it opens (the import ecg_file_read); this
// file only lays the names out, copies the picture in and the result out.
// It also opens an archive or a disk image and keeps it open (the module's
// ecg_container_* calls, which tell each item found through the import
// ecg_container_item), gives the items' names as text, and decodes a
// picture inside when it is drawn.
(function (root) {
  'use strict';

  const statuses = ['decoded', 'not-ecg', 'no-pixels', 'too-large', 'out-of-memory'];
  const origins = [null, 'companion', 'default', 'for-all'];
  const outputs = { rgba: 0, rows: 1, none: 2 };
  const mostTried = 4;
  // WebDecode in ecg_web.cpp: 32-bit fields, then 1024 colour bytes.
  const field = { status: 0, width: 4, height: 8, palette: 12, origin: 16, paletteColours: 20, tried: 24,
    delivered: 40, output: 44, outputWidth: 48, outputHeight: 52, colours: 56 };
  const resultSize = 56 + 1024;

  // ContainerKind in container.h; the names inside an X680x0 disk and an
  // LZH archive are Shift-JIS, those of the others UTF-8 where they are
  // valid UTF-8 (a ZIP of later collections may be either).
  const shiftJisKinds = new Set([0, 4]);  // Lzh, DiskImage
  const items = ['picture', 'refused', 'damaged', 'enter', 'leave', 'passed-over', 'palette', 'not-picture'];
  const utf8Strict = new TextDecoder('utf-8', { fatal: true });
  const shiftJis = new TextDecoder('shift_jis');
  function nameText(bytes, kind) {
    if (!shiftJisKinds.has(kind)) {
      try {
        return utf8Strict.decode(bytes);
      } catch {
        // not UTF-8: the X680x0's own
      }
    }
    return shiftJis.decode(bytes);
  }

  // A dropped file's bytes for a container, read in slices (file.slice,
  // each read by readSlice), never the file whole: an archive reader asks
  // for small blocks, and each read from a worker is a round trip to the
  // browser, so a slice read on from the last one is twice as long, up to
  // 4 MiB; a file that is no container costs a few small reads, one read
  // through costs few round trips, and a disk image's files, each reached
  // at its own place for its tail, cost a small slice each. Only the last
  // slice is kept.
  const firstSlice = 8 * 1024;
  const longestSlice = 4 * 1024 * 1024;
  function sliceReader(file, readSlice) {
    let run = { start: 0, bytes: new Uint8Array(0) };
    let length = firstSlice;
    return (index, offset, count) => {
      if (offset < run.start || offset + count > run.start + run.bytes.length) {
        const onwards = offset >= run.start && offset <= run.start + run.bytes.length;
        length = onwards ? Math.min(longestSlice, 2 * length) : firstSlice;
        // A read longer than a slice is answered in part; the module asks
        // again for the rest.
        const end = Math.min(file.size, offset + Math.min(Math.max(count, length), longestSlice));
        run = { start: offset, bytes: readSlice(file.slice(offset, end)) };
      }
      return run.bytes.subarray(offset - run.start, offset - run.start + count);
    };
  }

  // PictureFacts in ecg_expand.cpp: 32-bit fields, then 1024 colour bytes.
  const fact = { outer: 0, index: 4, status: 8, width: 12, height: 16, origin: 20, paletteColours: 24, sizeLow: 28, sizeHigh: 32, colours: 36 };

  async function loadEcgCore(wasmBytes) {
    let reading = null;  // the files of the call under way
    let found = null;    // the items of the container being walked
    const containers = new Map();  // handle -> {read, failed}: its file is -1 - handle
    const imports = {
      // Only a failed allocation inside the C++ runtime ends the module.
      wasi_snapshot_preview1: { proc_exit(code) { throw new Error(`the decoder stopped (${code})`); } },
      env: {
        emscripten_notify_memory_growth() {},
        ecg_file_read(index, offset, into, count) {
          // An exception would unwind the module's frames without closing
          // its stream: a failed read ends the file there, and the call is
          // then reported as failed.
          const source = index < 0 ? containers.get(-1 - index) : reading;
          let bytes;
          try {
            bytes = source.read(index, offset, count);
          } catch (error) {
            if (!source.failed) source.failed = { index, error };
            return 0;
          }
          // Never more than the room asked for, whatever the reader gave.
          bytes = bytes.subarray(0, count);
          new Uint8Array(x.memory.buffer).set(bytes, into);
          return bytes.length;
        },
        // Each item's name, bytes and facts are copied out at once: the
        // module's blocks are freed when the call goes on.
        ecg_container_item(event, kind, path, pathLength, data, length, facts) {
          const memory = new Uint8Array(x.memory.buffer);
          const item = { event: items[event], kind, path: memory.slice(path, path + pathLength),
            data: data === 0 ? new Uint8Array(0) : memory.slice(data, data + length) };
          if (facts !== 0) {
            const view = new DataView(x.memory.buffer, facts, fact.colours + 1024);
            const int = (name) => view.getInt32(fact[name], true);
            item.facts = {
              outer: int('outer'), index: int('index'), status: statuses[int('status')], width: int('width') >>> 0,
              height: int('height') >>> 0, origin: origins[int('origin')], paletteColours: int('paletteColours'),
              size: (int('sizeLow') >>> 0) + (int('sizeHigh') >>> 0) * 2 ** 32,
              colours: null,
            };
            // One copy of each palette's colours for all the pictures it
            // colours, not one a picture.
            const colours = memory.subarray(facts + fact.colours, facts + fact.colours + 1024);
            const last = found.colours;
            item.facts.colours = last && compareBytes(last, colours) === 0 ? last : (found.colours = colours.slice());
          }
          found.push(item);
        },
      },
    };
    const { instance } = await WebAssembly.instantiate(wasmBytes, imports);
    const x = instance.exports;
    x._initialize();
    const heap = () => new Uint8Array(x.memory.buffer);
    const encoder = new TextEncoder();
    const compareBytes = (x, y) => {
      for (let i = 0; i < x.length && i < y.length; i++) if (x[i] !== y[i]) return x[i] - y[i];
      return x.length - y.length;
    };

    function alloc(size) {
      const at = x.ecg_alloc(size);
      if (at === 0) throw new Error('out of memory in the decoder');
      return at;
    }

    // The names the module may open, laid out once for many calls: UTF-8,
    // each with its NUL, in byte order (the module finds a name by
    // halving), with each one's start and size. `files` is [{name, size}];
    // list.files holds them in that order, so file i of a call is
    // list.files[i], and list.indexOf(name) is i. The first decode places
    // the list in the module's memory (with its any-case order) for every
    // later one; release(list) gives that memory back.
    function listing(files) {
      const encoded = files.map((file) => ({ file, bytes: encoder.encode(file.name + '\0') }));
      encoded.sort((a, b) => compareBytes(a.bytes, b.bytes));
      const block = new Uint8Array(encoded.reduce((n, e) => n + e.bytes.length, 0));
      const starts = new Uint32Array(encoded.length);
      let at = 0;
      encoded.forEach((e, i) => {
        starts[i] = at;
        block.set(e.bytes, at);
        at += e.bytes.length;
      });
      const sorted = encoded.map((e) => e.file);
      const names = sorted.map((f) => f.name);
      const indices = new Map(names.map((name, i) => [name, i]));
      return { files: sorted, names, indexOf: (name) => (indices.has(name) ? indices.get(name) : -1),
        block, starts, sizes: Float64Array.from(sorted, (f) => f.size), placed: null };
    }

    function place(list) {
      if (list.placed) return list.placed;
      const blocks = [];
      const copy = (data) => {
        const at = alloc(data.byteLength);
        blocks.push(at);
        heap().set(new Uint8Array(data.buffer, data.byteOffset, data.byteLength), at);
        return at;
      };
      try {
        const names = copy(list.block);
        const starts = copy(list.starts);
        const sizes = alloc(list.sizes.byteLength + 8);
        blocks.push(sizes);
        const aligned = (sizes + 7) & ~7;
        new Float64Array(x.memory.buffer, aligned, list.sizes.length).set(list.sizes);
        const order = alloc(4 * list.sizes.length);
        blocks.push(order);
        x.ecg_case_order(names, starts, list.sizes.length, order);
        list.placed = { names, starts, sizes: aligned, order, blocks };
        return list.placed;
      } catch (error) {
        for (const at of blocks) x.ecg_release(at);
        throw error;
      }
    }

    function release(list) {
      if (!list.placed) return;
      for (const at of list.placed.blocks) x.ecg_release(at);
      list.placed = null;
    }

    // Decodes `bytes` (a Uint8Array), file `pictureIndex` of `list`
    // (listing()); `read(index, offset, count)` gives the bytes of
    // list.files[index] (a reader that throws makes the result
    // {status: 'unreadable', message} naming the file). `paletteForAll`: a listed file to colour every picture
    // from, or -1. `output`: 'rgba' (a thumbnail of at most `fit` pixels a
    // side when fit > 0), 'rows' (palette indices) or 'none'. The output is
    // copied out of the module's memory, into `into` (an ArrayBuffer) when
    // it is large enough (result.rgba or result.rows then views it), unless
    // `use` is given: it is then called with a view on the module's own
    // block, valid during the call.
    function decode(bytes, list, pictureIndex, read, { paletteForAll = -1, maxPixels = 1 << 26, output = 'rgba', fit = 0, use = null, into = null } = {}) {
      const blocks = [];
      const copyIn = (data) => {
        const at = alloc(data.byteLength);
        blocks.push(at);
        heap().set(new Uint8Array(data.buffer, data.byteOffset, data.byteLength), at);
        return at;
      };
      reading = { read };
      try {
        const picture = copyIn(bytes);
        const { names, starts, sizes, order } = place(list);
        const record = alloc(resultSize);
        blocks.push(record);
        x.ecg_decode(picture, bytes.length, names, starts, sizes, order, list.sizes.length, pictureIndex, paletteForAll,
          outputs[output], fit, maxPixels, record);
        const out = new DataView(x.memory.buffer, record, resultSize).getUint32(field.output, true);
        if (out !== 0) blocks.push(out);
        if (reading.failed) {
          const { index, error } = reading.failed;
          return { status: 'unreadable', message: `${list.names[index]}: ${error && error.message || error}` };
        }
        return resultOf(record, output, use, into);
      } finally {
        reading = null;
        for (const at of blocks) x.ecg_release(at);
      }
    }

    // What a decode wrote into the record at `record` (WebDecode), its
    // output copied out as decode() says.
    function resultOf(record, output, use, into) {
      const view = new DataView(x.memory.buffer, record, resultSize);
      const out = view.getUint32(field.output, true);
      const int = (name, k = 0) => view.getInt32(field[name] + 4 * k, true);
      const result = {
        status: statuses[int('status')], width: int('width'), height: int('height'),
        palette: int('palette'), origin: origins[int('origin')], paletteColours: int('paletteColours'),
        tried: [...Array(mostTried).keys()].map((k) => int('tried', k)).filter((i) => i >= 0),
        delivered: int('delivered') >>> 0,
        colours: heap().slice(record + field.colours, record + field.colours + 1024),
      };
      if (out !== 0) {
        result.outputWidth = int('outputWidth');
        result.outputHeight = int('outputHeight');
        const length = result.outputWidth * result.outputHeight * (output === 'rows' ? 1 : 4);
        if (use) return { ...result, used: use(heap().subarray(out, out + length)) };
        // The one copy out: a block of its own that a worker can transfer;
        // a block used before costs no fresh pages.
        const fits = into !== null && into.byteLength >= length;
        const copy = fits ? new Uint8Array(into, 0, length) : new Uint8Array(length);
        copy.set(heap().subarray(out, out + length));
        if (output === 'rows') result.rows = copy;
        else result.rgba = new Uint8ClampedArray(copy.buffer, 0, length);
      }
      return result;
    }

    // The colours palette file 0 of `list` gives: {colours (1024 bytes,
    // blue, green, red, 0), count}, or null when it is no palette.
    function paletteOf(list, read) {
      const table = alloc(1024);
      reading = { read };
      try {
        const { names, starts, sizes, order } = place(list);
        const count = x.ecg_palette(names, starts, sizes, order, list.sizes.length, 0, table);
        if (reading.failed || count < 0) return null;
        return { colours: heap().slice(table, table + 1024), count };
      } finally {
        reading = null;
        x.ecg_release(table);
      }
    }

    const textAt = (at) => {
      const memory = heap();
      let end = at;
      while (memory[end] !== 0) end++;
      return new TextDecoder().decode(memory.subarray(at, end));
    };
    const kindText = (kind) => textAt(x.ecg_container_kind_text(kind));
    // Every host's words after the name of a palette of fewer than 256
    // colours ("holds 3 of 256 colours; the rest are black").
    const words = new Map();
    const paletteWords = (colours) => {
      if (!words.has(colours)) words.set(colours, textAt(x.ecg_palette_words(colours)));
      return words.get(colours);
    };

    // Opens a file of `size` bytes, read through `read(index, offset,
    // count)` for as long as it stays open, when it is an archive or a disk
    // image, and walks it once: null when it is none, else {kind: its
    // kind's text, pictures: [{path, facts}], palettes: [{path, bytes}],
    // problems: [{path, message}]}, the paths within it as text ('/'
    // between folders, "" the container itself; a container inside it is a
    // folder of its name). Its pictures' pixels stay in it until
    // decodePicture; close() ends it.
    function openContainer(size, read) {
      const source = { read, failed: null };
      let handle = 0;
      while (containers.has(handle)) handle++;
      containers.set(handle, source);
      const failure = (kind) => ({ kind, pictures: [], palettes: [], problems: [{ path: '', message: `could not be read: ${source.failed.error && source.failed.error.message || source.failed.error}` }], close() {} });
      if (x.ecg_container_open(handle, size) < 0) {
        containers.delete(handle);
        return source.failed ? failure(null) : null;
      }
      found = [];
      try {
        const kind = x.ecg_container_walk(handle);
        if (source.failed) {
          closeHandle(handle);
          return failure(kindText(kind));
        }
        let open = true;
        return { handle, kind: kindText(kind), ...itemsOf(found, kind),
          close() { if (open) closeHandle(handle); open = false; } };
      } finally {
        found = null;
      }
    }

    function closeHandle(handle) {
      x.ecg_container_close(handle);
      containers.delete(handle);
    }

    // Decodes picture `picture` (one of container.pictures) as decode()
    // does a dropped file's, coloured by its palette in the container, or
    // by `colours` (1024 bytes) when given.
    function decodePicture(container, picture, { colours = null, maxPixels = 1 << 26, output = 'rgba', fit = 0, use = null, into = null } = {}) {
      const source = containers.get(container.handle);
      if (!source) throw new Error('the container is closed');
      source.failed = null;
      const blocks = [];
      try {
        const table = alloc(1024);
        blocks.push(table);
        heap().set(colours || picture.facts.colours, table);
        const record = alloc(resultSize);
        blocks.push(record);
        x.ecg_container_decode(container.handle, picture.facts.outer, picture.facts.index, table, outputs[output], fit, maxPixels, record);
        const out = new DataView(x.memory.buffer, record, resultSize).getUint32(field.output, true);
        if (out !== 0) blocks.push(out);
        if (source.failed) {
          const { error } = source.failed;
          return { status: 'unreadable', message: `${picture.path}: ${error && error.message || error}` };
        }
        return resultOf(record, output, use, into);
      } finally {
        for (const at of blocks) x.ecg_release(at);
      }
    }

    // The items in order, a container entered opening a folder until its
    // end. A picture's palette, and its colours, are told once for every
    // picture they colour.
    function itemsOf(told, outerKind) {
      const pictures = [];
      const palettes = [];
      const problems = [];
      const open = [{ prefix: '', kind: outerKind }];
      const tables = new Map();
      // The walk's words name entries in the container's own bytes, as its
      // paths are.
      for (const item of told) {
        const { prefix, kind } = open[open.length - 1];
        const path = prefix + nameText(item.path, kind);
        const words = () => nameText(item.data, kind);
        if (item.event === 'picture') {
          const facts = item.facts;
          facts.palette = facts.origin ? prefix + nameText(item.data, kind) : null;
          facts.tried = !facts.origin && item.data.length > 0 ? [prefix + nameText(item.data, kind)] : [];
          const key = facts.palette === null ? '' : facts.palette;
          if (tables.has(key) && compareBytes(tables.get(key), facts.colours) === 0) facts.colours = tables.get(key);
          else tables.set(key, facts.colours);
          pictures.push({ path, facts });
          item.facts = null;
        } else if (item.event === 'not-picture') {
          pictures.push({ path, facts: { status: 'not-ecg', outer: -1, index: -1, width: 0, height: 0, origin: null, paletteColours: 0, palette: null, tried: [], size: 0, colours: null } });
        } else if (item.event === 'palette') palettes.push({ path, bytes: item.data });
        else if (item.event === 'refused' || item.event === 'passed-over') problems.push({ path, message: words() });
        else if (item.event === 'damaged') problems.push({ path: prefix.replace(/\/$/, ''), message: words() });
        else if (item.event === 'enter') open.push({ prefix: `${path}/`, kind: item.kind });
        else if (item.event === 'leave') open.pop();
      }
      return { pictures, palettes, problems };
    }

    return { listing, release, decode, paletteOf, openContainer, decodePicture, paletteWords, sliceReader };
  }

  if (typeof module === 'object' && module.exports) module.exports = { loadEcgCore };
  else root.loadEcgCore = loadEcgCore;
})(typeof self !== 'undefined' ? self : globalThis);
