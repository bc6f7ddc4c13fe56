"""ecgthumb's command line as the thumbnail services and a user call it:
the thumbnail written into the named OUTPUT itself (a descriptor opened on
it beforehand reads the PNG, as tumbler's does), SIZE at both ends of its
range, and every failure with its exit status, a message on stderr naming
the file, and OUTPUT left as it was.
  command_line.py ECGTHUMB"""
import os
import stat
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import pictures  # noqa: E402
from report import report  # noqa: E402

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
BEFORE = b"what was in OUTPUT before\n"


def run(program, *arguments):
    return subprocess.run([program, *arguments], capture_output=True, text=True, timeout=60)


def thumbnail_problems(path, kind):
    """pictures.check's problems, a file that is no picture among them."""
    try:
        return pictures.check(path, kind, 128)
    except (ValueError, OSError, subprocess.SubprocessError) as error:
        return [str(error)]


def main(program):
    problems = []
    checked = 0
    with tempfile.TemporaryDirectory() as work:
        pictures.make(work)
        quad, nopal, junk = (os.path.join(work, n) for n in ("QUAD.ECG", "NOPAL.ECG", "JUNK.ECG"))
        output = os.path.join(work, "out.png")

        # Written in place: a descriptor the caller holds on OUTPUT, and a
        # second name of the same file, both see the PNG.
        with open(output, "wb") as file:
            file.write(BEFORE)
        os.link(output, os.path.join(work, "second-name.png"))
        inode = os.stat(output).st_ino
        held = os.open(output, os.O_RDONLY)
        try:
            result = run(program, quad, output, "128")
            through_descriptor = os.pread(held, 8, 0)
        finally:
            os.close(held)
        checked += 1
        if result.returncode != 0:
            problems.append(f"in place: exit {result.returncode}: {result.stderr.strip()}")
        if through_descriptor != PNG_SIGNATURE or os.stat(output).st_ino != inode:
            problems.append("in place: the descriptor held on OUTPUT does not read the PNG (replaced, not written into)")
        with open(os.path.join(work, "second-name.png"), "rb") as file:
            if file.read(8) != PNG_SIGNATURE:
                problems.append("in place: OUTPUT's other name does not show the PNG")
        problems += [f"in place: {p}" for p in thumbnail_problems(output, "colour")]
        # An OUTPUT longer than the PNG is cut to it: nothing stale after IEND.
        checked += 1
        with open(output, "wb") as file:
            file.write(b"stale" * 20000)
        result = run(program, quad, output, "128")
        with open(output, "rb") as file:
            written = file.read()
        if result.returncode != 0 or not written.startswith(PNG_SIGNATURE) or not written.endswith(b"IEND\xaeB`\x82"):
            problems.append(f"longer OUTPUT: exit {result.returncode}, {len(written)} bytes, not the PNG alone")
        checked += 1
        result = run(program, nopal, output, "128")
        problems += [f"no palette: {p}" for p in thumbnail_problems(output, "grey")]

        # An OUTPUT that is INPUT itself, by its own name or through a link:
        # refused before anything is read, the picture left as it was.
        with open(quad, "rb") as file:
            original = file.read()
        os.symlink(quad, os.path.join(work, "quad-link.png"))
        os.link(quad, os.path.join(work, "quad-hard.png"))
        for target in (quad, os.path.join(work, "quad-link.png"), os.path.join(work, "quad-hard.png")):
            checked += 1
            result = run(program, quad, target, "64")
            with open(quad, "rb") as file:
                kept = file.read() == original
            if result.returncode != 2 or "is INPUT itself; not overwritten" not in result.stderr or not kept:
                problems.append(f"OUTPUT {target} is INPUT: exit {result.returncode}, {result.stderr.strip()!r}, "
                                f"{'kept' if kept else 'the picture overwritten'}")

        # Palettes that give fewer than 256 colours, and one that cannot be
        # read (root's capabilities dropped so that its mode holds): named,
        # the thumbnail still written.
        palettes = [("EMPTY", b"", "EMPTY.EPL: holds 0 of 256 colours; all are black"),
                    ("SHORT", original[:100], "SHORT.EPL: holds 50 of 256 colours; the rest are black"),
                    ("LOCKED", original[:512], "LOCKED.EPL: cannot read palette: Permission denied; "
                     + os.path.join(work, "LOCKED.ECG") + " is shown as a grey ramp of its indices")]
        for name, words, message in palettes:
            checked += 1
            with open(os.path.join(work, name + ".ECG"), "wb") as file:
                file.write(original)
            with open(os.path.join(work, name + ".EPL"), "wb") as file:
                file.write(words)
            unprivileged = []
            if name == "LOCKED":
                os.chmod(os.path.join(work, name + ".EPL"), 0)
                if os.geteuid() == 0:
                    unprivileged = ["setpriv", "--bounding-set=-all", "--inh-caps=-all"]
            result = subprocess.run(unprivileged + [program, os.path.join(work, name + ".ECG"), output, "64"],
                                    capture_output=True, text=True, timeout=60)
            lines = result.stderr.splitlines()
            if result.returncode != 0 or len(lines) != 1 or not lines[0].startswith("ecgthumb: ") or \
                    message not in lines[0]:
                problems.append(f"palette {name}: exit {result.returncode}, stderr {result.stderr.strip()!r}, "
                                f"not {message!r}")

        # SIZE at both ends, and names after "--".
        for size, expected in (("1", "1 1"), ("4096", "200 100"), ("200", "200 100"), ("199", "199 100")):
            checked += 1
            result = run(program, "--", quad, output, size)
            got = subprocess.run(["identify", "-format", "%w %h", output], capture_output=True, text=True).stdout
            if result.returncode != 0 or got != expected:
                problems.append(f"SIZE {size}: exit {result.returncode}, {got!r}, not {expected!r}")

        for option, text in (("--help", "usage: ecgthumb INPUT OUTPUT SIZE"), ("-h", "Exit status:"),
                             ("--version", "ecgthumb "), ("-V", "ecgthumb ")):
            checked += 1
            result = run(program, option)
            if result.returncode != 0 or text not in result.stdout or result.stderr:
                problems.append(f"{option}: exit {result.returncode}, stdout {result.stdout[:60]!r}")

        # Failures: (arguments, exit status, what stderr must name).
        folder = os.path.join(work, "read-only")
        os.mkdir(folder)
        os.chmod(folder, stat.S_IRUSR | stat.S_IXUSR)
        can_refuse_writes = os.geteuid() != 0  # root writes anywhere
        # A full disk, through a link of our own: a faulty program that
        # renamed over it would replace the link, not the device.
        full = os.path.join(work, "full.png")
        os.symlink("/dev/full", full)
        cases = [
            ((), 2, "expected INPUT OUTPUT SIZE"),
            ((quad, output), 2, "expected INPUT OUTPUT SIZE"),
            ((quad, output, "128", "extra"), 2, "'extra'"),
            ((quad, output, "0"), 2, "SIZE '0'"),
            ((quad, output, "4097"), 2, "SIZE '4097'"),
            ((quad, output, "99999999999999999999"), 2, "SIZE '99999999999999999999'"),
            ((quad, output, "-1"), 2, "'-1'"),
            ((quad, output, "+1"), 2, "SIZE '+1'"),
            ((quad, output, "12x"), 2, "SIZE '12x'"),
            ((quad, output, ""), 2, "SIZE ''"),
            (("--size", "1", quad, output), 2, "unknown option '--size'"),
            ((junk, output, "128"), 1, junk + ": is not an ECG picture"),
            ((os.path.join(work, "MISSING.ECG"), output, "128"), 1, "MISSING.ECG: cannot read: No such file"),
            ((work, output, "128"), 1, work + ": "),
            ((quad, os.path.join(work, "no-folder", "out.png"), "128"), 3, "no-folder/out.png: cannot open for writing"),
            ((quad, full, "128"), 3, "full.png: cannot write the PNG: No space left on device"),
        ]
        if can_refuse_writes:
            cases.append(((quad, os.path.join(folder, "out.png"), "128"), 3, "Permission denied"))
        for arguments, status, message in cases:
            checked += 1
            with open(output, "wb") as file:
                file.write(BEFORE)
            result = run(program, *arguments)
            with open(output, "rb") as file:
                left = file.read()
            what = " ".join(arguments) or "no arguments"
            if result.returncode != status:
                problems.append(f"{what}: exit {result.returncode}, not {status}")
            if message not in result.stderr or not result.stderr.startswith("ecgthumb: "):
                problems.append(f"{what}: stderr {result.stderr.strip()!r} does not say {message!r}")
            if left != BEFORE:
                problems.append(f"{what}: OUTPUT was changed by a call that failed")
        os.chmod(folder, stat.S_IRWXU)
    return report(problems, f"{checked} cases")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
