// The marker of hooks whose subsystem is not built yet.
#include <gtest/gtest.h>

#include <cstdlib>

#include "devtools/not_built.h"
#include "support/test_engine.h"

namespace qarn {
namespace {

// Hooks of a subsystem that is not there, as its header would mark them.
void firstHook(Engine& e) { QARN_NOT_BUILT(e, "firstHook"); }
void secondHook(Engine& e) { QARN_NOT_BUILT(e, "secondHook"); }
bool hookWithResult(Engine& e) {
    QARN_NOT_BUILT(e, "hookWithResult");
    return false;
}

TEST(NotBuilt, EachHookIsNamedOncePerEngineAndOnlyWhenAsked) {
    test::TestEngine quiet, loud, other;
    loud->notBuilt.on = other->notBuilt.on = true;
    testing::internal::CaptureStderr();
    // The loud engine is listed twice, so firstHook runs four times on it and secondHook twice,
    // yet each name is printed once. The quiet engine runs the same hooks and prints nothing.
    for (Engine* e : {quiet.engine.get(), loud.engine.get(), loud.engine.get()}) {
        firstHook(*e);
        secondHook(*e);
        firstHook(*e);
    }
    hookWithResult(*other);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "qarn: not built yet: firstHook\n"
              "qarn: not built yet: secondHook\n"
              "qarn: not built yet: hookWithResult\n");
    // A hook reached while the flag is off is not recorded either; the loud engine holds just its
    // two distinct names.
    EXPECT_TRUE(quiet->notBuilt.reported.empty());
    EXPECT_EQ(loud->notBuilt.reported.size(), 2u);
}

TEST(NotBuilt, TheEnvironmentVariableDecides) {
    const char* before = std::getenv("QARN_LOG_NOT_BUILT");
    // The text is copied because setenv may invalidate the pointer that getenv returned. From here
    // on `before` only tells whether the variable was set.
    const std::string saved = before ? before : "";
    const struct {
        const char* value;
        bool on;
    } cases[] = {{"1", true}, {"yes", true}, {"0", false}, {"", false}};
    for (const auto& c : cases) {
        setenv("QARN_LOG_NOT_BUILT", c.value, 1);
        EXPECT_EQ(notBuiltLogWanted(), c.on) << '"' << c.value << '"';
    }
    // Restoring tells an unset variable from an empty one, so later tests in this process see the
    // environment unchanged.
    if (before) setenv("QARN_LOG_NOT_BUILT", saved.c_str(), 1);
    else unsetenv("QARN_LOG_NOT_BUILT");
}

} // namespace
} // namespace qarn
