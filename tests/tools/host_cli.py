#!/usr/bin/env python3
"""The host program's command line under Wine, one row per case: exit
status, what stdout and stderr must hold, and the plug-in's information
printed as readable UTF-8 text.

usage: host_cli.py WINE_RUN PREFIX ECGHOST_EXE PLUGIN_DLL
"""
import subprocess
import sys

WINE_RUN, PREFIX, HOST, PLUGIN = sys.argv[1:5]

INFO_LINES = [
    "  name:        X680x0 ECG loader",
    "  file type:   X680x0 ECG (*.ECG)",
    "  extension:   ECG",
    "  version:     0.20",
    "  description: X680x0 EELのECGﾌｧｲﾙをﾛｰﾄﾞ",
]

# name, arguments, exit status, stdout must hold, stderr must hold (all
# substrings; an empty stderr list means stderr must be empty).
CASES = [
    ("help", ["--help"], 0, ["usage: ecghost", "Exit status"], []),
    ("no plug-in named", [], 2, [], ["ecghost: no plug-in named"]),
    ("unknown option", ["--frob", PLUGIN], 2, [], ["ecghost: unknown option '--frob'"]),
    ("missing DLL", ["Z:\\nowhere\\none.dll"], 2, [], ["Z:\\nowhere\\none.dll: cannot load: "]),
    ("DLL that is no plug-in", ["C:\\windows\\system32\\version.dll"], 2, [],
     ["version.dll: not a plug-in: no export _DPGetInfo"]),
    ("information only", [PLUGIN], 0, INFO_LINES, []),
    ("file that is not there", [PLUGIN, "Z:\\nowhere\\CAT.ECG"], 1, INFO_LINES,
     ["Z:\\nowhere\\CAT.ECG: not an ECG picture (or cannot be opened)"]),
]


def main():
    problems = []
    for name, args, status, out_parts, err_parts in CASES:
        result = subprocess.run([WINE_RUN, PREFIX, HOST] + args, capture_output=True)
        out = result.stdout.decode("utf-8", "replace")
        err = result.stderr.decode("utf-8", "replace")
        if result.returncode != status:
            problems.append(f"{name}: exit status {result.returncode}, expected {status}")
        problems += [f"{name}: stdout lacks {p!r}: {out!r}" for p in out_parts if p not in out]
        problems += [f"{name}: stderr lacks {p!r}: {err!r}" for p in err_parts if p not in err]
        if not err_parts and err:
            problems.append(f"{name}: unexpected stderr {err!r}")
    for problem in problems:
        print("FAIL", problem)
    print(f"{len(CASES)} cases, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
