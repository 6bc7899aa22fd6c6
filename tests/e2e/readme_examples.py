#!/usr/bin/env python3
"""Runs the README's worked examples as written and compares what they print.

A block of the README that follows the line

    <!-- checked: the commands below run as written -->

is an indented block of commands, each on a line that starts with "$ ", and of
the lines each command prints. The blocks run in the README's order, in one
fresh directory that holds what a checkout holds where the README says to
stand (the project's root): `build` (the build directory), `tests` and the
example survey's inputs in `examples/`. Each block is one bash script, so that a block
reads like a terminal session; its standard output and error together must be
the block's printed lines, line ends and trailing blanks aside.

    readme_examples.py BUILD_DIR PROJECT_ROOT
"""
import os
import pathlib
import re
import subprocess
import sys
import tempfile

MARKER = "<!-- checked: the commands below run as written -->"


def blocks(readme_lines):
    """(line number, commands, expected lines) of every checked block."""
    found = []
    i = 0
    while i < len(readme_lines):
        if readme_lines[i].strip() != MARKER:
            i += 1
            continue
        start = i + 1
        i += 1
        while i < len(readme_lines) and readme_lines[i].strip() == "":
            i += 1
        body = []
        while i < len(readme_lines) and (readme_lines[i].startswith("    ") or readme_lines[i].strip() == ""):
            body.append(readme_lines[i][4:])
            i += 1
        while body and body[-1].strip() == "":
            body.pop()
        commands = [line[2:] for line in body if line.startswith("$ ")]
        expected = [line for line in body if not line.startswith("$ ")]
        if not commands:
            sys.exit(f"README line {start}: a checked block without commands")
        found.append((start, commands, expected))
    return found


def normalised(text):
    return [re.sub(r"[ \t\r]+$", "", line) for line in text.replace("\r\n", "\n").split("\n")]


def main():
    build = pathlib.Path(sys.argv[1]).resolve()
    root = pathlib.Path(sys.argv[2]).resolve()
    readme = (root / "README.md").read_text().split("\n")
    checked = blocks(readme)
    if not checked:
        sys.exit("README.md has no checked block")
    failed = 0
    with tempfile.TemporaryDirectory(prefix="korvel-readme.") as work:
        os.symlink(build, os.path.join(work, "build"))
        # The checks the README shows beside its examples.
        os.symlink(root / "tests", os.path.join(work, "tests"))
        subprocess.run([str(root / "tests/e2e/copy_run_inputs.sh"), str(root / "examples"),
                        os.path.join(work, "examples")], check=True)
        for start, commands, expected in checked:
            result = subprocess.run(["bash", "-c", "\n".join(commands)], cwd=work, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=240)
            got = normalised(result.stdout.decode("utf-8", "replace"))
            while got and got[-1] == "":
                got.pop()
            want = [re.sub(r"[ \t]+$", "", line) for line in expected]
            if got != want:
                failed = 1
                print(f"README line {start}: the block prints otherwise than the README says")
                print("  commands:", *commands, sep="\n    ")
                print("  README:", *want, sep="\n    ")
                print("  printed:", *got, sep="\n    ")
            else:
                print(f"README line {start}: {len(commands)} commands print as written")
    sys.exit(failed)


if __name__ == "__main__":
    main()
