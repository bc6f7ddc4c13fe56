#!/usr/bin/env python3
"""The disk reader and our fixture writer against mtools, which reads and
writes the FORMAT.X-style layout on its own:
  1. an image our writer makes (8.3 names, folders, a label, a deleted
     file) is listed by mdir and copied out by mcopy: the same tree and bytes;
  2. an image mformat makes with the 2HD geometry (77 x 2 x 8 sectors of
     1024 bytes, media 0xFE), filled by mmd and mcopy (a long name too, which
     mtools stores with a long-name entry beside its short one), is listed
     and read by our reader: the tree mtools's short names give, and the
     bytes copied in.
usage: mtools_check.py DISK_TOOL; exits 0 when both agree, 1 when they do
not, 77 when mtools is not installed (scripts/setup installs it)."""
import os
import shutil
import subprocess
import sys
import tempfile

TIMEOUT = 30


def run(args, **kwargs):
    return subprocess.run(args, check=True, capture_output=True, timeout=TIMEOUT, **kwargs).stdout


def mtools_tree(image):
    """{path: bytes or None for a folder} as mdir lists and mcopy copies them,
    with mtools's short names."""
    listed = run(['mdir', '-/', '-b', '-i', image, '::']).decode().split('\n')
    tree = {}
    for line in filter(None, listed):
        is_folder = line.endswith('/')
        long_path = line.rstrip('/')
        short = run(['mshortname', '-i', image, long_path]).decode().strip()
        path = short[len('::/'):]
        tree[path] = None if is_folder else run(['mcopy', '-n', '-i', image, long_path, '-'])
    return tree


def our_tree(tool, image):
    tree = {}
    for line in filter(None, run([tool, 'list', image]).decode('latin-1').split('\n')):
        if line.endswith('/'):
            tree[line[:-1]] = None
        else:
            path, size = line.split('\t')
            data = run([tool, 'cat', image, path])
            if len(data) != int(size):
                raise AssertionError(f'{path}: listed with {size} bytes, read {len(data)}')
            tree[path] = data
    return tree


def folder_tree(root):
    tree = {}
    for folder, folders, files in os.walk(root):
        for name in folders + files:
            full = os.path.join(folder, name)
            path = os.path.relpath(full, root)
            tree[path] = None if name in folders else open(full, 'rb').read()
    return tree


def compare(what, got, expected):
    if got == expected:
        print(f'{what}: {len(got)} paths agree')
        return True
    for path in sorted(set(got) | set(expected)):
        if path not in got:
            print(f'{what}: {path} missing', file=sys.stderr)
        elif path not in expected:
            print(f'{what}: {path} not expected', file=sys.stderr)
        elif got[path] != expected[path]:
            print(f'{what}: {path} holds other bytes', file=sys.stderr)
    return False


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    tool = sys.argv[1]
    missing = [p for p in ('mdir', 'mcopy', 'mformat', 'mmd', 'mshortname') if shutil.which(p) is None]
    if missing:
        print(f'mtools_check: skipped: {" ".join(missing)} not installed (scripts/setup installs mtools)')
        return 77
    with tempfile.TemporaryDirectory() as work:
        # 1. Ours, read by mtools.
        ours = os.path.join(work, 'ours.xdf')
        recipe = os.path.join(work, 'recipe')
        run([tool, 'write', ours, recipe])
        agreed = compare('our image in mtools', mtools_tree(ours), folder_tree(recipe))

        # 2. mtools's, read by ours.
        theirs = os.path.join(work, 'mtools.xdf')
        run(['mformat', '-C', '-i', theirs, '-t', '77', '-h', '2', '-s', '8', '-S', '3', '-r', '6', '-c', '1',
             '-L', '2', '-m', '0xFE', '-v', 'MTOOLS', '::'])
        files = {'README.TXT': bytes(range(256)) * 3, 'PICS/CAT.ECG': bytes((i * 7) & 255 for i in range(5000)),
                 'PICS/OLD/DOG.EPL': b'\x12\x34' * 256, 'long picture name.ecg': b'x' * 1500, 'EMPTY.DAT': b''}
        expected = {'PICS': None, 'PICS/OLD': None, 'LONGPI~1.ECG': files['long picture name.ecg']}
        run(['mmd', '-i', theirs, '::/PICS', '::/PICS/OLD'])
        for path, data in files.items():
            source = os.path.join(work, 'source')
            with open(source, 'wb') as f:
                f.write(data)
            run(['mcopy', '-i', theirs, source, '::/' + path])
            if not path.startswith('long'):
                expected[path] = data
        agreed = compare('mtools image in ours', our_tree(tool, theirs), expected) and agreed
        # mtools agrees with itself on what it wrote: the expected tree is right.
        agreed = compare('mtools image in mtools', mtools_tree(theirs), expected) and agreed
    return 0 if agreed else 1


if __name__ == '__main__':
    sys.exit(main())
