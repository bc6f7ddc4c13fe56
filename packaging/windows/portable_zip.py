#!/usr/bin/env python3
"""Writes the portable zip: every file under FOLDER/NAME, sorted by name, each
with the time STAMP (seconds since 1970) and plain read/write permissions,
so the same files always give the same zip.

usage: portable_zip.py OUT.zip FOLDER NAME STAMP"""
import os
import sys
import time
import zipfile


def main():
    out, folder, name, stamp = sys.argv[1:]
    # A zip holds local times from 1980 on, in two-second steps.
    when = time.gmtime(max(int(stamp), 315532800))[:6]
    paths = []
    for top, _, files in os.walk(os.path.join(folder, name)):
        paths += [os.path.join(top, f) for f in files]
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for path in sorted(paths):
            entry = zipfile.ZipInfo(os.path.relpath(path, folder).replace(os.sep, "/"), when)
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.external_attr = 0o644 << 16
            with open(path, "rb") as source:
                archive.writestr(entry, source.read())


if __name__ == "__main__":
    main()
