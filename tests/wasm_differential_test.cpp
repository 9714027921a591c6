// The WebAssembly builds against the native program. Fed the differential corpus, three runs must
// write exactly what `ostrel` writes and end with the same status: node running the console build
// ostrel.js, the site's engine worker (tests/wasm/worker-as-program.mjs, one message per line) and
// the browser module's per-line entry on its own.
//
// Left out of the comparison, and why:
// - Through the worker, the scripts with a line that is not UTF-8 (random bytes): a message is a
//   string, and a string stands for UTF-8 bytes (see web/engine-worker.js), so those bytes cannot
//   be sent as they are. The entry run feeds the same scripts' bytes unchanged.
// - Stack limits: `ostrel` is held to `ulimit -s 1024` elsewhere; the wasm builds keep their own
//   stack inside the module's memory, whatever the process's limit.
// - Output that cannot be written: `ostrel` ends at the first failed flush, or by SIGPIPE (status
//   141) when its reader has gone. Under node the same write fails with EPIPE and the program ends
//   with status 0, and a standard output that was closed before the start is /dev/null to node, so
//   the program searches on and exits 0. The replies of an engine that no one reads differ in
//   nothing a reader could see, so these runs are not compared.
//
// Build the wasm preset first (cmake --workflow --preset wasm); without it these tests are skipped,
// or fail when OSTREL_REQUIRE_WASM is set in the environment (tools/check sets it).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "board/board.h"
#include "search/search.h"
#include "support/differential_corpus.h"
#include "support/engine_process.h"

