// The page tests' own writer of X680x0 floppy images, as FORMAT.X lays a
// 2HD disk out (the layout tests/support/disk_fixture.h writes and mtools
// reads): 1232 sectors of 1024 bytes, one reserved, two FATs of two
// sectors, a root folder of 192 entries, a cluster a sector. Names are
// bytes: up to 18 of base (Shift-JIS or ASCII) and 3 of extension.
'use strict';

const sector = 1024;
const sectors = 1232;
const fatSectors = 2;
const rootEntries = 192;
const rootSector = 1 + 2 * fatSectors;
const dataSector = rootSector + (rootEntries * 32) / sector;
const root = 0;

class Floppy {
  constructor() {
    // Formatting leaves the system area zeroed and the data area 0xE5.
    this.bytes = Buffer.alloc(sectors * sector, 0xe5);
    this.bytes.fill(0, 0, dataSector * sector);
    this.next = 2;
    const b = this.bytes;
    Buffer.from([0x60, 0x3c, 0x90]).copy(b, 0);
    b.write('X68IPL30', 3, 'latin1');
    Buffer.from([sector & 0xff, sector >> 8, 1, 1, 0, 2, rootEntries & 0xff, rootEntries >> 8,
      sectors & 0xff, sectors >> 8, 0xfe, fatSectors, 0, 8, 0, 2, 0]).copy(b, 0x0b);
    b.write('FAT12   ', 0x36, 'latin1');
    this.setFat(0, 0xffe);  // the media byte, then FF FF
    this.setFat(1, 0xfff);
  }

  // FAT entry `n` in both copies.
  setFat(n, value) {
    for (let copy = 0; copy < 2; copy++) {
      const fat = (1 + fatSectors * copy) * sector;
      const at = fat + Math.floor((n * 3) / 2);
      const b = this.bytes;
      if (n % 2 === 0) {
        b[at] = value & 0xff;
        b[at + 1] = (b[at + 1] & 0xf0) | ((value >> 8) & 0x0f);
      } else {
        b[at] = (b[at] & 0x0f) | ((value << 4) & 0xf0);
        b[at + 1] = (value >> 4) & 0xff;
      }
    }
  }

  clusterOffset(n) {
    return (dataSector + n - 2) * sector;
  }

  // `base` and `extension` as bytes (a Buffer) or ASCII text; `data` goes
  // into consecutive clusters. Returns the file's first cluster.
  addFile(folder, base, extension, data) {
    const clusters = Math.ceil(data.length / sector);
    const first = clusters > 0 ? this.allocate(clusters) : 0;
    if (clusters > 0) Buffer.from(data).copy(this.bytes, this.clusterOffset(first));
    this.addEntry(folder, base, extension, 0x20, first, data.length);
    return first;
  }

  // A folder with its `.` and `..`; its cluster is returned.
  addFolder(parent, base, extension = '') {
    const cluster = this.allocate(1);
    this.bytes.fill(0, this.clusterOffset(cluster), this.clusterOffset(cluster) + sector);
    this.addEntry(parent, base, extension, 0x10, cluster, 0);
    this.addEntry(cluster, '.', '', 0x10, cluster, 0);
    this.addEntry(cluster, '..', '', 0x10, parent, 0);
    return cluster;
  }

  // The disk as a DIM of a 2HD disk that stores only the tracks holding
  // anything but 0xE5, as DIM writers leave empty tracks out.
  dim() {
    const track = 8 * sector;
    const header = Buffer.alloc(256);
    header.write('DIFC HEADER  ', 0xab, 'latin1');
    const stored = [header];
    for (let t = 0; t < this.bytes.length / track; t++) {
      const bytes = this.bytes.subarray(t * track, (t + 1) * track);
      if (bytes.every((b) => b === 0xe5)) continue;
      header[1 + t] = 1;
      stored.push(bytes);
    }
    return Buffer.concat(stored);
  }

  allocate(clusters) {
    const first = this.next;
    for (let i = 0; i < clusters; i++) this.setFat(first + i, i + 1 === clusters ? 0xfff : first + i + 1);
    this.next += clusters;
    return first;
  }

  addEntry(folder, base, extension, attributes, cluster, size) {
    const start = folder === root ? rootSector * sector : this.clusterOffset(folder);
    const count = folder === root ? rootEntries : sector / 32;
    let at = start;
    while (this.bytes[at] !== 0 && at < start + count * 32) at += 32;
    const e = this.bytes.subarray(at, at + 32);
    e.fill(0);
    e.fill(0x20, 0, 11);
    const name = Buffer.from(base, 'latin1');
    for (let i = 0; i < name.length && i < 18; i++) e[i < 8 ? i : i + 4] = name[i];
    Buffer.from(extension, 'latin1').copy(e, 8, 0, 3);
    e[11] = attributes;
    e.writeUInt16LE(cluster, 26);
    e.writeUInt32LE(size, 28);
  }
}

module.exports = { Floppy, root };
