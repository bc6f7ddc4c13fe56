// The page: gathers the dropped or picked files, has the worker say what
// each picture is and draw the thumbnails in sight, shows the grid (a page
// of cards at a time) and the viewer, and writes PNGs (the canvas's own
// encoder) and the ZIP (fflate). Each pick or drop adds its files to those
// held; a picture takes its palette only from the files picked with it. An
// archive or a disk image picked is opened by the worker, and the
// pictures and palettes inside (ARCHIVE/INNER/NAME) then count as picked; what could not be read inside is listed under the note. For
// the tests and the bench the grid's items carry data-path and data-status,
// and <body> data-pass (counting the passes over the grid) and, once a pass
// knows every picture and has drawn the thumbnails in sight, data-done-ms:
// the time from its start.
'use strict';
(() => {
  const $ = (id) => document.getElementById(id);
  const thumbnailFit = 160;
  const maxPixelsText = '64 million';

  const wasm = Uint8Array.from(atob($('ecg-wasm').textContent.trim()), (c) => c.charCodeAt(0));
  const worker = new Worker(URL.createObjectURL(new Blob([$('worker-source').textContent], { type: 'text/javascript' })));
  worker.postMessage({ type: 'init', wasm: wasm.buffer }, [wasm.buffer]);

  let pictures = [];    // {path, item, answer}, in byte order of path
  let paletteFiles = [];  // paths of the dropped and added palettes
  const held = new Set();   // the paths of every pick, containers expanded
  const problems = new Map();  // path -> what could not be read there
  let picks = 0;          // picks and drops so far
  let generation = 0;     // answers for an earlier pass are dropped
  let nextId = 1;
  const waiting = new Map();  // request id -> resolve

  worker.onmessage = ({ data }) => {
    const resolve = waiting.get(data.id);
    waiting.delete(data.id);
    if (resolve) resolve(data);
  };
  // A worker that dies (out of memory) answers nothing more: every request
  // still waiting is answered with the reason, so the pass ends.
  worker.onerror = (event) => {
    const message = event.message || 'the decoder stopped';
    for (const [id, resolve] of waiting) resolve({ type: 'picture', id, status: 'unreadable', message, paths: [], problems: [{ path: '', message }] });
    waiting.clear();
  };

  function ask(message) {
    const id = nextId++;
    worker.postMessage({ ...message, id });
    return new Promise((resolve) => waiting.set(id, resolve));
  }

  const request = (path, fit) => ask({ type: 'decode', path, palette: $('palette-choice').value || null, fit });

  const baseName = (path) => path.slice(path.lastIndexOf('/') + 1);
  // Which files the grid lists and the palette menu offers, by their names;
  // which palette colours a picture is the module's choice.
  const isPictureName = (path) => /\.ecg$/i.test(path);
  const isPaletteName = (path) => /\.epl$/i.test(path);
  const utf8 = new TextEncoder();
  const compareBytes = (x, y) => {
    for (let i = 0; i < x.length && i < y.length; i++) if (x[i] !== y[i]) return x[i] - y[i];
    return x.length - y.length;
  };
  // `values` sorted by the UTF-8 bytes of keyOf(value), each key encoded
  // once (not once a comparison, which costs more than the sort itself in
  // a grid of 100,000).
  const inByteOrder = (values, keyOf = (v) => v) => values.map((value) => ({ value, key: utf8.encode(keyOf(value)) }))
    .sort((a, b) => compareBytes(a.key, b.key)).map(({ value }) => value);

  function progress(done, total, text) {
    $('progress').max = Math.max(total, 1);
    $('progress').value = done;
    $('progress-text').textContent = text;
  }

  // ---- gathering files -----------------------------------------------
  function readEntries(reader) {
    return new Promise((resolve, reject) => reader.readEntries(resolve, reject));
  }

  async function filesOfEntry(entry, into) {
    if (entry.isFile) {
      const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
      into.push({ path: entry.fullPath.replace(/^\//, ''), file });
    } else if (entry.isDirectory) {
      const reader = entry.createReader();
      // A folder's entries come in batches until an empty one.
      for (let batch = await readEntries(reader); batch.length > 0; batch = await readEntries(reader)) {
        for (const child of batch) await filesOfEntry(child, into);
      }
    }
  }

  async function filesOfDrop(dataTransfer) {
    const entries = [...dataTransfer.items].map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry()).filter(Boolean);
    if (entries.length === 0) return [...dataTransfer.files].map((file) => ({ path: file.name, file }));
    const found = [];
    for (const entry of entries) await filesOfEntry(entry, found);
    return found;
  }

  const filesOfInput = (input) => [...input.files].map((file) => ({ path: file.webkitRelativePath || file.name, file }));

  // ---- the grid ---------------------------------------------------------
  function paletteText(answer) {
    if (answer.palette !== null) return document.createTextNode(`Palette: ${answer.palette}`);
    const mark = document.createElement('span');
    mark.className = 'mark';
    const tried = answer.triedPalettes.length ? ` (${answer.triedPalettes.join(', ')}: not a palette)` : '';
    mark.textContent = `No palette${tried}: grey ramp`;
    return mark;
  }

  function badMessage(answer) {
    switch (answer.status) {
      case 'not-ecg': return 'Not an ECG picture: it has no "EEL .ECG" tail.';
      case 'no-pixels': return `An ECG picture with no pixels: its tail says ${answer.width} × ${answer.height}.`;
      case 'out-of-memory': return `${answer.width} × ${answer.height} pixels: more than the decoder's memory holds now.`;
      case 'too-large': return `${answer.width} × ${answer.height} pixels: too large for a browser page (more than ${maxPixelsText} pixels).`;
      default: return `Could not be read: ${answer.message || answer.status}.`;
    }
  }

  function span(className, text) {
    const element = document.createElement('span');
    element.className = className;
    element.textContent = text;
    return element;
  }

  // What a short file shows, by the decode's rule: its bytes from the start,
  // so the 32 tail bytes become the pixels right after the data, then
  // colour 0 for the pixels still missing.
  function truncatedText(answer) {
    const pixels = answer.width * answer.height;
    const held = Math.max(0, answer.size - 32);
    const fromTail = Math.min(32, pixels - held);
    const zeros = pixels - held - fromTail;
    const rest = zeros > 0 ? `the next ${fromTail} show the tail's bytes and the last ${zeros} colour 0` : `the last ${fromTail} show the tail's bytes`;
    return `Truncated: the file holds ${held} of the ${pixels} pixels; ${rest}.`;
  }

  // A palette of fewer than 256 colours leaves the rest black; the words
  // are every host's (the module's).
  function shortPaletteText(answer) {
    if (answer.paletteColours >= 256 || !answer.paletteWords) return null;
    return `${answer.palette} ${answer.paletteWords}.`;
  }

  // The grid shows one page of cards at a time, so that its elements are
  // those of a page, however many pictures were picked; every picture's
  // answer is kept, and a page's cards are made when it is shown.
  const pageSize = 400;
  let firstShown = 0;
  function showGridPage(first) {
    firstShown = Math.max(0, Math.min(first, Math.floor(Math.max(0, pictures.length - 1) / pageSize) * pageSize));
    const last = Math.min(pictures.length, firstShown + pageSize);
    for (const picture of pictures) {
      if (picture.item) seen.unobserve(picture.item);
      picture.item = null;
      picture.drawn = false;
    }
    const items = [];
    for (let i = firstShown; i < last; i++) {
      const picture = pictures[i];
      const item = document.createElement('li');
      item.dataset.path = picture.path;
      item.dataset.status = 'waiting';
      item.append(span('name', picture.path));
      picture.item = item;
      byItem.set(item, picture);
      if (picture.answer) showAnswer(picture, picture.answer);
      items.push(item);
    }
    $('grid').replaceChildren(...items);
    $('grid-pages').hidden = pictures.length <= pageSize;
    $('page-text').textContent = `Pictures ${firstShown + 1}–${last} of ${pictures.length}`;
    $('page-back').disabled = firstShown === 0;
    $('page-on').disabled = last >= pictures.length;
  }

  function showBad(picture, answer) {
    const { item } = picture;
    item.classList.add('bad');
    item.replaceChildren();
    const card = document.createElement('div');
    card.className = 'card';
    card.append(span('name', picture.path), span('message', badMessage(answer)));
    item.append(card);
  }

  // A picture's card from what it is; its thumbnail is drawn while it is
  // on screen or near it (drawWhenSeen), and given up when it is far, so
  // the grid holds the pixels of what can be seen, not of every picture.
  function showAnswer(picture, answer) {
    picture.answer = answer;
    picture.drawn = false;
    const { item } = picture;
    if (!item) return;  // on another page of the grid
    item.dataset.status = answer.status;
    item.classList.remove('bad');
    delete item.dataset.truncated;
    if (answer.status !== 'decoded') {
      seen.unobserve(item);
      return showBad(picture, answer);
    }
    const canvas = document.createElement('canvas');
    canvas.width = 0;
    canvas.height = 0;
    const card = document.createElement('button');
    card.type = 'button';
    card.className = 'card';
    card.setAttribute('aria-label', `Open ${picture.path}`);
    const palette = span('palette', '');
    palette.append(paletteText(answer));
    card.append(canvas, span('name', picture.path), span('size', `${answer.width} × ${answer.height}`), palette);
    const shortPalette = answer.palette !== null ? shortPaletteText(answer) : null;
    if (shortPalette) card.append(span('message palette-warning', shortPalette));
    if (Math.max(0, answer.size - 32) < answer.width * answer.height) {
      card.append(span('message truncated', truncatedText(answer)));
      item.dataset.truncated = 'true';
    }
    card.addEventListener('click', () => openViewer(picture));
    item.replaceChildren(card);
    // Observed afresh, so a card in sight already is told again.
    seen.unobserve(item);
    seen.observe(item);
  }

  // The thumbnails of the cards in sight, each asked for once while it
  // stays near; the pass's end waits for those asked for.
  const byItem = new WeakMap();  // item -> picture
  const drawing = new Set();
  function drawThumbnail(picture) {
    const mine = generation;
    picture.drawn = true;
    const asked = request(picture.path, thumbnailFit).then((answer) => {
      drawing.delete(asked);
      if (mine !== generation || !picture.drawn || !picture.answer || !picture.item) return;
      if (answer.status !== 'decoded') {
        picture.answer = answer;
        picture.item.dataset.status = answer.status;
        return showBad(picture, answer);
      }
      const canvas = picture.item.querySelector('canvas');
      canvas.width = answer.shownWidth;
      canvas.height = answer.shownHeight;
      canvas.getContext('2d').putImageData(new ImageData(answer.rgba, answer.shownWidth, answer.shownHeight), 0, 0);
    });
    drawing.add(asked);
  }
  const seen = new IntersectionObserver((entries) => {
    for (const { target, isIntersecting } of entries) {
      const picture = byItem.get(target);
      if (!picture || !picture.answer || picture.answer.status !== 'decoded') continue;
      if (isIntersecting && !picture.drawn) drawThumbnail(picture);
      else if (!isIntersecting && picture.drawn) {
        picture.drawn = false;
        const canvas = target.querySelector('canvas');
        canvas.width = 0;
        canvas.height = 0;
      }
    }
  }, { rootMargin: '1200px 0px' });

  const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));

  // Every picture gets its answer, one failing to show included, so the
  // progress always reaches its end; then the thumbnails in sight.
  async function decodeAll(started) {
    const mine = ++generation;
    document.body.dataset.pass = String(mine);
    delete document.body.dataset.doneMs;
    $('download-zip').disabled = true;
    const shown = pictures.slice();
    const total = shown.length;
    progress(0, total, `0 of ${total} pictures`);
    const palette = $('palette-choice').value || null;
    const batch = 512;
    const batches = [];
    for (let at = 0; at < total; at += batch) {
      batches.push(ask({ type: 'facts', palette, paths: shown.slice(at, at + batch).map((picture) => picture.path) }));
    }
    let answers = [];
    let stopped = null;
    for (let i = 0; i < total; i++) {
      if (i % batch === 0) ({ answers = [], message: stopped = null } = await batches[i / batch]);
      // A worker gone answers a batch with its reason alone.
      const answer = answers[i % batch] || { status: 'unreadable', message: stopped || 'no answer' };
      if (mine !== generation) return;
      try {
        showAnswer(shown[i], answer);
      } catch (error) {
        shown[i].answer = { status: 'unreadable', message: String(error && error.message || error) };
        if (shown[i].item) {
          shown[i].item.dataset.status = 'unreadable';
          showBad(shown[i], shown[i].answer);
        }
      }
      if ((i & 255) === 255 || i + 1 === total) progress(i + 1, total, `${i + 1} of ${total} pictures`);
    }
    // The cards in sight are told after a layout, then drawn.
    await frame();
    await frame();
    while (drawing.size > 0) await Promise.all([...drawing]);
    if (mine !== generation) return;
    document.body.dataset.doneMs = String(Math.round(performance.now() - started));
    $('download-zip').disabled = !shown.some((p) => p.answer.status === 'decoded');
  }

  function fillPaletteChoice() {
    const select = $('palette-choice');
    const chosen = select.value;
    select.replaceChildren(select.options[0]);
    for (const path of paletteFiles) select.add(new Option(path, path));
    select.value = paletteFiles.includes(chosen) ? chosen : '';
  }

  // What could not be read inside the archives and disk images picked,
  // each under its path, in byte order; a path picked again takes its new
  // answer.
  function showProblems(pickPaths, found) {
    for (const path of problems.keys()) {
      if (pickPaths.some((picked) => path === picked || path.startsWith(`${picked}/`))) problems.delete(path);
    }
    for (const { path, message } of found) problems.set(path, message);
    const items = inByteOrder([...problems], ([path]) => path).map(([path, message]) => {
      const item = document.createElement('li');
      item.dataset.path = path;
      item.append(span('name', path), document.createTextNode(': '), span('message', message));
      return item;
    });
    $('problems').replaceChildren(...items);
    $('problems-box').hidden = items.length === 0;
  }

  // Hands the worker one pick's files, containers among them expanded
  // unless `expand` is false; a path held already is replaced. Resolves
  // with the paths the pick now holds.
  async function addPick(picked, expand) {
    const pick = ++picks;
    const answer = await ask({ type: 'files', pick, files: picked, expand });
    for (const path of answer.paths) held.add(path);
    // A failure of the whole pick (the worker gone) has no path of its own.
    showProblems(picked.map(({ path }) => path), answer.problems.map(({ path, message }) => ({ path: path || '(the pick)', message })));
    paletteFiles = inByteOrder([...held].filter((path) => isPaletteName(path) || path.startsWith('(added) ')));
    fillPaletteChoice();
    return answer;
  }

  // A pick adds its pictures to the grid; one whose path is there already
  // takes that entry's place, and the note says so.
  async function useFiles(picked, started) {
    // Archives and disk images are looked into before any picture is known.
    progress(0, 1, 'Reading the files picked…');
    const answer = await addPick(picked, true);
    const shown = new Map(pictures.map((picture) => [picture.path, picture]));
    let added = 0, replaced = 0;
    for (const path of answer.paths.filter(isPictureName)) {
      if (shown.has(path)) {
        replaced++;
        continue;
      }
      shown.set(path, { path, item: null, answer: null, drawn: false });
      added++;
    }
    pictures = inByteOrder([...shown.values()], (picture) => picture.path);
    showGridPage(firstShown);
    const again = replaced > 0 ? `; ${replaced} already in the grid ${replaced === 1 ? 'was' : 'were'} replaced by the file${replaced === 1 ? '' : 's'} of the same name just picked` : '';
    const unread = answer.problems.length > 0 ? ' What could not be read inside archives and disk images is listed below.' : '';
    $('pick-note').textContent = `Added ${added} picture${added === 1 ? '' : 's'} to the grid${again}. Each picture is coloured from the palettes picked with it.${unread}`;
    decodeAll(started);
  }

  $('page-back').addEventListener('click', () => showGridPage(firstShown - pageSize));
  $('page-on').addEventListener('click', () => showGridPage(firstShown + pageSize));

  const drop = $('drop');
  for (const type of ['dragenter', 'dragover']) drop.addEventListener(type, (event) => { event.preventDefault(); drop.classList.add('over'); });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', async (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    const started = performance.now();
    useFiles(await filesOfDrop(event.dataTransfer), started);
  });
  // Dropped anywhere else, a file would replace the page.
  for (const type of ['dragover', 'drop']) window.addEventListener(type, (event) => event.preventDefault());
  for (const id of ['pick-files', 'pick-folder']) {
    $(id).addEventListener('change', (event) => useFiles(filesOfInput(event.target), performance.now()));
  }
  $('pick-palette').addEventListener('change', (event) => {
    const file = event.target.files[0];
    if (!file) return;
    const path = `(added) ${file.name}`;
    const started = performance.now();
    addPick([{ path, file }], false).then(() => {
      $('palette-choice').value = path;
      decodeAll(started);
    });
  });
  $('palette-choice').addEventListener('change', () => decodeAll(performance.now()));

  // ---- the viewer and the downloads ---------------------------------
  let shown = null;

  function applyViewSize() {
    if (!shown) return;
    const canvas = $('viewer-canvas');
    const zoom = Number($('zoom').value);
    const height = shown.height * zoom;
    const width = $('wide').checked ? height * 4 / 3 : shown.width * zoom;
    canvas.style.width = `${width}px`;
    canvas.style.height = `${height}px`;
  }

  // The canvas keeps its own copy, so the block goes back to the worker
  // for the next whole picture.
  function paint(canvas, answer) {
    canvas.width = answer.width;
    canvas.height = answer.height;
    canvas.getContext('2d').putImageData(new ImageData(answer.rgba, answer.width, answer.height), 0, 0);
    worker.postMessage({ type: 'recycle', buffer: answer.rgba.buffer }, [answer.rgba.buffer]);
  }

  async function openViewer(picture) {
    const answer = await request(picture.path, 0);
    if (answer.status !== 'decoded') return;
    shown = { path: picture.path, width: answer.width, height: answer.height };
    paint($('viewer-canvas'), answer);
    $('viewer-title').textContent = `${picture.path} (${answer.width} × ${answer.height})`;
    applyViewSize();
    $('viewer').showModal();
  }

  const pngName = (path) => path.replace(/\.ecg$/i, '') + '.png';
  const pngOf = (canvas) => new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));

  function save(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  $('zoom').addEventListener('change', applyViewSize);
  $('wide').addEventListener('change', applyViewSize);
  $('close-viewer').addEventListener('click', () => $('viewer').close());
  $('download-png').addEventListener('click', async () => save(await pngOf($('viewer-canvas')), baseName(pngName(shown.path))));

  // One picture at a time through one canvas, so the ZIP's memory is the
  // PNGs, not every picture's pixels at once.
  $('download-zip').addEventListener('click', async () => {
    const button = $('download-zip');
    button.disabled = true;
    const good = pictures.filter((p) => p.answer && p.answer.status === 'decoded');
    const canvas = document.createElement('canvas');
    const entries = {};
    for (let i = 0; i < good.length; i++) {
      progress(i, good.length, `ZIP: ${i} of ${good.length} PNGs`);
      const answer = await request(good[i].path, 0);
      if (answer.status !== 'decoded') continue;
      paint(canvas, answer);
      // PNG is compressed already: stored, not deflated again.
      entries[pngName(good[i].path)] = [new Uint8Array(await (await pngOf(canvas)).arrayBuffer()), { level: 0 }];
    }
    progress(good.length, good.length, `ZIP: ${good.length} PNGs`);
    save(new Blob([fflate.zipSync(entries)], { type: 'application/zip' }), 'ecg-pictures.zip');
    button.disabled = false;
  });
})();
