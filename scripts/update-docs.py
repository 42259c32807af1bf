#!/usr/bin/env python3
"""Rewrites the parts of the documentation that are made from another source,
or, with --check, says which of them are stale (exit 1) without writing:

- docs/cli.md is the output of "sesmark help --markdown", which the command
  makes from the same table and command tree as its man page and completions;
- a file of the tree shown in a page stands between the markers
      <!-- include: examples/c_host.c -->
      <!-- end include -->
  in README.md and docs/*.md, as a fenced code block of that file's whole text.

    scripts/update-docs.py [--check] [--sesmark build/tools/sesmark]
"""

import argparse
import difflib
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
INCLUDE = re.compile(r"(<!-- include: (?P<path>[^ ]+) -->\n)(?P<body>.*?)(<!-- end include -->)",
                     re.S)
LANGUAGES = {".cpp": "cpp", ".h": "cpp", ".c": "c", ".py": "python", ".sh": "sh",
             ".cmake": "cmake", ".txt": "text"}


def code_block(path):
    """The fenced block of a file of the tree, with a fence no line of it closes."""
    text = (ROOT / path).read_text(encoding="utf-8")
    fence = "```"
    while fence in text:
        fence += "`"
    if not text.endswith("\n"):
        text += "\n"
    return fence + LANGUAGES.get(pathlib.Path(path).suffix, "text") + "\n" + text + fence + "\n"


def with_includes(page, text):
    def replace(match):
        path = match.group("path")
        if not (ROOT / path).is_file():
            raise SystemExit(f"{page}: include of {path}, which is no file of the tree")
        return match.group(1) + code_block(path) + match.group(4)
    return INCLUDE.sub(replace, text)


def wanted(sesmark):
    """Every generated page with the text it should have."""
    pages = {}
    if sesmark:
        markdown = subprocess.run([sesmark, "help", "--markdown"], check=True,
                                  stdout=subprocess.PIPE).stdout.decode("utf-8")
        pages["docs/cli.md"] = markdown
    for page in [ROOT / "README.md"] + sorted((ROOT / "docs").glob("*.md")):
        name = str(page.relative_to(ROOT))
        text = pages.get(name, page.read_text(encoding="utf-8"))
        pages[name] = with_includes(name, text)
    return pages


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true",
                        help="write nothing; exit 1 when a page is not current")
    parser.add_argument("--sesmark", help="the built command (docs/cli.md is left alone without it)")
    args = parser.parse_args()
    stale = []
    for name, text in wanted(args.sesmark).items():
        path = ROOT / name
        current = path.read_text(encoding="utf-8") if path.exists() else ""
        if current == text:
            continue
        stale.append(name)
        if args.check:
            sys.stdout.writelines(difflib.unified_diff(
                current.splitlines(True), text.splitlines(True), name, name + " (made)", n=1))
        else:
            path.write_text(text, encoding="utf-8")
            print(f"rewrote {name}")
    if args.check and stale:
        print(f"not current: {', '.join(stale)}; run scripts/update-docs.py "
              f"--sesmark build/tools/sesmark", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
