#!/usr/bin/python3
"""Joins single-image HEIC files of equal tile size into one grid image, as phones store
their photos: a 'grid' item made of hidden HEVC tiles, cropped to the output size.

  make_heic_grid.py [--irot K] [--imir AXIS] [--leave-out N] OUT.heic COLUMNS ROWS WIDTH HEIGHT TILE.heic...
  (tiles row by row)

Each tile keeps the properties that its encoder wrote (hvcC, ispe, colr, ...); the grid
item gets the output size and the first tile's colour properties, and with --irot and
--imir the rotation (K quarter turns anticlockwise) and mirroring (0: top and bottom
swapped, 1: left and right) that phones store instead of turning the pixels.
--leave-out N makes a broken file: the grid names tile N (0-based) but no such item exists."""
import struct
import sys


def boxes(data, start=0, end=None):
    """Yields (type, payload start, box end) for the boxes in data[start:end]."""
    end = len(data) if end is None else end
    while start < end:
        size, kind = struct.unpack_from(">I4s", data, start)
        header = 8
        if size == 1:
            size = struct.unpack_from(">Q", data, start + 8)[0]
            header = 16
        elif size == 0:
            size = end - start
        yield kind.decode("ascii"), start + header, start + size
        start += size


def child(data, start, end, kind):
    for k, s, e in boxes(data, start, end):
        if k == kind:
            return s, e
    raise SystemExit(f"no '{kind}' box")


def uint(data, pos, size):
    return int.from_bytes(data[pos:pos + size], "big") if size else 0


class Tile:
    """The primary image of a single-image HEIC file: its properties and coded bytes."""

    def __init__(self, path):
        data = open(path, "rb").read()
        self.ftyp = data[slice(*self._whole(data, "ftyp"))]
        ms, me = child(data, 0, len(data), "meta")
        ms += 4  # version and flags
        self.hdlr = data[slice(*self._whole(data, "hdlr", ms, me))]
        ps, _ = child(data, ms, me, "pitm")
        primary = struct.unpack_from(">H", data, ps + 4)[0]
        rs, re = child(data, ms, me, "iprp")
        cs, ce = child(data, rs, re, "ipco")
        properties = [data[s - 8:e] for _, s, e in boxes(data, cs, ce)]
        self.properties = []  # (box bytes, essential)
        s, _ = child(data, rs, re, "ipma")
        version, flags = data[s], uint(data, s + 1, 3)
        count = struct.unpack_from(">I", data, s + 4)[0]
        pos = s + 8
        for _ in range(count):
            id_size = 4 if version >= 1 else 2
            item = uint(data, pos, id_size)
            pos += id_size
            count = data[pos]
            pos += 1
            for _ in range(count):
                wide = flags & 1
                value = uint(data, pos, 2 if wide else 1)
                pos += 2 if wide else 1
                if item == primary:
                    index = value & (0x7FFF if wide else 0x7F)
                    essential = bool(value >> (15 if wide else 7))
                    self.properties.append((properties[index - 1], essential))
        self.coded = self._item_bytes(data, ms, me, primary)

    @staticmethod
    def _whole(data, kind, start=0, end=None):
        s, e = child(data, start, len(data) if end is None else end, kind)
        return s - 8, e

    @staticmethod
    def _item_bytes(data, ms, me, wanted):
        s, _ = child(data, ms, me, "iloc")
        version = data[s]
        pos = s + 4
        offset_size, length_size = data[pos] >> 4, data[pos] & 15
        base_size, index_size = data[pos + 1] >> 4, data[pos + 1] & 15
        pos += 2
        count_size = 2 if version < 2 else 4
        count = uint(data, pos, count_size)
        pos += count_size
        for _ in range(count):
            item = uint(data, pos, count_size)
            pos += count_size
            method = 0
            if version in (1, 2):
                method = uint(data, pos, 2) & 15
                pos += 2
            pos += 2  # data reference index
            base = uint(data, pos, base_size)
            pos += base_size
            extents = uint(data, pos, 2)
            pos += 2
            chunks = []
            for _ in range(extents):
                if version in (1, 2) and index_size:
                    pos += index_size
                offset = uint(data, pos, offset_size)
                length = uint(data, pos + offset_size, length_size)
                pos += offset_size + length_size
                chunks.append(data[base + offset:base + offset + length])
            if item == wanted:
                if method != 0:
                    raise SystemExit("tile data is not in the file's mdat")
                return b"".join(chunks)
        raise SystemExit("primary item has no location")


