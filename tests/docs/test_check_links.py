"""The link check finds broken links and only those: a tree of small pages."""

import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import check_links  # noqa: E402

PAGES = {
    "README.md": "# Top\n\nSee [guide](docs/guide.md#the-tool-directory), "
                 "[again](docs/guide.md#step-1), [file](examples/host.c), "
                 "[web](https://example.invalid/x), [self](#top).\n"
                 "```text\n[in code](nowhere.md)\n```\n"
                 "`[in a span](nowhere.md)`\n",
    "docs/guide.md": "# Guide\n\n## The tool directory\n\n## Step\n\n## Step\n\n"
                     "[up](../README.md#top) [ref]\n\n[ref]: ../examples/\n",
    "examples/host.c": "int main(void) { return 0; }\n",
}


def tree(tmp_path, extra):
    for name, text in {**PAGES, **extra}.items():
        path = tmp_path / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    return tmp_path.resolve()


def problems(root):
    pages = [root / "README.md"] + sorted((root / "docs").rglob("*.md"))
    return [p for page in pages for p in check_links.broken(root, page)]


def test_a_sound_tree_has_no_broken_link(tmp_path):
    assert problems(tree(tmp_path, {})) == []


def test_each_kind_of_broken_link_is_named_with_its_line(tmp_path):
    root = tree(tmp_path, {"docs/bad.md": "# Bad\n\n[a](missing.md)\n"
                                          "[b](guide.md#no-such-heading)\n"
                                          "[c](../examples/host.c#main)\n"
                                          "[d](#bad-1)\n"
                                          "[e](../../outside.md)\n"})
    (tmp_path.parent / "outside.md").write_text("# Out\n")
    assert problems(root) == [
        "docs/bad.md:3: missing.md: no such file",
        "docs/bad.md:4: guide.md#no-such-heading: no heading #no-such-heading in docs/guide.md",
        "docs/bad.md:5: ../examples/host.c#main: an anchor into a file that is no Markdown page",
        "docs/bad.md:6: #bad-1: no heading #bad-1 in docs/bad.md",
        "docs/bad.md:7: ../../outside.md: outside the tree",
    ]


def test_heading_anchors_follow_github():
    cases = [
        ("The tool directory", "the-tool-directory"),
        ("`sesmark print --json`", "sesmark-print---json"),
        ("Files: replacement, locks, leftovers", "files-replacement-locks-leftovers"),
        ("C++ hosts (Linux)", "c-hosts-linux"),
        ("[Linked](x.md) heading", "linked-heading"),
        ("snake_case keys", "snake_case-keys"),
    ]
    assert [check_links.slug(text) for text, _ in cases] == [want for _, want in cases]
