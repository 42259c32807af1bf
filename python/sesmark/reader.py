"""Reading one stored trace, element by element, as plain Python objects."""

import os
from dataclasses import dataclass, field
from typing import Dict, Iterator, List, Optional

from . import _native
from ._native import text

# Entry kinds of sesmark_c.h.
_HEADER_BLOCK, _COMMAND_START, _COMMAND_END, _CARD, _FRAME, _CONTEXT, _PROBLEM = range(7)


@dataclass
class HeaderBlock:
    tag: str  # "INFO_MEMO", "VERSION", "WORKPLACE", "CLIENT", "VEHICLE"
    attributes: Dict[str, str]  # in file order, values as stored (blank padded)
    offset: int
    line: int
    length: int
    expected_length: int  # the length of a sound block

    def value(self, name: str) -> Optional[str]:
        """The attribute's value without its padding blanks, None when absent."""
        v = self.attributes.get(name)
        return v.rstrip(" ") if v is not None else None


@dataclass
class CommandStart:
    number: int
    offset: int


@dataclass
class CommandEnd:
    number: int
    end_seen: bool  # False: closed by the next command or the end of the file
    offset: int


@dataclass
class Parameter:
    tag: str
    value: str
    number: Optional[int]  # attribute number the card type's class gives the tag
    list: bool


@dataclass
class Card:
    type: int
    label: Optional[str]  # the catalogue's: "fault list", ...
    command: int  # the enclosing command's number, 0 outside any
    caller: str
    recipient: str
    date_hour: str
    status: List[str]
    parameters: List[Parameter]
    frames: List[str] = field(default_factory=list)
    offset: int = 0
    line: int = 0

    def values(self, tag: str) -> List[str]:
        """Every value of a tag, in file order (a list row's entries)."""
        return [p.value for p in self.parameters if p.tag == tag]

    def value(self, tag: str) -> Optional[str]:
        found = self.values(tag)
        return found[0] if found else None


@dataclass
class Frame:
    index: int  # within the card before it
    text: str
    offset: int


@dataclass
class Context:
    name: str
    text: str
    command: int
    offset: int
    line: int


@dataclass
class Problem:
    kind: str  # "cut element", "missing epilogue", ...
    message: str
    offset: int
    line: int


@dataclass
class CardClass:
    type: int
    class_name: str
    label: str
    rows: List[tuple]  # (number, tag, list)


def _count_list(reader, count_fn, item_fn):
    return [text(item_fn(reader, i)) or "" for i in range(count_fn(reader))]


def _labels():
    return {c.type: c.label for c in catalogue()}


def read_trace(path, frames=False) -> Iterator[object]:
    """Yields the trace's elements in file order: HeaderBlock, CommandStart,
    CommandEnd, Card (with its frames), Context and Problem objects; Frame
    objects as well when `frames` is true. Texts are the file's ISO-8859-1
    decoded. A damaged trace yields what it holds and then its Problem; a file
    that is no trace or cannot be read yields one Problem."""
    labels = _labels()
    lib = _native.lib()
    reader = lib.sesmark_reader_open(os.fsencode(path))
    if not reader:
        raise MemoryError("sesmark_reader_open")
    try:
        while lib.sesmark_reader_next(reader):
            kind = lib.sesmark_entry_kind(reader)
            offset = lib.sesmark_entry_offset(reader)
            line = lib.sesmark_entry_line(reader)
            if kind == _HEADER_BLOCK:
                names = _count_list(reader, lib.sesmark_block_attribute_count,
                                    lib.sesmark_block_attribute_name)
                values = _count_list(reader, lib.sesmark_block_attribute_count,
                                     lib.sesmark_block_attribute_value)
                yield HeaderBlock(text(lib.sesmark_block_tag(reader)), dict(zip(names, values)),
                                  offset, line, lib.sesmark_block_length(reader),
                                  lib.sesmark_block_expected_length(reader))
            elif kind == _COMMAND_START:
                yield CommandStart(lib.sesmark_entry_command(reader), offset)
            elif kind == _COMMAND_END:
                yield CommandEnd(lib.sesmark_entry_command(reader),
                                 bool(lib.sesmark_entry_end_seen(reader)), offset)
            elif kind == _CARD:
                n = lib.sesmark_card_parameter_count(reader)
                parameters = []
                for i in range(n):
                    number = lib.sesmark_card_parameter_number(reader, i)
                    parameters.append(Parameter(
                        text(lib.sesmark_card_parameter_tag(reader, i)) or "",
                        text(lib.sesmark_card_parameter_value(reader, i)) or "",
                        number if number >= 0 else None,
                        bool(lib.sesmark_card_parameter_list(reader, i))))
                card_type = lib.sesmark_card_type(reader)
                yield Card(card_type, labels.get(card_type), lib.sesmark_entry_command(reader),
                           text(lib.sesmark_card_caller(reader)) or "",
                           text(lib.sesmark_card_recipient(reader)) or "",
                           text(lib.sesmark_card_date_hour(reader)) or "",
                           _count_list(reader, lib.sesmark_card_status_count,
                                       lib.sesmark_card_status),
                           parameters,
                           _count_list(reader, lib.sesmark_card_frame_count,
                                       lib.sesmark_card_frame),
                           offset, line)
            elif kind == _FRAME:
                if frames:
                    yield Frame(lib.sesmark_frame_index(reader),
                                text(lib.sesmark_frame_text(reader)) or "", offset)
            elif kind == _CONTEXT:
                yield Context(text(lib.sesmark_context_name(reader)) or "",
                              text(lib.sesmark_context_text(reader)) or "",
                              lib.sesmark_entry_command(reader), offset, line)
            elif kind == _PROBLEM:
                yield Problem(_native.constant(lib.sesmark_problem_kind_name(
                                  lib.sesmark_problem_kind(reader))),
                              text(lib.sesmark_problem_message(reader)) or "", offset, line)
    finally:
        lib.sesmark_reader_close(reader)


_CATALOGUE = None


def catalogue() -> List[CardClass]:
    """Every card class the library records with: type, class name, label, rows."""
    global _CATALOGUE
    if _CATALOGUE is None:
        lib = _native.lib()
        classes = []
        for i in range(lib.sesmark_card_class_count()):
            rows = [(lib.sesmark_card_class_row_number(i, r),
                     _native.constant(lib.sesmark_card_class_row_tag(i, r)),
                     bool(lib.sesmark_card_class_row_list(i, r)))
                    for r in range(lib.sesmark_card_class_row_count(i))]
            classes.append(CardClass(lib.sesmark_card_class_type(i),
                                     _native.constant(lib.sesmark_card_class_name(i)),
                                     _native.constant(lib.sesmark_card_class_label(i)), rows))
        _CATALOGUE = classes
    return _CATALOGUE


def library_version() -> str:
    return _native.constant(_native.lib().sesmark_library_version())
