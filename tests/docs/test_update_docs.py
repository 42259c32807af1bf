"""The page generator shows a file of the tree whole between its markers,
finds a page whose copy is stale, and names an include of a missing file."""

import importlib.util
import pathlib

import pytest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "update-docs.py"
spec = importlib.util.spec_from_file_location("update_docs", SCRIPT)
update_docs = importlib.util.module_from_spec(spec)
spec.loader.exec_module(update_docs)

PAGE = "# Guide\n\n<!-- include: examples/host.c -->\nold text\n<!-- end include -->\n\nAfter.\n"


@pytest.fixture
def tree(tmp_path, monkeypatch):
    (tmp_path / "docs").mkdir()
    (tmp_path / "examples").mkdir()
    (tmp_path / "README.md").write_text("# Top\n")
    (tmp_path / "docs" / "guide.md").write_text(PAGE)
    monkeypatch.setattr(update_docs, "ROOT", tmp_path)
    return tmp_path


def test_the_file_replaces_the_stale_copy_and_the_rest_stays(tree):
    (tree / "examples" / "host.c").write_text("int main(void) {}\n")
    pages = update_docs.wanted(None)
    assert pages["docs/guide.md"] == ("# Guide\n\n<!-- include: examples/host.c -->\n"
                                      "```c\nint main(void) {}\n```\n<!-- end include -->\n\nAfter.\n")
    assert pages["README.md"] == "# Top\n"


def test_a_file_holding_a_fence_gets_a_longer_one(tree):
    (tree / "examples" / "host.c").write_text("/* ``` */\n")
    assert "````c\n/* ``` */\n````\n" in update_docs.wanted(None)["docs/guide.md"]


def test_an_include_of_a_missing_file_is_named(tree):
    with pytest.raises(SystemExit, match="docs/guide.md: include of examples/host.c"):
        update_docs.wanted(None)
