// The network evaluation: incremental accumulators against a full refresh along random games,
// the integer output against the trainer's float net and an integer reference, refused net files,
// and the engine's UseNNUE / EvalFile switch.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Network.h"  // the trainer's float net
#include "engine/Engine.h"
#include "engine/Options.h"
#include "eval/EvalTestSupport.h"
#include "eval/Evaluate.h"
#include "eval/Network.h"
#include "moves/MoveGen.h"
#include "support/NetTestSupport.h"
#include "support/TempFolder.h"

namespace {

using evaltest::Set;

// Positions with castling rights (also Chess960 ones), en passant, promotions and captures close
// at hand.
const char* const GameStarts[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/1P4P1/8/3pP3/8/8/1p4p1/R3K2R w KQkq d6 0 1",
    "8/2P1k3/8/1pP5/8/8/5Kp1/8 w - b6 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "1rk3r1/pppppppp/8/8/8/8/PPPPPPPP/1RK3R1 w GBgb - 0 1",  // Chess960: king takes own rook
};

// Whether two accumulators agree over the net's width.
bool SameAccumulator(const NetWeights& net, const Accumulator& a, const Accumulator& b) {
    for (int view = White; view <= Black; view++)
        if (std::memcmp(a.values[view], b.values[view], sizeof(int16_t) * size_t(net.hidden)) != 0)
            return false;
    return true;
}

// The pieces of pos as codes and squares.
struct PieceList {
    int count = 0;
    int codes[32];
    Square squares[32];
};
PieceList PiecesOf(const Position& pos) {
    PieceList list;
    for (Square s = 0; s < 64; s++)
        if (pos.board[s]) {
            list.codes[list.count] = pos.board[s];
            list.squares[list.count++] = s;
        }
    return list;
}

// The evaluation of the documented integer reference, straight from the file's bytes.
int ReferenceEvaluation(const std::vector<uint8_t>& file, const Position& pos) {
    const PieceList list = PiecesOf(pos);
    return nettest::ReferenceEvaluation(file.data(), list.codes, list.squares, list.count,
                                        pos.sideToMove);
}

// The trainer's features of a position for a net of this architecture.
FeatureSet FeaturesOf(const Position& pos, const NetArchitecture& architecture) {
    FeatureSet f;
    EXPECT_TRUE(ExtractFeatures(PackPosition(pos, 0, ResultDraw), f, architecture));
    return f;
}

// Plays the random games with net (see the test below).
void AccumulatorsFollowRandomGames(const std::shared_ptr<const NetWeights>& net) {
    NetworkStack stack;
    stack.SetNetwork(net);
    std::mt19937 random(7);
    int captures = 0, promotions = 0, castles = 0, enPassants = 0, nulls = 0, checked = 0,
        kingCrossings = 0;
    Accumulator fresh;
    for (const char* fen : GameStarts) {
        for (int game = 0; game < 12; game++) {
            Position pos;
            Set(pos, fen);
            stack.Reset();
            const int64_t refreshesBefore = stack.Refreshes();
            struct Played {
                Move move;  // 0 = null move
                UndoInfo undo;
            };
            std::vector<Played> line;
            for (int ply = 0; ply < 120; ply++) {
                MoveList list;
                const int count = GenerateLegal(pos, 0, list);
                const bool takeBack = !line.empty() && random() % 8 == 0;
                if (count == 0 || takeBack) {
                    if (line.empty()) break;
                    // Take back one to three moves.
                    for (int k = int(random() % 3); k >= 0 && !line.empty(); k--) {
                        const Played p = line.back();
                        line.pop_back();
                        if (p.move)
                            pos.UnmakeMove(p.move, p.undo);
                        else
                            pos.UnmakeNullMove(p.undo);
                        stack.Pop();
                    }
                } else if (!pos.checkers && random() % 10 == 0) {
                    Played p{0, {}};
                    stack.PushNull(pos);
                    pos.MakeNullMove(p.undo);
                    line.push_back(p);
                    nulls++;
                } else {
                    // Captures, promotions and castling more often than their share.
                    Move move = list[random() % unsigned(count)].move;
                    for (int i = 0; i < count; i++) {
                        const Move m = list[i].move;
                        if ((IsCapture(m) || PromotionType(m) || pos.IsCastlingMove(m)) &&
                            random() % 3 == 0)
                            move = m;
                    }
                    const Square to = ToSquare(move);
                    captures += IsCapture(move);
                    promotions += PromotionType(move) != 0;
                    castles += pos.IsCastlingMove(move);
                    enPassants += IsCapture(move) && pos.board[to] == 0;
                    Played p{move, {}};
                    const int us = pos.sideToMove;
                    const bool kingSide = pos.kingSquare[us] % 8 >= 4;
                    stack.Push(pos, move);
                    pos.MakeMove(move, p.undo);
                    line.push_back(p);
                    kingCrossings += kingSide != (pos.kingSquare[us] % 8 >= 4);
                }
                ASSERT_EQ(stack.Depth(), int(line.size()));
                // Evaluate at some plies only, so that updates run over chains of moves.
                if (random() % 3 != 0) continue;
                RefreshAccumulator(*net, pos, fresh);
                ASSERT_TRUE(SameAccumulator(*net, stack.Current(pos), fresh))
                    << fen << " ply " << ply;
                ASSERT_EQ(stack.Evaluate(pos), NetworkEvaluation(*net, fresh, pos));
                checked++;
            }
            // The root's refresh was the only one: everything else followed the moves.
            EXPECT_EQ(stack.Refreshes() - refreshesBefore, 1) << fen;
        }
    }
    EXPECT_GT(checked, 1000);
    EXPECT_GT(captures, 100);
    EXPECT_GT(promotions, 10);
    EXPECT_GT(castles, 10);
    EXPECT_GE(enPassants, 3);
    EXPECT_GT(nulls, 50);
    EXPECT_GT(kingCrossings, 50);
}

// Random legal games from each start, with null moves and take-backs, checking the stack's
// accumulator against a full refresh wherever the game stops to evaluate: with the shipped net and
// with one of output buckets and the king mirror, whose kings crossing between files d and e
// change their view's every input.
TEST(Network, IncrementalAccumulatorsEqualAFullRefreshAlongRandomGames) {
    for (const std::shared_ptr<const NetWeights>& net :
         {EmbeddedNetwork(), nettest::BucketedMirroredNet()}) {
        SCOPED_TRACE(NetArchitectureText(net->architecture));
        AccumulatorsFollowRandomGames(net);
    }
}

TEST(Network, APositionAwayFromTheStackIsRefreshedNotMistaken) {
    const std::shared_ptr<const NetWeights> net = EmbeddedNetwork();
    NetworkStack stack;
    stack.SetNetwork(net);
    Position pos, other;
    Set(pos, GameStarts[1]);
    Set(other, GameStarts[2]);
    Accumulator fresh;
    UndoInfo undo;
    const Move move = MakeMoveCode(E2, A6, CaptureFlag);
    stack.Push(pos, move);
    pos.MakeMove(move, undo);
    // Another position evaluated at this ply, then the stacked one: each gets its own sums.
    RefreshAccumulator(*net, other, fresh);
    EXPECT_TRUE(SameAccumulator(*net, stack.Current(other), fresh));
    RefreshAccumulator(*net, pos, fresh);
    EXPECT_TRUE(SameAccumulator(*net, stack.Current(pos), fresh));
    // A move pushed from a position that is not the top's: refreshed, not updated from the top.
    const Move enPassant = MakeMoveCode(E5, D6, CaptureFlag);
    stack.Push(other, enPassant);
    other.MakeMove(enPassant, undo);
    RefreshAccumulator(*net, other, fresh);
    EXPECT_TRUE(SameAccumulator(*net, stack.Current(other), fresh));
}

// Nets exported by the trainer from random float weights, of every architecture (output buckets,
// king mirror, both, neither): the engine's output equals the
// documented integer reference exactly, and the float net's within the bound the weights'
// rounding allows (the trainer's own test holds its reference to the same bound).
TEST(Network, OutputMatchesTheIntegerReferenceAndTheTrainersFloatNet) {
    std::vector<Position> positions;
    std::mt19937 random(3);
    for (const char* fen : GameStarts) {
        Position pos;
        Set(pos, fen);
        for (int ply = 0; ply < 40; ply++) {
            positions.push_back(pos);
            MoveList list;
            const int count = GenerateLegal(pos, 0, list);
            if (count == 0) break;
            UndoInfo undo;
            pos.MakeMove(list[random() % unsigned(count)].move, undo);
        }
    }
    const NetArchitecture architectures[] = {{1, false}, {8, false}, {1, true}, {8, true}};
    int nets = 0, narrowNets = 0;
    for (const int width : {16, 64, 256, 1024})
        for (const NetArchitecture& architecture : architectures) {
            Network<float> trainerNet;
            trainerNet.Initialise(width, uint64_t(width), architecture);
            // Larger output weights than the initial ones, so that evaluations reach hundreds of
            // cp; the widest net's are larger still, beyond the output's fast path.
            for (size_t i = trainerNet.OutputWeights(); i < trainerNet.Size(); i++)
                trainerNet.params[i] *= width == 1024 ? 400 : 40;
            trainerNet.ClampWeights();
            const std::vector<uint8_t> file = QuantisedNet(trainerNet, 400);
            NetWeights net;
            ASSERT_EQ(ReadNetwork(net, file.data(), file.size()), "");
            ASSERT_EQ(net.architecture, architecture);
            // Output weights within +-128 take a faster path; the general one must agree with it.
            NetWeights wide = net;
            wide.narrowOutput = false;
            nets++;
            narrowNets += net.narrowOutput;
            double spread = 0;
            std::set<int> buckets, kingHalves;  // kingHalves: colour x 2 + (king on files e-h)
            for (const Position& pos : positions) {
                Accumulator acc;
                RefreshAccumulator(net, pos, acc);
                const int engineCp = NetworkEvaluation(net, acc, pos);
                ASSERT_EQ(engineCp, ReferenceEvaluation(file, pos)) << pos.Fen();
                ASSERT_EQ(NetworkEvaluation(wide, acc, pos), engineCp) << pos.Fen();
                const FeatureSet f = FeaturesOf(pos, architecture);
                const double floatCp = 400.0 * trainerNet.Forward(f);
                EXPECT_LE(std::abs(floatCp - engineCp), nettest::RoundingBound(trainerNet, f, 400))
                    << pos.Fen() << " width " << width;
                spread = std::max(spread, std::abs(floatCp));
                buckets.insert(f.bucket);
                for (int colour = White; colour <= Black; colour++)
                    kingHalves.insert(colour * 2 + (pos.kingSquare[colour] % 8 >= 4));
            }
            EXPECT_GT(spread, 100.0) << "width " << width;
            EXPECT_GE(int(buckets.size()), std::min(architecture.outputBuckets, 4));
            EXPECT_EQ(kingHalves.size(), 4u);
        }
    // Both output paths were taken.
    EXPECT_GT(narrowNets, 0);
    EXPECT_LT(narrowNets, nets);
}

TEST(Network, CorruptOrTruncatedFilesAreRefusedAndTheNetStays) {
    Network<float> trainerNet;
    trainerNet.Initialise(32, 5);
    const std::vector<uint8_t> plain = QuantisedNet(trainerNet, 400);
    trainerNet.Initialise(32, 5, {8, true});
    const std::vector<uint8_t> extended = QuantisedNet(trainerNet, 400);
    NetWeights net;
    ASSERT_EQ(ReadNetwork(net, extended.data(), extended.size()), "");
    ASSERT_EQ(ReadNetwork(net, plain.data(), plain.size()), "");
    const NetWeights before = net;
    struct Case {
        const char* what;
        bool extended;  // changes the version 2 file, not the version 1 file
        size_t offset;  // byte changed (when value >= 0)
        int value;
        size_t keep;       // bytes kept (0 = all)
        const char* says;  // part of the message
    };
    const Case cases[] = {
        {"truncated", false, 0, -1, 2000, "truncated"},
        {"header only", false, 0, -1, 32, "truncated"},
        {"empty", false, 0, -1, 1, "NVXN"},
        {"magic", false, 0, 'X', 0, "NVXN"},
        {"version", false, 4, 3, 0, "version 3 is not known"},
        {"width", false, 8, 17, 0, "width"},
        {"inputs", false, 12, 1, 0, "inputs"},
        {"weight flipped", false, 500, 0x5A, 0, "checksum"},
        {"output bias", false, plain.size() - 1, 0x7F, 0, "checksum"},
        {"v2 header cut", true, 0, -1, 36, "truncated"},
        {"v2 no bucket", true, 32, 0, 0, "0 output buckets"},
        {"v2 nine buckets", true, 32, 9, 0, "9 output buckets"},
        {"v2 fewer buckets", true, 32, 4, 0, "4 output buckets has"},
        {"v2 unknown flag", true, 36, 2, 0, "flags"},
        {"v2 last bias", true, extended.size() - 1, 0x7F, 0, "checksum"},
        {"v2 as version 1", true, 4, 1, 0, "bytes"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = c.extended ? extended : plain;
        if (c.value >= 0) bad[c.offset] = uint8_t(c.value);
        if (c.keep) bad.resize(c.keep);
        NetWeights other = net;
        const std::string message = ReadNetwork(other, bad.data(), bad.size());
        EXPECT_NE(message.find(c.says), std::string::npos) << c.what << ": " << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << c.what << ": " << message;
        EXPECT_EQ(other.hidden, before.hidden) << c.what;
        EXPECT_EQ(other.architecture, before.architecture) << c.what;
        EXPECT_EQ(other.featureWeights, before.featureWeights) << c.what;
        EXPECT_EQ(other.outputWeights, before.outputWeights) << c.what;
    }
    std::vector<uint8_t> longer = plain;
    longer.push_back(0);
    EXPECT_NE(ReadNetwork(net, longer.data(), longer.size()), "");
}

// UseNNUE on (the default): the net's evaluation; off: the hand-written one exactly. A bad EvalFile
// leaves the net.
TEST(Network, EngineSwitchesBetweenTheEvaluationsAndKeepsTheNetOnABadFile) {
    TempFolder folder;
    Network<float> trainerNet;
    trainerNet.Initialise(32, 9, {8, true});
    for (size_t i = trainerNet.OutputWeights(); i < trainerNet.Size(); i++)
        trainerNet.params[i] *= 40;
    const std::vector<uint8_t> file = QuantisedNet(trainerNet, 400);
    const std::string good = folder.path + "/good.nnue", bad = folder.path + "/bad.nnue";
    std::ofstream(good, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    std::ofstream(bad, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), 1000);

    Engine engine;
    ASSERT_TRUE(engine.SetPosition(GameStarts[1]));
    EvalCaches caches;
    caches.Resize(1024, 1024);
    const int handWritten = Evaluate(engine.GetPosition(), caches);
    Accumulator acc;
    RefreshAccumulator(*EmbeddedNetwork(), engine.GetPosition(), acc);
    const int embedded = NetworkEvaluation(*EmbeddedNetwork(), acc, engine.GetPosition());
    ASSERT_NE(embedded, handWritten);
    EXPECT_EQ(engine.StaticEval(), embedded);  // the embedded net by default
    EXPECT_EQ(SetOption(engine, "UseNNUE", "false"), "");
    EXPECT_EQ(engine.StaticEval(), handWritten);
    EXPECT_EQ(SetOption(engine, "UseNNUE", "true"), "");
    EXPECT_EQ(engine.StaticEval(), embedded);

    EXPECT_EQ(
        SetOption(engine, "EvalFile", good),
        "EvalFile " + good + ": net with 32 hidden units, 8 output buckets, king mirror read");
    const int fromFile = ReferenceEvaluation(file, engine.GetPosition());
    EXPECT_EQ(engine.StaticEval(), fromFile);
    for (const std::string& path : {bad, folder.path + "/missing.nnue"}) {
        const std::string message = SetOption(engine, "EvalFile", path);
        EXPECT_EQ(message.rfind("EvalFile refused: ", 0), 0u) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        EXPECT_EQ(engine.settings.evalFile, good);
        EXPECT_EQ(engine.StaticEval(), fromFile);
    }
    // The ini keys, and back to the embedded net and to the hand-written evaluation.
    EXPECT_EQ(engine.Configure("EVAL_FILE=<embedded>").note, "");
    EXPECT_EQ(engine.StaticEval(), embedded);
    EXPECT_EQ(engine.Configure("USE_NNUE=false").note, "");
    EXPECT_EQ(engine.StaticEval(), handWritten);
    EXPECT_EQ(engine.Configure("USE_NNUE=true").note, "");
    EXPECT_EQ(engine.StaticEval(), embedded);
    const ConfigurationNotes refused = engine.Configure("EVAL_FILE=" + bad);
    EXPECT_EQ(refused.fault, "");
    EXPECT_EQ(refused.note.rfind("EvalFile refused", 0), 0u) << refused.note;
    EXPECT_EQ(engine.settings.evalFile, "<embedded>");
    EXPECT_EQ(engine.StaticEval(), embedded);

    // The special-endgame evaluators answer over the net: bishop and knight is a known win, which
    // the net alone does not see.
    Position kbnk;
    Set(kbnk, "8/8/8/4k3/8/8/8/KBN5 w - - 0 1");
    caches.network.SetNetwork(nullptr);
    const int special = Evaluate(kbnk, caches);
    EXPECT_GT(special, 10000);
    caches.network.SetNetwork(EmbeddedNetwork());
    EXPECT_EQ(Evaluate(kbnk, caches), special);
    RefreshAccumulator(*EmbeddedNetwork(), kbnk, acc);
    EXPECT_LT(NetworkEvaluation(*EmbeddedNetwork(), acc, kbnk), special);

    // Pawnless endings of four pieces or fewer take the hand-written evaluation, which converts
    // them; from five pieces, or with a pawn, the net answers.
    struct Case {
        const char* fen;
        bool handWritten;
    };
    const Case cases[] = {
        {"8/8/7n/2K5/3R4/8/2k5/8 w - - 0 1", true},     // rook against knight
        {"6K1/8/5r2/8/4k3/8/3Q4/8 w - - 0 1", true},    // queen against rook (its evaluator)
        {"8/8/2b4n/2K5/3R4/8/2k5/8 w - - 0 1", false},  // five pieces
        {"8/8/7n/2K5/3R4/8/2k4P/8 w - - 0 1", false},   // a pawn
    };
    for (const Case& c : cases) {
        Position pos;
        Set(pos, c.fen);
        caches.network.SetNetwork(nullptr);
        const int written = Evaluate(pos, caches);
        caches.network.SetNetwork(EmbeddedNetwork());
        RefreshAccumulator(*EmbeddedNetwork(), pos, acc);
        const int net = NetworkEvaluation(*EmbeddedNetwork(), acc, pos);
        ASSERT_NE(written, net) << c.fen;  // the two can be told apart
        EXPECT_EQ(Evaluate(pos, caches), c.handWritten ? written : net) << c.fen;
    }
}

}  // namespace
