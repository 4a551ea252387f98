#!/usr/bin/env python3
"""Writes the seed of the journal file fuzzer: a small journal file in the regular format
(systemd-journal-remote's files are megabytes, most of them an empty hash table), holding a
monitor's start and stop, found through the event field's values as the report finds them.
Hashes are left zero: the reader that is fuzzed does not look at them. With xz, the program's
name is stored compressed as the journal compresses a long field.

    fuzz/journal_seed.py fuzz/corpus/tarnweld_fuzz_journal_file/start-stop
    fuzz/journal_seed.py fuzz/corpus/tarnweld_fuzz_journal_file/compressed xz"""

import lzma
import struct
import sys

COMPRESSED_XZ = 1

HEADER_SIZE = 264
objects = bytearray()


def add(kind, body, flags=0):
    """Appends an object (its header, then body) at the next 8-byte boundary: its offset."""
    global objects
    objects += b"\0" * (-len(objects) % 8)
    at = HEADER_SIZE + len(objects)
    objects += struct.pack("<BB6xQ", kind, flags, 16 + len(body)) + body
    return at


def patch(at, offset, value):
    struct.pack_into("<Q", objects, at - HEADER_SIZE + offset, value)


field_table = add(5, b"\0" * 16)
add(4, b"\0" * 16)
event_field = add(2, struct.pack("<QQQ", 0, 0, 0) + b"TARNWELD_EVENT")
patch(field_table, 16, event_field)
patch(field_table, 24, event_field)


def data(payload):
    flags = 0
    if sys.argv[2:] == ["xz"] and payload.startswith(b"TARNWELD_PROGRAM="):
        payload, flags = lzma.compress(payload, format=lzma.FORMAT_XZ), COMPRESSED_XZ
    return add(1, struct.pack("<QQQQQQ", 0, 0, 0, 0, 0, 0) + payload, flags)


start = data(b"TARNWELD_EVENT=start")
shared = [data(p) for p in (b"TARNWELD_COMPUTER=WS1", b"TARNWELD_PROGRAM=editor",
                            b"TARNWELD_PID=10", b"_TRANSPORT=journal",
                            b"_EXE=/usr/bin/tarnweld", b"_UID=1000")]
run = data(b"TARNWELD_RUN_SECONDS=60")
stop = data(b"TARNWELD_EVENT=stop")
# A field's values are listed newest first.
patch(event_field, 32, stop)
patch(stop, 32, start)

boot = bytes(range(16))


def entry(seqnum, seconds, items):
    realtime = (1772352000 + seconds) * 1000000
    body = struct.pack("<QQQ", seqnum, realtime, seconds * 1000000) + boot + struct.pack(
        "<Q", seqnum)
    return add(3, body + b"".join(struct.pack("<QQ", item, 0) for item in items))


first = entry(1, 0, [start] + shared)
second = entry(2, 60, [stop, run] + shared)
array = add(6, struct.pack("<Q", 0) + struct.pack("<Q", second))
for value, at in ((start, first), (stop, second)):
    patch(value, 40, at)
    patch(value, 56, 1)
for value in shared:
    patch(value, 40, first)
    patch(value, 48, array)
    patch(value, 56, 2)
patch(run, 40, second)
patch(run, 56, 1)

header = bytearray(HEADER_SIZE)
header[0:8] = b"LPKSHHRH"
struct.pack_into("<I", header, 12, COMPRESSED_XZ if sys.argv[2:] == ["xz"] else 0)
struct.pack_into("<QQ", header, 88, HEADER_SIZE, len(objects))
struct.pack_into("<QQ", header, 120, field_table + 16, 16)
struct.pack_into("<QQQQQ", header, 136, array, 14, 2, 2, 1)
with open(sys.argv[1], "wb") as out:
    out.write(header + objects)
