// Console output for terminals and pipes: code page 437 line characters shown as UTF-8, ANSI
// colours on terminals.

#include "ui/Console.h"

#include <ctime>
#include <mutex>

#include "util/Platform.h"
#include "util/Text.h"

extern const long long BuildTimeStamp;

bool IsConsole = false;

namespace {

std::mutex outputMutex;  // the search and the input reader both write
std::string* capture = nullptr;

// UTF-8 text of the code page 437 bytes 128..255.
// clang-format off
const char* const Cp437High[128] = {
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", " ",
};
// clang-format on

// Console attribute of each colour index: foreground in the low four bits, background in
// the high four; bit values 1 blue, 2 green, 4 red, 8 intense.
constexpr int ColourAttribute[10] = {0x0A, 0x6F, 0x7F, 0x60, 0x70, 0x07, 0x79, 0x69, 0x0B, 0xF5};

void WriteBytes(std::string_view bytes) {
    std::lock_guard lock(outputMutex);
    if (capture) {
        capture->append(bytes);
        return;
    }
    Platform::WriteOutput(bytes);
}

// Converts the code page 437 bytes of text to UTF-8.
std::string ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 128) out.push_back(c);
        else out += Cp437High[u - 128];
    }
    return out;
}

// ANSI colour number (0..7) of a console colour nibble's red, green and blue bits.
int AnsiColour(int nibble) { return ((nibble & 4) ? 1 : 0) | ((nibble & 2) ? 2 : 0) | ((nibble & 1) ? 4 : 0); }

std::string Repeat(char c, size_t n) { return std::string(n, c); }

}  // namespace

std::string Framed(char left, std::string_view middle, char right) {
    std::string s(1, left);
    s.append(middle);
    s.push_back(right);
    return s;
}

void SetUpConsole(bool consoleMode) {
    IsConsole = Platform::InputIsTerminal();
    if (IsConsole) {
        WriteTextLine("Norvex " NORVEX_VERSION "\r\n");
        if (consoleMode) WriteTextLine("Type ? or HELP to get a list of commands\r\n");
    }
}

void WriteRaw(std::string_view text) { WriteBytes(ToUtf8(text)); }

void WriteRawLine(std::string_view text) { WriteBytes(ToUtf8(text) + "\n"); }

void WriteTextLine(std::string_view text) { WriteBytes(ToUtf8(text) + "\r\n"); }

void SetTextColour(int index) {
    if (index < 0 || index > 9 || capture || !Platform::OutputShowsColours()) return;
    int attribute = ColourAttribute[index];
    if (index == 5) {
        WriteBytes("\x1b[0m");
        return;
    }
    int fg = attribute & 15, bg = attribute >> 4;
    std::string seq = "\x1b[0;" + std::to_string((fg & 8 ? 90 : 30) + AnsiColour(fg)) + ";" +
                      std::to_string((bg & 8 ? 100 : 40) + AnsiColour(bg)) + "m";
    WriteBytes(seq);
}

void WriteBox(std::string_view text, bool highlight) {
    if (highlight) SetTextColour(0);
    std::string line = Repeat(Box::Horizontal, text.size() + 2);
    WriteRawLine(Framed(Box::TopLeft, line, Box::TopRight));
    WriteRawLine(Framed(Box::Vertical, " " + std::string(text) + " ", Box::Vertical));
    WriteRawLine(Framed(Box::BottomLeft, line, Box::BottomRight));
    if (highlight) SetTextColour(5);
}

std::string PadText(std::string_view text, int width) {
    size_t target = size_t(width < 0 ? -width : width);
    if (text.size() >= target) return std::string(text);
    if (width >= 0) return std::string(text) + std::string(target - text.size(), ' ');
    return std::string(target - text.size(), ' ') + std::string(text);
}

std::string RuleLine(char left, const std::vector<size_t>& widths, char middle, char right) {
    std::string line(1, left);
    for (size_t c = 0; c < widths.size(); c++) {
        if (c) line += middle;
        line += Repeat(Box::Horizontal, widths[c]);
    }
    line += right;
    return line;
}

std::string FormatBuildTime(long long stamp) {
    std::time_t t = std::time_t(stamp + 3600);
    std::tm tm{};
    Platform::UtcTime(t, tm);
    char text[32];
    std::snprintf(text, sizeof(text), "%04d%02d%02d %02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

std::string BannerText() {
    return "Norvex " NORVEX_VERSION "\r\n\r\nCompiled at " + FormatBuildTime(BuildTimeStamp);
}

void ShowHelpBanner() {
    // clang-format off
    static const char* const Logo[19] = {
        "  ////////////////////////////////////////////////////////////////",
        "   ##     ##   #######   ########   ##     ##  #########  ##     ##",
        "   ###    ##  ##     ##  ##     ##  ##     ##  ##          ##   ##",
        "   ####   ##  ##     ##  ##     ##  ##     ##  ##           ## ##",
        "   ## ##  ##  ##     ##  ##     ##  ##     ##  ##            ###",
        "   ##  ## ##  ##     ##  ########    ##   ##   #######       ###",
        "   ##   ####  ##     ##  ##   ##     ##   ##   ##            ###",
        "   ##    ###  ##     ##  ##    ##     ## ##    ##           ## ##",
        "   ##     ##  ##     ##  ##     ##    ## ##    ##          ##   ##",
        "   ##     ##   #######   ##     ##     ###     #########  ##     ##",
        "    //     //   ///////   //     //     ///     /////////  //     //",
        "     //     //   ///////   //     //     ///     /////////  //     //",
        "  ////////////////////////////////////////////////////////////////",
        "  //                                                            //",
        "  //   a chess engine for the console and for UCI interfaces    //",
        "  //                                                            //",
        "  ////////////////////////////////////////////////////////////////",
        "  ################################################################",
        "  #/#/#/#/#/#/#/#/#/#/#/#/#/#/#/#/#/#/#/#/#/#/#/#/#/#/#/#/#/#/#/#/",
    };
    // clang-format on
    SetTextColour(0);
    WriteTextLine("");
    for (const char* line : Logo) WriteTextLine(line);
    SetTextColour(5);
    WriteTextLine("\r\n\r\n" + BannerText());
    WriteTextLine("\r\nNorvex is written and maintained by its developers.");
    WriteTextLine("\r\nPlease report errors through the project's issue tracker.\r\n");
}

void StartOutputCapture() {
    static std::string buffer;
    std::lock_guard lock(outputMutex);
    buffer.clear();
    capture = &buffer;
}

std::string StopOutputCapture() {
    std::lock_guard lock(outputMutex);
    std::string text = capture ? *capture : std::string();
    capture = nullptr;
    return text;
}
