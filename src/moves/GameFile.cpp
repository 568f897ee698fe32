// Game files: the bytes of a game, reading them back with their checks, and the legal move a
// stored one stands for.

#include "moves/GameFile.h"

#include <algorithm>

#include "moves/MoveGen.h"

namespace {

// Bytes of a game before its plies: the start record and the ply count.
constexpr size_t GameHeaderBytes = 34;

// The low byte goes first whatever the machine's own byte order: 0x1234 is stored as 34 12.
void PutU16(std::string& out, uint16_t value) {
    out.push_back(char(value & 0xFF));
    out.push_back(char(value >> 8));
}

uint16_t GetU16(std::string_view bytes, size_t at) {
    // Each char goes through uint8_t because char may be signed: a byte of 0x80 or more would
    // otherwise fill the upper bits with ones. The caller must have checked that at + 1 lies
    // inside the bytes.
    return uint16_t(uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8));
}

}  // namespace

void AppendGameBytes(const RecordedGame& game, std::string& out) {
    const PackedPosition start = PackPosition(game.start, 0, game.result);
    out.append(reinterpret_cast<const char*>(start.bytes), sizeof start.bytes);
    // The count field has 16 bits, so one capped count serves both the field and the loop, and the
    // plies written match it.
    const size_t count = std::min<size_t>(game.plies.size(), 65535);
    PutU16(out, uint16_t(count));
    for (size_t i = 0; i < count; i++) {
        PutU16(out, MoveBits(game.plies[i].move));
        // A score of 40000 is kept as 32767; a negative one keeps its bit pattern, which the
        // reader's int16_t cast turns back.
        PutU16(out, uint16_t(int16_t(std::clamp(game.plies[i].score, -32767, 32767))));
    }
}

GameFileReader::GameFileReader(std::string_view fileBytes) : bytes(fileBytes) {
    if (!IsGameFile(bytes))
        error = "not a game file (it does not start with " + std::string(GameFileMagic) + ")";
    else
        offset = GameFileMagic.size();
}

bool GameFileReader::Next(RecordedGame& game) {
    if (!error.empty() || offset == bytes.size()) return false;
    const auto where = [&] { return " at byte " + std::to_string(offset); };
    if (bytes.size() - offset < GameHeaderBytes) {
        error = "a game cut off" + where();
        cutOff = true;
        return false;
    }
    PackedPosition start;
    std::copy_n(bytes.data() + offset, sizeof start.bytes, start.bytes);
    const std::string reason = UnpackPosition(start, game.start);
    if (!reason.empty() || PackedResult(start) > ResultWin) {
        error = "a game whose start is no position (" +
                (reason.empty() ? std::string("result out of range") : reason) + ")" + where();
        return false;
    }
    const size_t count = GetU16(bytes, offset + 32);
    // At least 34 bytes remain here, so the unsigned subtraction cannot wrap; 10 plies need 40
    // more bytes.
    if (bytes.size() - offset - GameHeaderBytes < 4 * count) {
        error = "a game cut off" + where();
        cutOff = true;
        return false;
    }
    game.result = PackedResult(start);
    game.plies.resize(count);
    const size_t first = offset + GameHeaderBytes;
    for (size_t i = 0; i < count; i++)
        game.plies[i] = {Move(GetU16(bytes, first + 4 * i)),
                         int16_t(GetU16(bytes, first + 4 * i + 2))};
    // The offset moves only past a whole, accepted game, so after a failure WholeLength() still
    // marks the end of the last good one.
    offset = first + 4 * count;
    return true;
}

Move FindLegalMove(const Position& pos, Move move) {
    MoveList list;
    const int n = GenerateLegal(pos, 0, list);
    for (int i = 0; i < n; i++)
        if (MoveBits(list[i].move) == MoveBits(move) && move != 0) return list[i].move;
    return 0;
}
