/*
 * Checks the text helpers for blank trimming, whole-number parsing and digit scanning against
 * fixed inputs. The parser is run in two forms: one returns an optional, the other writes to a
 * target and returns success. The digit scanner works a level lower, moving a cursor and reporting
 * value, count and overflow, with no range to hold to.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "platform/plain_text.h"

namespace qarn {
namespace {

TEST(PlainText, TrimBlanksRemovesSpacesTabsAndReturnsAtBothEnds) {
    const struct {
        const char* text;
        const char* trimmed;
    } cases[] = {
        {"", ""}, {" \t\r", ""}, {"  a b \r", "a b"}, {"\tx", "x"}, {"x\n", "x\n"}, {"a", "a"},
    };
    // A line feed does not count as a blank, so "x\n" must come back unchanged.
    for (const auto& c : cases) EXPECT_EQ(trimBlanks(c.text), c.trimmed) << "'" << c.text << "'";
}

// Both ends of the range are inclusive, and blanks are accepted only in front: " \t42" parses, "42
// " does not. The 0x prefix is taken only in base 16 and needs a digit after it.
TEST(PlainText, WholeNumberRules) {
    constexpr int64_t kMin = INT64_MIN, kMax = INT64_MAX;
    const struct {
        const char* text;
        unsigned base;
        int64_t lo, hi;
        std::optional<int64_t> value;
    } cases[] = {
        {"42", 10, 0, 100, 42},
        {"+42", 10, 0, 100, 42},
        {" \t42", 10, 0, 100, 42},
        {"-7", 10, -10, 10, -7},
        {"-0", 10, 0, 10, 0},
        {"101", 10, 0, 100, std::nullopt},
        {"-11", 10, -10, 10, std::nullopt},
        {"42 ", 10, 0, 100, std::nullopt},
        {"4x", 10, 0, 100, std::nullopt},
        {"", 10, 0, 100, std::nullopt},
        {"-", 10, -10, 10, std::nullopt},
        {"0x10", 10, 0, 100, std::nullopt},
        {"ff", 16, 0, 255, 255},
        {"0xFf", 16, 0, 255, 255},
        {"0x", 16, 0, 255, std::nullopt},
        {"00ff8000", 16, 0, 0xFFFFFFFF, 0xFF8000},
        {"g", 16, 0, 255, std::nullopt},
        {"9223372036854775807", 10, kMin, kMax, kMax},
        {"-9223372036854775808", 10, kMin, kMax, kMin},
        {"9223372036854775808", 10, kMin, kMax, std::nullopt},
        {"99999999999999999999999", 10, kMin, kMax, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseWholeNumber(c.text, c.base, c.lo, c.hi), c.value) << "'" << c.text << "' base " << c.base;
}

TEST(PlainText, FailedParseLeavesTheTargetAlone) {
    int out = 5;
    EXPECT_FALSE(parseWholeNumber("x", 10, 0, 9, out));
    EXPECT_EQ(out, 5);
    EXPECT_TRUE(parseWholeNumber("7", 10, 0, 9, out));
    EXPECT_EQ(out, 7);
}

TEST(PlainText, DigitRunsStopAtTheFirstOtherCharacterAndTellOverflow) {
    size_t at = 1;
    DigitRun run = readDigits("x12ab", at, 10);
    EXPECT_EQ(run.value, 12u);
    EXPECT_EQ(run.count, 2u);
    EXPECT_EQ(at, 3u);
    EXPECT_FALSE(run.overflow);
    at = 0;
    // Seventeen hex digits need more than 64 bits: the value stays at the maximum, yet the cursor
    // still moves past the whole run.
    run = readDigits("1ffffffffffffffff", at, 16); // 2^68 - 1
    EXPECT_TRUE(run.overflow);
    EXPECT_EQ(run.value, UINT64_MAX);
    EXPECT_EQ(at, 17u);
}

} // namespace
} // namespace qarn
