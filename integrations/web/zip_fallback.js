// ZIP archives read in the worker with fflate (already in the page for the
// download), for as long as the module is built without an archive
// library: a file that the module takes for no container and that starts
// as a ZIP does is read whole, and its pictures and palettes come out as
// the module's would (the same names, the same refusals); a disk image
// inside is expanded by the module, one level, as the module enters it.
// What fflate cannot tell: a deflated entry that holds less than it claims
// reads as zeros past its end, and a damaged archive is named whole.
// Comes after ecg_core.js and fflate in the worker's script.
'use strict';

const zipKind = 1;  // ContainerKind::Zip
// A picture's 2^30 pixels and its tail: no entry needs to expand further.
const mostEntryBytes = 2 ** 30 + 32;
// A container inside is held whole to be entered, up to this.
const mostNestedBytes = 64 * 2 ** 20;
// The page's memory: a larger archive is named, not read.
const mostZipBytes = 2 ** 30;

const isZip = (head) => head[0] === 0x50 && head[1] === 0x4b && ((head[2] === 3 && head[3] === 4) || (head[2] === 5 && head[3] === 6));

// fflate gives a name flagged UTF-8 as text, any other as its bytes one
// Latin-1 character each: those are the X680x0's (Shift-JIS) unless they
// are UTF-8 all the same.
function zipNameText(name, core) {
  if ([...name].some((c) => c.charCodeAt(0) > 0xff)) return name;
  return core.nameText(Uint8Array.from(name, (c) => c.charCodeAt(0)), zipKind);
}

// The entry's path made safe as the module makes it: "" and "." parts
// dropped; a ".." part, a leading '/' or a drive letter refuses it.
function safeZipPath(text) {
  const parts = text.split('/');
  if (text.startsWith('/') || /^[A-Za-z]:/.test(text) || parts.includes('..')) return null;
  return parts.filter((part) => part !== '' && part !== '.').join('/');
}

// The module's answer for `file` when it is a ZIP archive, else null.
function expandZipHere(file, core, isWanted) {
  if (file.size < 4 || !isZip(new Uint8Array(syncReader.readAsArrayBuffer(file.slice(0, 4))))) return null;
  const kind = core.kindText(zipKind);
  const files = [];
  const problems = [];
  if (file.size > mostZipBytes) return { kind, files, problems: [{ path: '', message: `${kind}, too large for the page to read` }] };
  const wanted = new Map();  // fflate's name -> the path it goes to
  let entries;
  try {
    entries = fflate.unzipSync(new Uint8Array(syncReader.readAsArrayBuffer(file)), {
      filter({ name, originalSize }) {
        if (name.endsWith('/')) return false;  // a folder
        const text = zipNameText(name, core);
        const safe = safeZipPath(text);
        if (safe === null || safe === '') {
          problems.push({ path: text, message: 'not read: its name leads outside the archive' });
          return false;
        }
        const picture = isWanted(safe);
        if (picture && originalSize > mostEntryBytes) {
          problems.push({ path: safe, message: 'not read: it expands past what any picture needs' });
          return false;
        }
        if (!picture && originalSize > mostNestedBytes) return false;
        wanted.set(name, safe);
        return true;
      },
    });
  } catch (error) {
    return { kind, files: [], problems: [...problems, { path: '', message: `${kind}, damaged: ${error && error.message || error}` }] };
  }
  for (const [name, bytes] of Object.entries(entries)) {
    const inner = wanted.get(name);
    if (isWanted(inner)) {
      files.push({ path: inner, bytes });
      continue;
    }
    const found = core.expand(bytes.length, (index, offset, count) => bytes.subarray(offset, offset + count), { enterInner: false });
    if (found === null) continue;
    for (const { path, bytes: held } of found.files) files.push({ path: `${inner}/${path}`, bytes: held });
    for (const { path, message } of found.problems) problems.push({ path: path ? `${inner}/${path}` : inner, message });
  }
  return { kind, files, problems };
}
