// The two programs, fed the same lines, must write the same bytes and end with the same status, over
// the differential corpus (support/differential_corpus.h) and a long run of every kind of line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "board/board.h"
#include "search/search.h"
#include "support/differential_corpus.h"
#include "support/engine_process.h"

namespace {

constexpr long STACK_KIB  = 1024;  // both programs must live within `ulimit -s 1024`
constexpr int SHARD_COUNT = 8;     // the corpus is split so that test runners can spread it

// Runs both programs on `script` and checks that they agree; returns what they wrote.
std::string ExpectSameRun(const std::string& script, const std::string& context) {
    const ProcessResult fast = RunProgram(OSTREL_PATH, script, STACK_KIB);
    const ProcessResult lean = RunProgram(OSTREL_LEAN_PATH, script, STACK_KIB);
    SCOPED_TRACE(context);
    // Compared as a whole; a failure shows where they part, not both outputs in full.
    EXPECT_TRUE(fast.out == lean.out) << FirstDifference(fast.out, lean.out)
                                      << (script.size() < 3000 ? "\nscript:\n" + script : std::string());
    EXPECT_EQ(fast.status, 0);
    EXPECT_EQ(lean.status, 0);
    EXPECT_EQ(fast.err, "");
    EXPECT_EQ(lean.err, "");
    return lean.out;
}

class DifferentialCorpus : public testing::TestWithParam<int> {};

TEST_P(DifferentialCorpus, BothProgramsAgree) {
    EngineStateGuard guard;
    for (int index = GetParam(); index < SCRIPT_COUNT; index += SHARD_COUNT) {
        Coverage unused;
        ExpectSameRun(MakeScript(index, unused), "script " + std::to_string(index));
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, DifferentialCorpus, testing::Range(0, SHARD_COUNT));

// The corpus is only as good as what it contains: each of the rare moves and endings must occur.
TEST(DifferentialCorpus, MeetsEveryKindOfMoveAndEnding) {
    EngineStateGuard guard;
    Coverage coverage;
    std::size_t bytes = 0;
    for (int index = 0; index < SCRIPT_COUNT; ++index) bytes += MakeScript(index, coverage).size();
    EXPECT_GT(coverage.castles, 0);
    EXPECT_GT(coverage.enPassants, 0);
    EXPECT_GT(coverage.promotions, 0);
    EXPECT_GT(coverage.mates, 0);
    EXPECT_GT(coverage.stalemates, 0);
    RecordProperty("castles", coverage.castles);
    RecordProperty("enPassants", coverage.enPassants);
    RecordProperty("promotions", coverage.promotions);
    RecordProperty("mates", coverage.mates);
    RecordProperty("stalemates", coverage.stalemates);
    RecordProperty("bytes", static_cast<int>(bytes));
}

class DifferentialFixed : public testing::TestWithParam<FixedCase> {};

TEST_P(DifferentialFixed, BothProgramsAgree) {
    const FixedCase& c    = GetParam();
    const std::string out = ExpectSameRun(c.input, c.name);
    if (!c.output.empty() && c.output.back() == '*') {
        EXPECT_EQ(out.substr(0, c.output.size() - 1), c.output.substr(0, c.output.size() - 1));
    } else {
        EXPECT_EQ(out, c.output);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DifferentialFixed, testing::ValuesIn(FixedCases()),
                         [](const testing::TestParamInfo<FixedCase>& info) { return info.param.name; });

// The program's resident memory in KiB, -1 where unknown: the kernel's high-water mark (VmHWM)
// and its anonymous memory (RssAnon: heap, stack, data), read once the program has written
// `expectedBytes` and waits for more input. (What getrusage reports for a finished child would
// include the copy of this test process that it was forked from.)
struct ResidentKiB {
    long peak;
    long anonymous;
};
ResidentKiB ResidentKiBAfter(const char* path, const std::string& input, std::size_t expectedBytes) {
    char outPath[] = "/tmp/ostrel-rss-XXXXXX";
    const int out  = mkstemp(outPath);
    int toChild[2];
    if (out < 0 || pipe(toChild) != 0) return {-1, -1};
    const pid_t child = fork();
    if (child == 0) {
        dup2(toChild[0], 0);
        dup2(out, 1);
        close(toChild[0]);
        close(toChild[1]);
        close(out);
        execl(path, path, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toChild[0]);
    void (*const oldHandler)(int) = signal(SIGPIPE, SIG_IGN);  // a child that died must fail the test, not end it
    for (std::size_t written = 0; written < input.size();) {
        const ssize_t n = write(toChild[1], input.data() + written, input.size() - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    ResidentKiB resident{-1, -1};
    int status = 0;
    bool ended = false;
    while (child > 0 && !ended) {
        struct stat written {};
        fstat(out, &written);
        if (static_cast<std::size_t>(written.st_size) >= expectedBytes) {
            ReadMemory(child, resident.peak, resident.anonymous);
            break;
        }
        ended = waitpid(child, &status, WNOHANG) == child;
        usleep(1000);
    }
    close(toChild[1]);  // end of input: the program exits
    if (child > 0 && !ended) waitpid(child, &status, 0);
    signal(SIGPIPE, oldHandler);
    close(out);
    std::remove(outPath);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? resident : ResidentKiB{-1, -1};
}

// Every kind of line, over and over: searches, replays, replies and ignored lines.
std::string ManyLines(int count) {
    static const char* const CYCLE[] = {
        "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1",
        "go wtime 1 btime 1",
        "isready",
        "ucinewgame",
        "position startpos moves a2a4 b7b5 a4b5 c7c6 b5c6 d8b6 c6d7 e8d8",
        "go wtime 2 btime 2",
        "uci",
        "stop",
        "x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x",
        "",
    };
    std::string input;
    for (int i = 0; i < count; ++i) input += std::string(CYCLE[i % 10]) + "\n";
    return input + "isready\n";  // no quit: the memory probe reads the peak before the input ends
}

#ifdef OSTREL_SANITIZED
constexpr long MEMORY_SLACK_KIB = 1024;
#else
constexpr long MEMORY_SLACK_KIB = 256;
#endif

TEST(DifferentialMemory, ManyLinesRunInConstantMemory) {
    const std::string shortRun = ManyLines(10000), longRun = ManyLines(100000);
    const std::string shortOut = ExpectSameRun(shortRun, "10,000 lines");
    const std::string longOut  = ExpectSameRun(longRun, "100,000 lines");
    const std::size_t common   = shortOut.size() - std::string("readyok\n").size();  // all but the last reply
    EXPECT_TRUE(longOut.compare(0, common, shortOut, 0, common) == 0) << FirstDifference(shortOut, longOut);
    for (const char* path : {OSTREL_PATH, OSTREL_LEAN_PATH}) {
        SCOPED_TRACE(path);
        const ResidentKiB shortRun10k = ResidentKiBAfter(path, shortRun, shortOut.size());
        const ResidentKiB longRun100k = ResidentKiBAfter(path, longRun, longOut.size());
        ASSERT_GT(shortRun10k.anonymous, 0);
        ASSERT_GT(longRun100k.anonymous, 0);
        // Anonymous memory, not the peak: the peak counts the pages of the program and of the C
        // library that happen to be mapped, which wandered by 150 to 290 KiB from run to run on a
        // loaded machine. The sanitizers' run-time keeps books of its own (seen: +260 KiB); there
        // LeakSanitizer judges leaks at exit as well. A leak of three bytes a line would show
        // beyond the plain slack, of twelve beyond the sanitizers'.
        EXPECT_LE(longRun100k.anonymous, shortRun10k.anonymous + MEMORY_SLACK_KIB)
            << "anonymous KiB: " << shortRun10k.anonymous << " at 10,000 lines, " << longRun100k.anonymous
            << " at 100,000 (peaks " << shortRun10k.peak << " and " << longRun100k.peak << ")";
        const std::string program = path == std::string(OSTREL_PATH) ? "ostrel" : "ostrel-lean";
        RecordProperty(program + " peak KiB at 10000 lines", static_cast<int>(shortRun10k.peak));
        RecordProperty(program + " peak KiB at 100000 lines", static_cast<int>(longRun100k.peak));
        RecordProperty(program + " anonymous KiB at 100000 lines", static_cast<int>(longRun100k.anonymous));
    }
}

// Each line that `command` writes to standard output.
std::vector<std::string> OutputLines(const std::string& command) {
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return lines;
    std::string line;
    for (int c; (c = std::fgetc(pipe)) != EOF;) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        lines.push_back(line);
        line.clear();
    }
    pclose(pipe);
    return lines;
}

// The compact build's promise beyond its output: the C library is all it loads, and it carries no
// symbol table.
TEST(LeanProgram, NeedsNothingButTheCLibraryAndIsStripped) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitizer build links its run-time into every program";
#endif
    std::vector<std::string> needed;
    for (const std::string& line : OutputLines(std::string("readelf -d ") + OSTREL_LEAN_PATH)) {
        const std::size_t open = line.find("(NEEDED)"), name = line.find('[');
        if (open != std::string::npos && name != std::string::npos) needed.push_back(line.substr(name));
    }
    EXPECT_EQ(needed, std::vector<std::string>{"[libc.so.6]"});
    bool symbolTable = false, sectionsListed = false;
    for (const std::string& line : OutputLines(std::string("readelf -S -W ") + OSTREL_LEAN_PATH)) {
        sectionsListed |= line.find(".text") != std::string::npos;
        symbolTable |= line.find(".symtab") != std::string::npos;
    }
    EXPECT_TRUE(sectionsListed);
    EXPECT_FALSE(symbolTable);
}

}  // namespace
