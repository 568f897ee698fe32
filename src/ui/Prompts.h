#pragma once
// Console prompts.

#include <string>
#include <string_view>

// Asks for the name of an existing file, adding the extension when missing; "" = abort.
std::string AskFileName(std::string_view what, std::string_view extension);

// Shows message in a box and returns the next input line.
std::string PromptLine(std::string_view message);
