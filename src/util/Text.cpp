// Text helpers: trimming, tokens, case and integer parsing.

#include "util/Text.h"

#include <charconv>

namespace {

// Cuts text into trimmed words and reads them as integers or changes their case, byte by byte and
// without regard to the locale. ExtractToken takes one word off a string that it shortens,
// SplitTokens gives the same words in one pass, and both rest on Trim. Bytes above 127 count as
// text and not as blanks, thanks to the unsigned comparison, so UTF-8 survives.
bool IsSpaceOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::string Trim(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsSpaceOrControl(text[begin])) begin++;
    while (end > begin && IsSpaceOrControl(text[end - 1])) end--;
    return std::string(text.substr(begin, end - begin));
}

std::string ExtractToken(std::string& rest, char delimiter) {
    std::string text = Trim(rest);
    if (delimiter == ' ') {
        // Runs of blanks shrink to one, so no empty token can arise between words: "a   b c" gives
        // "a" and leaves "b c".
        std::string collapsed;
        for (char c : text)
            if (c != ' ' || collapsed.empty() || collapsed.back() != ' ') collapsed.push_back(c);
        text = collapsed;
    }
    size_t at = text.find(delimiter);
    // The last token: rest becomes empty, which a caller's loop can take as the end.
    if (at == std::string::npos) {
        rest.clear();
        return text;
    }
    std::string token = Trim(std::string_view(text).substr(0, at));
    rest = Trim(std::string_view(text).substr(at + 1));
    return token;
}

std::vector<std::string> SplitTokens(std::string_view text, char delimiter) {
    std::vector<std::string> tokens;
    for (size_t start = 0;;) {
        const size_t at = text.find(delimiter, start);
        tokens.push_back(
            Trim(text.substr(start, at == std::string_view::npos ? text.npos : at - start)));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    // As ExtractToken gives them: words between spaces are never empty; between other delimiters
    // they may be, except the last.
    if (delimiter == ' ')
        std::erase(tokens, std::string());
    else if (tokens.back().empty())
        tokens.pop_back();
    return tokens;
}

std::string ToLower(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

std::string ToUpper(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

int64_t ParseInteger(std::string_view text, int64_t fallback) {
    // from_chars accepts a minus sign but no plus sign.
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "12x" gives the fallback and not 12.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return fallback;
    return value;
}

int ParseInt(std::string_view text, int fallback) {
    int64_t value = ParseInteger(text, fallback);
    return value < INT32_MIN || value > INT32_MAX ? fallback : int(value);
}
