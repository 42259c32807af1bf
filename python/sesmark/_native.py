"""The C interface of libsesmark (sesmark/sesmark_c.h) through ctypes."""

import ctypes
import os
import subprocess

_SONAME = "libsesmark.so.1"


def _candidates():
    env = os.environ.get("SESMARK_LIBRARY")
    if env:
        yield env
        return
    yield _SONAME
    try:
        libdir = subprocess.run(["pkg-config", "--variable=libdir", "sesmark"],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                check=True).stdout.decode().strip()
        if libdir:
            yield os.path.join(libdir, _SONAME)
    except (OSError, subprocess.CalledProcessError):
        pass


def _load():
    errors = []
    for candidate in _candidates():
        try:
            return ctypes.CDLL(candidate)
        except OSError as e:
            errors.append(str(e))
    raise ImportError("libsesmark not found (set SESMARK_LIBRARY to its path): " +
                      "; ".join(errors))


_P = ctypes.c_void_p
_TEXT = ctypes.c_void_p  # char* handed out: read, then released with sesmark_free
_SIZE = ctypes.c_size_t
_U64 = ctypes.c_uint64
_INT = ctypes.c_int


def _declare(lib, name, restype, *argtypes):
    fn = getattr(lib, name)
    fn.restype = restype
    fn.argtypes = list(argtypes)
    return fn


_LIB = None


def lib():
    """The loaded library, its functions declared (loaded on first use, so that
    the archive side works without it)."""
    global _LIB
    if _LIB is None:
        cdll = _load()
        _declare(cdll, "sesmark_free", None, _P)
        _declare(cdll, "sesmark_reader_open", _P, ctypes.c_char_p)
        _declare(cdll, "sesmark_reader_close", None, _P)
        _declare(cdll, "sesmark_reader_next", _INT, _P)
        _declare(cdll, "sesmark_reader_is_trace", _INT, _P)
        _declare(cdll, "sesmark_reader_size", _U64, _P)
        _declare(cdll, "sesmark_entry_kind", _INT, _P)
        _declare(cdll, "sesmark_entry_command", _INT, _P)
        _declare(cdll, "sesmark_entry_end_seen", _INT, _P)
        _declare(cdll, "sesmark_entry_offset", _U64, _P)
        _declare(cdll, "sesmark_entry_line", _U64, _P)
        for _name in ("sesmark_block_tag", "sesmark_card_caller", "sesmark_card_recipient",
                      "sesmark_card_date_hour", "sesmark_frame_text", "sesmark_context_name",
                      "sesmark_context_text", "sesmark_problem_message"):
            _declare(cdll, _name, _TEXT, _P)
        _declare(cdll, "sesmark_block_length", _U64, _P)
        _declare(cdll, "sesmark_block_expected_length", _U64, _P)
        for _name in ("sesmark_block_attribute_count", "sesmark_card_status_count",
                      "sesmark_card_parameter_count", "sesmark_card_frame_count", "sesmark_frame_index"):
            _declare(cdll, _name, _SIZE, _P)
        for _name in ("sesmark_block_attribute_name", "sesmark_block_attribute_value",
                      "sesmark_card_status", "sesmark_card_parameter_tag",
                      "sesmark_card_parameter_value", "sesmark_card_frame"):
            _declare(cdll, _name, _TEXT, _P, _SIZE)
        _declare(cdll, "sesmark_card_type", _INT, _P)
        _declare(cdll, "sesmark_card_parameter_number", _INT, _P, _SIZE)
        _declare(cdll, "sesmark_card_parameter_list", _INT, _P, _SIZE)
        _declare(cdll, "sesmark_problem_kind", _INT, _P)
        _declare(cdll, "sesmark_problem_kind_name", ctypes.c_char_p, _INT)
        _declare(cdll, "sesmark_card_class_count", _SIZE)
        _declare(cdll, "sesmark_card_class_type", _INT, _SIZE)
        _declare(cdll, "sesmark_card_class_name", ctypes.c_char_p, _SIZE)
        _declare(cdll, "sesmark_card_class_label", ctypes.c_char_p, _SIZE)
        _declare(cdll, "sesmark_card_class_row_count", _SIZE, _SIZE)
        _declare(cdll, "sesmark_card_class_row_number", _INT, _SIZE, _SIZE)
        _declare(cdll, "sesmark_card_class_row_tag", ctypes.c_char_p, _SIZE, _SIZE)
        _declare(cdll, "sesmark_card_class_row_list", _INT, _SIZE, _SIZE)
        _declare(cdll, "sesmark_find_card_class", _INT, _INT)
        _declare(cdll, "sesmark_library_version", ctypes.c_char_p)
        _LIB = cdll
    return _LIB


# Trace bytes 0x80-0x9F as Windows-1252, which Windows hosts write into traces
# labelled ISO-8859-1 (and browsers read that label so too); the five bytes
# Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stay the C1
# controls ISO-8859-1 gives them. Every other byte is its ISO-8859-1 character.
_WINDOWS_1252 = {b: bytes([b]).decode("cp1252") for b in range(0x80, 0xA0)
                 if b not in (0x81, 0x8D, 0x8F, 0x90, 0x9D)}


def decode_trace_text(raw: bytes) -> str:
    """A trace's bytes as the text they show: ISO-8859-1, with 0x80-0x9F read
    as Windows-1252."""
    return raw.decode("latin-1").translate(_WINDOWS_1252)


def text(pointer):
    """A text handed out by the library, as str (decode_trace_text), released;
    None for NULL."""
    if not pointer:
        return None
    try:
        return decode_trace_text(ctypes.string_at(pointer))
    finally:
        lib().sesmark_free(pointer)


def constant(raw):
    return raw.decode("latin-1") if raw is not None else None
