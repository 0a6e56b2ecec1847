// The quoted texts of the listing and the configuration's text form.
#include <gtest/gtest.h>

#include "script/quoted_text.h"
#include "support/script_compile_helpers.h"

namespace qarn {
namespace {

struct QuoteCase {
    std::string sjis;
    std::string quoted;
};

TEST(QuotedText, WritesUtf8OrEscapedBytesAndReadsThemBack) {
    const QuoteCase cases[] = {
        {"", "\"\""},
        {"Title \"A\" \\ B", "\"Title \\\"A\\\" \\\\ B\""},
        {test::sjis("テキスト"), "\"テキスト\""},
        // a control byte: the whole text byte for byte
        {test::sjis("テ") + "\t", "\"\\x83e\\x09\""},
        // bytes that are not Shift-JIS text
        {std::string("\x84\x27", 2), "\"\\x84'\""},
    };
    for (const QuoteCase& c : cases) {
        EXPECT_EQ(quoteSjisText(c.sjis), c.quoted);
        EXPECT_EQ(unquoteSjisText(c.quoted), c.sjis) << c.quoted;
    }
    // Mixed forms and lower-case digits read as well.
    EXPECT_EQ(unquoteSjisText("\"テ\\x41\\x4a\""), test::sjis("テ") + "AJ");
    for (const char* bad : {"", "\"", "no quotes", "\"a\"b\"", "\"\\q\"", "\"\\x4\"", "\"\\xZZ\"", "\"\\\""})
        EXPECT_FALSE(unquoteSjisText(bad).has_value()) << bad;
}

} // namespace
} // namespace qarn
