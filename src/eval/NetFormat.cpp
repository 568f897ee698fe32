// The net file's header: read and checked for the engine and the trainer, written for the trainer.

#include "eval/NetFormat.h"

#include <cstring>

namespace {

// A little-endian value at offset.
uint32_t U32At(const uint8_t* bytes, std::size_t offset) {
    // Each byte is widened to unsigned before its shift, so a top byte of 128 or more does not run
    // into a sign bit. The caller must have checked that offset + 3 lies inside the buffer.
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 |
           uint32_t(bytes[offset + 2]) << 16 | uint32_t(bytes[offset + 3]) << 24;
}

// Appends a value in little-endian order.
void PutU32(std::vector<uint8_t>& bytes, uint32_t value) {
    // The low byte goes first: 768 is written as 0, 3, 0, 0, which U32At reads back on any host.
    for (int i = 0; i < 4; i++) bytes.push_back(uint8_t(value >> (8 * i)));
}

}  // namespace

std::string NetArchitectureText(const NetArchitecture& architecture) {
    return std::to_string(architecture.outputBuckets) + " output bucket" +
           (architecture.outputBuckets > 1 ? "s" : "") +
           (architecture.kingMirror ? ", king mirror" : "");
}

std::size_t NetFileSize(int hidden, const NetArchitecture& architecture) {
    const std::size_t h = std::size_t(hidden), buckets = std::size_t(architecture.outputBuckets);
    // All weights and feature biases take 2 bytes and each bucket's output bias 4. A plain net of
    // width 16 has 32 + 2 x (12288 + 16 + 32) + 4 = 24708 bytes.
    return std::size_t(architecture.Plain() ? NetHeaderSize : NetExtendedHeaderSize) +
           2 * (NetInputs * h + h + buckets * 2 * h) + 4 * buckets;
}

// The checks run in the order in which later ones depend on earlier ones. Fields are collected in
// a local header, so the caller's header stays untouched when a message is returned.
std::string ReadNetHeader(const uint8_t* bytes, std::size_t size, int maxHidden, int hiddenStep,
                          NetHeader& header) {
    // The size test comes first, since it keeps memcmp and every field read up to byte 31 inside
    // the buffer.
    if (size < NetHeaderSize || std::memcmp(bytes, NetMagic.data(), 4) != 0)
        return "not a Norvex net file (no NVXN header)";
    NetHeader read;
    read.version = U32At(bytes, 4);
    if (read.version != NetVersionPlain && read.version != NetVersionExtended)
        return "net file version " + std::to_string(read.version) +
               " is not known (versions 1 and 2 are)";
    const uint32_t hidden = U32At(bytes, 8);
    // The comparison is unsigned, so a huge value is refused before it is converted to int. With a
    // step of 16, width 1024 passes and 1000 is refused (remainder 8).
    if (hidden == 0 || hidden > uint32_t(maxHidden) || hidden % uint32_t(hiddenStep) != 0)
        return "hidden width " + std::to_string(hidden) + " not supported (" +
               (hiddenStep > 1 ? "a multiple of " + std::to_string(hiddenStep) + " up to "
                               : std::string("1 to ")) +
               std::to_string(maxHidden) + ")";
    read.hidden = int(hidden);
    if (U32At(bytes, 12) != NetInputs)
        return "the net has " + std::to_string(U32At(bytes, 12)) + " inputs, not 768";
    if (int32_t(U32At(bytes, 16)) != NetQuantA || int32_t(U32At(bytes, 20)) != NetQuantB)
        return "the net's quantisation is not QA 255, QB 64";
    read.scale = int32_t(U32At(bytes, 24));
    // The field is read as signed, so a stored 0xFFFFFFFF becomes -1 and is refused here.
    if (read.scale <= 0 || read.scale > 10000)
        return "the net's scale " + std::to_string(read.scale) + " is out of range";
    read.checksum = U32At(bytes, 28);
    // A version 1 file skips this block and keeps the defaults: one bucket, no mirror, weights at
    // byte 32.
    if (read.version == NetVersionExtended) {
        // The first size test covered only 32 bytes, and the two fields read next lie in bytes 32
        // to 39.
        if (size < NetExtendedHeaderSize)
            return "the file holds " + std::to_string(size) +
                   " bytes, less than a version 2 header (truncated)";
        const uint32_t buckets = U32At(bytes, 32), flags = U32At(bytes, 36);
        if (buckets == 0 || buckets > NetMaxOutputBuckets)
            return std::to_string(buckets) + " output buckets not supported (1 to " +
                   std::to_string(NetMaxOutputBuckets) + ")";
        // Unknown bits are refused rather than ignored: flags of 3 leave 2 after the known bit is
        // masked out.
        if (flags & ~NetFlagKingMirror)
            return "unknown architecture flags " + std::to_string(flags);
        read.architecture.outputBuckets = int(buckets);
        read.architecture.kingMirror = (flags & NetFlagKingMirror) != 0;
        read.weightsAt = NetExtendedHeaderSize;
    }
    // The size must match exactly. ReadNetwork relies on this when it walks through the weights
    // without bounds checks of its own.
    const std::size_t expected = NetFileSize(read.hidden, read.architecture);
    if (size != expected)
        return "the file holds " + std::to_string(size) + " bytes, a net of width " +
               std::to_string(hidden) +
               (read.architecture.outputBuckets > 1
                    ? " and " + std::to_string(read.architecture.outputBuckets) + " output buckets"
                    : "") +
               " has " + std::to_string(expected) + (size < expected ? " (truncated)" : "");
    // This runs last because it reads the whole payload. In version 2 the bucket count and flags
    // are part of the sum.
    if (NetChecksum(bytes + NetHeaderSize, size - NetHeaderSize) != read.checksum)
        return "checksum mismatch: the file is corrupt";
    header = read;
    return "";
}

// The header is built from the arguments alone and the length of weights is not compared with
// them. ReadNetHeader accepts the result only if that length fits the width and architecture.
std::vector<uint8_t> NetFileBytes(int hidden, int scale, const NetArchitecture& architecture,
                                  const std::vector<uint8_t>& weights) {
    std::vector<uint8_t> checked;  // the bytes the checksum covers
    if (!architecture.Plain()) {
        PutU32(checked, uint32_t(architecture.outputBuckets));
        PutU32(checked, architecture.kingMirror ? NetFlagKingMirror : 0);
    }
    checked.insert(checked.end(), weights.begin(), weights.end());
    std::vector<uint8_t> file(NetMagic.begin(), NetMagic.end());
    PutU32(file, architecture.Plain() ? NetVersionPlain : NetVersionExtended);
    PutU32(file, uint32_t(hidden));
    PutU32(file, uint32_t(NetInputs));
    PutU32(file, uint32_t(NetQuantA));
    PutU32(file, uint32_t(NetQuantB));
    PutU32(file, uint32_t(scale));
    // The magic and the seven values make exactly 32 bytes, so checked starts where NetChecksum's
    // range starts when the file is read back.
    PutU32(file, NetChecksum(checked.data(), checked.size()));
    file.insert(file.end(), checked.begin(), checked.end());
    return file;
}
