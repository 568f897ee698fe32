#!/usr/bin/env python3
"""Packs data/pst.txt into data/R10.bin: 13 rows (piece code -6..6) of 64 little-endian
32-bit words, square a1 first. Low half = mg + 30000, high half = eg + 30000.
Black endgame rows are the negated vertical mirror of White's; the empty row is zero."""
import struct
import sys

PIECES = ["pawn", "knight", "bishop", "rook", "queen", "king"]


def read_grids(path):
    grids, name, rows = {}, None, []
    for line in open(path):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        if line[0].isalpha():
            name, rows = line, []
            grids[name] = rows
        else:
            rows.append([int(v) for v in line.split()])
    squares = {}
    for key, rows in grids.items():
        assert len(rows) == 8 and all(len(r) == 8 for r in rows), key
        by_square = [0] * 64
        for i, row in enumerate(rows):      # first row is rank 8
            rank = 7 - i
            for f, v in enumerate(row):
                by_square[rank * 8 + f] = v
        squares[key] = by_square
    return squares


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else "data/pst.txt"
    out = sys.argv[2] if len(sys.argv) > 2 else "data/R10.bin"
    g = read_grids(src)
    table = [[0] * 64 for _ in range(13)]
    for t, piece in enumerate(PIECES, start=1):
        wmg, weg, bmg = g[f"white {piece} mg"], g[f"white {piece} eg"], g[f"black {piece} mg"]
        for s in range(64):
            table[6 + t][s] = ((weg[s] + 30000) << 16) | (wmg[s] + 30000)
            beg = -weg[s ^ 56]
            table[6 - t][s] = ((beg + 30000) << 16) | (bmg[s] + 30000)
    with open(out, "wb") as f:
        for row in table:
            f.write(b"".join(struct.pack("<I", w) for w in row))
    print(f"wrote {out}")


if __name__ == "__main__":
    main()
