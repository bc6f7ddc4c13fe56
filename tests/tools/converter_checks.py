"""A row of the converter's archive table and how it is checked: each case
builds its own files in a fresh temporary folder, runs the converter there
and compares the exit status, stderr (exactly the expected lines, each
holding the expected text, in order), the text on stdout, and the files
that appeared with the ones expected. Each output is read back
(image_readers) and compared with the indices and colours worked out from
the picture's own bytes and its palette file.
"""
import os
import pathlib
import re
import stat
import subprocess
import tempfile

from converter_run import TIMEOUT, files_under, run_plain, temporaries
from image_readers import BLACK, GREY, ReadError, palette_colours, picture_indices, read_bmp, read_png

NO_PALETTE = "black"        # an output's colours when no palette colours it
GREY_RAMP = "grey"          # ... with --grey-if-no-palette


def stretched(length, numerator, denominator):
    """round(length x numerator / denominator), halves up."""
    return (length * numerator + denominator // 2) // denominator


def resampled(rows, width, height, new_width, new_height):
    """Nearest neighbour, each output pixel taking the source pixel under
    its centre."""
    return [bytes(rows[(2 * y + 1) * height // (2 * new_height)][(2 * x + 1) * width // (2 * new_width)]
                  for x in range(new_width)) for y in range(new_height)]


class Out:
    """An expected output: the picture it comes from, the colours (a palette
    file, NO_PALETTE or GREY_RAMP), its format, the pixel aspect it is
    corrected for (X:Y, stretched only), then its scale."""

    def __init__(self, source, palette, kind="png", scale=(1, 1), aspect=(1, 1)):
        self.source, self.palette, self.kind, self.scale, self.aspect = source, palette, kind, scale, aspect

    def expected(self, root):
        width, height, indices = picture_indices((root / self.source).read_bytes())
        rows = [indices[y * width:(y + 1) * width] for y in range(height)]
        wide, tall = self.aspect
        if wide >= tall:
            new_width, new_height = stretched(width, wide, tall), height
        else:
            new_width, new_height = width, stretched(height, tall, wide)
        if (new_width, new_height) != (width, height):
            rows = resampled(rows, width, height, new_width, new_height)
        across, down = self.scale
        if (across, down) != (1, 1):
            rows = [bytes(b for b in row for _ in range(across)) for row in rows for _ in range(down)]
        if self.palette == NO_PALETTE:
            table = BLACK
        elif self.palette == GREY_RAMP:
            table = GREY
        else:
            table = palette_colours((root / self.palette).read_bytes())
        return new_width * across, new_height * down, b"".join(rows), table


def check_output(root, path, want, data=None):
    """`data`: the output's bytes when they are not a file (standard output)."""
    data = (root / path).read_bytes() if data is None else data
    try:
        got = read_png(data) if want.kind == "png" else read_bmp(data)
    except ReadError as error:
        return [f"{path}: unreadable {want.kind}: {error}"]
    width, height, indices, table = want.expected(root)
    problems = []
    if (got.width, got.height) != (width, height):
        problems.append(f"{path}: {got.width} x {got.height}, expected {width} x {height}")
    elif got.indices != indices:
        problems.append(f"{path}: indices differ from the picture's bytes")
    if got.table != table:
        problems.append(f"{path}: colours differ from {want.palette}")
    return problems


class Whole(str):
    """An expected line that must be the whole line, not only part of it."""


def summary(converted, failed=0, skipped=0, without=0, kept=0, passed=()):
    """The converter's last line after more than one input, or when files
    were passed over: `kept` counts the outputs -n left as they were,
    `passed` holds "N passed over: REASON" of each kind."""
    line = f"ecgconv: {converted} converted, {failed} failed, {skipped} skipped, {without} without a palette"
    if kept:
        line += f", {kept} left as they were (--no-clobber)"
    return Whole(", ".join([line] + list(passed)))


def lines_match(build, wanted, lines):
    """Whether stderr's `lines` are the `wanted` ones, in order: each holds
    its text, a Whole one is exactly it."""
    typed = [(build.typed(w), isinstance(w, Whole)) for w in wanted]
    return len(lines) == len(typed) and all(got == want if whole else want in got
                                            for (want, whole), got in zip(typed, lines))


# --- checks beyond the table's columns ------------------------------------

def unchanged(path, data):
    def check(root, _lines):
        return [] if (root / path).read_bytes() == data else [f"{path} was changed"]
    return check


def nothing_at(path):
    """Not even an empty folder was made at `path`."""
    def check(root, _lines):
        return [f"{path} was made"] if os.path.lexists(root / path) else []
    return check


def modified_at(path, seconds):
    """The file's modification time is `seconds` (to the second: Windows
    keeps tenths of microseconds, some file systems whole seconds)."""
    def check(root, _lines):
        found = int(os.stat(root / path).st_mtime)
        return [] if found == seconds else [f"{path} modified at {found}, expected {seconds}"]
    return check


def mode_is(path, mode):
    def check(root, _lines):
        found = stat.S_IMODE(os.stat(root / path).st_mode)
        return [] if found == mode else [f"{path} has mode {found:04o}, expected {mode:04o}"]
    return check


INTERRUPTED = re.compile(r"ecgconv: interrupted: (\d+) converted, (\d+) not yet(, and the rest of .+)?$")


def interrupted_counts(line, written):
    """The interrupted line's counts against the `written` outputs of 30."""
    found = INTERRUPTED.search(line)
    if not found:
        return [f"no interrupted line in {line!r}"]
    converted, not_yet = int(found.group(1)), int(found.group(2))
    # Inside a container being walked, the pictures still to come in it
    # are not known yet: the line says so, and what it counts is fewer.
    whole = converted + not_yet == 30 if not found.group(3) else 0 < converted + not_yet <= 30
    problems = [] if whole else [f"{converted} + {not_yet} is not the 30 pictures{found.group(3) or ''}"]
    # One more written than said: the signal came between a move and its count.
    if written - converted not in (0, 1):
        problems.append(f"says {converted} converted, {written} written")
    return problems


def outputs_complete(root, lines):
    """After an interrupt: some outputs written, each complete, no temporary;
    one line says how many were converted and how many not yet."""
    problems = [f"{p} left behind" for p in temporaries(root)]
    written = sorted((root / "out").glob("*.png"))
    if not written or len(written) == 30:
        problems.append(f"{len(written)} of 30 written: the signal did not come in the middle")
    for path in written:
        problems += check_output(root, path.relative_to(root), Out(f"big/{path.stem}.ECG", f"big/{path.stem}.EPL"))
    return problems + interrupted_counts(lines[-1] if lines else "", len(written))


def results_said(root, lines, stdout):
    """After an interrupt: stdout holds one "IN -> OUT" line for each
    picture the interrupted line says was converted, each naming an output
    that was written, none lost in a buffer."""
    found = INTERRUPTED.search(lines[-1] if lines else "")
    if not found:
        return ["no interrupted line to hold stdout against"]
    said = stdout.splitlines()
    # One more said than counted: the signal came between a result line and
    # the next count.
    problems = [] if len(said) - int(found.group(1)) in (0, 1) else \
        [f"stdout holds {len(said)} lines, the interrupted line says {found.group(1)} converted"]
    for line in said:
        # ecgconv.exe joins names with `\`
        source, _, output = line.replace("\\", "/").partition(" -> ")
        if not (source.startswith("big/P") and (root / output).is_file()):
            problems.append(f"stdout line {line!r} names no output written")
    return problems


def progress_interrupted(stderr, root):
    """Checks what a terminal showed when interrupted: the progress line
    erased, then the interrupted line, last."""
    text = stderr.decode("utf-8", "surrogateescape")
    found = re.search(r"\r(\[\d+/30\] big/P\d\d\.ECG)\r( *)\r(ecgconv: interrupted: [^\r\n]*)\r?\n$", text)
    if not found:
        return [f"no progress line erased before an interrupted line at the end: {text[-200:]!r}"]
    problems = [] if len(found.group(2)) == len(found.group(1)) else [f"the progress line is not erased: {text!r}"]
    return problems + interrupted_counts(found.group(3), len(list((root / "out").glob("*.png"))))


def progress_line(stderr, _root):
    """Checks what a terminal showed: each picture's count and name on one
    rewritten line, erased before the summary."""
    text = stderr.decode("utf-8", "surrogateescape")
    problems = []
    for want in ["\r[1/3] tree/A.ECG", "\r[2/3] tree/sub/B.ECG", "\r[3/3] tree/sub/deeper/C.ECG"]:
        if want not in text:
            problems.append(f"no progress {want!r} in {text!r}")
    if "\r" + " " * len("[3/3] tree/sub/deeper/C.ECG") + "\recgconv: 3 converted" not in text:
        problems.append(f"the progress line is not erased before the summary: {text!r}")
    return problems


def shown_on_terminal(stderr, texts):
    """Each of `texts` somewhere on the terminal, as UTF-8 (the locale's)."""
    text = stderr.decode("utf-8", "replace")
    return [f"the terminal never showed {want!r}: {text!r}" for want in texts if want not in text]


# --- a case and its check ---------------------------------------------------

class Case:
    """`windows`: whether the case exists on Windows (False for FIFOs, POSIX
    signals, pseudo-terminals, modes, symbolic links), or the status Windows
    gives instead; `native`: whether it exists natively; `windows_errors`: the
    stderr lines there when they differ; `terminal`: the check of what
    stderr's terminal showed (a function, or the texts it must show, written
    as the build shows them), instead of its lines; `stdout_image`: the
    picture standard output must hold (an Out), which is then all it holds."""

    def __init__(self, name, setup, args, status, errors=(), outputs=None, stdout=(), runner=run_plain,
                 check=None, partial=False, terminal=None, windows=True, windows_stdout=None, native=True,
                 windows_errors=None, stdout_image=None, stdout_check=None):
        self.name, self.setup, self.args, self.status = name, setup, args, status
        self.errors, self.outputs, self.stdout = list(errors), outputs or {}, list(stdout)
        self.windows_errors, self.stdout_image = windows_errors, stdout_image
        self.stdout_check = stdout_check  # of (root, stderr's lines, stdout's text)
        self.runner, self.check, self.partial, self.terminal = runner, check, partial, terminal
        self.windows, self.windows_stdout, self.native = windows, windows_stdout, native

    def runs_on(self, build):
        return self.windows is not False if build.windows else self.native

    def status_on(self, build):
        return self.windows if build.windows and self.windows is not True else self.status

    def errors_on(self, build):
        return self.windows_errors if build.windows and self.windows_errors is not None else self.errors

    def stdout_on(self, build):
        return self.windows_stdout if build.windows and self.windows_stdout is not None else self.stdout


def check(case, build):
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        root = pathlib.Path(scratch)
        case.setup(root)
        before = files_under(root)
        try:
            status, stdout, stderr = case.runner(build.command(case.args), root)
        except subprocess.TimeoutExpired:
            return [f"{case.name}: still running after {TIMEOUT} s"]
        if status != case.status_on(build):
            problems.append(f"exit status {status}, expected {case.status_on(build)}")
        lines = stderr.decode(build.encoding, "surrogateescape").replace("\r\n", "\n").splitlines()
        if callable(case.terminal):
            problems += case.terminal(stderr, root)
        elif case.terminal:
            problems += shown_on_terminal(stderr, case.terminal)
        elif not lines_match(build, case.errors_on(build), lines):
            problems.append(f"stderr {lines!r}, expected lines holding "
                            f"{[build.typed(e) for e in case.errors_on(build)]!r}")
        if case.stdout_image:
            problems += check_output(root, "standard output", case.stdout_image, stdout)
        text = stdout.decode(build.encoding, "surrogateescape")
        problems += [f"stdout {text!r} lacks {build.typed(want)!r}" for want in case.stdout_on(build)
                     if build.typed(want) not in text]
        appeared = files_under(root) - before
        if not case.partial and appeared != set(case.outputs) - {p for p in case.outputs if p in before}:
            problems.append(f"new files {sorted(appeared)}, expected {sorted(case.outputs)}")
        for path, want in case.outputs.items():
            if want is not None and (root / path).is_file():
                problems += check_output(root, path, want)
            elif want is not None:
                problems.append(f"{path} missing")
        if case.check:
            problems += case.check(root, lines)
        if case.stdout_check:
            problems += case.stdout_check(root, lines, text)
    return [f"{case.name}: {p}" for p in problems]
