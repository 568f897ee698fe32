// Builds the engine's tables once before any test runs.

#include <gtest/gtest.h>

#include "eval/UnitMaterial.h"
#include "eval/UnitPawns.h"
#include "frontend/Startup.h"
#include "search/UnitHash.h"

namespace {

class EngineEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        InitializeEngine();
        InitPawnHash();
        InitMaterialHash();
        AllocateTT(16);
    }
};

const auto* const Registered = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

}  // namespace
