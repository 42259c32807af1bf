#!/usr/bin/env python3
"""Every link of README.md and docs/*.md resolves: a relative link names a file
or directory of the tree, and its #anchor (or a page's own #anchor) a heading of
that Markdown file, as GitHub forms heading anchors. Web links are not fetched.
Prints each broken link as FILE:LINE: and exits 1 when there is one.

    check_links.py [SOURCE_DIR]
"""

import pathlib
import re
import sys
import urllib.parse

INLINE = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE = re.compile(r"^\s{0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s+.*)?$")
HTML = re.compile(r"<a\s[^>]*href=\"([^\"]+)\"", re.I)
HEADING = re.compile(r"^\s{0,3}(#{1,6})\s+(.*?)\s*#*\s*$")
FENCE = re.compile(r"^\s{0,3}(`{3,}|~{3,})")


def prose_lines(text):
    """(line number, line) of the text outside fenced code blocks, with inline
    code spans blanked."""
    fence = None
    for number, line in enumerate(text.split("\n"), 1):
        m = FENCE.match(line)
        if fence is None and m:
            fence = m.group(1)
            continue
        if fence is not None:
            if m and m.group(1)[0] == fence[0] and len(m.group(1)) >= len(fence):
                fence = None
            continue
        yield number, re.sub(r"(`+)(.+?)\1", lambda c: " " * len(c.group(0)), line)


def slug(heading):
    """GitHub's anchor of a heading: lower case, markup and punctuation other
    than '-' and '_' dropped, blanks made '-'."""
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", heading)  # a link keeps its text
    text = re.sub(r"<[^>]+>", "", text).replace("`", "").lower()
    text = "".join(c for c in text if c.isalnum() or c in " -_")
    return text.replace(" ", "-")


def anchors(path, cache={}):
    if path not in cache:
        found, seen = set(), {}
        for _, line in prose_lines(path.read_text(encoding="utf-8")):
            m = HEADING.match(line)
            if not m:
                continue
            base = slug(m.group(2))
            n = seen.get(base, 0)
            seen[base] = n + 1
            found.add(base if n == 0 else f"{base}-{n}")
        for m in re.finditer(r"<a\s+(?:name|id)=\"([^\"]+)\"", path.read_text(encoding="utf-8")):
            found.add(m.group(1))
        cache[path] = found
    return cache[path]


def links(text):
    for number, line in prose_lines(text):
        for pattern in (INLINE, HTML):
            for m in pattern.finditer(line):
                yield number, m.group(1)
        m = REFERENCE.match(line)
        if m:
            yield number, m.group(1)


def broken(root, page):
    for number, target in links(page.read_text(encoding="utf-8")):
        if re.match(r"^[a-z][a-z0-9+.-]*:", target, re.I):  # http:, mailto:, ...
            continue
        path_part, _, anchor = target.partition("#")
        path = (page.parent / urllib.parse.unquote(path_part)).resolve() if path_part else page
        where = f"{page.relative_to(root)}:{number}"
        if not path.exists():
            yield f"{where}: {target}: no such file"
        elif root not in path.parents and path != root:
            yield f"{where}: {target}: outside the tree"
        elif anchor and path.suffix == ".md" and urllib.parse.unquote(anchor) not in anchors(path):
            yield f"{where}: {target}: no heading #{anchor} in {path.relative_to(root)}"
        elif anchor and path.suffix != ".md":
            yield f"{where}: {target}: an anchor into a file that is no Markdown page"


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else
                        pathlib.Path(__file__).resolve().parents[2]).resolve()
    pages = [root / "README.md"] + sorted((root / "docs").rglob("*.md"))
    problems = [p for page in pages for p in broken(root, page)]
    for problem in problems:
        print(problem)
    count = sum(1 for page in pages for _ in links(page.read_text(encoding="utf-8")))
    print(f"{len(pages)} pages, {count} links, {len(problems)} broken")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
