// The network evaluation: reading net files, the accumulators, their updates and the output.

#include "eval/Network.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <fstream>
#include <iterator>

#include "board/Zobrist.h"
#include "util/Resources.h"

#if defined(__AVX2__) || defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

// A little-endian value at offset.
uint32_t U32At(const uint8_t* bytes, std::size_t offset) {
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 |
           uint32_t(bytes[offset + 2]) << 16 | uint32_t(bytes[offset + 3]) << 24;
}
int16_t I16At(const uint8_t* bytes, std::size_t offset) {
    // The two bytes combine to 0..65535 and are then reinterpreted as signed, so FF FF becomes -1.
    return int16_t(uint16_t(bytes[offset] | bytes[offset + 1] << 8));
}

// Reads count int16 values from offset.
std::vector<int16_t> I16Array(const uint8_t* bytes, std::size_t offset, std::size_t count) {
    // The values are copied out one by one, so the file's bytes need no alignment and may be freed
    // afterwards.
    std::vector<int16_t> values(count);
    for (std::size_t i = 0; i < count; i++) values[i] = I16At(bytes, offset + 2 * i);
    return values;
}

// out[i] = in[i] + the rows of add[0..Adds) at i - the rows of sub[0..Subs) at i, over n values in
// one pass (out may be in).
template <int Adds, int Subs>
void UpdateRows(const int16_t* in, int16_t* out, const int16_t* const* add,
                const int16_t* const* sub, int n) {
    // The index is shared by the vector loop and the scalar tail, which continues where the vector
    // part stopped.
    int i = 0;
#if defined(__AVX2__)
    // Each block is loaded in full before it is stored, which is why in and out may be the same
    // array. The loads need no alignment.
    for (; i + 16 <= n; i += 16) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        for (int k = 0; k < Adds; k++)
            v = _mm256_add_epi16(v,
                                 _mm256_loadu_si256(reinterpret_cast<const __m256i*>(add[k] + i)));
        for (int k = 0; k < Subs; k++)
            v = _mm256_sub_epi16(v,
                                 _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sub[k] + i)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), v);
    }
#elif defined(__SSE2__)
    for (; i + 8 <= n; i += 8) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        for (int k = 0; k < Adds; k++)
            v = _mm_add_epi16(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(add[k] + i)));
        for (int k = 0; k < Subs; k++)
            v = _mm_sub_epi16(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(sub[k] + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
    }
#endif
    // Widths accepted by ReadNetwork are multiples of 16, so with vectors this tail has nothing to
    // do; without them it does all the work. The cast wraps to 16 bits just as the vector lanes
    // do.
    for (; i < n; i++) {
        int v = in[i];
        for (int k = 0; k < Adds; k++) v += add[k][i];
        for (int k = 0; k < Subs; k++) v -= sub[k][i];
        out[i] = int16_t(v);
    }
}

#if defined(__AVX2__)
// The sum of the four 64-bit lanes of v.
int64_t SumLanes(__m256i v) {
    // The upper half is folded onto the lower, leaving two 64-bit lanes to add.
    const __m128i pair = _mm_add_epi64(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    return _mm_cvtsi128_si64(pair) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(pair, pair));
}
#elif defined(__SSE2__)
// The sum of the two 64-bit lanes of v.
int64_t SumLanes(__m128i v) {
    return _mm_cvtsi128_si64(v) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v));
}

// The four 32-bit lanes of v, sign-extended, added to the two 64-bit lanes of total.
__m128i AddWidened(__m128i total, __m128i v) {
    // SSE2 has no 32 to 64 bit sign extension. The shift yields all ones for a negative lane and
    // zero otherwise, and interleaving it as the upper half makes the 64-bit value.
    const __m128i sign = _mm_srai_epi32(v, 31);
    total = _mm_add_epi64(total, _mm_unpacklo_epi32(v, sign));
    return _mm_add_epi64(total, _mm_unpackhi_epi32(v, sign));
}
#endif