namespace {

constexpr int SHARD_COUNT     = 8;
constexpr int NOT_UTF8_STATUS = 3;  // the worker run's answer to a line it cannot send as a string

struct WasmRun {
    const char* name;
    std::vector<std::string> command;
    bool takesStrings;  // the worker: UTF-8 lines only
};

const std::string SITE = OSTREL_WASM_DIR "/site";

const std::vector<WasmRun>& WasmRuns() {
    static const std::vector<WasmRun> runs = {
        {"node ostrel.js", {OSTREL_NODE, OSTREL_WASM_DIR "/ostrel.js"}, false},
        {"worker", {OSTREL_NODE, WORKER_AS_PROGRAM, SITE, "worker"}, true},
        {"per-line entry", {OSTREL_NODE, WORKER_AS_PROGRAM, SITE, "entry"}, false},
    };
    return runs;
}

bool Exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// Skips the test, or fails it where the wasm build is required, when that build is not there.
bool WasmBuildMissing() {
    if (Exists(OSTREL_WASM_DIR "/ostrel.js") && Exists(SITE + "/engine/engine-worker.js")) return false;
    const std::string why = "no wasm build in " OSTREL_WASM_DIR ": run cmake --workflow --preset wasm first";
    if (std::getenv("OSTREL_REQUIRE_WASM")) {
        ADD_FAILURE() << why;
    } else {
        GTEST_LOG_(INFO) << why;
    }
    return true;
}

// The number of continuation bytes after `lead`, or -1 when no UTF-8 sequence begins with it.
int ContinuationBytes(unsigned lead) {
    if (lead < 0x80) return 0;
    if (lead >= 0xC2 && lead <= 0xDF) return 1;
    if (lead >= 0xE0 && lead <= 0xEF) return 2;
    if (lead >= 0xF0 && lead <= 0xF4) return 3;
    return -1;
}

// Are these bytes UTF-8 (shortest forms, no surrogates, nothing beyond U+10FFFF)?
bool IsUtf8(const std::string& text) {
    const auto byte = [&](std::size_t at) { return at < text.size() ? static_cast<unsigned char>(text[at]) : 0u; };
    for (std::size_t i = 0; i < text.size();) {
        const unsigned lead = byte(i);
        const int extra     = ContinuationBytes(lead);
        if (extra < 0) return false;
        // The second byte's range is narrower after these leads; every other continuation is 80..BF.
        const unsigned low  = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
        const unsigned high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
        for (int k = 1; k <= extra; ++k) {
            const unsigned next = byte(i + static_cast<std::size_t>(k));
            if (next < (k == 1 ? low : 0x80u) || next > (k == 1 ? high : 0xBFu)) return false;
        }
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// Runs `script` through `ostrel` and every wasm run and checks that they agree. Returns how many
// runs were left out because the script is not UTF-8.
int ExpectSameAsNative(const std::string& script, const std::string& context) {
    SCOPED_TRACE(context);
    const ProcessResult native = RunProgram(OSTREL_PATH, script);
    int leftOut                = 0;
    for (const WasmRun& run : WasmRuns()) {
        SCOPED_TRACE(run.name);
        const ProcessResult wasm = RunCommand(run.command, script);
        if (run.takesStrings && !IsUtf8(script)) {
            EXPECT_EQ(wasm.status, NOT_UTF8_STATUS);
            ++leftOut;
            continue;
        }
        EXPECT_TRUE(wasm.out == native.out)
            << FirstDifference(native.out, wasm.out) << (script.size() < 3000 ? "\nscript:\n" + script : std::string());
        EXPECT_EQ(wasm.status, native.status);
        EXPECT_EQ(wasm.err, "");
    }
    EXPECT_EQ(native.err, "");
    return leftOut;
}

class WasmCorpus : public testing::TestWithParam<int> {};

TEST_P(WasmCorpus, AnswersAsTheNativeProgram) {
    if (WasmBuildMissing()) GTEST_SKIP();
    EngineStateGuard guard;
    int notUtf8 = 0;
    for (int index = GetParam(); index < SCRIPT_COUNT; index += SHARD_COUNT) {
        Coverage unused;
        notUtf8 += ExpectSameAsNative(MakeScript(index, unused), "script " + std::to_string(index));
    }
    RecordProperty("scripts not sent to the worker (not UTF-8)", notUtf8);
}

INSTANTIATE_TEST_SUITE_P(Shards, WasmCorpus, testing::Range(0, SHARD_COUNT));

class WasmFixed : public testing::TestWithParam<FixedCase> {};

TEST_P(WasmFixed, AnswersAsTheNativeProgram) {
    if (WasmBuildMissing()) GTEST_SKIP();
    ExpectSameAsNative(GetParam().input, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Cases, WasmFixed, testing::ValuesIn(FixedCases()),
                         [](const testing::TestParamInfo<FixedCase>& info) { return info.param.name; });

// What only the wasm builds could get wrong: bytes that a UTF-8 decoder would change, where a long
// line is cut, and a long run of lines in the module's fixed memory.
TEST(WasmBytes, PassUnchanged) {
    if (WasmBuildMissing()) GTEST_SKIP();
    // A move word whose last byte is the line's 9,999th byte is played, one byte later it is not.
    const auto wordEndingAt = [](std::size_t end) {
        const std::string words = "position startpos moves";
        return words + std::string(end - words.size() - 4, ' ') + "e2e4\ngo wtime 1 btime 1\n";
    };
    std::string manyLines;
    for (int i = 0; i < 20000; ++i) manyLines += i % 2 ? "go wtime 1 btime 1\n" : "position startpos moves e2e4\n";
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"0xFF in a move word", "position startpos moves e2e4 \xff\xfe e7e5\ngo wtime 1 btime 1\n"},
        {"UTF-8 letters", "position startpos moves e2e4 \xc3\xa9t\xc3\xa9\ngo wtime 1 btime 1\nisready \xe2\x82\xac\n"},
        {"a byte-order mark before uci", "\xef\xbb\xbfuci\nuci\n"},
        {"NUL inside a line", std::string("isready\0uci\n", 12) + std::string("uci\0isready\n", 12)},
        {"the last byte the cut keeps", wordEndingAt(9999)},
        {"the first byte the cut loses", wordEndingAt(10000)},
        {"20,000 lines", manyLines},
    };
    for (const auto& [name, input] : cases) ExpectSameAsNative(input, name);
}

}  // namespace
