// The list command: the legal moves with coordinates, SAN and a one-ply score.

#include "ui/MoveList.h"

#include "moves/MoveGen.h"
#include "moves/Notation.h"
#include "ui/Console.h"
#include "ui/Table.h"

// Scores each legal move by playing it on a copy of the game position, evaluating the result and
// taking it back, then sorts and prints the moves as a table. The score is negated because the
// evaluation is from the view of the side to move, by then the opponent.
void ShowMoveList(Engine& engine) {
    Position pos = engine.GetPosition();
    MoveList list;
    int n = GenerateLegal(pos, 0, list);
    Table table("Legal moves: " + std::to_string(n), {true, false, false, true});
    table.AddHeaderRow({"#", "ean", "san", "score"});
    if (n == 0) {
        WriteTextLine("No moves");
        table.Print();
        return;
    }
    UndoInfo undo;
    for (int i = 0; i < n; i++) {
        Move m = list[i].move;
        pos.MakeMove(m, undo);
        list[i].score = -engine.MainWorker().Evaluate(pos);
        pos.UnmakeMove(m, undo);
    }
    // Stable insertion sort, best score first.
    for (int i = 1; i < n; i++) {
        MoveEntry e = list[i];
        int j = i - 1;
        for (; j >= 0 && list[j].score < e.score; j--) list[j + 1] = list[j];
        list[j + 1] = e;
    }
    // Made after the sort, so that san[i] belongs to list[i].
    std::vector<std::string> san = SanForMoves(pos, list, n);
    for (int i = 0; i < n; i++)
        table.AddRow({std::to_string(i + 1), MoveToText(list[i].move), san[size_t(i)],
                      std::to_string(list[i].score)});
    table.Print();
}
