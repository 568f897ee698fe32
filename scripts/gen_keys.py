#!/usr/bin/env python3
"""Writes data/R11.bin: the 959 Zobrist keys, little-endian 64-bit words, from a
fixed-seed splitmix64 generator, so the file is the same on every run.

Order: piece keys [colour][type 1..6][square], en-passant keys [square],
castling keys [0..15], material keys [colour][type 1..5][count 0..10], side key.
"""
import struct
import sys

MASK = (1 << 64) - 1


def splitmix64(seed):
    state = seed
    while True:
        state = (state + 0x9E3779B97F4A7C15) & MASK
        z = state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        yield z ^ (z >> 31)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "data/R11.bin"
    gen = splitmix64(0x4E6F72766578)
    keys = [next(gen) for _ in range(768 + 64 + 16 + 110 + 1)]
    with open(out, "wb") as f:
        f.write(b"".join(struct.pack("<Q", k) for k in keys))
    print(f"wrote {out}: {len(keys)} keys")


if __name__ == "__main__":
    main()