// Sum over n of clamp(acc[i], 0, QA)^2 x weights[i], exactly, for weights within
// +-NetNarrowWeight: clamp x weight fits 16 bits and two such products times a clamp fit 32,
// so the sums run in 32-bit lanes, moved into 64 bits every 64 steps.
int64_t ScreluDotNarrow(const int16_t* acc, const int16_t* weights, int n) {
    int64_t sum = 0;
    int i = 0;
#if defined(__AVX2__)
    const __m256i zero = _mm256_setzero_si256(), top = _mm256_set1_epi16(NetQuantA);
    __m256i total = _mm256_setzero_si256();
    while (i + 16 <= n) {
        __m256i part = _mm256_setzero_si256();
        // One step adds at most 2 x 32768 x 255 = 16711680 to a lane, so 64 steps stay near 1.07
        // billion, about half the signed 32-bit range. Raising the step count much further would
        // need this sum redone.
        for (int step = 0; step < 64 && i + 16 <= n; step++, i += 16) {
            __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(acc + i));
            c = _mm256_min_epi16(_mm256_max_epi16(c, zero), top);
            const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + i));
            // The order of the factors matters. Clamp x weight keeps only the low 16 bits, which
            // is exact because 255 x 128 = 32640 still fits; madd then multiplies by the clamp
            // again and adds neighbouring pairs in 32 bits. Squaring the clamp first would give up
            // to 65025, too large for a signed 16-bit lane.
            part = _mm256_add_epi32(part, _mm256_madd_epi16(_mm256_mullo_epi16(c, w), c));
        }
        // The lanes are signed, so both halves are sign-extended before they join the 64-bit
        // total.
        total = _mm256_add_epi64(total, _mm256_cvtepi32_epi64(_mm256_castsi256_si128(part)));
        total = _mm256_add_epi64(total, _mm256_cvtepi32_epi64(_mm256_extracti128_si256(part, 1)));
    }
    sum = SumLanes(total);
#elif defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), top = _mm_set1_epi16(NetQuantA);
    __m128i total = _mm_setzero_si128();
    while (i + 8 <= n) {
        __m128i part = _mm_setzero_si128();
        // The bound for 64 steps is per lane, so it holds for these narrower registers too.
        for (int step = 0; step < 64 && i + 8 <= n; step++, i += 8) {
            __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + i));
            c = _mm_min_epi16(_mm_max_epi16(c, zero), top);
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + i));
            part = _mm_add_epi32(part, _mm_madd_epi16(_mm_mullo_epi16(c, w), c));
        }
        total = AddWidened(total, part);
    }
    sum = SumLanes(total);
#endif
    // Handles what the vector loops left over, or everything in a build without them; the 64-bit
    // clamp makes the whole product 64 bits wide.
    for (; i < n; i++) {
        const int64_t c = acc[i] < 0 ? 0 : acc[i] > NetQuantA ? NetQuantA : acc[i];
        sum += c * c * weights[i];
    }
    return sum;
}

// Sum over n of clamp(acc[i], 0, QA)^2 x weights[i], exactly, for any weights: each product in
// 32 bits (65025 x 32767 < 2^31), the sums in 64.
int64_t ScreluDotWide(const int16_t* acc, const int16_t* weights, int n) {
    int64_t sum = 0;
    int i = 0;
#if defined(__AVX2__)
    const __m256i zero = _mm256_setzero_si256(), top = _mm256_set1_epi16(NetQuantA);
    __m256i total = _mm256_setzero_si256();
    for (; i + 16 <= n; i += 16) {
        __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(acc + i));
        c = _mm256_min_epi16(_mm256_max_epi16(c, zero), top);
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + i));
        // Widening 16 to 32 bits doubles the space, so the sixteen values are handled as two
        // halves of eight.
        for (int half = 0; half < 2; half++) {
            const __m128i c16 = half ? _mm256_extracti128_si256(c, 1) : _mm256_castsi256_si128(c);
            const __m128i w16 = half ? _mm256_extracti128_si256(w, 1) : _mm256_castsi256_si128(w);
            const __m256i c32 = _mm256_cvtepi16_epi32(c16);
            const __m256i p =
                _mm256_mullo_epi32(_mm256_mullo_epi32(c32, _mm256_cvtepi16_epi32(w16)), c32);
            // A single product can reach 65025 x 32767 = 2130674175, just below 2^31. Not even two
            // can be added in 32 bits, so each is widened at once.
            total = _mm256_add_epi64(total, _mm256_cvtepi32_epi64(_mm256_castsi256_si128(p)));
            total = _mm256_add_epi64(total, _mm256_cvtepi32_epi64(_mm256_extracti128_si256(p, 1)));
        }
    }
    sum = SumLanes(total);
