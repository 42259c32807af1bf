#!/usr/bin/env python3
"""A host of libsesmark written in Python, through the C interface
(sesmark/sesmark_c.h) and ctypes alone: records a short session, memorises it
in the first free memo slot, prints the memo through the print functions and
reads the recorded file back with the trace reader. It prints what it does,
line by line, as examples/c_host.c does, and exits with 1 when the recording
could not be written.

    ctypes_host.py [tool-directory]

The library is libsesmark.so.1 from the dynamic linker's search path, or the
file named by SESMARK_LIBRARY. The tool directory holds the tool's SETUP.CAD,
which names the history and memo directories."""

import ctypes
import os
import sys

lib = ctypes.CDLL(os.environ.get("SESMARK_LIBRARY", "libsesmark.so.1"))

# Every function is declared before use: ctypes would otherwise pass and return
# plain ints, and cut 64-bit pointers. A text the library hands out is taken as
# c_void_p (not c_char_p, which would copy it and lose the pointer), read, and
# released with sesmark_free.
TEXT = ctypes.c_void_p
READER = ctypes.c_void_p


def declare(name, restype, *argtypes):
    fn = getattr(lib, name)
    fn.restype = restype
    fn.argtypes = list(argtypes)
    return fn


c_char_p, c_int, c_size_t = ctypes.c_char_p, ctypes.c_int, ctypes.c_size_t
sesmark_free = declare("sesmark_free", None, ctypes.c_void_p)
reattach = declare("sesmark_reattach", None, c_char_p)
new_trace = declare("sesmark_new_trace", None)
store = declare("sesmark_store", None, ctypes.c_uint, ctypes.c_uint, c_char_p)
store_contexte = declare("sesmark_store_contexte", c_int, c_char_p, c_char_p)
end_trace = declare("sesmark_end_trace", None, c_int)
copy_tr_to_memo = declare("sesmark_copy_tr_to_memo", c_int, c_int, c_char_p, c_char_p,
                          c_char_p, c_int, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p)
recording_file = declare("sesmark_recording_file", TEXT)
recording_healthy = declare("sesmark_recording_healthy", c_int, ctypes.POINTER(TEXT))
print_trace = declare("sesmark_print", c_int, c_int, c_int)
end_print = declare("sesmark_end_print", None)
get_info_vehicle = declare("sesmark_get_info_vehicle", c_int, ctypes.POINTER(TEXT))
get_info_diag = declare("sesmark_get_info_diag", c_int)
give_card_type = declare("sesmark_give_card_type", c_int)
reader_open = declare("sesmark_reader_open", READER, c_char_p)
reader_close = declare("sesmark_reader_close", None, READER)
reader_next = declare("sesmark_reader_next", c_int, READER)
entry_kind = declare("sesmark_entry_kind", c_int, READER)
entry_command = declare("sesmark_entry_command", c_int, READER)
block_tag = declare("sesmark_block_tag", TEXT, READER)
card_type = declare("sesmark_card_type", c_int, READER)
card_parameter_count = declare("sesmark_card_parameter_count", c_size_t, READER)
card_parameter_tag = declare("sesmark_card_parameter_tag", TEXT, READER, c_size_t)
card_parameter_value = declare("sesmark_card_parameter_value", TEXT, READER, c_size_t)
frame_text = declare("sesmark_frame_text", TEXT, READER)
context_name = declare("sesmark_context_name", TEXT, READER)
problem_message = declare("sesmark_problem_message", TEXT, READER)

# Texts are ISO-8859-1 bytes both ways.
ENCODING = "latin-1"


def take(text):
    """The str of a text handed out by the library, which is then released;
    None for NULL."""
    if not text:
        return None
    try:
        return ctypes.string_at(text).decode(ENCODING)
    finally:
        sesmark_free(text)


def record():
    new_trace()
    store(1, 7, b"DEBUT")
    store(3, 100, b"7E0 02 10 C0")  # goes to the next card
    store(2, 11, b"DEBUT")
    store(3, 50, b"ZX9QW000012345678")
    store(2, 11, b"FIN")
    store_contexte(b"ECU", b"KX-40 engine unit")
    store(1, 7, b"FIN")


def memorise():
    """The first free memo slot receives a copy of the running trace; 0 when
    none."""
    for slot in range(1, 100):
        if copy_tr_to_memo(slot, b"", b"", b"", 1, None, None, None) == 1:
            return slot
    return 0


def print_memo(slot):
    if print_trace(slot, 0) != 1:
        print("print: nothing to print")
        return
    vehicle = (TEXT * 4)()  # type, first registration, VIN, mileage
    if get_info_vehicle(vehicle) == 4:
        type_, dam, vin, km = (take(v) for v in vehicle)
        print("print: vehicle " + vin)
    while True:
        kind = get_info_diag()
        if kind == 0:
            break
        if kind == 2:
            print("print: card %d" % give_card_type())
        elif kind in (1, 5):
            print("print: " + ("command" if kind == 1 else "context"))
    end_print()


def read_back(path):
    reader = reader_open(path.encode(ENCODING))
    try:
        while reader_next(reader):
            kind = entry_kind(reader)
            if kind == 0:
                print("read: block " + take(block_tag(reader)))
            elif kind in (1, 2):
                print("read: command %d %s" % (entry_command(reader),
                                              "start" if kind == 1 else "end"))
            elif kind == 3:
                print("read: card %d" % card_type(reader))
                for i in range(card_parameter_count(reader)):
                    print("read:   %s = %s" % (take(card_parameter_tag(reader, i)),
                                              take(card_parameter_value(reader, i))))
            elif kind == 4:
                print("read:   frame " + take(frame_text(reader)))
            elif kind == 5:
                print("read: context " + take(context_name(reader)))
            elif kind == 6:
                print("read: problem " + take(problem_message(reader)))
    finally:
        reader_close(reader)


def main():
    reattach(sys.argv[1].encode(ENCODING) if len(sys.argv) > 1 else None)
    record()
    path = take(recording_file())
    slot = memorise()
    end_trace(1)

    error = TEXT()
    healthy = recording_healthy(ctypes.byref(error))
    error = take(error.value)
    if not healthy:
        print("ctypes_host: the trace is not recorded whole: " + error, file=sys.stderr)
        return 1
    print("recorded " + path)
    print("memo slot %d" % slot)
    if slot != 0:
        print_memo(slot)
    read_back(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
