// Compiler warnings: reported beside the errors, never changing the code.
#include <gtest/gtest.h>

#include "support/script_compile_helpers.h"

namespace qarn {
namespace {

using Bytes = std::vector<uint8_t>;

// One source line, the code expected from it and the warning expected beside that code.
struct WarnCase {
    const char* line;
    Bytes body;          // the first record's body, as without the warning
    const char* warning; // a part of the one warning; "" for none
};

class CompileWarning : public ::testing::TestWithParam<WarnCase> {};

TEST_P(CompileWarning, IsReportedAndTheCodeStaysAsItWas) {
    const WarnCase& c = GetParam();
    auto out = test::compileUtf8({c.line});
    EXPECT_TRUE(out.errors.empty());
    // The body is compared whether or not a warning is expected, so a warning that dropped or
    // altered code would fail here.
    EXPECT_EQ(test::bodies(out.script)[0], c.body);
    if (*c.warning) {
        ASSERT_EQ(out.warnings.size(), 1u);
        EXPECT_NE(out.warnings[0].find(c.warning), std::string::npos) << out.warnings[0];
    } else {
        EXPECT_TRUE(out.warnings.empty()) << out.warnings[0];
    }
}

// The limits are tried from both sides: 32767 passes for a V variable and 40000 does not. An
// expression of constants is judged by its result, so 200 * 200 is reported as 40000. V2 + 40000
// gives no warning, as its result depends on V2 at run time. Doubled brackets leave nothing
// uncompiled and stay silent too.
INSTANTIATE_TEST_SUITE_P(Table, CompileWarning, ::testing::Values(
    WarnCase{"!V1 = (V2 + 1) * 3", {6, 0, 1, 245, 0, 2, 238, 235, 1, 255}, "\"*3\" after it is not compiled"},
    WarnCase{"!V1 = ((V2 + 1))", {6, 0, 1, 245, 0, 2, 238, 235, 1, 255}, ""},
    WarnCase{"@LOOP (V1 < 3) V2", {41, 0, 1, 249, 235, 3, 255}, "\"V2\" after it"},
    WarnCase{"!V1 = 40000", {6, 0, 1, 245, 237, 0x40, 0x9C, 0, 0, 255}, "40000 does not fit a 16-bit"},
    WarnCase{"!L5 = 0 - 32769", {6, 0xD2, 0xF5, 245, 235, 0, 239, 237, 0x01, 0x80, 0, 0, 255}, "-32769"},
    WarnCase{"!E1 = 3", {6, 0xC3, 0x51, 245, 235, 3, 255}, "3 does not fit a one-bit"},
    WarnCase{"!V1 = 200 * 200", {6, 0, 1, 245, 235, 200, 240, 235, 200, 255}, "40000"},
    WarnCase{"!V1 = 32767", {6, 0, 1, 245, 236, 0xFF, 0x7F, 255}, ""},
    WarnCase{"!S1 = 70000", {6, 0xCF, 0x09, 245, 237, 0x70, 0x11, 0x01, 0, 255}, ""},
    WarnCase{"!V1 = V2 + 40000", {6, 0, 1, 245, 0, 2, 238, 237, 0x40, 0x9C, 0, 0, 255}, ""}));

} // namespace
} // namespace qarn