#elif defined(__SSE4_1__)
    // The 32-bit multiply and the widening used here need SSE4.1; a build with SSE2 alone computes
    // everything in the scalar loop below.
    const __m128i zero = _mm_setzero_si128(), top = _mm_set1_epi16(NetQuantA);
    __m128i total = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + i));
        c = _mm_min_epi16(_mm_max_epi16(c, zero), top);
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + i));
        for (int half = 0; half < 2; half++) {
            // The conversion reads the low four values only, so the second half is first shifted
            // down by 8 bytes.
            const __m128i c32 = _mm_cvtepi16_epi32(half ? _mm_srli_si128(c, 8) : c);
            const __m128i w32 = _mm_cvtepi16_epi32(half ? _mm_srli_si128(w, 8) : w);
            const __m128i p = _mm_mullo_epi32(_mm_mullo_epi32(c32, w32), c32);
            total = _mm_add_epi64(total, _mm_cvtepi32_epi64(p));
            total = _mm_add_epi64(total, _mm_cvtepi32_epi64(_mm_srli_si128(p, 8)));
        }
    }
    sum = SumLanes(total);
#endif
    for (; i < n; i++) {
        const int64_t c = acc[i] < 0 ? 0 : acc[i] > NetQuantA ? NetQuantA : acc[i];
        sum += c * c * weights[i];
    }
    return sum;
}

// Sum over n of clamp(acc[i], 0, QA)^2 x weights[i], exactly.
int64_t ScreluDot(const int16_t* acc, const int16_t* weights, int n, bool narrow) {
    return narrow ? ScreluDotNarrow(acc, weights, n) : ScreluDotWide(acc, weights, n);
}

// The weight row of a piece on s in a view whose squares are flipped by flip.
const int16_t* Row(const NetWeights& net, int view, int code, Square s, int flip) {
    // The weights lie input by input, each input owning hidden consecutive values: with a width of
    // 256, input 8 starts at value 2048.
    return net.featureWeights.data() +
           std::size_t(NetFeature(view, code, s, flip)) * std::size_t(net.hidden);
}

// Sets out to the biases plus the rows of count pieces (codes on squares) in one view.
void SumView(const NetWeights& net, int view, int flip, const int8_t* codes, const int8_t* squares,
             int count, int16_t* out) {
    // Starting from the biases lets every row be added in place. The previous content of out does
    // not matter.
    std::memcpy(out, net.featureBiases.data(), sizeof(int16_t) * std::size_t(net.hidden));
    int k = 0;
    // Taking four rows per pass loads and stores the accumulator once for four pieces. Seven
    // pieces take one such pass and three single ones.
    for (; k + 4 <= count; k += 4) {
        const int16_t* rows[4];
        for (int j = 0; j < 4; j++) rows[j] = Row(net, view, codes[k + j], squares[k + j], flip);
        UpdateRows<4, 0>(out, out, rows, nullptr, net.hidden);
    }
    for (; k < count; k++) {
        const int16_t* row = Row(net, view, codes[k], squares[k], flip);
        UpdateRows<1, 0>(out, out, &row, nullptr, net.hidden);
    }
}

