#!/usr/bin/env python3
"""disk_tool pack, the fixture writer the converter's tests rely on: a file
larger than the room left on its disk is refused by name (exit 1, no
crash, no image), one that fits is written and listed back by the reader,
in each layout.
usage: disk_tool_check.py DISK_TOOL; exits 0 when every case holds, 1 when
one does not."""
import os
import subprocess
import sys
import tempfile

TIMEOUT = 30

# (layout options, the picture's size, whether it fits)
CASES = [
    ([], 1232 * 1024, False),            # past a 2HD floppy's 1221 clusters
    ([], 1221 * 1024, True),             # every cluster of it
    (["--dim"], 2 * 1024 * 1024, False),
    (["--d88"], 1300 * 1024, False),
    (["--hdf"], 4 * 1024 * 1024, False),  # a SASI partition of 3000 sectors
    (["--hds"], 2 * 1024 * 1024, True),   # a SCSI one of 6000
    (["--hds"], 6 * 1024 * 1024, False),
]


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    tool = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for options, size, fits in CASES:
            name = f"{' '.join(options) or 'raw'} with {size} bytes"
            picture = os.path.join(work, "BIG.ECG")
            with open(picture, "wb") as f:
                f.write(bytes((i * 7 + i // 251) & 255 for i in range(size)))
            hard = "--hds" in options or "--hdf" in options
            manifest = os.path.join(work, "list")
            with open(manifest, "w") as f:
                f.write(f"f\t{'PART1/' if hard else ''}BIG.ECG\t{picture}\n")
            image = os.path.join(work, "disk.img")
            if os.path.exists(image):
                os.remove(image)
            packed = subprocess.run([tool, "pack"] + options + [image, manifest], capture_output=True, text=True,
                                    timeout=TIMEOUT)
            if not fits:
                if packed.returncode != 1 or picture not in packed.stderr or os.path.exists(image):
                    failures.append(f"{name}: exit {packed.returncode}, stderr {packed.stderr!r}, "
                                    f"image written: {os.path.exists(image)}; expected a refusal naming {picture}")
                continue
            listed = subprocess.run([tool, "list", image], capture_output=True, text=True, timeout=TIMEOUT)
            if packed.returncode != 0 or listed.stdout != f"BIG.ECG\t{size}\n":
                failures.append(f"{name}: exit {packed.returncode} ({packed.stderr!r}), listed {listed.stdout!r}")
    for failure in failures:
        print("FAIL", failure)
    print(f"disk_tool_check: {len(CASES)} cases, {len(failures)} problems")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
