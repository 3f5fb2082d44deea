#!/usr/bin/python3
"""Makes a broken single-image HEIC or AVIF file whose coded stream declares another picture
size than its header (ispe) does: the HEVC sequence parameter sets (in hvcC and in the coded
data) or the AV1 sequence headers (in av1C and in the coded data) get the new size, the rest of
the file stays as it was, its box sizes and item locations following the new lengths.

  make_coded_size.py [--item N] IN OUT WIDTH HEIGHT

--item N changes only the coded data of item N (an alpha image, say), not the configuration
boxes.

The decoder of such a file would allocate its frame at WIDTH x HEIGHT for a picture whose
header says its own, small size."""
import struct
import sys

CONTAINERS = {b"meta": 4, b"iprp": 0, b"ipco": 0}  # the boxes walked into, with their full-box prefix


def parse(data, start, end):
    """The boxes of data[start:end] as [type, prefix, children or payload, old start]."""
    out = []
    while start < end:
        size, kind = struct.unpack_from(">I4s", data, start)
        assert size >= 8, "64-bit and open-ended boxes are not expected here"
        body = start + 8
        if kind in CONTAINERS:
            prefix = data[body:body + CONTAINERS[kind]]
            out.append([kind, prefix, parse(data, body + len(prefix), start + size), start])
        else:
            out.append([kind, b"", data[body:start + size], start])
        start += size
    return out


def serialise(boxes):
    out = b""
    for kind, prefix, content, _ in boxes:
        body = prefix + (serialise(content) if isinstance(content, list) else content)
        out += struct.pack(">I4s", 8 + len(body), kind) + body
    return out


def find(boxes, kind):
    for box in boxes:
        if box[0] == kind:
            yield box
        if isinstance(box[2], list):
            yield from find(box[2], kind)


class Bits:
    def __init__(self, data):
        self.bits = "".join(f"{b:08b}" for b in data)
        self.at = 0

    def read(self, n):
        value = int(self.bits[self.at:self.at + n], 2) if n else 0
        self.at += n
        return value

    def golomb(self):
        zeros = 0
        while self.read(1) == 0:
            zeros += 1
        return (1 << zeros) - 1 + self.read(zeros)


def golomb(value):
    code = f"{value + 1:b}"
    return "0" * (len(code) - 1) + code


def to_bytes(bits):
    bits = bits.rstrip("0")  # down to the stop bit, then aligned again
    bits += "0" * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


def unescape(nal):
    out, zeros = bytearray(), 0
    for b in nal:
        if zeros >= 2 and b == 3:
            zeros = 0
            continue
        zeros = zeros + 1 if b == 0 else 0
        out.append(b)
    return bytes(out)


def escape(rbsp):
    out, zeros = bytearray(), 0
    for b in rbsp:
        if zeros >= 2 and b <= 3:
            out.append(3)
            zeros = 0
        zeros = zeros + 1 if b == 0 else 0
        out.append(b)
    return bytes(out)


def resized_sps(nal, width, height):
    r = Bits(unescape(nal))
    r.read(16 + 4)
    sub_layers = r.read(3)
    r.read(1 + 96)
    flags = [(r.read(1), r.read(1)) for _ in range(sub_layers)]
    if sub_layers:
        r.read(2 * (8 - sub_layers))
    for profile, level in flags:
        r.read(88 * profile + 8 * level)
    r.golomb()
    if r.golomb() == 3:
        r.read(1)
    start = r.at
    r.golomb()
    r.golomb()
    return escape(to_bytes(r.bits[:start] + golomb(width) + golomb(height) + r.bits[r.at:]))


def resized_sequence_header(payload, width, height):
    r = Bits(payload)
    r.read(4)
    assert r.read(1), "only reduced still-picture headers (as avifenc writes them) are handled"
    r.read(5)
    start = r.at
    width_bits, height_bits = r.read(4) + 1, r.read(4) + 1
    r.read(width_bits + height_bits)
    width_bits = max(width_bits, (width - 1).bit_length())
    height_bits = max(height_bits, (height - 1).bit_length())
    fields = f"{width_bits - 1:04b}{height_bits - 1:04b}{width - 1:0{width_bits}b}{height - 1:0{height_bits}b}"
    return to_bytes(r.bits[:start] + fields + r.bits[r.at:])


def leb128(value):
    out = bytearray()
    while True:
        out.append(value & 0x7F | (0x80 if value > 0x7F else 0))
        value >>= 7
        if not value:
            return bytes(out)


