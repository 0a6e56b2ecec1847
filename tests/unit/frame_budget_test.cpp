// The play drive's frame budget against scripts that grant themselves steps
// without end, and jumps into the script a slot already holds.
#include <gtest/gtest.h>

#include "support/script_world.h"

namespace qarn {
namespace {

using test::ScriptWorld;

struct EndlessCase {
    const char* name;
    std::vector<std::string> source; // V1 counts the passes of its loop
    int recordsPerPass;              // a label line makes no record
};

class EndlessScript : public testing::TestWithParam<EndlessCase> {};

// Each frame ends on the virtual clock near the 12 ms budget, however many
// free steps the script grants itself, and runs a bounded number of records.
TEST_P(EndlessScript, EveryFrameEndsWithinItsBudget) {
    ScriptWorld w;
    w.add("_start", GetParam().source);
    ASSERT_TRUE(w.compileErrors.empty()) << w.compileErrors.front();
    ASSERT_TRUE(w.start());
    constexpr int kRecordCap = 8192;
    for (int frame = 0; frame < 6; ++frame) {
        const int64_t before = w.te.platform.clockUs();
        const int32_t passes = w.V(1);
        w.frames(1);
        const int64_t spentUs = w.te.platform.clockUs() - before - 16000;
        const int32_t ran = (w.V(1) - passes) * GetParam().recordsPerPass;
        EXPECT_LE(spentUs, 13000) << "frame " << frame;
        EXPECT_GT(ran, 0) << "frame " << frame;
        EXPECT_LE(ran, kRecordCap + GetParam().recordsPerPass) << "frame " << frame;
    }
    EXPECT_EQ(w.errors(), 0);
}

const EndlessCase kEndlessCases[] = {
    {"StepCreditAndAJumpToItself", {"!S29 = 32767", "!V1 = V1 + 1", "@JMP _start"}, 3},
    {"StepCreditAndAChainToItself", {"!S29 = 32767", "!V1 = V1 + 1", "@CHAIN _start"}, 3},
    {"StepCreditAndALabelLoop", {":top", "!S29 = 32767", "!V1 = V1 + 1", "@GO top"}, 3},
};

INSTANTIATE_TEST_SUITE_P(Scripts, EndlessScript, testing::ValuesIn(kEndlessCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A jump to the script already in the main slot keeps its decoded tables but
// still does what a jump does: the label's position, the cleared values.
TEST(JumpToTheHeldScript, KeepsTheTablesAndGoesToTheLabel) {
    ScriptWorld w;
    w.add("_start", {"!V1 = V1 + 1", ":again", "!V2 = V2 + 1", "@IF V2 < 4 !S15 = 7",
                     "@IF V2 < 4 @JMP _start:again", "@CLICK"});
    w.add("other", {"@JMP _start"});
    ASSERT_TRUE(w.start());
    const ScriptSlot& main = w.e.scriptSlots[kMainSlot];
    const std::string* tables = main.strings.data();
    w.frames(3);
    EXPECT_EQ(w.V(1), 1) << "the jumps went to the label, not the top";
    EXPECT_EQ(w.V(2), 4);
    EXPECT_EQ(w.e.vars.s[15], 0) << "the last jump cleared S15";
    EXPECT_EQ(w.e.game.waitKind, WaitClick);
    EXPECT_EQ(main.strings.data(), tables) << "the string table was decoded again";
    // Another script is loaded, and coming back loads the first one again.
    ASSERT_EQ(jumpToScript(w.e, "other"), 0);
    EXPECT_EQ(main.name, "OTHER");
    w.frames(1);
    EXPECT_EQ(main.name, "_START");
    EXPECT_EQ(w.V(1), 2);
    EXPECT_EQ(w.errors(), 0);
}

} // namespace
} // namespace qarn
