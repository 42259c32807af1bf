"""The JSON Schemas of docs/schema/ describe what the sesmark command really
writes: every JSON and JSON Lines output, made here from the demo sessions, a
memo slot, standard input, a trace cut short and an archive, is valid against
its schema. The schemas leave room for fields added later (the formats'
rule); checked here, every object also admits no field its schema does not
name, so a field added to an output without its schema fails.

Environment: SESMARK_CLI, the built command; SESMARK_SOURCE, the source tree."""

import copy
import json
import os
import pathlib
import subprocess

import pytest

jsonschema = pytest.importorskip("jsonschema", reason="python3-jsonschema is not installed")

SOURCE = pathlib.Path(os.environ.get("SESMARK_SOURCE", pathlib.Path(__file__).parents[2]))
CLI = os.environ.get("SESMARK_CLI", str(SOURCE / "build" / "tools" / "sesmark"))
SCHEMAS = SOURCE / "docs" / "schema"
def load_schemas():
    return {p.name: json.loads(p.read_text(encoding="utf-8")) for p in sorted(SCHEMAS.glob("*.json"))}


def closed(schema, top=True):
    """The schema with every object closed to fields it does not name
    (unevaluatedProperties, which sees through $ref, allOf and oneOf). Closed
    where an object of the output is described whole: a schema naming
    properties, or a bare $ref as an array's items or a property's value. Not
    closed: the shared definitions and the branches of a oneOf, which the
    schema using them closes with the fields it adds."""
    if isinstance(schema, list):
        return [closed(s) for s in schema]
    if not isinstance(schema, dict):
        return schema
    out = {}
    for key, value in schema.items():
        if key == "$defs":
            out[key] = {n: closed(d, top=False) for n, d in value.items()}
        elif key in ("oneOf", "anyOf", "allOf"):
            out[key] = [closed(d, top=False) for d in value]
        elif key in ("properties", "patternProperties"):
            out[key] = {n: closed(d) for n, d in value.items()}
        else:
            out[key] = closed(value)
    if top and ("properties" in schema or set(schema) == {"$ref"}) and \
            "additionalProperties" not in schema:
        out["unevaluatedProperties"] = False
    return out


def validator(schemas, name, strict=True):
    made = {s["$id"]: (closed(s) if strict else s) for s in schemas.values()}
    root = made[schemas[name]["$id"]]
    resolver = jsonschema.RefResolver(schemas[name]["$id"], root, store=made)
    return jsonschema.Draft202012Validator(root, resolver=resolver)


def errors(schemas, name, document, strict=True):
    return [f"{'/'.join(map(str, e.absolute_path))}: {e.message}"
            for e in validator(schemas, name, strict).iter_errors(document)]


def run(tool, *args, stdin=None, ok=(0,)):
    result = subprocess.run([CLI, "--tool-dir", str(tool), *args], input=stdin,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=tool)
    assert result.returncode in ok, (args, result.returncode, result.stderr.decode())
    return result.stdout.decode("utf-8")


@pytest.fixture(scope="module")
def tool(tmp_path_factory):
    """A tool directory with the demo sessions recorded (two history traces, a
    memo slot), a trace cut short and an archive of them."""
    tool = tmp_path_factory.mktemp("schemas") / "tool"
    run(tool.parent, "init", str(tool))
    run(tool, "record", *map(str, sorted((SOURCE / "data" / "demo").glob("*.session"))))
    whole = (tool / "hist" / "trace2.xml").read_bytes()
    (tool / "cut.xml").write_bytes(whole[:1500])
    run(tool, "archive", "add", "hist", "memo")
    return tool


