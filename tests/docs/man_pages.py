#!/usr/bin/env python3
"""A tool's man page against the tool itself, so the two cannot drift apart
when options change.

usage: man_pages.py PAGE VERSION PROGRAM...

PAGE is the page as the build configured it; PROGRAM... the command that
runs the tool (a Windows one through scripts/wine-run and its prefix), its
NAME the last word's without ".exe". Checks that:
  - PROGRAM --version prints "NAME VERSION" and exits 0;
  - the page's title line carries "ecgload VERSION";
  - every option PROGRAM --help names is an entry of the page's OPTIONS,
    and the page has no entry --help does not name (-h and --help aside,
    which a usage need not list);
  - groff reads the page without a warning;
  - `man -l` renders it, as a user reads it, without a warning.
Exits non-zero on any difference.
"""
import os
import pathlib
import re
import subprocess
import sys

# An option: a dash or two and a letter, not inside a word ("512-byte").
OPTION = re.compile(r"(?<![\w-])(--?[A-Za-z][A-Za-z0-9-]*)")
USAGE_ITSELF = {"-h", "--help"}


def run(*command, env=None):
    return subprocess.run(command, capture_output=True, text=True, timeout=60, env=env)


def plain(roff_line):
    """The text of a roff line: font escapes dropped, \\- as a dash."""
    return re.sub(r"\\f[BIRP]", "", roff_line).replace("\\-", "-")


def page_entries(page):
    """The options named in the tags (the line after each .TP) of OPTIONS."""
    lines = page.splitlines()
    entries, in_options = set(), False
    for previous, line in zip(lines, lines[1:]):
        if line.startswith(".SH"):
            in_options = line.split(None, 1)[1:] == ["OPTIONS"]
        elif in_options and previous.startswith(".TP"):
            entries.update(OPTION.findall(plain(line)))
    return entries


def main():
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    page_path, version, *program = sys.argv[1:]
    name = pathlib.Path(program[-1]).name.removesuffix(".exe")
    page = pathlib.Path(page_path).read_text()
    problems = []

    shown = run(*program, "--version")
    if shown.returncode != 0 or shown.stdout != f"{name} {version}\n":
        problems.append(f"{name} --version: exit {shown.returncode}, printed {shown.stdout!r}, "
                        f"not {name + ' ' + version!r}")

    title = next((line for line in page.splitlines() if line.startswith(".TH")), "")
    if f'"ecgload {version}"' not in title:
        problems.append(f"{page_path}: title line {title!r} does not carry ecgload {version}")

    usage = run(*program, "--help")
    if usage.returncode != 0:
        problems.append(f"{name} --help: exit {usage.returncode}")
    in_help = set(OPTION.findall(usage.stdout))
    in_page = page_entries(page)
    for option in sorted(in_help - in_page):
        problems.append(f"{page_path}: no entry for {option}, which {name} --help names")
    for option in sorted(in_page - in_help - USAGE_ITSELF):
        problems.append(f"{page_path}: entry {option} is not in {name} --help")
    if not in_page:
        problems.append(f"{page_path}: no OPTIONS entries found")

    lint = run("groff", "-man", "-Tutf8", "-ww", "-z", page_path)
    if lint.returncode != 0 or lint.stderr:
        problems.append(f"{page_path}: groff: exit {lint.returncode}: {lint.stderr.strip()}")

    # The warnings of the page's own text (font, escapes, line breaks) too.
    shown = run("man", "--warnings=w", "-l", page_path,
                env=dict(os.environ, MANPAGER="cat", MANWIDTH="80", LC_ALL="C.UTF-8"))
    if shown.returncode != 0 or shown.stderr or f"{name.upper()}(1)" not in shown.stdout:
        problems.append(f"{page_path}: man -l: exit {shown.returncode}: {shown.stderr.strip()}")

    for problem in problems:
        print("FAIL", problem)
    print(f"{name}: {len(in_help)} options in --help, {len(in_page)} in the page, "
          f"{len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