#ifndef NDEBUG
// Whether acc holds the sums of every piece of pos (a debug check of the updates).
bool EqualsRefresh(const NetWeights& net, const Position& pos, const Accumulator& acc) {
    const auto fresh = std::make_unique<Accumulator>();
    RefreshAccumulator(net, pos, *fresh);
    // Only the first hidden values of each view are compared, since a refresh writes no others.
    for (int view = White; view <= Black; view++)
        if (std::memcmp(acc.values[view], fresh->values[view],
                        sizeof(int16_t) * std::size_t(net.hidden)) != 0)
            return false;
    return true;
}
#endif

}  // namespace

// Everything is built in a local object and moved into net at the end, so a refused file leaves
// the caller's network as it was.
std::string ReadNetwork(NetWeights& net, const uint8_t* bytes, std::size_t size) {
    NetHeader header;
    // The step of 16 makes each accepted width a whole number of AVX2 or SSE2 blocks.
    const std::string message = ReadNetHeader(bytes, size, NetMaxHidden, 16, header);
    if (!message.empty()) return message;
    const std::size_t h = std::size_t(header.hidden),
                      buckets = std::size_t(header.architecture.outputBuckets);
    NetWeights loaded;
    loaded.hidden = header.hidden;
    loaded.scale = header.scale;
    loaded.architecture = header.architecture;
    loaded.checksum = header.checksum;
    // The offset advances in bytes, two per value: feature weights, feature biases, output
    // weights, then one 4-byte bias per bucket. This order must match the payload given to
    // NetFileBytes.
    std::size_t at = header.weightsAt;
    loaded.featureWeights = I16Array(bytes, at, NetInputs * h);
    at += 2 * NetInputs * h;
    loaded.featureBiases = I16Array(bytes, at, h);
    at += 2 * h;
    loaded.outputWeights = I16Array(bytes, at, buckets * 2 * h);
    at += buckets * 4 * h;
    for (std::size_t b = 0; b < buckets; b++, at += 4)
        loaded.outputBiases.push_back(int32_t(U32At(bytes, at)));
    // Decided once per network, because NetworkOutput uses it to choose the dot product for every
    // evaluation. One weight outside the range sends all buckets through the wide version.
    loaded.narrowOutput =
        std::all_of(loaded.outputWeights.begin(), loaded.outputWeights.end(),
                    [](int16_t w) { return w >= -NetNarrowWeight && w <= NetNarrowWeight; });
    net = std::move(loaded);
    return "";
}

std::string LoadNetworkFile(NetWeights& net, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot open " + path;
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    std::string message = ReadNetwork(net, bytes.data(), bytes.size());
    return message.empty() ? "" : path + ": " + message;
}

std::shared_ptr<const NetWeights> EmbeddedNetwork() {
    // The initialiser of a static local runs once, on the first call, even with several threads;
    // later calls share the same read-only weights.
    static const std::shared_ptr<const NetWeights> embedded = [] {
        std::size_t size = 0;
        const unsigned char* bytes = ResourceData("NET", size);
        auto net = std::make_shared<NetWeights>();
        const std::string message = ReadNetwork(*net, bytes, size);
        assert(message.empty());
        (void)message;
        return std::shared_ptr<const NetWeights>(net);
    }();
    return embedded;
}

void RefreshAccumulator(const NetWeights& net, const Position& pos, Accumulator& acc) {
    int8_t codes[64], squares[64];
    int count = 0;
    // The pieces are collected once for both views, and b &= b - 1 clears the bit just handled.
    for (Bitboard b = pos.occupied; b; b &= b - 1) {
        const Square s = Square(LowestBit(b));
        codes[count] = int8_t(pos.board[s]);
        squares[count++] = int8_t(s);
    }
    // Each view takes the flip of its own king, so the two views can be mirrored differently.
    for (int view = White; view <= Black; view++)
        SumView(net, view, NetKingFlip(net.architecture.kingMirror, pos.kingSquare[view]), codes,
                squares, count, acc.values[view]);
}

