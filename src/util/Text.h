#pragma once
// Text helpers: trimming, tokens, case and integer parsing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Takes the next token off rest, up to the delimiter; both are trimmed.
std::string ExtractToken(std::string& rest, char delimiter);

// The tokens that ExtractToken would take off text one after another until nothing is left, in
// one pass (time in proportion to the text, however many tokens it has).
std::vector<std::string> SplitTokens(std::string_view text, char delimiter);

// Text without leading and trailing characters with codes up to 32.
std::string Trim(std::string_view text);

// Lower-cased copy (ASCII letters only).
std::string ToLower(std::string_view text);

// Upper-cased copy (ASCII letters only).
std::string ToUpper(std::string_view text);

// Decimal integer value of a whole word; fallback when it is not one.
int64_t ParseInteger(std::string_view text, int64_t fallback);

// As ParseInteger, for a 32-bit value: fallback also when out of range.
int ParseInt(std::string_view text, int fallback);
