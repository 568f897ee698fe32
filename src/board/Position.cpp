// The position: Zobrist keys and piece-square sums kept while moves are made and unmade, the
// check facts with the legality and check tests, FEN set-up with its validation, and FEN output.

#include "board/Position.h"

#include <algorithm>
#include <cctype>

#include "board/PieceSquare.h"
#include "board/Zobrist.h"
#include "util/Text.h"

namespace {

// Keys, material and piece-square sums of the placement, from scratch.
void ComputeDerivedFields(Position& p) {
    // Board, bitboards, side to move, castling rights and en passant square must be final before
    // this runs, as they feed the sums. MakeMove then updates the same values step by step, and
    // IsConsistent recomputes them to compare.
    p.key = p.pawnKey = 0;
    p.pstMg = p.pstEg = 0;
    for (Square s = 0; s < 64; s++) {
        int code = p.board[s];
        if (!code) continue;
        int colour = code < 0 ? Black : White, type = code < 0 ? -code : code;
        p.key ^= PieceKey[colour][type][s];
        if (type == Pawn) p.pawnKey ^= PieceKey[colour][Pawn][s];
        // Piece codes run from -6 to 6, so adding 6 gives the table row 0..12. Both colours are
        // added, because the tables hold White's view.
        p.pstMg += PieceSquareMg[code + 6][s];
        p.pstEg += PieceSquareEg[code + 6][s];
    }
    if (p.epSquare != NoSquare) p.key ^= EpKey[p.epSquare];
    p.key ^= CastleKey[p.castling];
    if (p.sideToMove == Black) p.key ^= SideKey;
    // One key goes in for each colour, type and count, a count of zero included, so positions with
    // equal piece counts share the material key wherever the pieces stand. Kings are left out.
    p.materialKey = 0;
    for (int colour = White; colour <= Black; colour++)
        for (int type = Pawn; type <= Queen; type++)
            p.materialKey ^=
                MaterialKey[colour][type][PopCount(p.pieces[type] & p.byColour[colour])];
    p.nonPawnMaterial[White] = p.NonPawnMaterialOf(White);
    p.nonPawnMaterial[Black] = p.NonPawnMaterialOf(Black);
}

// Reads the placement field into the board; returns an error message or "".
std::string ReadPlacement(Position& p, std::string_view field) {
    // Digits become runs of blanks, so that a correct rank is eight characters long and the
    // separators fall on fixed places.
    std::string expanded;
    for (char c : field) {
        if (c >= '1' && c <= '8')
            expanded.append(size_t(c - '0'), ' ');
        else
            expanded.push_back(c);
    }
    // With k = 1 the slash must be at index 8, with k = 7 at index 62. A rank that is too short or
    // too long moves a slash and is refused here.
    for (size_t k = 1; k <= 7; k++)
        if (expanded.size() < 9 * k || expanded[9 * k - 1] != '/')
            return "Illegal board definition";
    std::string squares;
    for (char c : expanded)
        if (c != '/') squares.push_back(c);
    if (squares.size() != 64) return "Illegal board definition";

    for (int i = 0; i < 64; i++) {
        char c = squares[size_t(i)];
        if (c == ' ') continue;
        int code = PieceFromChar(c);
        if (code == 0) return std::string("Illegal character \"") + c + "\" in board definition";
        // The field starts at a8: i = 0 gives square 56 and i = 63 gives square 7, h1.
        Square s = (7 - i / 8) * 8 + i % 8;
        int colour = code < 0 ? Black : White, type = code < 0 ? -code : code;
        p.board[s] = code;
        p.byColour[colour] |= SquareBB(s);
        // Kings are kept in board, byColour and kingSquare but not in pieces, a rule that the
        // make, unmake and consistency code shares.
        if (type == King) {
            if (p.kingSquare[colour] != NoSquare) return "Too many Kings";
            p.kingSquare[colour] = s;
        } else {
            p.pieces[type] |= SquareBB(s);
        }
    }
    p.occupied = p.byColour[White] | p.byColour[Black];

    if (p.kingSquare[White] == NoSquare || p.kingSquare[Black] == NoSquare)
        return "Illegal number of Kings";
    // The king squares index the table, so the test for a missing king has to come first.
    if (Distance[p.kingSquare[White]][p.kingSquare[Black]] <= 1) return "Kings are too close";
    for (int colour = White; colour <= Black; colour++)
        if (PopCount(p.pieces[Pawn] & p.byColour[colour]) > 8) return "Too many pawns";
    if (PopCount(p.byColour[White]) >= 17) return "Too many white pieces";
    if (PopCount(p.byColour[Black]) >= 17) return "Too many black pieces";
    if (p.pieces[Pawn] & EdgeRanks) return "Pawns on first or eighth rank";
    // The material key counts at most ten pieces of one kind and colour, also after the
    // pawns have promoted (a real game never has more than 2 + 8).
    for (int colour = White; colour <= Black; colour++) {
        // Eight pawns leave room for two knights, seven pawns for three. This keeps the count
        // index used in MakeMove at ten or below after promotions.
        int pawns = PopCount(p.pieces[Pawn] & p.byColour[colour]);
        for (int type = Knight; type <= Queen; type++)
            if (PopCount(p.pieces[type] & p.byColour[colour]) + pawns > 10)
                return "Too many pieces of one kind";
    }
    return "";
}

// Toggles squares of a piece type and colour in the bitboards (not in board).
inline void TogglePiece(Position& p, int colour, int type, Bitboard bb) {
    // XOR undoes itself, so the same call lifts a captured piece in MakeMove and puts it back in
    // UnmakeMove. It is not for kings, which have no bitboard in pieces.
    p.byColour[colour] ^= bb;
    p.occupied ^= bb;
    p.pieces[type] ^= bb;
}

// The rook of colour that a castling letter names, or NoSquare: K/Q the corner rook with the king
// on the e-file (in Chess960 the outermost rook on that side of the king), a file letter that
// file's rook. The king must stand on its first rank.
Square CastlingRookOf(const Position& p, char letter, int colour, bool chess960) {
    const Square king = p.kingSquare[colour];
    // firstRank counts from 0 while RankOf and FileOf count from 1, hence the + 1 in the next test
    // and the 5 for the e-file below.
    const int firstRank = colour == White ? 0 : 7, rook = colour == White ? Rook : -Rook;
    if (RankOf(king) != firstRank + 1) return NoSquare;
    // Setting this bit turns an ASCII capital into its small letter; the caller has already taken
    // the colour from the case.
    const char lower = char(letter | 0x20);
    if (lower >= 'a' && lower <= 'h') {
        const Square s = firstRank * 8 + (lower - 'a');
        return p.board[s] == rook ? s : NoSquare;
    }
    if (lower != 'k' && lower != 'q') return NoSquare;
    const bool kingSide = lower == 'k';
    if (!chess960) {
        const Square corner = firstRank * 8 + (kingSide ? 7 : 0);
        return FileOf(king) == 5 && p.board[corner] == rook ? corner : NoSquare;
    }
    const int step = kingSide ? -1 : 1;
    // The scan runs from the corner towards the king, so the outermost rook is found first: with
    // the king on f1 and rooks on g1 and h1, K names h1. It ends because the king is known to
    // stand on this rank.
    for (Square s = firstRank * 8 + (kingSide ? 7 : 0); s != king; s += step)
        if (p.board[s] == rook) return s;
    return NoSquare;
}

// Whether a castling right has its king on e1/e8 and its rook in the corner.
bool IsStandardCastling(const Position& p, int index) {
    // The index order is White king side, White queen side, Black king side, Black queen side:
    // half of it is the colour, and an odd index is the queen side.
    const int colour = index / 2;
    return FileOf(p.kingSquare[colour]) == 5 &&
           FileOf(p.castlingRook[index]) == (index & 1 ? 1 : 8);
}

// The castling facts of the rights set: paths, transits, moves and the rights' mask.
void SetUpCastling(Position& p) {
    // A mask of 15 keeps the four rights. MakeMove ANDs the rights with the masks of both squares
    // of a move, so squares without a king or castling rook change nothing.
    for (uint8_t& mask : p.castlingMask) mask = 15;
    for (int index = 0; index < 4; index++) {
        if (!(p.castling & (1 << index))) {
            p.castlingRook[index] = NoSquare;
            p.castlingPath[index] = p.castlingTransit[index] = 0;
            p.castlingMove[index] = 0;
            continue;
        }
        const Square king = p.kingSquare[index / 2], rook = p.castlingRook[index];
        const Square kingTo = CastlingKingTo[index], rookTo = CastlingRookTo[index];
        // These squares must be empty apart from the king and rook themselves. With the king on e1
        // and rooks in the corners, the king side gives f1 and g1, the queen side b1, c1 and d1.
        p.castlingPath[index] =
            (Between[king][kingTo] | SquareBB(kingTo) | Between[rook][rookTo] | SquareBB(rookTo)) &
            ~(SquareBB(king) | SquareBB(rook));
        // Only the squares strictly between are stored, f1 for e1 to g1; the destination is left
        // to IsLegal. The set is empty when the king already stands on its castling square.
        p.castlingTransit[index] = Between[king][kingTo];
        // A king leaving its square loses both rights, a rook only its own. As the destination's
        // mask counts too, a capture on the rook's square also removes that right.
        p.castlingMask[king] &= uint8_t(~CastlingOf[index / 2]);
        p.castlingMask[rook] &= uint8_t(~(1 << index));
    }
    // Setting the unchanged flag again fills castlingMove for the rights that exist.
    p.SetChess960(p.chess960);
}

}  // namespace

