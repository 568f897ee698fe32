// Text helpers: tokens and integers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/Text.h"

namespace {

// ExtractToken returns the part before the delimiter and leaves the remainder in its argument, so
// both are checked. Runs of spaces inside the remainder shrink to one ("depth   5" becomes "depth
// 5"), and a leading '{' gives an empty token.
TEST(TextHelpers, ExtractToken) {
    struct Case {
        const char* rest;
        char delimiter;
        const char* token;
        const char* after;
    };
    const Case cases[] = {
        {"  go   depth   5 ", ' ', "go", "depth 5"},
        {"single", ' ', "single", ""},
        {"", ' ', "", ""},
        {" hash_size = 256 ", '=', "hash_size", "256"},
        {"KEY", '=', "KEY", ""},
        {"a;b;c", ';', "a", "b;c"},
        {"{\"x\":1}", '{', "", "\"x\":1}"},
    };
    for (const Case& c : cases) {
        std::string rest = c.rest;
        EXPECT_EQ(ExtractToken(rest, c.delimiter), c.token) << c.rest;
        EXPECT_EQ(rest, c.after) << c.rest;
    }
}

// The expected list is built by calling ExtractToken until only blanks remain, which ties the two
// functions together without spelling out the results for 14 texts at five delimiters.
TEST(TextHelpers, SplitTokensGivesWhatExtractTokenTakesOffOneByOne) {
    const char* const texts[] = {"",          "   ", "go  depth 5 ", " a \t b ",     "a\tb c\x01 d",
                                 "a,,b, ,c,", ",a",  "{\"x\":1},{",  "@e2e4@@d2d4@", "a;b;;",
                                 "\t,\t",     "one", "x ,  y , ",    "{{{"};
    for (const char* text : texts) {
        for (char delimiter : {' ', ',', '{', '@', ';'}) {
            std::vector<std::string> expected;
            for (std::string rest = text; !Trim(rest).empty();)
                expected.push_back(ExtractToken(rest, delimiter));
            EXPECT_EQ(SplitTokens(text, delimiter), expected)
                << "\"" << text << "\" at '" << delimiter << "'";
        }
    }
}

// The fallback replaces the whole result: "4x" does not yield 4, and 99999999999, too large for 32
// bits, gives 3.
TEST(TextHelpers, Integers) {
    EXPECT_EQ(ParseInteger("42", 0), 42);
    EXPECT_EQ(ParseInteger("-7", 0), -7);
    EXPECT_EQ(ParseInteger("4x", 0), 0);
    EXPECT_EQ(ParseInteger("", 9), 9);
    EXPECT_EQ(ParseInt("99999999999", 3), 3);
}

}  // namespace
