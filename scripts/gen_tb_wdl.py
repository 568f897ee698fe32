#!/usr/bin/env python3
"""Writes tests/data/syzygy_wdl.txt: random legal 3-4-piece positions (fixed seed) with the
win/draw/loss for the side to move as Debian's `fathom` reads it from tests/data/syzygy, one
"FEN;WDL" line each, plus a few hand-made positions with an en-passant square.

Usage: scripts/gen_tb_wdl.py [count, default 50]   (needs /usr/games/fathom: apt-get install fathom)
"""
import os
import random
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLES = os.path.join(ROOT, "tests", "data", "syzygy")
OUTPUT = os.path.join(ROOT, "tests", "data", "syzygy_wdl.txt")
FATHOM = "/usr/games/fathom"

# Positions with an en-passant capture; the last is the one before it without its en-passant
# square, which turns a win into a draw.
EN_PASSANT = [
    "8/8/8/k1pP4/8/8/8/4K3 w - c6 0 1",
    "8/8/8/2pP4/8/8/8/k3K3 w - c6 0 1",
    "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1",
    "8/8/8/8/3pP3/8/8/K6k b - e3 0 1",
    "8/8/8/8/3pP3/8/8/K6k b - - 0 1",
]


def square_name(s):
    return "abcdefgh"[s % 8] + str(s // 8 + 1)


def attacks(board, s, piece):
    """Squares a piece on s attacks (board: dict square -> piece letter)."""
    f, r = s % 8, s // 8
    kind = piece.upper()
    out = []
    if kind == "P":
        dr = 1 if piece.isupper() else -1
        out = [(f + df, r + dr) for df in (-1, 1)]
    elif kind == "N":
        out = [(f + a, r + b) for a, b in ((1, 2), (2, 1), (2, -1), (1, -2), (-1, -2), (-2, -1), (-2, 1), (-1, 2))]
    elif kind == "K":
        out = [(f + a, r + b) for a in (-1, 0, 1) for b in (-1, 0, 1) if a or b]
    else:
        dirs = []
        if kind in "RQ":
            dirs += [(1, 0), (-1, 0), (0, 1), (0, -1)]
        if kind in "BQ":
            dirs += [(1, 1), (1, -1), (-1, 1), (-1, -1)]
        for a, b in dirs:
            x, y = f + a, r + b
            while 0 <= x < 8 and 0 <= y < 8:
                out.append((x, y))
                if y * 8 + x in board:
                    break
                x, y = x + a, y + b
    return {y * 8 + x for x, y in out if 0 <= x < 8 and 0 <= y < 8}


def in_check(board, white):
    king = next(s for s, p in board.items() if p == ("K" if white else "k"))
    return any(king in attacks(board, s, p) for s, p in board.items() if p.isupper() != white)


def fen(board, white):
    rows = []
    for r in range(7, -1, -1):
        row, empty = "", 0
        for f in range(8):
            p = board.get(r * 8 + f)
            if p:
                row += (str(empty) if empty else "") + p
                empty = 0
            else:
                empty += 1
        rows.append(row + (str(empty) if empty else ""))
    return "/".join(rows) + (" w" if white else " b") + " - - 0 1"


def random_position(rng, tables):
    name = rng.choice(tables)
    strong, weak = name.split("v")
    pieces = list(strong) + [c.lower() for c in weak]
    while True:
        board = {}
        for p in pieces:
            allowed = range(8, 56) if p in "Pp" else range(64)
            free = [s for s in allowed if s not in board]
            board[rng.choice(free)] = p
        white = rng.random() < 0.5
        if not in_check(board, not white):  # the side that just moved may not be in check
            return fen(board, white)


def fathom_wdl(position):
    out = subprocess.run([FATHOM, "--path=" + TABLES, position], capture_output=True, text=True, check=True).stdout
    match = re.search(r'\[WDL "(\w+)"\]', out)
    if not match:
        sys.exit("fathom gave no verdict for " + position + ":\n" + out)
    return match.group(1)


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 50
    tables = sorted(f[:-5] for f in os.listdir(TABLES) if f.endswith(".rtbw"))
    rng = random.Random(20240615)
    positions = [random_position(rng, tables) for _ in range(count)] + EN_PASSANT
    with open(OUTPUT, "w") as out:
        out.write("# FEN;WDL for the side to move, from Debian's fathom over tests/data/syzygy "
                  "(written by scripts/gen_tb_wdl.py)\n")
        for position in positions:
            out.write(position + ";" + fathom_wdl(position) + "\n")
    print("wrote", len(positions), "positions to", OUTPUT)


if __name__ == "__main__":
    main()
