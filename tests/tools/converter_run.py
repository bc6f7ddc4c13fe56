"""The converter under test and the ways a test runs it: with its output
captured, with stdout a full disk or a closed pipe, interrupted by a signal
while it writes, with stderr on a pseudo-terminal, without the privilege
to read what its mode forbids. Every run is bounded in
time and nothing it starts outlives it.

Natively the converter is run as it is; with WINE_RUN and PREFIX it is the
Windows build's ecgconv.exe, run through scripts/wine-run in that prefix.
"""
import errno
import os
import pty
import resource
import select
import signal
import subprocess
import tempfile
import threading
import time

TIMEOUT = 60  # a FIFO waited on, or a link followed round, shows as a hang
UMASK = 0o022  # a user's usual one: outputs are then 0644


class Build:
    """The converter of one build, from the command line's ECGCONV [WINE_RUN
    PREFIX]; `windows`: the Windows build under Wine."""

    def __init__(self, arguments):
        self.converter = os.path.abspath(arguments[0])
        self.wine = [os.path.abspath(p) for p in arguments[1:3]]  # empty natively
        self.windows = bool(self.wine)
        # of the messages: redirected, ecgconv.exe writes UTF-8 as ecgconv does
        self.encoding = "utf-8"

    def typed(self, text):
        """A name or a message as the build writes it: under Wine with `\\`
        between folders, as a Windows user types it and the converter joins."""
        return text.replace("/", "\\") if self.windows else text

    def raw(self, name):
        """A name given as bytes of the command line's encoding, as Python
        names the file: natively the same bytes; under Wine the code page 932
        name, which Wine keeps on disk as UTF-8."""
        return name.decode("cp932") if self.windows else os.fsdecode(name)

    def command(self, args):
        return self.wine + [self.converter] + [self.typed(a) for a in args]


def as_a_user_starts_it():
    """In the child: the signals' default actions, which Python changes, and
    the usual umask; no core file from a signal that would leave one."""
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    os.umask(UMASK)
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def run_plain(command, root):
    result = subprocess.run(command, cwd=root, capture_output=True, timeout=TIMEOUT, preexec_fn=as_a_user_starts_it)
    return result.returncode, result.stdout, result.stderr


def run_unprivileged(command, root):
    """As a user whose files' modes hold: root's capabilities dropped (they
    read any file whatever its mode), so that a file of mode 000 is
    unreadable."""
    if os.geteuid() == 0:
        command = ["setpriv", "--bounding-set=-all", "--inh-caps=-all"] + command
    return run_plain(command, root)


def run_stdout_full(command, root):
    with open("/dev/full", "wb") as full:
        result = subprocess.run(command, cwd=root, stdout=full, stderr=subprocess.PIPE, timeout=TIMEOUT,
                                preexec_fn=as_a_user_starts_it)
    return result.returncode, b"", result.stderr


def under_file_size_limit(limit=None):
    """A runner: stdout a file (`> FILE`) and a file-size limit of `limit`
    bytes, or (None) one byte below what the same command writes to stdout
    without one (run first to learn it); SIGXFSZ at its default action, as
    a shell's `ulimit -f` leaves it."""

    def run(command, root):
        below = limit
        if below is None:
            whole = subprocess.run(command, cwd=root, capture_output=True, timeout=TIMEOUT,
                                   preexec_fn=as_a_user_starts_it)
            if whole.returncode != 0 or len(whole.stdout) < 2:
                return whole.returncode, b"", b"(without a limit) " + whole.stderr
            below = len(whole.stdout) - 1

        def limited():
            as_a_user_starts_it()
            resource.setrlimit(resource.RLIMIT_FSIZE, (below, below))

        with tempfile.TemporaryFile() as file:
            result = subprocess.run(command, cwd=root, stdout=file, stderr=subprocess.PIPE, timeout=TIMEOUT,
                                    preexec_fn=limited)
        return result.returncode, b"", result.stderr

    return run


def run_closed_pipe(command, root):
    read, write = os.pipe()
    os.close(read)  # nobody will read: the first write breaks the pipe
    result = subprocess.run(command, cwd=root, stdout=write, stderr=subprocess.PIPE, timeout=TIMEOUT,
                            preexec_fn=as_a_user_starts_it)
    os.close(write)
    return result.returncode, b"", result.stderr