def outputs(tool):
    """(schema, what, document) of every JSON output, each from a real run."""
    trace = str(tool / "hist" / "trace1.xml")
    docs = [
        ("print.json", "print of memo slot 1", json.loads(run(tool, "print", "1", "--json"))),
        ("print.json", "print of a trace file", json.loads(run(tool, "print", trace, "--json"))),
        ("print.json", "print of standard input",
         json.loads(run(tool, "print", "-", "--json", stdin=(tool / "hist" / "trace2.xml").read_bytes()))),
        ("print.json", "print of a cut trace",
         json.loads(run(tool, "print", "cut.xml", "--json", ok=(0, 1, 2)))),
        ("print.json", "archive show", json.loads(run(tool, "archive", "show", "1", "--json"))),
        ("replay.json", "replay", json.loads(run(tool, "replay", trace, "--json"))),
        ("replay.json", "replay of a cut trace",
         json.loads(run(tool, "replay", "cut.xml", "--json", ok=(0, 1, 2)) or "{}")),
        ("list.json", "list", json.loads(run(tool, "list", "--json"))),
        ("pdv-show.json", "pdv show", json.loads(run(tool, "pdv", "show", "--json"))),
        ("archive-search.json", "archive search of traces",
         json.loads(run(tool, "archive", "search", "--vin", "QZX", "--json"))),
        ("archive-search.json", "archive search of cards",
         json.loads(run(tool, "archive", "search", "--fault", "P0420", "--json"))),
        ("archive-search.json", "archive search matching nothing",
         json.loads(run(tool, "archive", "search", "--vin", "NONE", "--json", ok=(1,)))),
        ("archive-stats.json", "archive stats", json.loads(run(tool, "archive", "stats", "--json"))),
    ]
    for line in run(tool, "export", "hist", "memo", "cut.xml", ok=(0, 2)).splitlines():
        docs.append(("export.json", "export record", json.loads(line)))
    for line in run(tool, "export", "-", stdin=(tool / "hist" / "trace1.xml").read_bytes()).splitlines():
        docs.append(("export.json", "export record of standard input", json.loads(line)))
    return [d for d in docs if d[2] != {}]


def test_every_schema_is_a_valid_draft_2020_12_schema():
    schemas = load_schemas()
    assert set(schemas) >= {"entries.json", "print.json", "replay.json", "export.json",
                            "list.json", "pdv-show.json", "archive-search.json",
                            "archive-stats.json"}
    for name, schema in schemas.items():
        assert schema["$schema"] == "https://json-schema.org/draft/2020-12/schema", name
        jsonschema.Draft202012Validator.check_schema(schema)
        jsonschema.Draft202012Validator.check_schema(closed(schema))


def test_every_output_is_valid_against_its_schema(tool):
    schemas = load_schemas()
    docs = outputs(tool)
    # Each kind of entry and record was met, so each branch of the schemas was used.
    kinds = {e["kind"] for s, _, d in docs if s == "print.json" for e in d["entries"]}
    records = {d["record"] for s, _, d in docs if s == "export.json"}
    assert kinds == {"header_block", "command_start", "command_end", "card", "context", "problem"}
    assert records == {"header", "card", "frame", "context", "problem"}
    found = [f"{what}: {e}" for name, what, doc in docs
             for strict in (False, True) for e in errors(schemas, name, doc, strict)]
    assert found == []


def card_of(doc):
    return next(e for e in doc["entries"] if e["kind"] == "card")


# What the check must catch: a real print document, changed as a careless
# change of the writer would change it.
MUTATIONS = [
    ("a field no schema names", lambda d: card_of(d).update(bogus=1)),
    ("a number written as a text", lambda d: card_of(d).update(offset="2396")),
    ("a required field missing", lambda d: card_of(d).pop("frame_count")),
    ("an unknown entry kind", lambda d: d["entries"].append({"kind": "note"})),
    ("a field renamed", lambda d: d.update(schemaVersion=d.pop("schema_version"))),
    ("a date that is no ISO date", lambda d: card_of(d).update(date_hour_iso="3/1/2027")),
    ("an unknown problem kind",
     lambda d: d["entries"].append({"kind": "problem", "problem": "odd", "offset": 0,
                                    "line": 1, "message": ""})),
    ("a header attribute that is no text",
     lambda d: d["entries"][0]["attributes"].update(MEMO_PLACE=1)),
]


@pytest.mark.parametrize("what,change", MUTATIONS, ids=[m[0] for m in MUTATIONS])
def test_a_changed_output_is_refused(tool, what, change):
    schemas = load_schemas()
    doc = json.loads(run(tool, "print", "1", "--json"))
    assert errors(schemas, "print.json", doc) == []
    changed = copy.deepcopy(doc)
    change(changed)
    assert errors(schemas, "print.json", changed) != [], what