int32_t NetworkOutput(const NetWeights& net, const Accumulator& acc, int stm, int bucket) {
    const int h = net.hidden;
    // Each bucket owns two blocks of h weights, the first for the side to move and the second for
    // its opponent. With a width of 256, bucket 3 starts at weight 1536. The bucket must be below
    // the net's bucket count.
    const int16_t* weights = net.outputWeights.data() + std::size_t(bucket) * 2 * std::size_t(h);
    const int64_t sum = ScreluDot(acc.values[stm], weights, h, net.narrowOutput) +
                        ScreluDot(acc.values[stm ^ 1], weights + h, h, net.narrowOutput);
    // The squared clamp carries QA twice and the weight QB once. Dividing by QA brings the sum to
    // QA x QB, the scale of the output bias; the result keeps that scale.
    return int32_t(sum / NetQuantA + net.outputBiases[std::size_t(bucket)]);
}

// Must be given the position before the move, since the moving piece, a captured piece and the
// castling rook are looked up on its board.
NetDelta MoveDelta(const Position& before, Move move, bool kingMirror) {
    NetDelta d;
    const Square from = FromSquare(move), to = ToSquare(move);
    const int piece = before.board[from], us = before.sideToMove;
    if (IsCapture(move)) {
        // A capture whose destination is empty is en passant, so the captured pawn stands one push
        // behind the destination.
        const Square square =
            before.board[to] ? to : to - PawnPush[us];  // en passant: the pawn passed
        d.removedCode[d.removedCount] = before.board[square];
        d.removedSquare[d.removedCount++] = square;
    }
    d.removedCode[d.removedCount] = piece;
    d.removedSquare[d.removedCount++] = from;
    const int promotion = PromotionType(move);
    const bool castling = TypeOf(piece) == King && before.IsCastlingMove(move);
    const int index = castling ? CastlingIndex(us, from, to) : 0;
    d.addedCode[d.addedCount] = promotion ? (us == White ? promotion : -promotion) : piece;
    // The king's entry must be the first added one, because the mirror check below reads
    // addedSquare[0]. In castling its square comes from the table, not from the move's
    // destination.
    d.addedSquare[d.addedCount++] = castling ? CastlingKingTo[index] : to;
    if (castling) {
        const Square rookFrom = before.castlingRook[index], rookTo = CastlingRookTo[index];
        const int rook = us == White ? Rook : -Rook;
        d.removedCode[d.removedCount] = rook;
        d.removedSquare[d.removedCount++] = rookFrom;
        d.addedCode[d.addedCount] = rook;
        d.addedSquare[d.addedCount++] = rookTo;
    }
    // Without the mirror no king move changes how squares map to inputs, so the lists of added and
    // removed pieces are enough.
    if (!kingMirror) return d;
    // Step: the king mirror's flips, and the view of a king that crossed the middle
    for (int view = White; view <= Black; view++)
        d.flip[view] = NetKingFlip(true, before.kingSquare[view]);
    if (TypeOf(piece) != King) return d;
    const int flip = NetKingFlip(true, d.addedSquare[0]);
    // A king going from e1 to f1 keeps the flip of 7 and needs no rebuild. From e1 to d1 the flip
    // drops to 0, which changes the input of every piece in that view, so no old sum can be
    // adjusted.
    if (flip == d.flip[us]) return d;
    d.flip[us] = flip;
    d.refreshView = us;
    // The view has to be summed from all pieces as they stand after the move. They are listed now
    // because ApplyDelta may run much later and receives no position.
    Bitboard kept = before.occupied;
    // Taking the removed squares out first keeps a captured piece from being listed beside the
    // piece that lands on its square.
    for (int k = 0; k < d.removedCount; k++) kept &= ~SquareBB(d.removedSquare[k]);
    for (; kept; kept &= kept - 1) {
        const Square s = Square(LowestBit(kept));
        d.pieceCode[d.pieceCount] = int8_t(before.board[s]);
        d.pieceSquare[d.pieceCount++] = int8_t(s);
    }
    for (int k = 0; k < d.addedCount; k++) {
        d.pieceCode[d.pieceCount] = int8_t(d.addedCode[k]);
        d.pieceSquare[d.pieceCount++] = int8_t(d.addedSquare[k]);
    }
    return d;
}

