// Text helpers: tokens and integers.

#include <gtest/gtest.h>

#include "util/Text.h"

namespace {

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

TEST(TextHelpers, Integers) {
    EXPECT_EQ(ParseInteger("42", 0), 42);
    EXPECT_EQ(ParseInteger("-7", 0), -7);
    EXPECT_EQ(ParseInteger("4x", 0), 0);
    EXPECT_EQ(ParseInteger("", 9), 9);
    EXPECT_EQ(ParseInt("99999999999", 3), 3);
}

}  // namespace