def box(kind, payload):
    return struct.pack(">I4s", 8 + len(payload), kind.encode("ascii")) + payload


def full_box(kind, version, flags, payload):
    return box(kind, struct.pack(">I", (version << 24) | flags) + payload)


def main():
    args = sys.argv[1:]
    options = {}
    while args and args[0].startswith("--"):
        options[args[0]] = int(args[1])
        args = args[2:]
    out, columns, rows, width, height = args[0], *map(int, args[1:5])
    tiles = [Tile(p) for p in args[5:]]
    if len(tiles) != columns * rows:
        raise SystemExit(f"{columns}x{rows} grid needs {columns * rows} tiles, got {len(tiles)}")
    grid_id, tile_ids = 1, list(range(2, 2 + len(tiles)))

    # Properties: the grid's size first, then each tile's own.  ipma indexes are 1-based.
    ipco = [full_box("ispe", 0, 0, struct.pack(">II", width, height))]
    grid_props = [(1, False)]
    colour = [p for p, _ in tiles[0].properties if p[4:8] in (b"colr", b"pixi")]
    for p in colour:
        ipco.append(p)
        grid_props.append((len(ipco), False))
    if "--irot" in options:
        ipco.append(box("irot", bytes([options["--irot"] & 3])))
        grid_props.append((len(ipco), True))
    if "--imir" in options:
        ipco.append(box("imir", bytes([options["--imir"] & 1])))
        grid_props.append((len(ipco), True))
    tile_props = []
    for tile in tiles:
        mine = []
        for p, essential in tile.properties:
            ipco.append(p)
            mine.append((len(ipco), essential))
        tile_props.append(mine)
    if len(ipco) > 127:
        raise SystemExit("too many properties for one-byte ipma entries")

    # A tile left out keeps its place in the grid's list of tiles, and nothing else.
    gone = options.get("--leave-out", -1)
    kept = [i for n, i in enumerate(tile_ids) if n != gone]

    def association(item, props):
        return struct.pack(">HB", item, len(props)) + bytes((0x80 if e else 0) | i for i, e in props)

    ipma = full_box("ipma", 0, 0, struct.pack(">I", 1 + len(kept)) + association(grid_id, grid_props)
                    + b"".join(association(i, p) for i, p in zip(tile_ids, tile_props) if i in kept))
    iprp = box("iprp", box("ipco", b"".join(ipco)) + ipma)

    def infe(item, kind, hidden):
        return full_box("infe", 2, 1 if hidden else 0, struct.pack(">HH4s", item, 0, kind) + b"\0")

    iinf = full_box("iinf", 0, 0, struct.pack(">H", 1 + len(kept)) + infe(grid_id, b"grid", False)
                    + b"".join(infe(i, b"hvc1", True) for i in kept))
    iref = full_box("iref", 0, 0, box("dimg", struct.pack(">HH", grid_id, len(tiles))
                                      + b"".join(struct.pack(">H", i) for i in tile_ids)))
    pitm = full_box("pitm", 0, 0, struct.pack(">H", grid_id))
    # The grid description: 16-bit output size, rows and columns less one.
    grid_data = struct.pack(">BBBBHH", 0, 0, rows - 1, columns - 1, width, height)
    payloads = [grid_data] + [t.coded for n, t in enumerate(tiles) if n != gone]

    def meta(mdat_start):
        entries = b""
        offset = mdat_start
        for item, payload in zip([grid_id] + kept, payloads):
            entries += struct.pack(">HHHII", item, 0, 1, offset, len(payload))
            offset += len(payload)
        iloc = full_box("iloc", 0, 0, bytes((0x44, 0x00)) + struct.pack(">H", len(payloads)) + entries)
        return full_box("meta", 0, 0, tiles[0].hdlr + pitm + iloc + iinf + iref + iprp)

    head = tiles[0].ftyp
    mdat_start = len(head) + len(meta(0)) + 8
    with open(out, "wb") as f:
        f.write(head + meta(mdat_start) + box("mdat", b"".join(payloads)))


if __name__ == "__main__":
    main()
