#pragma once
// The network evaluation: the quantised weights read from a net file, the accumulators (one int16
// vector per side's view) with their full refresh and incremental updates, and the output.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/Position.h"
#include "eval/NetFormat.h"

constexpr int NetNarrowWeight = 128;  // output weights within +-this take the output's fast path

// The weights of a net file (docs/training-data.md): feature weights [768][hidden] feature-major,
// feature biases [hidden], output weights [bucket][2 x hidden] (the side to move's half first),
// output biases [bucket].
struct NetWeights {
    int hidden = 0;
    int scale = 400;  // centipawns per unit of the float output
    NetArchitecture architecture;
    std::vector<int16_t> featureWeights;
    std::vector<int16_t> featureBiases;
    std::vector<int16_t> outputWeights;
    std::vector<int32_t> outputBiases;
    bool narrowOutput = false;  // every output weight within +-NetNarrowWeight
    uint32_t checksum = 0;      // the file's checksum of its weights, which names the net
};

// The EvalFile value naming the net carried inside the executable.
inline constexpr const char* EmbeddedNetName = "<embedded>";

// Reads a net from the bytes of a net file into net; returns "" or why the bytes are refused, in
// which case net is left as it was.
std::string ReadNetwork(NetWeights& net, const uint8_t* bytes, std::size_t size);

// Reads a net file; returns "" or why it was refused (net then unchanged).
std::string LoadNetworkFile(NetWeights& net, const std::string& path);

// The net carried inside the executable (data/norvex-default.nnue), read on first use.
std::shared_ptr<const NetWeights> EmbeddedNetwork();

// Hidden sums of both views: values[White] and values[Black], the first hidden entries used.
struct Accumulator {
    alignas(32) int16_t values[2][NetMaxHidden];
};

// Sets acc to the sums of every piece of pos.
void RefreshAccumulator(const NetWeights& net, const Position& pos, Accumulator& acc);

// The net's output in its integer units (y x QA x QB) for the side to move stm, from the output
// head of bucket.
int32_t NetworkOutput(const NetWeights& net, const Accumulator& acc, int stm, int bucket);

// The evaluation in centipawns for the side to move of pos, whose sums acc holds.
inline int NetworkEvaluation(const NetWeights& net, const Accumulator& acc, const Position& pos) {
    const int bucket = NetOutputBucket(PopCount(pos.occupied), net.architecture.outputBuckets);
    return int(int64_t(NetworkOutput(net, acc, pos.sideToMove, bucket)) * net.scale /
               (NetQuantA * NetQuantB));
}

// The pieces a move takes off and puts on the board: at most two of each (castling, a capture
// with promotion). With the king mirror, a king that crosses between files a-d and e-h changes
// every input of its side's view: that view is summed afresh from the pieces after the move.
struct NetDelta {
    int removedCount = 0, addedCount = 0;
    int removedCode[2], addedCode[2];
    Square removedSquare[2], addedSquare[2];
    int flip[2] = {0, 0};  // each view's file flip after the move (NetKingFlip)
    int refreshView = -1;  // the view summed afresh, or -1
    int pieceCount = 0;    // with refreshView: the pieces after the move
    int8_t pieceCode[32];
    int8_t pieceSquare[32];
};

// What the legal move does to the pieces of before (the position before it is made), for a net
// with or without the king mirror.
NetDelta MoveDelta(const Position& before, Move move, bool kingMirror);

// Applies delta to acc, writing out (out may be acc).
void ApplyDelta(const NetWeights& net, const Accumulator& acc, Accumulator& out,
                const NetDelta& delta);

// The accumulators of one searcher, one per ply, pushed and popped with the moves. An entry is
// brought up to date only when a position at its ply is evaluated (from the nearest entry below
// that is), and each entry carries the key of the position it stands for, so that evaluating any
// other position refreshes it from scratch rather than answer wrongly.
class NetworkStack {
  public:
    // Uses net from now on (nullptr: none, the hand-written evaluation is used); empties the stack.
    void SetNetwork(std::shared_ptr<const NetWeights> net);

    // The net in use, or nullptr.
    const NetWeights* Net() const { return network.get(); }

    // Whether a net is in use.
    bool Active() const { return network != nullptr; }

    // Empties the stack: the next evaluation refreshes from scratch.
    void Reset();

    // Accumulators follow the moves (true, the default), or every evaluation refreshes from
    // scratch (false: a check of the updates).
    void SetIncremental(bool on) { incremental = on; }

    // Before before.MakeMove(move, ...): records what the legal move changes.
    void Push(const Position& before, Move move);

    // Before before.MakeNullMove(undo): the pieces stay.
    void PushNull(const Position& before);

    // After an unmake: back to the entry of the position before the move.
    void Pop();

    // Entries pushed above the first.
    int Depth() const { return top; }

    // Full refreshes made so far (the rest were incremental updates).
    int64_t Refreshes() const { return refreshes; }

    // The evaluation of pos in centipawns for its side to move; pos must be the position the top
    // entry stands for, or any other (then the top is refreshed from scratch).
    int Evaluate(const Position& pos);

    // The top entry's accumulator, brought up to date for pos as Evaluate does.
    const Accumulator& Current(const Position& pos);

  private:
    struct Entry {
        Accumulator acc;
        NetDelta delta;    // what the move from the entry below changed
        uint64_t key = 0;  // key of the position this entry stands for
        bool computed = false;
    };

    // The entry above the top, grown when needed.
    Entry& Next();

    // At the bottom of the stack, makes pos the position the first entry stands for (refreshed).
    void AdoptRoot(const Position& pos);

    std::shared_ptr<const NetWeights> network;
    std::vector<std::unique_ptr<Entry>> entries;
    int top = 0;
    int64_t refreshes = 0;
    bool incremental = true;
};
