// Builds the engine's tables once before any test runs.

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/Startup.h"
#include "ui/Input.h"

namespace {

class EngineEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        InitializeEngine();
        // Searches poll standard input: give them an idle pipe, not the terminal or runner's input.
        int fds[2];
        if (pipe(fds) == 0) SetInputDescriptor(fds[0]);
    }
};

const auto* const Registered = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

}  // namespace
