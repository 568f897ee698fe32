// Builds the engine's tables once before any test runs.

#include <gtest/gtest.h>
#include <unistd.h>

#include "eval/Material.h"
#include "eval/Pawns.h"
#include "ui/Console.h"
#include "app/Startup.h"
#include "search/TranspositionTable.h"

namespace {

class EngineEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        InitializeEngine();
        InitPawnHash();
        InitMaterialHash();
        AllocateTT(16);
        // No test asks the real tablebase service; the probe's tests point it at a local server.
        OnlineSyzygy = false;
        // Searches poll standard input: give them an idle pipe, not the terminal or runner's input.
        int fds[2];
        if (pipe(fds) == 0) SetInputDescriptor(fds[0]);
    }
};

const auto* const Registered = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

}  // namespace