// Without any castling rights the result is true. Fen depends on it to choose between KQkq and
// file letters.
bool Position::HasStandardCastling() const {
    for (int index = 0; index < 4; index++)
        if ((castling & (1 << index)) && !IsStandardCastling(*this, index)) return false;
    return true;
}

// Rewrites only the codes of the castling moves, so the rights and rooks must be set first.
// Standard castling is e1g1 with the flag off and e1h1 with it on; a king or rook on another
// starting square uses the king-onto-rook code in both cases.
void Position::SetChess960(bool on) {
    chess960 = on;
    for (int index = 0; index < 4; index++)
        if (castling & (1 << index))
            castlingMove[index] =
                MakeMoveCode(kingSquare[index / 2], !on && IsStandardCastling(*this, index)
                                                        ? CastlingKingTo[index]
                                                        : castlingRook[index]);
}

// Returns "" on success. Only the placement, the side to move and a check against the side not to
// move can refuse a FEN; the later fields are dropped or brought into range. The fields are read
// strictly in order, as each ExtractToken call takes the next one from rest.
std::string Position::SetFen(std::string_view text, bool chess960Rules) {
    // Read into a fresh position, so that a bad FEN leaves this one as it was.
    Position p;

    std::string rest(text);
    std::string error = ReadPlacement(p, ExtractToken(rest, ' '));
    if (!error.empty()) return error;

    std::string side = ExtractToken(rest, ' ');
    if (side == "w")
        p.sideToMove = White;
    else if (side == "b")
        p.sideToMove = Black;
    else
        return "Illegal side to move";
    int us = p.sideToMove, them = us ^ 1;
    p.checkers = p.AttackersTo(p.kingSquare[us], p.occupied) & p.byColour[them];
    // The side to move could capture the king here, which no legal move can leave behind.
    // IsConsistent relies on the same rule after each move.
    if (p.AttackersTo(p.kingSquare[them], p.occupied) & p.byColour[us])
        return "Side not to move is in check";

    // Castling rights and the en passant square are read as far as the board allows them: a right
    // without its king and rook at home, a letter that names no right, and an en passant square
    // no double push can have left are dropped, as GUIs' set-up dialogs write such FENs.
    std::string rights = ExtractToken(rest, ' ');
    for (char c : rights) {
        // This also passes over the "-" that stands for no rights.
        if (!std::isalpha(static_cast<unsigned char>(c))) continue;
        const int colour = std::isupper(static_cast<unsigned char>(c)) ? White : Black;
        const Square rook = CastlingRookOf(p, c, colour, chess960Rules);
        if (rook == NoSquare) continue;
        const int index = CastlingIndex(colour, p.kingSquare[colour], rook);
        if (p.castling & (1 << index)) continue;  // the first letter of a side holds
        p.castling |= 1 << index;
        p.castlingRook[index] = rook;
    }
    // The flag must be set before SetUpCastling, which reads it to choose the move codes.
    p.chess960 = chess960Rules;
    SetUpCastling(p);

    // A missing field, "-" or a malformed name gives NoSquare, and the position simply has no en
    // passant square.
    const Square passed = SquareFromName(ExtractToken(rest, ' '));
    if (passed != NoSquare && passed / 8 == (us == White ? 5 : 2)) {
        // The pushed pawn stands in front of the square, which it crossed from the empty one
        // behind.
        const Square pawnSquare = passed - PawnPush[us], origin = passed + PawnPush[us];
        // With White to move and e6 given, a black pawn must stand on e5, and e6 and e7 must be
        // empty. No test is made whether a pawn can capture there, and MakeMove makes none either.
        if (p.board[pawnSquare] == (us == White ? -Pawn : Pawn) && !p.board[passed] &&
            !p.board[origin])
            p.epSquare = passed;
    }

    // The counters are optional; out-of-range values are brought into range.
    std::string halfmoves = ExtractToken(rest, ' ');
    if (!halfmoves.empty() && halfmoves != "-")
        p.rule50 = int(std::clamp<int64_t>(ParseInteger(halfmoves, 1), 0, 9999));
    std::string moveNumber = ExtractToken(rest, ' ');
    int64_t fullMoves = 1;
    if (!moveNumber.empty() && moveNumber != "-")
        fullMoves = std::clamp<int64_t>(ParseInteger(moveNumber, 1), 1, 99999);
    // Move 1 gives ply 2 with White to move and 3 with Black, so Fen gets the move number back by
    // halving.
    p.gamePly = 2 * int(fullMoves) + us;

    // This comes after the castling and en passant fields because both are part of the key.
    ComputeDerivedFields(p);
    p.pliesFromNull = p.rule50;
    *this = p;
    return "";
}

