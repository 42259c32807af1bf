"""sesmark for analysts: diagnostic session traces read through libsesmark
(ctypes over its C interface), and the trace archives of `sesmark archive`."""

from .archive import Archive, open_archive
from .reader import (Card, CardClass, CommandEnd, CommandStart, Context, Frame, HeaderBlock,
                     Parameter, Problem, catalogue, library_version, read_trace)

__all__ = ["Archive", "open_archive", "read_trace", "catalogue", "library_version", "HeaderBlock",
           "CommandStart", "CommandEnd", "Card", "Parameter", "Frame", "Context", "Problem",
           "CardClass"]
__version__ = "1.0.0"
