// Norvex: a chess engine for the console and for UCI interfaces.

#include "app/Startup.h"
#include "util/Platform.h"

int main(int argc, char** argv) {
    Platform::PrepareProcess();
    InitializeEngine();
    Platform::EndProcess(StartUp(argc, argv));
}