void ApplyDelta(const NetWeights& net, const Accumulator& acc, Accumulator& out,
                const NetDelta& d) {
    // One pass over each view: a move (one piece on, one off), a capture (one on, two off) or
    // castling (two on, two off); a null move copies.
    const int h = net.hidden;
    for (int view = White; view <= Black; view++) {
        int16_t* to = out.values[view];
        // This view ignores acc and is summed from the recorded pieces. The other view's flip is
        // unchanged and it takes the short update.
        if (view == d.refreshView) {
            SumView(net, view, d.flip[view], d.pieceCode, d.pieceSquare, d.pieceCount, to);
            continue;
        }
        const int16_t* add[2];
        const int16_t* sub[2];
        for (int k = 0; k < d.addedCount; k++)
            add[k] = Row(net, view, d.addedCode[k], d.addedSquare[k], d.flip[view]);
        for (int k = 0; k < d.removedCount; k++)
            sub[k] = Row(net, view, d.removedCode[k], d.removedSquare[k], d.flip[view]);
        const int16_t* in = acc.values[view];
        // The counts select a version of UpdateRows with fixed loop lengths. A promotion falls
        // under the same cases: one on and one off, or two off when it captures.
        if (d.addedCount == 1 && d.removedCount == 1)
            UpdateRows<1, 1>(in, to, add, sub, h);
        else if (d.addedCount == 1 && d.removedCount == 2)
            UpdateRows<1, 2>(in, to, add, sub, h);
        else if (d.addedCount == 2 && d.removedCount == 2)
            UpdateRows<2, 2>(in, to, add, sub, h);
        else if (d.addedCount == 0 && d.removedCount == 0) {
            // memcpy must not be given overlapping ranges, so a copy onto itself is skipped.
            if (in != to) std::memcpy(to, in, sizeof(int16_t) * std::size_t(h));
        } else {
            assert(false);
        }
    }
}

// Without a network Push, PushNull and Pop do nothing. Entries are created with the first network
// and kept afterwards; the reset discards the root sums of the previous weights.
void NetworkStack::SetNetwork(std::shared_ptr<const NetWeights> net) {
    network = std::move(net);
    if (network && entries.empty())
        for (int i = 0; i < 8; i++) entries.push_back(std::make_unique<Entry>());
    Reset();
}

void NetworkStack::Reset() {
    top = 0;
    if (!entries.empty()) {
        // Clearing the root is enough, because Push and PushNull mark each higher entry as not
        // computed before it is used again.
        entries[0]->computed = false;
        entries[0]->key = 0;
    }
}

// Supplies the entry above the top without moving top. Entries are held by pointer, so references
// to them stay valid when the vector grows.
NetworkStack::Entry& NetworkStack::Next() {
    if (std::size_t(top + 1) >= entries.size()) entries.push_back(std::make_unique<Entry>());
    return *entries[std::size_t(top + 1)];
}

void NetworkStack::AdoptRoot(const Position& pos) {
    Entry& root = *entries[0];
    // Applies only while nothing is pushed. A root that already holds this position is kept, so
    // trying many moves from it costs one refresh.
    if (top == 0 && (root.key != pos.key || !root.computed)) {
        RefreshAccumulator(*network, pos, root.acc);
        refreshes++;
        root.key = pos.key;
        root.computed = true;
    }
}

