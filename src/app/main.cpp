// Norvex: a chess engine for the console and for UCI interfaces.

#include <csignal>

#include "app/Startup.h"

int main(int argc, char** argv) {
    // A GUI that goes away closes our output too: writes then fail quietly and the end of
    // input ends the program, instead of a signal killing it.
    std::signal(SIGPIPE, SIG_IGN);
    InitializeEngine();
    return StartUp(argc, argv);
}
