#pragma once
// The net file's format, shared by the engine that reads it and the trainer that writes it: the
// header's constants and its reading, the input index of a piece (with the king mirror's file
// flip), the output bucket of a position and the payload's checksum (docs/training-data.md gives
// the layout).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/Position.h"

inline constexpr std::string_view NetMagic = "NVXN";  // the file's first four bytes
constexpr uint32_t NetVersionPlain = 1;     // one output: the header's 32 bytes, then the weights
constexpr uint32_t NetVersionExtended = 2;  // buckets or king mirror: 8 more header bytes
constexpr int NetHeaderSize = 32;           // the checksum covers every byte from here on
constexpr int NetExtendedHeaderSize = 40;
constexpr int NetInputs = 768;      // 2 colours x 6 piece types x 64 squares, seen from each side
constexpr int NetMaxHidden = 1024;  // widest hidden layer the engine reads (a multiple of 16)
constexpr int NetMaxOutputBuckets = 8;
constexpr int NetQuantA = 255;  // feature weights and biases x QA: the accumulators' 1.0 is QA
constexpr int NetQuantB = 64;   // output weights x QB; the output bias x QA x QB
constexpr uint32_t NetFlagKingMirror = 1;  // version 2's flags: the inputs follow the king's file

// What a net computes beside its width: how many output heads it chooses from by material, and
// whether each view's inputs are mirrored (files a <-> h) when its own king stands on files e-h.
struct NetArchitecture {
    int outputBuckets = 1;
    bool kingMirror = false;

    // Whether a version 1 file holds it.
    bool Plain() const { return outputBuckets == 1 && !kingMirror; }
    bool operator==(const NetArchitecture&) const = default;
};

// The output bucket of a position with pieces pieces on the board (kings included) for a net of
// buckets heads: (pieces - 2) x buckets / 32, within 0..buckets - 1 (for 8: (pieces - 2) / 4).
inline int NetOutputBucket(int pieces, int buckets) {
    const int bucket = (pieces - 2) * buckets / 32;
    return bucket < 0 ? 0 : bucket >= buckets ? buckets - 1 : bucket;
}

// What a view's squares are XORed with for its own king on king: 7 (files a <-> h) with the king
// mirror and the king on files e-h, else 0.
inline int NetKingFlip(bool kingMirror, Square king) {
    return kingMirror && king >= 0 && (king & 7) >= 4 ? 7 : 0;
}

// The input of a piece (code -6..6, not 0) on square s seen from view (White or Black): the
// viewer's own pieces first, ranks mirrored for Black, files by flip (NetKingFlip).
inline int NetFeature(int view, int code, Square s, int flip = 0) {
    const int colour = code < 0 ? Black : White;
    return 384 * (colour != view) + 64 * (TypeOf(code) - 1) + ((view == White ? s : s ^ 56) ^ flip);
}

// FNV-1a (32 bits) of the bytes from offset NetHeaderSize on (the weights, and before them the
// version 2 header's own fields): the checksum in the header, which names the net.
inline uint32_t NetChecksum(const uint8_t* bytes, std::size_t size) {
    uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; i++) hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

// The fields of a net file's header.
struct NetHeader {
    uint32_t version = NetVersionPlain;
    int hidden = 0;
    int scale = 0;
    uint32_t checksum = 0;
    NetArchitecture architecture;
    std::size_t weightsAt = NetHeaderSize;  // where the weights start
};

// The architecture in words: "1 output bucket", "8 output buckets, king mirror".
std::string NetArchitectureText(const NetArchitecture& architecture);

// The size of a net file of this width and architecture.
std::size_t NetFileSize(int hidden, const NetArchitecture& architecture);

// Reads the header of a net file of size bytes and checks it, the file's size and its checksum,
// with widths up to maxHidden that are multiples of hiddenStep; "" or why the bytes are refused.
std::string ReadNetHeader(const uint8_t* bytes, std::size_t size, int maxHidden, int hiddenStep,
                          NetHeader& header);

// A whole net file: the header, then the weights given (their bytes as the layout orders them).
std::vector<uint8_t> NetFileBytes(int hidden, int scale, const NetArchitecture& architecture,
                                  const std::vector<uint8_t>& weights);