// Only the change is recorded here; the sums are made when Current asks for them, so a position
// that is left without being evaluated costs no accumulator work.
void NetworkStack::Push(const Position& before, Move move) {
    if (!network) return;
    AdoptRoot(before);
    Entry& next = Next();
    next.delta = MoveDelta(before, move, network->architecture.kingMirror);
    // Current compares this key with the position's own, so it has to equal the key the position
    // has once the move is made.
    next.key = before.KeyAfter(move);
    // A chain that does not start from the entry below is refreshed when evaluated.
    next.computed = false;
    // Key 0 marks a broken chain. It also carries on upwards: the next push finds 0 instead of its
    // position's key and marks its own entry the same way.
    if (entries[std::size_t(top)]->key != before.key) next.key = 0;
    top++;
}

void NetworkStack::PushNull(const Position& before) {
    if (!network) return;
    AdoptRoot(before);
    Entry& next = Next();
    const Entry& below = *entries[std::size_t(top)];
    next.delta = NetDelta{};
    // A null move changes no piece, but the side to move switches and a pending en passant square
    // lapses, so both go into the key.
    next.key = before.key ^ SideKey ^ (before.epSquare != NoSquare ? EpKey[before.epSquare] : 0);
    next.computed = false;
    if (below.key != before.key) next.key = 0;
    top++;
}

void NetworkStack::Pop() {
    if (!network) return;
    assert(top > 0);
    // Only top moves. The entry below keeps its finished sums, so taking back a move needs no
    // arithmetic, and the next push overwrites the one left behind.
    if (top > 0) top--;
}

const Accumulator& NetworkStack::Current(const Position& pos) {
    assert(network);
    Entry& entry = *entries[std::size_t(top)];
    if (!incremental) {
        // With incremental updates off, each call recomputes into the spare entry above the top
        // and leaves the stack's own entries unchanged.
        Entry& scratch = Next();
        RefreshAccumulator(*network, pos, scratch.acc);
        refreshes++;
        // The spare entry's key and delta do not describe these sums, so it must not pass as
        // computed.
        scratch.computed = false;
        return scratch.acc;
    }
    if (entry.key != pos.key || pos.key == 0) {
        // Not the position this entry stands for: a root not yet seen, a position away from the
        // stack, or a broken chain. The root entry takes it; others are computed aside.
        Entry& target = top == 0 ? entry : Next();
        // The result may live in the spare entry, which the next push or refresh can overwrite, so
        // callers should use it before then.
        RefreshAccumulator(*network, pos, target.acc);
        refreshes++;
        if (top == 0) {
            // Recording the key makes a second evaluation of the same root free.
            entry.key = pos.key;
            entry.computed = true;
        } else
            target.computed = false;
        return target.acc;
    }
    if (entry.computed) return entry.acc;
    // Searches downwards for the nearest entry with finished sums, as several pushes may have gone
    // by without an evaluation.
    int base = top;
    while (base > 0 && !entries[std::size_t(base)]->computed) base--;
    // Nothing is computed down to the root, so there is no start for the deltas. Only the top
    // entry is refreshed; those below stay pending.
    if (!entries[std::size_t(base)]->computed) {
        RefreshAccumulator(*network, pos, entry.acc);
        refreshes++;
        entry.computed = true;
        return entry.acc;
    }
    // With top at 5 and entry 2 computed, the deltas of 3, 4 and 5 are applied in turn. Each
    // result is kept, so other moves tried from those positions start from finished sums.
    for (int i = base + 1; i <= top; i++) {
        Entry& e = *entries[std::size_t(i)];
        ApplyDelta(*network, entries[std::size_t(i - 1)]->acc, e.acc, e.delta);
        e.computed = true;
    }
    // EqualsRefresh exists only in debug builds, which works because assert drops its argument
    // when NDEBUG is defined.
    assert(EqualsRefresh(*network, pos, entry.acc));
    return entry.acc;
}

int NetworkStack::Evaluate(const Position& pos) {
    // A network must have been set, as the pointer is dereferenced here. A position that does not
    // match the top of the stack is still evaluated, at the price of a full refresh in Current.
    return NetworkEvaluation(*network, Current(pos), pos);
}
