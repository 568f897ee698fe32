#pragma once
// The net file's format, shared by the engine that reads it and the trainer that writes it: the
// header's constants, the input index of a piece and the payload's checksum
// (docs/training-data.md gives the layout).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "board/Position.h"

inline constexpr std::string_view NetMagic = "NVXN";  // the file's first four bytes
constexpr uint32_t NetVersion = 1;
constexpr int NetHeaderSize = 32;
constexpr int NetInputs = 768;      // 2 colours x 6 piece types x 64 squares, seen from each side
constexpr int NetMaxHidden = 1024;  // widest hidden layer a net file may have (a multiple of 16)
constexpr int NetQuantA = 255;      // feature weights and biases x QA: the accumulators' 1.0 is QA
constexpr int NetQuantB = 64;       // output weights x QB; the output bias x QA x QB

// The input of a piece (code -6..6, not 0) on square s seen from view (White or Black): the
// viewer's own pieces first, ranks mirrored for Black.
inline int NetFeature(int view, int code, Square s) {
    const int colour = code < 0 ? Black : White;
    return 384 * (colour != view) + 64 * (TypeOf(code) - 1) + (view == White ? s : s ^ 56);
}

// FNV-1a (32 bits) of the bytes after the header: the checksum in the header, which names the net.
inline uint32_t NetChecksum(const uint8_t* bytes, std::size_t size) {
    uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; i++) hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}
