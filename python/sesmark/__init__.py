"""sesmark for analysts: diagnostic session traces read through libsesmark
(ctypes over its C interface), and the trace archives of `sesmark archive`."""

from .archive import Archive, open_archive
from ._native import decode_trace_text
from .reader import (Card, CardClass, CommandEnd, CommandStart, Context, Frame, HeaderBlock,
                     Parameter, Problem, catalogue, library_version, parse_date, parse_int,
                     read_trace)

__all__ = ["Archive", "open_archive", "read_trace", "catalogue", "library_version", "HeaderBlock",
           "CommandStart", "CommandEnd", "Card", "Parameter", "Frame", "Context", "Problem",
           "CardClass", "parse_date", "parse_int", "decode_trace_text"]
__version__ = "1.0.0"
