/*
 * Checks the line splitter, the integer parser and the running checksum against fixed inputs. The
 * splitter cuts a line at commas and colons, and the integer field test runs splitter and parser
 * together. The cases share no state, and a failing table row prints its own text.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "shell/fields.h"

namespace qarn {
namespace {

struct FieldCase {
    const char* line;
    int n;
    const char* field;
    const char* fieldOrEnd;
};

TEST(Fields, SplitsOnCommaAndColonKeepingInnerBlanks) {
    // Blanks and tabs are dropped only at the start of the line, so field 1 of the first line
    // stays " C". getField gives "" for an empty field and a missing one alike; getFieldOrEnd
    // tells them apart: "A," has an empty field 1 but no field 2.
    const FieldCase cases[] = {
        {"  AB, C:D", 0, "AB", "AB"},
        {"  AB, C:D", 1, " C", " C"},
        {"  AB, C:D", 2, "D", "D"},
        {"  AB, C:D", 3, "", "_EOL_"},
        {"A,", 1, "", ""},
        {"A,", 2, "", "_EOL_"},
        {"", 0, "", "_EOL_"},
        {"   ", 0, "", ""},
        {"\tX ,Y", 0, "X ", "X "},
        {"a::b", 1, "", ""},
        {"a::b", 2, "b", "b"},
        {"x", -1, "", "_EOL_"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getField(c.line, c.n), c.field) << "'" << c.line << "' field " << c.n;
        EXPECT_EQ(getFieldOrEnd(c.line, c.n), c.fieldOrEnd) << "'" << c.line << "' field " << c.n;
    }
}

TEST(Fields, ParseIntRules) {
    // A sign must come before the $ that selects hexadecimal, and parsing stops at the first
    // character that does not fit. Overflow wraps to 32 bits: 4294967297 is 2^32 + 1 and gives 1.
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"$1f", 31},  {"-$10", -16}, {"12AB", 12}, {"x1", 0},   {"$-1", 0},  {"", 0},
        {"  42", 42}, {"-7", -7},    {"$FFFF", 65535}, {"- 3", 0}, {"0x10", 0}, {"$", 0},
        {"-", 0},     {"99 bottles", 99}, {"4294967297", 1}, {"$100000001", 1},
        {"-2147483648", INT32_MIN}, {"99999999999999999999999", -159383553},
    };
    for (const auto& c : cases) EXPECT_EQ(parseInt(c.text), c.value) << "'" << c.text << "'";
}

TEST(Fields, IntFieldParsesTheField) {
    EXPECT_EQ(getIntField("SPR, 10 ,$20", 2), 32);
    EXPECT_EQ(getIntField("SPR,10", 1), 10);
    EXPECT_EQ(getIntField("SPR,10", 5), 0);
    EXPECT_EQ(getIntField("", 0), 0);
    // A blank before the number is a leading blank of the field's text.
    EXPECT_EQ(getIntField("A, 5", 1), 5);
}

TEST(Checksum, MatchesTheStandardCrcWhenInvertedByTheCaller) {
    const char* text = "123456789";
    uint32_t crc = crcUpdate(reinterpret_cast<const uint8_t*>(text), std::strlen(text), 0xFFFFFFFFu);
    EXPECT_EQ(crc ^ 0xFFFFFFFFu, 0xCBF43926u);
    // No inversion is applied: start 0 over zero bytes stays 0.
    const uint8_t zeros[16] = {};
    EXPECT_EQ(crcUpdate(zeros, sizeof zeros, 0), 0u);
    // Running over two blocks equals one pass over both.
    uint32_t a = crcUpdate(reinterpret_cast<const uint8_t*>(text), 4, 7);
    a = crcUpdate(reinterpret_cast<const uint8_t*>(text) + 4, 5, a);
    EXPECT_EQ(a, crcUpdate(reinterpret_cast<const uint8_t*>(text), 9, 7));
}

} // namespace
} // namespace qarn
