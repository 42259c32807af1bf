"""Reading one stored trace, element by element, as plain Python objects.

Texts are the trace's bytes as they show (ISO-8859-1, with 0x80-0x9F read as
Windows-1252). Dates are `datetime` (naive, local time as the trace keeps
them), a first-registration date a `date`; mileage and counts are `int`. A
file that cannot be opened raises the `OSError` the system gives
(`FileNotFoundError`, `PermissionError`, `IsADirectoryError`); damage inside
a readable file is a `Problem` entry.
"""

import datetime
import os
import re
import errno
import stat
from dataclasses import dataclass, field
from typing import Dict, Iterator, List, Optional, Union

from . import _native
from ._native import text

# Entry kinds of sesmark_c.h.
_HEADER_BLOCK, _COMMAND_START, _COMMAND_END, _CARD, _FRAME, _CONTEXT, _PROBLEM = range(7)


_DATE = re.compile(r"\s*(\d{1,2})/(\d{1,2})/(\d{4})(?: (\d{1,2}):(\d{1,2}):(\d{1,2}))?\s*$")


def parse_date(text: Optional[str]) -> Union[datetime.datetime, datetime.date, None]:
    """A date of the trace ("02/01/2027 14:05:09", "2/1/2027 9:05:09",
    "12/03/2019") as a naive `datetime`, or a `date` when it has no time;
    None when the text is no date."""
    m = _DATE.match(text or "")
    if not m:
        return None
    day, month, year = int(m.group(1)), int(m.group(2)), int(m.group(3))
    try:
        if m.group(4) is None:
            return datetime.date(year, month, day)
        return datetime.datetime(year, month, day, int(m.group(4)), int(m.group(5)),
                                 int(m.group(6)))
    except ValueError:
        return None


def parse_int(text: Optional[str]) -> Optional[int]:
    """A count or a mileage ("84250", " 2 ") as int; None when it is not digits."""
    t = (text or "").strip(" ")
    return int(t) if t.isascii() and t.isdigit() else None


# Values that are counts or a mileage, and those that are dates, by tag.
_INTEGER_TAGS = frozenset({"KM", "NBDEF", "NBTCHGT", "NB_TLCH", "NB_MAX_TLCH", "FAM_NB",
                           "IEA_NB", "MEMO_PLACE"})
_DATE_TAGS = frozenset({"DAM", "DATE_HOUR", "DATE", "DATE_PVN", "DATE_REPRO",
                        "DATEDEBGARANTIE"})


def typed_value(tag: str, value: Optional[str]):
    """The value of a tag as its type: int for counts and mileage, datetime
    (or date) for dates; the text itself for any other tag, or when it does
    not read as its type (None when it is empty)."""
    if value is None:
        return None
    if tag in _INTEGER_TAGS:
        number = parse_int(value)
        if number is not None:
            return number
    elif tag in _DATE_TAGS:
        date = parse_date(value)
        if date is not None:
            return date
    trimmed = value.strip(" ")
    return trimmed if trimmed else None


@dataclass
class HeaderBlock:
    tag: str  # "INFO_MEMO", "VERSION", "WORKPLACE", "CLIENT", "VEHICLE"
    attributes: Dict[str, str]  # in file order, values without their padding blanks
    offset: int
    line: int
    length: int
    expected_length: int  # the length of a sound block
    raw_attributes: Dict[str, str] = field(default_factory=dict)  # as stored, blank padded

    def value(self, name: str) -> Optional[str]:
        """The attribute's value without its padding blanks, None when absent."""
        return self.attributes.get(name)

    def typed(self, name: str):
        """The attribute as its type (typed_value): the vehicle's KM as int,
        its DAM as date, the memo's DATE_HOUR as datetime; None when absent
        or empty."""
        return typed_value(name, self.attributes.get(name))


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

    @property
    def typed(self):
        """The value as its type (typed_value): NBDEF as int, a DATE as datetime."""
        return typed_value(self.tag, self.value)


@dataclass
class Card:
    type: int
    label: Optional[str]  # the catalogue's: "fault list", ...
    command: int  # the enclosing command's number, 0 outside any
    caller: str
    recipient: str
    date_hour: Optional[datetime.datetime]  # when the card was closed; None when unstamped
    status: List[str]
    parameters: List[Parameter]
    frames: List[str] = field(default_factory=list)
    offset: int = 0
    line: int = 0
    date_hour_text: str = ""  # DATE_HOUR as the trace holds it

    def values(self, tag: str) -> List[str]:
        """Every value of a tag, in file order (a list row's entries)."""
        return [p.value for p in self.parameters if p.tag == tag]

    def value(self, tag: str) -> Optional[str]:
        found = self.values(tag)
        return found[0] if found else None

    def typed(self, tag: str):
        """The first value of a tag as its type (typed_value), None when absent."""
        found = [p.typed for p in self.parameters if p.tag == tag]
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


def _check_openable(path) -> None:
    """Raises what opening `path` for reading raises: the reader would only
    say "unreadable". Opened without blocking, so that a pipe is not waited
    on (the reader refuses it itself)."""
    if "\0" in os.fsdecode(path):
        raise ValueError("embedded null byte in path: %r" % (path,))
    fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK | getattr(os, "O_CLOEXEC", 0))
    try:
        if stat.S_ISDIR(os.fstat(fd).st_mode):
            raise IsADirectoryError(errno.EISDIR, os.strerror(errno.EISDIR), os.fsdecode(path))
    finally:
        os.close(fd)


def read_trace(path, frames=False) -> Iterator[object]:
    """Yields the trace's elements in file order: HeaderBlock, CommandStart,
    CommandEnd, Card (with its frames), Context and Problem objects; Frame
    objects as well when `frames` is true. A damaged trace yields what it
    holds and then its Problem; a file that is no trace (a pipe, a device, a
    text) yields one Problem. A path that cannot be opened raises its OSError
    (FileNotFoundError, PermissionError, IsADirectoryError) at once, before
    any entry; a path holding a NUL raises ValueError."""
    _check_openable(path)
    return _entries(path, frames)


def _entries(path, frames) -> Iterator[object]:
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
                raw = dict(zip(names, values))
                yield HeaderBlock(text(lib.sesmark_block_tag(reader)),
                                  {k: v.strip(" ") for k, v in raw.items()},
                                  offset, line, lib.sesmark_block_length(reader),
                                  lib.sesmark_block_expected_length(reader), raw)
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
                stamp = text(lib.sesmark_card_date_hour(reader)) or ""
                when = parse_date(stamp)
                if isinstance(when, datetime.date) and not isinstance(when, datetime.datetime):
                    when = datetime.datetime(when.year, when.month, when.day)
                yield Card(card_type, labels.get(card_type), lib.sesmark_entry_command(reader),
                           text(lib.sesmark_card_caller(reader)) or "",
                           text(lib.sesmark_card_recipient(reader)) or "",
                           when,
                           _count_list(reader, lib.sesmark_card_status_count,
                                       lib.sesmark_card_status),
                           parameters,
                           _count_list(reader, lib.sesmark_card_frame_count,
                                       lib.sesmark_card_frame),
                           offset, line, stamp.rstrip(" "))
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