def end(process):
    """Kills a converter that hangs, so that nothing of it outlives the case."""
    process.kill()
    process.communicate()


def communicate(process):
    try:
        return process.communicate(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        end(process)
        raise


def files_under(root):
    """Every file and link below `root`, relative; links are not followed."""
    found = set()
    for folder, folders, files in os.walk(root):
        for name in files + [f for f in folders if os.path.islink(os.path.join(folder, f))]:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def temporaries(root):
    return [p for p in files_under(root) if p.endswith(".part")]


def read_terminal(master, into):
    """Everything written to the pseudo-terminal `master` until its last
    writer is gone, appended to `into`."""
    while True:
        ready, _, _ = select.select([master], [], [], TIMEOUT)
        try:
            chunk = os.read(master, 4096) if ready else b""
        except OSError as error:  # EIO: the terminal's last writer is gone
            if error.errno != errno.EIO:
                raise
            chunk = b""
        if not chunk:
            return
        into.append(chunk)


def interrupted_by(number, terminal=False, stdout_file=False):
    """A runner that sends signal `number` once an output is written and the
    next one is being written into its temporary in `out`; with `terminal`,
    stderr is a pseudo-terminal; with `stdout_file`, stdout is a file (the
    `log` beside `out`), as in `ecgconv ... > log`, else a pipe."""
    def run(command, root):
        master, slave = pty.openpty() if terminal else (None, None)
        log = open(root / "log", "wb") if stdout_file else None
        process = subprocess.Popen(command, cwd=root, stdout=log or subprocess.PIPE,
                                   stderr=slave if terminal else subprocess.PIPE, preexec_fn=as_a_user_starts_it)
        if log:
            log.close()
        shown = []
        if terminal:
            os.close(slave)
            reader = threading.Thread(target=read_terminal, args=(master, shown))
            reader.start()
        try:
            status = signal_in_the_middle(process, number, root)
        finally:
            if terminal:
                reader.join()
                os.close(master)
        if isinstance(status, str):
            return status, b"", b""
        stdout, stderr = status
        if stdout_file:
            stdout = (root / "log").read_bytes()
        return process.returncode, stdout, b"".join(shown) if terminal else stderr
    return run


def signal_in_the_middle(process, number, root):
    """(stdout, stderr) of `process` after the signal, or what went wrong."""
    deadline = time.monotonic() + TIMEOUT
    while process.poll() is None:
        written = files_under(root / "out") if (root / "out").is_dir() else set()
        if any(p.endswith(".png") for p in written) and any(p.endswith(".part") for p in written):
            break
        if time.monotonic() > deadline:
            end(process)
            return f"no temporary seen within {TIMEOUT} s"
        time.sleep(0.001)
    if process.poll() is not None:
        process.communicate()
        return "ended before a temporary was seen"
    time.sleep(0.01)  # well into writing it
    process.send_signal(number)
    return communicate(process)


def run_with_terminal(command, root, terminal_stream):
    """One of stdout or stderr on a pseudo-terminal, the other a pipe: the
    status, what the terminal showed and what the pipe held."""
    master, slave = pty.openpty()
    streams = {"stdout": subprocess.PIPE, "stderr": subprocess.PIPE}
    streams[terminal_stream] = slave
    process = subprocess.Popen(command, cwd=root, preexec_fn=as_a_user_starts_it, **streams)
    os.close(slave)
    seen = []
    read_terminal(master, seen)
    os.close(master)
    stdout, stderr = communicate(process)
    piped = stderr if terminal_stream == "stdout" else stdout
    return process.returncode, b"".join(seen), piped


def run_on_terminal(command, root):
    """stderr on a pseudo-terminal, as on a user's screen."""
    code, terminal, stdout = run_with_terminal(command, root, "stderr")
    return code, stdout, terminal


def run_stdout_on_terminal(command, root):
    """stdout on a pseudo-terminal, as when a user forgets to redirect it;
    what the terminal showed comes back as stdout."""
    return run_with_terminal(command, root, "stdout")
