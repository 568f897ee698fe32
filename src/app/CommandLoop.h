#pragma once
// The command loop: UCI and console commands on one input.

#include <string>

#include "engine/Engine.h"

// Reads command lines and carries them out on an engine.
class CommandLoop {
  public:
    explicit CommandLoop(Engine& commandedEngine) : engine(commandedEngine) {}

    // Starts a new game, then reads lines and dispatches them until quit or end of input.
    void Run();

    // Executes one command line.
    void Dispatch(const std::string& line);

  private:
    friend struct CommandTable;

    void SetOption(std::string rest);
    void SetUpPosition(std::string rest);
    void Go(const std::string& rest);
    void ThinkAndPlay(const std::string& rest);
    void Identify();

    // Searches are shown for a person: the input is a terminal and no "uci" came.
    bool ForPerson() const;

    Engine& engine;
    bool uciMode = false;  // "uci" came: searches report in UCI lines even at a terminal
};
