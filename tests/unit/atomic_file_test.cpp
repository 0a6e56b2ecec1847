// The one file writer: temporary file beside the target, never through a
// link, permission bits from the umask or from the file it replaces.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/atomic_file.h"
#include "platform/graphics/png_writer.h"
#include "script/compiled_file.h"
#include "support/game_fixture.h"

namespace qarn {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

// Uses lstat so that a link reports itself and not its target. The failure value 0xFFFF has bits
// outside 07777, so it cannot equal a real mode.
unsigned modeOf(const fs::path& p) {
    struct stat st {};
    return lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0xFFFFu;
}

// Sets the umask for one test and puts the old one back.
struct UmaskScope {
    // umask() sets the new mask and returns the old one. The mask belongs to the whole process,
    // and the destructor restores it even when an ASSERT leaves the test early.
    explicit UmaskScope(mode_t m) : old(umask(m)) {}
    ~UmaskScope() { umask(old); }
    mode_t old;
};

// Every writer, with the temporary name it used to write through.
struct Writer {
    const char* what;
    std::string oldTemp; // appended to the target path
    // Gets the target path and returns whether the write succeeded.
    std::function<bool(const std::string&)> write;
};

std::vector<Writer> writers() {
    // Static, so the lambdas can use it without capturing it and it is still there after writers()
    // returns.
    static const uint32_t pixel = 0xFF102030;
    return {
        {"bytes", ".tmp", [](const std::string& p) { return writeFileAtomically(p, "new"); }},
        {"png", ".tmp", [](const std::string& p) { return writePng(p, &pixel, 1, 1, 1); }},
        {"compiled script", ".tmp" + std::to_string(getpid()),
         [](const std::string& p) {
             CompiledScript s;
             s.code = {0, 0, 1, 3, 0};
             s.lineCount = 1;
             return writeCompiledFile(p, s);
         }},
    };
}

TEST(AtomicFile, APlantedLinkAtTheOldTemporaryNameIsNotFollowed) {
    for (const Writer& w : writers()) {
        TempDir d;
        const fs::path target = d / "OUT";
        const fs::path victim = d / "victim";
        test::writeFile(victim, "precious");
        // A writer that opened this name directly would follow the link and overwrite victim.
        fs::create_symlink(victim, target.string() + w.oldTemp);
        ASSERT_TRUE(w.write(target.string())) << w.what;
        EXPECT_EQ(test::readFile(victim), "precious") << w.what;
        EXPECT_TRUE(fs::is_symlink(target.string() + w.oldTemp)) << w.what;
        // symlink_status looks at the target itself; a plain status check would also accept a link
        // to a regular file. The three entries counted next are victim, the link and the target.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target))) << w.what;
        // Nothing else is left behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(d.path()), fs::directory_iterator()), 3) << w.what;
    }
}

// Reading through the path gives "new" whether the link was replaced or followed, so the test also
// checks the linked file and the type of the target.
TEST(AtomicFile, ALinkAtTheTargetIsReplacedNotWrittenThrough) {
    TempDir d;
    test::writeFile(d / "victim", "precious");
    fs::create_symlink(d / "victim", d / "out");
    ASSERT_TRUE(writeFileAtomically((d / "out").string(), "new"));
    EXPECT_EQ(test::readFile(d / "victim"), "precious");
    EXPECT_FALSE(fs::is_symlink(d / "out"));
    EXPECT_EQ(test::readFile(d / "out"), "new");
}

// A new file gets 0666 without the mask's bits, so 022 gives 0644. With 077 both rules give 0600,
// and it is the other masks that tell a kept mode from a fresh one.
TEST(AtomicFile, ModesFollowTheUmaskOrTheReplacedFile) {
    const struct {
        mode_t mask;
        unsigned expected;
    } cases[] = {{022, 0644}, {077, 0600}, {002, 0664}, {0, 0666}};
    for (const auto& c : cases) {
        UmaskScope scope(c.mask);
        EXPECT_EQ(newFileMode(), c.expected);
        for (const Writer& w : writers()) {
            // A fresh folder for each writer, so that the first write creates the file instead of
            // replacing one.
            TempDir d;
            const fs::path target = d / "new";
            ASSERT_TRUE(w.write(target.string())) << w.what;
            EXPECT_EQ(modeOf(target), c.expected) << w.what << " umask " << c.mask;
            // A replaced file keeps its bits, whatever the umask.
            chmod(target.c_str(), 0600);
            ASSERT_TRUE(w.write(target.string())) << w.what;
            EXPECT_EQ(modeOf(target), 0600u) << w.what;
        }
    }
}

// The first write fails because the parent folder does not exist, and it must not create it: the
// last check finds keep as the sole entry.
TEST(AtomicFile, FailuresLeaveTheOldFileAndSayWhy) {
    TempDir d;
    std::string error;
    EXPECT_FALSE(writeFileAtomically((d / "missing" / "out").string(), "x", &error));
    EXPECT_NE(error.find("missing/out"), std::string::npos) << error;
    // An uncommitted writer leaves nothing behind and the target unchanged.
    test::writeFile(d / "keep", "old");
    {
        // The inner block destroys the writer without a commit before the folder is checked.
        AtomicFileWriter w;
        ASSERT_TRUE(w.open((d / "keep").string()));
        w.write("new");
    }
    EXPECT_EQ(test::readFile(d / "keep"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(d.path()), fs::directory_iterator()), 1);
}

TEST(AtomicFile, CopiesOnlyRegularFiles) {
    TempDir d;
    test::writeFile(d / "a", std::string(200000, 'q'));
    ASSERT_TRUE(copyFileAtomically((d / "a").string(), (d / "b").string()));
    EXPECT_EQ(test::readFile(d / "b"), std::string(200000, 'q'));
    // Opening a FIFO for reading normally waits for a writer, so a copy that did not refuse it
    // could hang here. The refusal must also leave no target behind.
    ASSERT_EQ(mkfifo((d / "fifo").c_str(), 0600), 0);
    std::string error;
    EXPECT_FALSE(copyFileAtomically((d / "fifo").string(), (d / "c").string(), &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(d / "c"));
}

} // namespace
} // namespace qarn
