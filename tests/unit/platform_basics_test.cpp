// Text encodings, the random generator and the single-instance guard.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/instance_lock.h"
#include "platform/random.h"
#include "platform/text_encoding.h"

namespace qarn {
namespace {

// The literals are split because a hex escape takes in every hex digit that follows, so an 'a'
// written directly after \x5C would become part of the escape.
TEST(TextEncoding, UpperCasingSkipsTrailBytes) {
    // "ソa" : the trail byte of ソ is 0x5C, and 0x82 0x61 is a double-byte
    // character whose trail byte looks like 'a'.
    EXPECT_EQ(sjisUpper("\x83\x5C" "a\x82\x61z"), "\x83\x5C" "A\x82\x61Z");
    EXPECT_EQ(sjisUpper("bg01_a.png"), "BG01_A.PNG");
    // A lead byte at the very end stays as it is.
    EXPECT_EQ(sjisUpper("x\x82"), "X\x82");
}

TEST(TextEncoding, ConvertsCp932AndGbk) {
    EXPECT_EQ(toUtf8("\x93\xFA\x96\x7B"), "日本");
    EXPECT_EQ(toUtf8("\x81\x60"), "～") << "CP932 maps the wave dash to U+FF5E";
    EXPECT_EQ(toUtf8("\x87\x40"), "①") << "NEC special characters exist in CP932";
    EXPECT_EQ(toUtf8("\xB1\xA3\xB4\xE6", Codepage::Gbk), "保存");
    EXPECT_EQ(fromUtf8("日本").value(), "\x93\xFA\x96\x7B");
    EXPECT_EQ(fromUtf8("保存", Codepage::Gbk).value(), "\xB1\xA3\xB4\xE6");
    EXPECT_FALSE(fromUtf8("保存😀").has_value());
    // The result is a byte offset: the emoji starts after the two bytes of "ab".
    EXPECT_EQ(firstUnconvertible("ab😀c"), 2u);
    EXPECT_EQ(firstUnconvertible("abc"), std::string::npos);
    // Broken input never fails: a lone lead byte becomes U+FFFD.
    EXPECT_EQ(toUtf8("a\x82"), "a\xEF\xBF\xBD");
    // 0xA0 starts no double-byte character, so it is replaced alone and the x after it survives.
    EXPECT_EQ(toUtf8(std::string("\xA0x", 2)), "\xEF\xBF\xBDx");
}

TEST(TextEncoding, CharLength) {
    // Five bytes: a at 0, a pair at 1 and 2, b at 3, a lone lead byte at 4. Offset 5 is the end of
    // the string and gives 0.
    std::string s = "a\x82\xA0" "b\x82";
    EXPECT_EQ(sjisCharLength(s, 0), 1u);
    EXPECT_EQ(sjisCharLength(s, 1), 2u);
    EXPECT_EQ(sjisCharLength(s, 3), 1u);
    EXPECT_EQ(sjisCharLength(s, 4), 1u) << "lead byte without trail";
    EXPECT_EQ(sjisCharLength(s, 5), 0u);
}

TEST(RandomGenerator, SeededSequenceInRange) {
    Random a(12345), b(12345);
    std::set<int> seen;
    for (int i = 0; i < 5000; ++i) {
        int x = a.next();
        EXPECT_EQ(x, b.next());
        ASSERT_GE(x, 0);
        ASSERT_LE(x, 32767);
        seen.insert(x);
    }
    // Even draws repeat now and then: 5000 out of 32768 values give about 4640 different ones, so
    // the bound of 4000 leaves room but still catches a short cycle.
    EXPECT_GT(seen.size(), 4000u);
    Random c(1);
    EXPECT_EQ(c.next(), 41) << "the classic first value for seed 1";
    c.seed(1);
    EXPECT_EQ(c.next(), 41);
}

TEST(InstanceLockTest, SecondHolderIsRefused) {
    std::string dir = (std::filesystem::temp_directory_path() / "qarn-lock-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs the writable buffer of the string.
    ASSERT_TRUE(mkdtemp(dir.data()));
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    // Copied, because the setenv call below may invalidate the pointer from getenv.
    std::string saved = old ? old : "";
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    {
        // The inner scope ends both locks before their directory is removed.
        InstanceLock first, second;
        EXPECT_TRUE(first.acquire("QARN_TEST"));
        EXPECT_FALSE(second.acquire("QARN_TEST"));
        // A refused object can still take a lock of another name.
        EXPECT_TRUE(second.acquire("OTHER_NAME"));
        first.release();
        EXPECT_TRUE(InstanceLock().acquire("QARN_TEST"));
    }
    // Releasing a lock leaves its file in place.
    EXPECT_TRUE(std::filesystem::exists(dir + "/QARN_TEST.lock"));
    if (old) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace qarn
