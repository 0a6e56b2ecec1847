// Every source of the test corpus compiles; its listing reads back to the
// same compiled bytes.
#include <gtest/gtest.h>

#include <filesystem>

#include "script/script_disassembler.h"
#include "script/script_source.h"
#include "support/script_compile_helpers.h"

namespace qarn {
namespace {

namespace fs = std::filesystem;

// The path comes from __FILE__, so the source tree must still be where it was when the test was
// built.
fs::path corpus() { return fs::path(__FILE__).parent_path().parent_path() / "data" / "scripts"; }

std::vector<std::string> readUtf8Lines(const fs::path& p) {
    auto text = readWholeFile(p.string());
    EXPECT_TRUE(text.has_value()) << p;
    std::vector<std::string> out;
    for (auto& l : splitSourceLines(text.value_or(""))) out.push_back(fromUtf8(l).value());
    return out;
}

// One compiler handles all the files, so the macros have to be set before the loop. Each source is
// compiled twice under different names: equal bytes show that neither the name nor anything left
// from the first run gets into the output. The listing must then assemble to those same bytes.
TEST(ScriptRoundTrip, CorpusCompilesAndReadsBack) {
    ScriptErrorSink sink;
    ScriptCompiler compiler(sink);
    compiler.setGlobalMacros(readGlobalMacros(readUtf8Lines(corpus() / "_DEF.S")));
    int compiled = 0;
    for (const auto& entry : fs::directory_iterator(corpus())) {
        if (entry.path().extension() != ".S" || entry.path().stem() == "_DEF") continue;
        auto lines = readUtf8Lines(entry.path());
        CompiledScript script = compiler.compileLines(entry.path().stem().string(), lines);
        test::records(script);
        std::vector<uint8_t> bytes = serializeCompiledScript(script);
        EXPECT_EQ(serializeCompiledScript(compiler.compileLines("AGAIN", lines)), bytes) << entry.path();

        std::string listing = disassembleScript(script);
        EXPECT_EQ(listing.find(" raw"), std::string::npos) << "every record decodes\n" << listing;
        std::string error;
        auto back = assembleScript(listing, &error);
        ASSERT_TRUE(back.has_value()) << entry.path() << ": " << error;
        EXPECT_EQ(serializeCompiledScript(*back), bytes) << entry.path() << "\n" << listing;
        ++compiled;
    }
    // Without this check an empty folder would pass, as the loop body would never run.
    EXPECT_GE(compiled, 4);
}

// Behind their 3-byte heads stand opcode 21 with string index 5, although the table is empty, and
// opcode 33 with a single operand byte, fewer than SELECT has. Both must come back from the
// listing unchanged.
TEST(ScriptRoundTrip, RecordsThatDoNotDecodeAreListedRaw) {
    CompiledScript s;
    s.code = {0, 0, 3, 21, 5, 0, /* string 5 of no table */ 0, 0, 2, 33, 1, 0};
    s.lineCount = 2;
    std::string listing = disassembleScript(s);
    EXPECT_NE(listing.find("raw 33 1"), std::string::npos) << listing;
    auto back = assembleScript(listing);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->code, s.code);
}

// The result 1 covers both a missing source and one whose hello.CMP is already current; 0 means
// that it was compiled and written beside its source. Script names match without regard to case.
// _DEF.S has to be among the sources, since it supplies macros such as #W.
TEST(ScriptRoundTrip, CompileSourceFindsScriptsByName) {
    fs::path dir = fs::temp_directory_path() / ("qarn_compile_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(dir);
    auto write = [&](const char* name, const std::string& text) {
        // Binary mode keeps the \r\n exactly as given on every platform.
        FILE* f = std::fopen((dir / name).string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    };
    write("_DEF.S", "ignored\r\n#W\tworld\r\n");
    write("hello.S", "hello #W\r\n");
    ScriptSourceList list;
    list.addFolder(dir.string());
    ScriptErrorSink sink;
    ScriptCompiler compiler(sink);
    EXPECT_EQ(compileScriptFile(compiler, list, "missing", true), 1);
    EXPECT_EQ(compileScriptFile(compiler, list, "Hello", true), 0);
    auto bytes = readWholeFile((dir / "hello.CMP").string());
    ASSERT_TRUE(bytes.has_value());
    auto script = parseCompiledScript(*bytes);
    ASSERT_TRUE(script.has_value());
    EXPECT_EQ(script->strings, std::vector<std::string>{"hello world"});
    EXPECT_EQ(compileScriptFile(compiler, list, "hello", false), 1) << "up to date";
    ScriptSourceList noDef;
    noDef.add((dir / "hello.S").string());
    ScriptCompiler fresh(sink);
    EXPECT_FALSE(compileSource(fresh, noDef, "HELLO").has_value()) << "_DEF is required";
    fs::remove_all(dir);
}

} // namespace
} // namespace qarn
