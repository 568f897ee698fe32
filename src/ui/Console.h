#pragma once
// Console output: raw and line writes (safe from several threads), colours, boxes and the banner.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Code page 437 line and block bytes used by the boxes and the board view.
namespace Box {
constexpr char TopLeft = char(0xDA);
constexpr char TopRight = char(0xBF);
constexpr char BottomLeft = char(0xC0);
constexpr char BottomRight = char(0xD9);
constexpr char Horizontal = char(0xC4);
constexpr char Vertical = char(0xB3);
constexpr char LeftTee = char(0xC3);
constexpr char RightTee = char(0xB4);
constexpr char TopTee = char(0xC2);
constexpr char BottomTee = char(0xC1);
constexpr char Cross = char(0xC5);
}  // namespace Box

// Standard input is an interactive terminal (not a pipe or file).
extern bool IsConsole;

// Sets IsConsole and the terminal modes; writes the greeting on a terminal.
void SetUpConsole(bool consoleMode);

// Writes text to standard output without a line end.
void WriteRaw(std::string_view text);

// Writes bytes as they are, without the code page 437 conversion (text that is UTF-8 already).
void WriteUnconverted(std::string_view bytes);

// Writes text and a line feed (UCI responses).
void WriteRawLine(std::string_view text);

// Writes text, carriage return and line feed.
void WriteTextLine(std::string_view text);

// Writes a note for the GUI (or the person at the console) as one UCI "info string" line.
void WriteInfoString(std::string_view text);

// Sets the console colour (0..9); nothing when standard output is not a terminal.
void SetTextColour(int index);

// Writes text in a one-line box, optionally highlighted.
void WriteBox(std::string_view text, bool highlight);

// left + middle + right.
std::string Framed(char left, std::string_view middle, char right);

// A rule of a box-drawn table: left, runs of horizontal lines of the given widths joined by
// middle, then right.
std::string RuleLine(char left, const std::vector<size_t>& widths, char middle, char right);

// Pads to width: positive left-justifies, negative right-justifies.
std::string PadText(std::string_view text, int width);

// "Norvex" and the version, two line breaks and the build time.
std::string BannerText();

// Formats a build time stamp (seconds since 1970 UTC) as shown in the banner, in UTC and saying so.
std::string FormatBuildTime(long long stamp);

// The logo, the banner and the attribution lines.
void ShowHelpBanner();

// Test support: collect output in a string instead of writing it.
void StartOutputCapture();
std::string StopOutputCapture();