std::string Position::Fen() const {
    const Position& p = *this;
    std::string fen = PlacementFen(p.board);
    fen += p.sideToMove == White ? " w " : " b ";
    const bool standard = p.HasStandardCastling();
    for (int index = 0; index < 4; index++) {
        if (!(p.castling & (1 << index))) continue;
        // FileOf counts from 1, so a white rook on the h-file gives 'A' + 8 - 1 = 'H'. One
        // non-standard right is enough to switch the whole field to file letters.
        const char letter = standard
                                ? "KQkq"[index]
                                : char((index < 2 ? 'A' : 'a') + FileOf(p.castlingRook[index]) - 1);
        fen.push_back(letter);
    }
    // A trailing space means that no right was written after the side to move.
    if (fen.back() == ' ') fen.push_back('-');
    fen += p.epSquare == NoSquare ? " -" : std::string(" ") + SquareName[p.epSquare];
    fen += " " + std::to_string(p.rule50) + " " + std::to_string(std::max(1, p.gamePly / 2));
    return fen;
}

// Counts from the bitboards. MakeMove keeps the same sum by adding and subtracting single pieces,
// so both must use NonPawnValue.
int Position::NonPawnMaterialOf(int colour) const {
    int material = 0;
    for (int type = Knight; type <= Queen; type++)
        material += NonPawnValue[type] * PopCount(pieces[type] & byColour[colour]);
    return material;
}