def resized_obus(data, width, height):
    out, at = b"", 0
    while at < len(data):
        header = data[at]
        assert header & 2, "OBUs without a size field are not handled"
        head = data[at:at + 1 + (header >> 2 & 1)]
        at += len(head)
        size = shift = 0
        while True:
            byte = data[at]
            at += 1
            size |= (byte & 0x7F) << shift
            shift += 7
            if not byte & 0x80:
                break
        payload = data[at:at + size]
        at += size
        if header >> 3 & 15 == 1:
            payload = resized_sequence_header(payload, width, height)
        out += head + leb128(len(payload)) + payload
    return out


def resized_hevc_data(data, width, height):
    out, at = b"", 0
    while at < len(data):
        size = struct.unpack_from(">I", data, at)[0]
        nal = data[at + 4:at + 4 + size]
        at += 4 + size
        if nal[0] >> 1 & 0x3F == 33:
            nal = resized_sps(nal, width, height)
        out += struct.pack(">I", len(nal)) + nal
    return out


def resized_hvcc(hvcc, width, height):
    out, at = bytearray(hvcc[:23]), 23
    for _ in range(hvcc[22]):
        out += hvcc[at:at + 1]
        count = struct.unpack_from(">H", hvcc, at + 1)[0]
        out += hvcc[at + 1:at + 3]
        at += 3
        for _ in range(count):
            size = struct.unpack_from(">H", hvcc, at)[0]
            nal = hvcc[at + 2:at + 2 + size]
            at += 2 + size
            if nal[0] >> 1 & 0x3F == 33:
                nal = resized_sps(nal, width, height)
            out += struct.pack(">H", len(nal)) + nal
    return bytes(out)


def main():
    args = sys.argv[1:]
    only = None
    if args[0] == "--item":
        only = int(args[1])
        args = args[2:]
    src, dst, width, height = args[0], args[1], int(args[2]), int(args[3])
    data = open(src, "rb").read()
    boxes = parse(data, 0, len(data))
    if only is None:
        for box in find(boxes, b"hvcC"):
            box[2] = resized_hvcc(box[2], width, height)
        for box in find(boxes, b"av1C"):
            box[2] = box[2][:4] + resized_obus(box[2][4:], width, height)
    mdat = next(find(boxes, b"mdat"))
    old_mdat = mdat[3] + 8
    coded_types = {}
    for infe in find(boxes, b"iinf"):
        entries = infe[2][4 + (2 if infe[2][0] == 0 else 4):]
        for kind, _, content, _ in parse(entries, 0, len(entries)):
            assert kind == b"infe" and content[0] == 2
            coded_types[struct.unpack_from(">H", content, 4)[0]] = content[8:12]
    # iloc: version 0 or 1, 4-byte offsets and lengths, one extent per item (as heif-enc and
    # avifenc write it); each item's coded data is rewritten, in the order of the items.
    iloc = next(find(boxes, b"iloc"))
    loc = bytearray(iloc[2])
    version, base_size = loc[0], loc[5] >> 4
    assert loc[4] == 0x44 and base_size in (0, 4) and version < 2, "iloc layout not handled"
    count = struct.unpack_from(">H", loc, 6)[0]
    at, items, new_data = 8, [], b""
    for _ in range(count):
        item = struct.unpack_from(">H", loc, at)[0]
        method = loc[at + 3] & 15 if version == 1 else 0
        at += 2 + (2 if version == 1 else 0) + 2
        base = struct.unpack_from(">I", loc, at)[0] if base_size else 0
        at += base_size
        assert struct.unpack_from(">H", loc, at)[0] == 1
        offset, length = struct.unpack_from(">II", loc, at + 2)
        if method != 0:  # in idat: the grid's description
            at += 2 + 8
            continue
        coded = data[base + offset:base + offset + length]
        if only is not None and item != only:
            pass
        elif coded_types.get(item) == b"hvc1":
            coded = resized_hevc_data(coded, width, height)
        elif coded_types.get(item) == b"av01":
            coded = resized_obus(coded, width, height)
        items.append((at + 2, base, len(new_data), len(coded)))
        new_data += coded
        at += 2 + 8
    mdat[2] = new_data
    iloc[2] = bytes(loc)
    # The new mdat's place is known once the boxes before it have their sizes.
    for _ in range(2):
        out = serialise(boxes)
        new_mdat = out.index(b"mdat" + new_data[:4]) + 4
        for place, base, offset, length in items:
            struct.pack_into(">II", loc, place, new_mdat + offset - base, length)
        iloc[2] = bytes(loc)
    open(dst, "wb").write(serialise(boxes))


main()
