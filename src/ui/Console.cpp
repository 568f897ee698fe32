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

// Colours of each colour index as 256-colour palette numbers {foreground, background}: that part
// of the palette is the same on every terminal. The board's squares are mid tones, so that the
// white and the black pieces both stand out on them; index 5 is the terminal's own colours.
// clang-format off
constexpr int PaletteColours[10][2] = {
    {10, 16},    // 0 highlighted text: green on black
    {231, 94},   // 1 white piece, dark square
    {231, 137},  // 2 white piece, light square
    {16, 94},    // 3 black piece, dark square
    {16, 137},   // 4 black piece, light square
    {-1, -1},    // 5 normal text
    {231, 61},   // 6 white piece, square of the last move
    {16, 61},    // 7 black piece, square of the last move
    {14, 16},    // 8 detail of a black piece: cyan on black
    {90, 231},   // 9 detail of a white piece: purple on white
};
// clang-format on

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
        if (u < 128)
            out.push_back(c);
        else
            out += Cp437High[u - 128];
    }
    return out;
}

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
        WriteTextLine(BannerText() + "\r\n");
        if (consoleMode) WriteTextLine("Type ? or HELP to get a list of commands\r\n");
    }
}

void WriteRaw(std::string_view text) { WriteBytes(ToUtf8(text)); }

void WriteUnconverted(std::string_view bytes) { WriteBytes(bytes); }

void WriteRawLine(std::string_view text) { WriteBytes(ToUtf8(text) + "\n"); }

void WriteTextLine(std::string_view text) { WriteBytes(ToUtf8(text) + "\r\n"); }

void WriteInfoString(std::string_view text) { WriteRawLine("info string " + std::string(text)); }

void SetTextColour(int index) {
    if (index < 0 || index > 9 || capture || !Platform::OutputShowsColours()) return;
    if (index == 5) {
        WriteBytes("\x1b[0m");
        return;
    }
    WriteBytes("\x1b[0;38;5;" + std::to_string(PaletteColours[index][0]) + ";48;5;" +
               std::to_string(PaletteColours[index][1]) + "m");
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
    std::time_t t = std::time_t(stamp);
    std::tm tm{};
    Platform::UtcTime(t, tm);
    char text[64];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d UTC", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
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
    WriteTextLine(
        "\r\nPlease report errors on the issues page of the repository Norvex came from.\r\n");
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