std::string PlacementFen(const int32_t board[64]) {
    std::string fen;
    for (int rank = 7; rank >= 0; rank--) {
        // Empty squares are counted until a piece or the end of the rank writes the count: a lone
        // white pawn on the e-file gives 4P3, an empty rank gives 8.
        int empty = 0;
        for (int file = 0; file < 8; file++) {
            const int code = board[rank * 8 + file];
            if (!code) {
                empty++;
                continue;
            }
            if (empty) fen.push_back(char('0' + empty));
            empty = 0;
            fen.push_back(PieceChars[code + 6]);
        }
        if (empty) fen.push_back(char('0' + empty));
        if (rank) fen.push_back('/');
    }
    return fen;
}

// The sign of the result is the colour, positive for White. Zero marks a character that is no
// piece, which ReadPlacement reports as an error.
int PieceFromChar(char ch) {
    switch (ch) {
        case 'P':
            return Pawn;
        case 'N':
            return Knight;
        case 'B':
            return Bishop;
        case 'R':
            return Rook;
        case 'Q':
            return Queen;
        case 'K':
            return King;
        case 'p':
            return -Pawn;
        case 'n':
            return -Knight;
        case 'b':
            return -Bishop;
        case 'r':
            return -Rook;
        case 'q':
            return -Queen;
        case 'k':
            return -King;
        default:
            return 0;
    }
}

