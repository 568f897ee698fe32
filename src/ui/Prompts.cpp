// Console prompts: a file name, a line after a message box.

#include "ui/Prompts.h"

#include <filesystem>

#include "ui/Console.h"
#include "ui/Input.h"
#include "util/Text.h"

std::string AskFileName(std::string_view what, std::string_view extension) {
    const std::string suffix = "." + ToLower(extension);
    for (;;) {
        WriteTextLine("");
        WriteRaw(std::string(what) + " (." + std::string(extension) +
                 " is optional) or <ENTER> to abort: ");
        // File names keep their case: the file system tells upper and lower case apart.
        std::string name = WaitForLine();
        if (name.empty()) return name;
        if (name.size() < suffix.size() ||
            ToLower(name.substr(name.size() - suffix.size())) != suffix)
            name += "." + std::string(extension);
        std::error_code error;
        if (std::filesystem::is_regular_file(name, error)) return name;
        WriteTextLine("\r\nError: file \"" + name + "\" not found.");
    }
}

std::string PromptLine(std::string_view message) {
    WriteBox(message, false);
    return WaitForLine();
}
