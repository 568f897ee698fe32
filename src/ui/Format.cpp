// Number formats of the tables: thousands, elapsed time, nodes per second.

#include "ui/Format.h"

#include <cmath>

#include "ui/Console.h"

// Turns counts and times into short text using integer arithmetic, apart from the speed, which is
// computed as a double. FormatNps hands its rate to FormatCount, which picks a unit by size,
// rounds with RoundDiv and lets Decimal place the point. Exact halves go to the even neighbour, so
// 25 / 10 gives 2 and 35 / 10 gives 4.
uint64_t RoundDiv(uint64_t v, uint64_t d) {
    uint64_t q = v / d, r = v % d;
    if (2 * r > d || (2 * r == d && (q & 1))) q++;
    return q;
}

namespace {

// q / 10^decimals with that many decimals, right-aligned in at least four characters.
std::string Decimal(uint64_t q, int decimals) {
    uint64_t scale = decimals == 2 ? 100 : 10;
    std::string fraction = std::to_string(q % scale);
    // 905 with two decimals leaves 905 % 100 = 5, which must read "05" to give 9.05 and not 9.5.
    if (decimals == 2 && fraction.size() < 2) fraction = "0" + fraction;
    return PadText(std::to_string(q / scale) + "." + fraction, -4);
}

std::string TwoDigits(uint64_t v) { return v < 10 ? "0" + std::to_string(v) : std::to_string(v); }

}  // namespace

std::string FormatThousands(int64_t value, int width) {
    // Negating in unsigned arithmetic also works for the smallest int64_t, whose magnitude does
    // not fit the signed type.
    uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    std::string digits = std::to_string(magnitude), text;
    for (size_t i = 0; i < digits.size(); i++) {
        // A comma goes in where a multiple of three digits remains: 1234567 gets one before the 2
        // and one before the 5.
        if (i && (digits.size() - i) % 3 == 0) text.push_back(',');
        text.push_back(digits[i]);
    }
    if (value < 0) text.insert(text.begin(), '-');
    return width > 0 ? PadText(text, -width) : text;
}

// Once a larger unit is written, the smaller ones are kept at two digits even when zero: 3600005
// gives "1h", "00m", "00." and "005".
std::string FormatElapsed(uint64_t ms) {
    std::string text;
    if (ms >= 3600000) {
        text = std::to_string(ms / 3600000) + "h";
        ms %= 3600000;
    }
    if (ms >= 60000) {
        text += (text.empty() ? std::to_string(ms / 60000) : TwoDigits(ms / 60000)) + "m";
        ms %= 60000;
    } else if (!text.empty()) {
        text += "00m";
    }
    if (ms >= 1000) {
        text += (text.empty() ? std::to_string(ms / 1000) : TwoDigits(ms / 1000)) + ".";
        ms %= 1000;
    } else {
        text += text.empty() ? "0." : "00.";
    }
    std::string millis = std::to_string(ms);
    return text + std::string(3 - millis.size(), '0') + millis;
}

std::string FormatNps(uint64_t ms, int64_t nodes) {
    if (ms == 0) return "-";  // too quick to time
    // Kept in 64 bits: a 32-bit speed would wrap above about 4.3 billion nodes per second.
    double rate = std::nearbyint(double(nodes) / double(ms) * 1000.0);
    // The test keeps a negative rate out of the unsigned conversion.
    return FormatCount(rate > 0 ? uint64_t(rate) : 0);
}

std::string FormatCount(uint64_t v) {
    if (v < 1000) return std::to_string(v);
    if (v < 9995) return Decimal(RoundDiv(v, 10), 2) + "k";
    if (v < 100000) return Decimal(RoundDiv(v, 100), 1) + "k";  // 9,995..9,999 read 10.0k
    if (v < 1000000) return std::to_string(RoundDiv(v, 1000)) + "k";
    if (v < 10000000) return Decimal(RoundDiv(v, 10000), 2) + "M";
    if (v < 100000000) return Decimal(RoundDiv(v, 100000), 1) + "M";
    return std::to_string(RoundDiv(v, 1000000)) + "M";
}