Square SquareFromName(std::string_view text) {
    if (text.size() != 2 || text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8')
        return NoSquare;
    // Squares count from a1 = 0 along the ranks, so e4 is 3 * 8 + 4 = 28.
    return (text[1] - '1') * 8 + (text[0] - 'a');
}

// Computes the key MakeMove would leave, without touching the position. Each change to the key
// there needs its counterpart here, or the two will disagree.
uint64_t Position::KeyAfter(Move move) const {
    const Position& p = *this;
    const int us = p.sideToMove, them = us ^ 1;
    const Square from = FromSquare(move), to = ToSquare(move);
    const int type = TypeOf(p.board[from]), captured = p.board[to];
    uint64_t k = p.key ^ SideKey;
    if (p.epSquare != NoSquare) k ^= EpKey[p.epSquare];
    const int rights = p.castling & p.castlingMask[from] & p.castlingMask[to];
    if (rights != p.castling) k ^= CastleKey[p.castling] ^ CastleKey[rights];
    if (type == King && p.IsCastlingMove(move)) {
        const int index = CastlingIndex(us, from, to);
        const Square rookFrom = p.castlingRook[index], rookTo = CastlingRookTo[index];
        // Castling returns before the capture step, because in the king-onto-rook code the
        // destination holds the own rook, which would be taken for a victim.
        return k ^ PieceKey[us][King][from] ^ PieceKey[us][King][CastlingKingTo[index]] ^
               PieceKey[us][Rook][rookFrom] ^ PieceKey[us][Rook][rookTo];
    }
    k ^= PieceKey[us][type][from] ^ PieceKey[us][type][to];
    // A capture flag with an empty destination means en passant: for White's e5xd6 the pawn taken
    // stands one push behind, on d5.
    if (captured)
        k ^= PieceKey[them][TypeOf(captured)][to];
    else if (IsCapture(move))
        k ^= PieceKey[them][Pawn][to - PawnPush[us]];
    if (type == Pawn) {
        // The en passant key enters on each double push, whether or not an enemy pawn can capture,
        // just as in MakeMove.
        if (to - from == 16 || from - to == 16)
            k ^= EpKey[from + PawnPush[us]];
        else if (const int promotion = PromotionType(move))
            k ^= PieceKey[us][Pawn][to] ^ PieceKey[us][promotion][to];
    }
    return k;
}

// Finds the pieces of one colour that stand alone between a king and an enemy slider. With both
// arguments the same side these are its pinned pieces; with different sides they are the pieces
// that may give a discovered check.
Bitboard Position::Blockers(int colour, int kingColour) const {
    const Position& p = *this;
    Square king = p.kingSquare[kingColour];
    Bitboard enemy = p.byColour[kingColour ^ 1];
    // These sliders would attack the king on an empty board; what stands in between is looked at
    // next.
    Bitboard sliders = ((BishopPseudoAttacks[king] & (p.pieces[Bishop] | p.pieces[Queen])) |
                        (RookPseudoAttacks[king] & (p.pieces[Rook] | p.pieces[Queen]))) &
                       enemy;
    Bitboard result = 0;
    while (sliders) {
        Bitboard between = Between[king][PopLowestBit(sliders)] & p.occupied;
        // The count covers both colours, so two pieces on the line shield each other and neither
        // is reported. A count of zero adds nothing.
        if (PopCount(between) <= 1) result |= between & p.byColour[colour];
    }
    return result;
}

CheckInfo Position::CheckFacts() const {
    const Position& p = *this;
    CheckInfo ci;
    int us = p.sideToMove, them = us ^ 1;
    Square king = p.kingSquare[them];
    ci.enemyKingSquare = king;
    ci.dcCandidates = p.Blockers(us, them);
    ci.pinned = p.Blockers(us, us);
    ci.checkSquares[0] = 0;
    // The attack is read backwards: for a black king on g8 this gives f7 and h7, the squares from
    // which a white pawn attacks it.
    ci.checkSquares[Pawn] = PawnAttacks[them][king];
    ci.checkSquares[Knight] = KnightAttacks[king];
    ci.checkSquares[Bishop] = BishopAttacks(king, p.occupied);
    ci.checkSquares[Rook] = RookAttacks(king, p.occupied);
    ci.checkSquares[Queen] = ci.checkSquares[Bishop] | ci.checkSquares[Rook];
    // A king cannot give check directly; castling and discovered checks are handled separately in
    // GivesCheck.
    ci.checkSquares[King] = 0;
    return ci;
}

// Expects a move that already follows the piece's way of moving, and the set from Blockers(us,
// us). For a move by another piece than the king it looks only at lines opened onto the king, not
// at whether an existing check is answered.
bool Position::IsLegal(Move move, Bitboard pinned) const {
    const Position& p = *this;
    const int us = p.sideToMove, them = us ^ 1;
    const Square from = FromSquare(move), to = ToSquare(move), ksq = p.kingSquare[us];
    if (from == ksq) {
        if (p.board[to] != (us == White ? Rook : -Rook))
            return !(p.AttackersTo(to, p.occupied) & p.byColour[them]);
        // Castling onto the own rook: the king's square must be safe once both have moved (the
        // rook may have shielded it).
        const int index = CastlingIndex(us, from, to);
        const Square kingTo = CastlingKingTo[index];
        // An example is a king on c1 with its rook on b1 and a black rook on a1: the king stays on
        // c1, the rook goes to d1, and b1 opens. Testing the old occupancy would miss that check.
        const Bitboard occ = (p.occupied ^ SquareBB(from) ^ SquareBB(to)) | SquareBB(kingTo) |
                             SquareBB(CastlingRookTo[index]);
        return !(p.AttackersTo(kingTo, occ) & p.byColour[them] & occ);
    }
    if (IsCapture(move) && !p.board[to]) {
        // Two pawns leave their squares at once, which the pin set cannot show. With a white king
        // on a5, a white pawn on d5, a black pawn on e5 and a black rook on h5, d5xe6 clears the
        // whole rank.
        Bitboard occ = (p.occupied ^ SquareBB(from) ^ SquareBB(to - PawnPush[us])) | SquareBB(to);
        const Bitboard enemy = p.byColour[them];
        return !(BishopAttacks(ksq, occ) & enemy & (p.pieces[Bishop] | p.pieces[Queen])) &&
               !(RookAttacks(ksq, occ) & enemy & (p.pieces[Rook] | p.pieces[Queen]));
    }
    // A pinned piece may move along its line. With the king on e1 and a rook pinned on e4, going
    // to e6 leaves e4 between king and target, and going to e2 puts the target between king and
    // e4.
    return !(pinned & SquareBB(from)) || (Between[ksq][to] & SquareBB(from)) ||
           (Between[ksq][from] & SquareBB(to));
}

// The facts must come from CheckFacts on this same position, before the move is made. The cases
// run from castling through direct and discovered checks to promotion and en passant, which the
// prepared squares do not fully cover.
bool Position::GivesCheck(Move move, const CheckInfo& ci) const {
    const Position& p = *this;
    const Square from = FromSquare(move), to = ToSquare(move), enemyKing = ci.enemyKingSquare;
    const int type = TypeOf(p.board[from]);
    const Bitboard kingBB = SquareBB(enemyKing);
    const int us = p.sideToMove;
    const Bitboard own = p.byColour[us];

    if (type == King && p.IsCastlingMove(move)) {
        // The rook or an uncovered slider checks, with the king and rook on their new squares.
        const int index = CastlingIndex(us, from, to);
        const Square rookFrom = p.castlingRook[index], rookTo = CastlingRookTo[index];
        const Bitboard occ = (p.occupied ^ SquareBB(from) ^ SquareBB(rookFrom)) |
                             SquareBB(CastlingKingTo[index]) | SquareBB(rookTo);
        // The two XORs move the castling rook within the set; if it already stands on its target
        // they cancel, and it stays in.
        const Bitboard rooks =
            (own & (p.pieces[Rook] | p.pieces[Queen])) ^ SquareBB(rookFrom) ^ SquareBB(rookTo);
        return (RookAttacks(enemyKing, occ) & rooks) ||
               (BishopAttacks(enemyKing, occ) & own & (p.pieces[Bishop] | p.pieces[Queen]));
    }

    // Direct check.
    if (ci.checkSquares[type] & SquareBB(to)) return true;
    // Discovered check: the piece leaves the line between an own slider and the enemy king.
    if ((ci.dcCandidates & SquareBB(from)) && !(Between[from][enemyKing] & SquareBB(to)) &&
        !(Between[to][enemyKing] & SquareBB(from)))
        return true;

    // checkSquares was asked about a pawn, so the new piece is tested here, with the pawn's old
    // square empty: a queen appearing on e8 can check a king on e5 through the vacated e7.
    if (int promotion = PromotionType(move))
        return AttacksOfType(promotion, to, p.occupied ^ SquareBB(from)) & kingBB;

    if (IsCapture(move) && !p.board[to]) {
        // En passant may open a line through either vacated square.
        Bitboard occ = (p.occupied ^ SquareBB(from) ^ SquareBB(to - PawnPush[us])) | SquareBB(to);
        return (BishopAttacks(enemyKing, occ) & own & (p.pieces[Bishop] | p.pieces[Queen])) ||
               (RookAttacks(enemyKing, occ) & own & (p.pieces[Rook] | p.pieces[Queen]));
    }
    return false;
}

// Plays a legal move and keeps keys, material and piece-square sums in step with the board.
// givesCheck must be the true answer for this move, as false clears checkers without looking. The
// new key is gathered in k and stored at the end.
void Position::MakeMove(Move move, UndoInfo& undo, bool givesCheck) {
    Position& p = *this;
    const int us = p.sideToMove, them = us ^ 1;
    const Square from = FromSquare(move), to = ToSquare(move);
    const int piece = p.board[from], type = TypeOf(piece);
    int captured = p.board[to];

    // Copies the StateInfo part before anything changes; UnmakeMove restores from it instead of
    // reversing the sums.
    undo.state = p;
    undo.captureFlag = IsCapture(move);
    undo.epFlag = undo.captureFlag && !captured;
    // An ordinary king step changes the square number by 1, 7, 8 or 9, so a difference of 2 can
    // only be castling. The other form is a king moving onto its own rook.
    undo.castleFlag =
        type == King && (to - from == 2 || from - to == 2 || captured == (us ? -Rook : Rook));

    uint64_t k = p.key ^ SideKey;
    // Counted up first; a capture or a pawn move below sets it back to zero.
    p.rule50++;

    if (undo.captureFlag) {
        p.rule50 = 0;
        const Square square = undo.epFlag ? to - PawnPush[us] : to;
        captured = p.board[square];
        const int capturedType = TypeOf(captured);
        const Bitboard bb = SquareBB(square);
        if (capturedType == Pawn)
            p.pawnKey ^= PieceKey[them][Pawn][square];
        else
            p.nonPawnMaterial[them] -= NonPawnValue[capturedType];
        // The victim goes before the mover arrives. The mover is placed with XOR, which would
        // clear the destination's bit in occupied if the victim were still there.
        p.board[square] = 0;
        TogglePiece(p, them, capturedType, bb);
        // The count is taken after the removal: capturing one of two knights leaves 1, so the key
        // for 2 is taken out and the key for 1 put in.
        const int left = PopCount(p.pieces[capturedType] & p.byColour[them]);
        p.materialKey ^=
            MaterialKey[them][capturedType][left] ^ MaterialKey[them][capturedType][left + 1];
        p.pstMg -= PieceSquareMg[captured + 6][square];
        p.pstEg -= PieceSquareEg[captured + 6][square];
        k ^= PieceKey[them][capturedType][square];
    }

    // The right to capture en passant lasts for one reply, so the old square goes before a new one
    // may be set below.
    if (p.epSquare != NoSquare) {
        k ^= EpKey[p.epSquare];
        p.epSquare = NoSquare;
    }

    const int rights = p.castling & p.castlingMask[from] & p.castlingMask[to];
    if (rights != p.castling) {
        k ^= CastleKey[p.castling] ^ CastleKey[rights];
        p.castling = rights;
    }

    if (undo.castleFlag) {
        // The king and the rook, both lifted before either is put down: either may land where
        // the other stood.
        const int index = CastlingIndex(us, from, to);
        const Square rookFrom = p.castlingRook[index], kingTo = CastlingKingTo[index],
                     rookTo = CastlingRookTo[index];
        const int rook = us == White ? Rook : -Rook;
        p.board[from] = p.board[rookFrom] = 0;
        p.board[kingTo] = piece;
        p.board[rookTo] = rook;
        // When the king or rook already stands on its target, the two equal bits cancel and
        // nothing is toggled for that piece.
        const Bitboard kingMove = SquareBB(from) ^ SquareBB(kingTo),
                       rookMove = SquareBB(rookFrom) ^ SquareBB(rookTo);
        p.byColour[us] ^= kingMove ^ rookMove;
        p.occupied ^= kingMove ^ rookMove;
        p.pieces[Rook] ^= rookMove;
        p.kingSquare[us] = kingTo;
        k ^= PieceKey[us][King][from] ^ PieceKey[us][King][kingTo] ^ PieceKey[us][Rook][rookFrom] ^
             PieceKey[us][Rook][rookTo];
        p.pstMg += PieceSquareMg[piece + 6][kingTo] - PieceSquareMg[piece + 6][from] +
                   PieceSquareMg[rook + 6][rookTo] - PieceSquareMg[rook + 6][rookFrom];
        p.pstEg += PieceSquareEg[piece + 6][kingTo] - PieceSquareEg[piece + 6][from] +
                   PieceSquareEg[rook + 6][rookTo] - PieceSquareEg[rook + 6][rookFrom];
    } else {
        // The moving piece.
        const Bitboard fromTo = SquareBB(from) | SquareBB(to);
        p.board[from] = 0;
        p.board[to] = piece;
        p.byColour[us] ^= fromTo;
        p.occupied ^= fromTo;
        // The king has no bitboard in pieces, so its square is stored instead.
        if (type == King)
            p.kingSquare[us] = to;
        else
            p.pieces[type] ^= fromTo;
        k ^= PieceKey[us][type][from] ^ PieceKey[us][type][to];
        p.pstMg += PieceSquareMg[piece + 6][to] - PieceSquareMg[piece + 6][from];
        p.pstEg += PieceSquareEg[piece + 6][to] - PieceSquareEg[piece + 6][from];
    }

    if (type == Pawn) {
        p.rule50 = 0;
        p.pawnKey ^= PieceKey[us][Pawn][from] ^ PieceKey[us][Pawn][to];
        if (to - from == 16 || from - to == 16) {
            p.epSquare = from + PawnPush[us];
            k ^= EpKey[p.epSquare];
        } else if (const int promotion = PromotionType(move)) {
            const int promoted = us == White ? promotion : -promotion;
            const Bitboard bb = SquareBB(to);
            // The general step has already put a pawn on this square. It is now exchanged for the
            // new piece, while byColour and occupied stay as they are.
            p.board[to] = promoted;
            p.pieces[Pawn] ^= bb;
            p.pieces[promotion] ^= bb;
            k ^= PieceKey[us][Pawn][to] ^ PieceKey[us][promotion][to];
            p.pawnKey ^= PieceKey[us][Pawn][to];
            const Bitboard own = p.byColour[us];
            // Both counts are taken after the exchange. If the last pawn becomes a second queen,
            // the pawn keys for 1 and 0 and the queen keys for 1 and 2 are toggled.
            const int pawnsLeft = PopCount(p.pieces[Pawn] & own),
                      promotedNow = PopCount(p.pieces[promotion] & own);
            p.materialKey ^= MaterialKey[us][Pawn][pawnsLeft] ^
                             MaterialKey[us][Pawn][pawnsLeft + 1] ^
                             MaterialKey[us][promotion][promotedNow] ^
                             MaterialKey[us][promotion][promotedNow - 1];
            p.nonPawnMaterial[us] += NonPawnValue[promotion];
            p.pstMg += PieceSquareMg[promoted + 6][to] - PieceSquareMg[piece + 6][to];
            p.pstEg += PieceSquareEg[promoted + 6][to] - PieceSquareEg[piece + 6][to];
        }
    }

    p.key = k;
    p.gamePly++;
    p.sideToMove = them;
    // In king-onto-rook castling, captured holds the own rook, so the flag decides and 0 is
    // stored.
    p.capturedPiece = undo.captureFlag ? captured : 0;
    p.pliesFromNull++;
    // This needs the final occupancy, so that a discovered check, also one from two pieces, is
    // found.
    p.checkers = givesCheck ? p.AttackersTo(p.kingSquare[them], p.occupied) & p.byColour[us] : 0;
    assert(IsConsistent());
}

// Takes back the move made last, with the UndoInfo that MakeMove filled for it. Board, bitboards,
// king square, side and ply are reversed by hand; the StateInfo part is copied back.
void Position::UnmakeMove(Move move, const UndoInfo& undo) {
    Position& p = *this;
    const int us = p.sideToMove ^ 1, them = us ^ 1;
    const Square from = FromSquare(move), to = ToSquare(move);
    p.sideToMove = us;

    if (undo.castleFlag) {
        const int index = CastlingIndex(us, from, to);
        const Square rookFrom = p.castlingRook[index], kingTo = CastlingKingTo[index],
                     rookTo = CastlingRookTo[index];
        const int king = p.board[kingTo];
        // Both squares are cleared before the pieces return, because they can overlap: a king from
        // f1 and a rook from g1 have changed places after king-side castling.
        p.board[kingTo] = p.board[rookTo] = 0;
        p.board[from] = king;
        p.board[rookFrom] = us == White ? Rook : -Rook;
        const Bitboard moved =
            SquareBB(from) ^ SquareBB(kingTo) ^ SquareBB(rookFrom) ^ SquareBB(rookTo);
        p.byColour[us] ^= moved;
        p.occupied ^= moved;
        p.pieces[Rook] ^= SquareBB(rookFrom) ^ SquareBB(rookTo);
        p.kingSquare[us] = from;
        static_cast<StateInfo&>(p) = undo.state;
        p.gamePly--;
        assert(IsConsistent());
        return;
    }

    int piece = p.board[to];
    // The promoted piece is turned back into a pawn while still on the destination, so the steps
    // below can move it like any other piece.
    if (const int promotion = PromotionType(move)) {
        const Bitboard bb = SquareBB(to);
        p.pieces[promotion] ^= bb;
        p.pieces[Pawn] ^= bb;
        piece = us == White ? Pawn : -Pawn;
    }

    const Bitboard fromTo = SquareBB(from) | SquareBB(to);
    const int type = TypeOf(piece);
    p.board[to] = 0;
    p.board[from] = piece;
    p.byColour[us] ^= fromTo;
    p.occupied ^= fromTo;
    if (type == King)
        p.kingSquare[us] = from;
    else
        p.pieces[type] ^= fromTo;

    // The mover has left the destination by now, so the victim's bits can be toggled back on
    // without clashing with it.
    if (undo.captureFlag) {
        const Square square = undo.epFlag ? to - PawnPush[us] : to;
        // MakeMove left the signed code of the victim here, so the piece returns with its colour.
        const int captured = p.capturedPiece;
        p.board[square] = captured;
        TogglePiece(p, them, TypeOf(captured), SquareBB(square));
    }

    static_cast<StateInfo&>(p) = undo.state;
    p.gamePly--;
    assert(IsConsistent());
}

// Passes the turn without moving a piece. Only the side and the en passant square affect the key,
// and rule50 and gamePly stay unchanged. It may not be used in check, since the king could then be
// captured.
void Position::MakeNullMove(UndoInfo& undo) {
    Position& p = *this;
    assert(!p.checkers);
    undo.state = p;
    if (p.epSquare != NoSquare) {
        p.key ^= EpKey[p.epSquare];
        p.epSquare = NoSquare;
    }
    p.key ^= SideKey;
    // Restarts the count of plies since a null move; MakeMove raises it again by one for each
    // move.
    p.pliesFromNull = 0;
    p.sideToMove ^= 1;
    assert(IsConsistent());
}

void Position::UnmakeNullMove(const UndoInfo& undo) {
    Position& p = *this;
    p.sideToMove ^= 1;
    static_cast<StateInfo&>(p) = undo.state;
    assert(IsConsistent());
}

// Rebuilds the derived values from board alone and compares them with the stored ones. It runs
// only inside assert, so a build with NDEBUG leaves it out. The move counters are not compared.
bool Position::IsConsistent() const {
    const Position& p = *this;
    Bitboard colours[2] = {0, 0}, types[6] = {0, 0, 0, 0, 0, 0};
    int kings[2] = {0, 0};
    uint64_t fullKey = 0, pawns = 0, material = 0;
    int32_t mg = 0, eg = 0, nonPawn[2] = {0, 0};
    for (Square s = 0; s < 64; s++) {
        int code = p.board[s];
        if (!code) continue;
        int colour = code < 0 ? Black : White, type = TypeOf(code);
        colours[colour] |= SquareBB(s);
        if (type == King) {
            kings[colour]++;
            if (p.kingSquare[colour] != s) return false;
        } else {
            types[type] |= SquareBB(s);
        }
        fullKey ^= PieceKey[colour][type][s];
        if (type == Pawn) pawns ^= PieceKey[colour][Pawn][s];
        // Pawns and kings pass through this sum too, so their entries in NonPawnValue must be zero
        // for it to match NonPawnMaterialOf.
        nonPawn[colour] += NonPawnValue[type];
        mg += PieceSquareMg[code + 6][s];
        eg += PieceSquareEg[code + 6][s];
    }
    if (kings[White] != 1 || kings[Black] != 1) return false;
    // A right may remain only while a rook of its colour stands on the recorded square, which is
    // what castlingMask ensures as moves are made.
    for (int index = 0; index < 4; index++)
        if ((p.castling & (1 << index)) &&
            p.board[p.castlingRook[index]] != (index < 2 ? Rook : -Rook))
            return false;
    for (int type = Pawn; type <= Queen; type++)
        if (types[type] != p.pieces[type]) return false;
    if (colours[White] != p.byColour[White] || colours[Black] != p.byColour[Black]) return false;
    if (p.occupied != (colours[White] | colours[Black])) return false;
    if (p.epSquare != NoSquare) fullKey ^= EpKey[p.epSquare];
    fullKey ^= CastleKey[p.castling];
    if (p.sideToMove == Black) fullKey ^= SideKey;
    for (int colour = White; colour <= Black; colour++)
        for (int type = Pawn; type <= Queen; type++)
            material ^= MaterialKey[colour][type][PopCount(types[type] & colours[colour])];
    int us = p.sideToMove;
    Bitboard checkersNow = p.AttackersTo(p.kingSquare[us], p.occupied) & p.byColour[us ^ 1];
    // The side that has just moved must not stand in check, so an illegal move given to MakeMove
    // fails here even when its sums are right.
    bool themInCheck = p.AttackersTo(p.kingSquare[us ^ 1], p.occupied) & p.byColour[us];
    return fullKey == p.key && pawns == p.pawnKey && material == p.materialKey && mg == p.pstMg &&
           eg == p.pstEg && nonPawn[White] == p.nonPawnMaterial[White] &&
           nonPawn[Black] == p.nonPawnMaterial[Black] && checkersNow == p.checkers && !themInCheck;
}
