#pragma once
// An engine as the tests use it: a 16 MB table, the online tablebase off, a new game started.

#include "engine/Engine.h"

// No test asks the real tablebase service; the probe's tests point it at a local server.
class TestEngine : public Engine {
  public:
    TestEngine() {
        settings.hashSizeMb = 16;
        settings.onlineSyzygy = false;
        NewGame();
    }
};
