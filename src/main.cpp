// Norvex: a chess engine for the console and for UCI interfaces.

#include "frontend/Startup.h"

int main(int argc, char** argv) {
    InitializeEngine();
    return StartUp(argc, argv);
}
