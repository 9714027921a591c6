// Stress and fault cases: very long runs and lines, bytes no interface sends, input or output
// that ends early, extreme clocks, positions without moves and a small stack. The programs must
// answer, end, keep their memory flat and never write to standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "frontend/command_loop.h"
#include "frontend/word_cursor.h"
#include "search/root.h"
#include "support/engine_process.h"

namespace {

struct Program {
    const char* name;
    const char* path;
};

// Every program the repository builds; each stress case runs against all of them.
const Program PROGRAMS[] = {
    {"ostrel", OSTREL_PATH},
    {"ostrel_lean", OSTREL_LEAN_PATH},
};

void PrintTo(const Program& program, std::ostream* os) {
    *os << program.name;
}

// ---- Running a program as a child process ------------------------------------------------------

enum class Output { File, Closed, BrokenPipe };

struct Launch {
    std::string input;
    bool holdInputOpen = false;  // stdin is a pipe we keep open, so only the program can end the run
    Output output      = Output::File;
    bool ignoreSigpipe = false;  // as a parent that ignores SIGPIPE hands it down
    long stackKiB      = 0;
    bool measurePeak   = false;  // with holdInputOpen: read the peak once all input is handled, then close
};

struct Ended {
    bool ended   = false;  // false: still running after the hang guard, and killed
    int status   = -1;     // exit status, or 128 + signal number
    long peakKiB = 0;      // the program's peak resident memory (VmHWM), when measured
    long anonKiB = 0;      // its anonymous memory (RssAnon: heap, stack, data) at that moment
    std::string out, err;
};

// Long enough for the slowest case on a loaded machine under the sanitizers: a guard against
// hanging, not a measure of speed.
constexpr int HANG_GUARD_SECONDS = 300;

std::string TempFile() {
    char pattern[] = "/tmp/ostrel-stress-XXXXXX";
    const int fd   = mkstemp(pattern);
    if (fd >= 0) close(fd);
    return pattern;
}

// The state letter of /proc/<pid>/stat, or '?' when it cannot be read.
char ProcessState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Ended Spawn(const char* path, const Launch& how) {
    const std::string inPath = TempFile(), outPath = TempFile(), errPath = TempFile();
    if (!how.holdInputOpen) std::ofstream(inPath, std::ios::binary) << how.input;
    int inPipe[2]  = {-1, -1};
    int outPipe[2] = {-1, -1};
    if (how.holdInputOpen && pipe(inPipe) != 0) return {};
    if (how.output == Output::BrokenPipe && pipe(outPipe) != 0) return {};

    const pid_t child = fork();
    if (child == 0) {
        const int in  = how.holdInputOpen ? inPipe[0] : open(inPath.c_str(), O_RDONLY);
        const int err = open(errPath.c_str(), O_WRONLY | O_TRUNC);
        if (in < 0 || err < 0) _exit(126);
        dup2(in, 0);
        dup2(err, 2);
        if (how.output == Output::File) dup2(open(outPath.c_str(), O_WRONLY | O_TRUNC), 1);
        if (how.output == Output::Closed) close(1);
        if (how.output == Output::BrokenPipe) dup2(outPipe[1], 1);
        for (const int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1]}) {
            if (fd > 2) close(fd);
        }
        signal(SIGPIPE, how.ignoreSigpipe ? SIG_IGN : SIG_DFL);
        if (how.stackKiB > 0) {
            const rlimit limit{static_cast<rlim_t>(how.stackKiB) * 1024, static_cast<rlim_t>(how.stackKiB) * 1024};
            setrlimit(RLIMIT_STACK, &limit);
        }
        execl(path, path, static_cast<char*>(nullptr));
        _exit(127);
    }

    // The reader of a broken pipe is gone before the program writes anything.
    if (outPipe[0] >= 0) close(outPipe[0]);
    if (outPipe[1] >= 0) close(outPipe[1]);
    if (how.holdInputOpen) {
        close(inPipe[0]);
        struct sigaction ignore {};
        struct sigaction saved {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &saved);
        for (std::size_t sent = 0; sent < how.input.size();) {
            const ssize_t n = write(inPipe[1], how.input.data() + sent, how.input.size() - sent);
            if (n <= 0) break;  // the program has ended; its status tells
            sent += static_cast<std::size_t>(n);
        }
        sigaction(SIGPIPE, &saved, nullptr);
    }
    Ended result;
    if (how.measurePeak) {
        // Peak memory is read from the live process: after fork the child's own rusage would also count
        // the test process it was copied from. Every byte is in the pipe, so once the program sleeps it
        // waits for more input: it has handled every line.
        char state = '?';
        for (int polls = 0; polls < HANG_GUARD_SECONDS * 1000; ++polls) {
            state = ProcessState(child);
            if (state != 'R' && state != 'D') break;
            usleep(1000);
        }
        if (state == 'S') ReadMemory(child, result.peakKiB, result.anonKiB);
        close(inPipe[1]);
        inPipe[1] = -1;
    }

    int status = 0;
    for (int waited = 0; child > 0; ++waited) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) {
            result.ended = true;
            break;
        }
        if (done < 0 || waited >= HANG_GUARD_SECONDS * 200) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        usleep(5000);
    }
    if (inPipe[1] >= 0) close(inPipe[1]);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out    = Slurp(outPath);
    result.err    = Slurp(errPath);
    for (const std::string& file : {inPath, outPath, errPath}) std::remove(file.c_str());
    return result;
}

Ended Spawn(const char* path, const std::string& input, long stackKiB = 0) {
    Launch how;
    how.input    = input;
    how.stackKiB = stackKiB;
    return Spawn(path, how);
}

std::string Repeat(const std::string& text, int times) {
    std::string all;
    all.reserve(text.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

// ---- Lines that lead to particular positions -----------------------------------------------------

// Black's king walks to a2 and takes the pawn there: White's first produced move (the rook a1 up
// the file) captures the king, so every iteration ends at its first root move.
const std::string KING_CAPTURABLE =
    "position startpos moves g1f3 e7e5 f3g1 e8e7 g1f3 e7d6 f3g1 d6c5 g1f3 c5b4 f3g1 b4b3 g1f3 b3a2\n";

// Every other piece captured: the two kings alone (the white king on f1, the black on a5), White to
// move. With so few moves the search goes deepest: a 10-minute clock starts iteration 18.
const std::string BARE_KINGS =
    "position startpos moves h2h4 b8c6 d2d3 e7e5 g1f3 d8h4 h1h4 c6b8 h4h7 h8h7 f3e5 a7a5 e5d7 b8d7 e2e3 "
    "h7h2 g2g4 h2f2 e1f2 f8b4 f1h3 b4a3 b1a3 d7f8 d1g1 c8g4 g1g4 b7b6 g4g7 f8e6 h3e6 f7e6 g7c7 a8a6 c7b6 "
    "a6b6 f2f3 b6b2 c1b2 g8f6 b2f6 e8e7 f3g4 e7f6 a1f1 e6e5 f1g1 a5a4 g1g3 f6g7 c2c4 g7h8 g4h3 h8g7 d3d4 "
    "e5d4 e3d4 g7f7 c4c5 f7e8 a3b5 e8d8 g3g5 d8e8 g5d5 e8f7 b5a3 f7g8 a3b5 a4a3 b5a3 g8h7 d5h5 h7g6 h5d5 "
    "g6h7 h3g2 h7g7 g2f2 g7f7 d5g5 f7g7 a3b1 g7g6 g5f5 g6f5 a2a4 f5f4 d4d5 f4e5 f2g2 e5d5 g2f3 d5c5 f3g4 "
    "c5c4 b1a3 c4d4 g4h3 d4e5 a3c4 e5d4 a4a5 d4c4 h3g2 c4b5 g2f1 b5a5\n";

#ifdef OSTREL_SANITIZED
// The sanitizers make every node several times dearer; a 10-second clock (iteration 14 instead of
// 18, four frames less) keeps the run short and still runs a deep search under the small stack.
const std::string DEEP_CLOCK = "go wtime 10000\n";
#else
const std::string DEEP_CLOCK  = "go wtime 600000\n";  // ten minutes: 307,200,000 nodes
#endif

// ---- Stress cases against each program ----------------------------------------------------------

class Stress : public testing::TestWithParam<Program> {
protected:
    const char* Path() const { return GetParam().path; }
};

#ifdef OSTREL_SANITIZED
// The sanitizers' run-time keeps books of its own, a few pages more or less from run to run. Even
// one byte kept per line would add about a megabyte over the long run, far beyond this.
constexpr long ANON_SLACK_KIB = 64;
#else
constexpr long ANON_SLACK_KIB = 8;
#endif

// A hundred lines that every pass repeats: each pass begins with a position command and a clock
// word, so every pass answers exactly as the first.
std::string Pass() {
    const char* filler[] = {
        "isready",   "uci",      "ucinewgame", "go btime 0", "stop", "", "setoption name Hash value 1",
        "xyzzy 123", " isready", "debug on"};
    std::string pass = "position startpos moves e2e4 e7e5 g1f3\ngo btime 1 wtime 1\n";
    for (int i = 2; i < 100; ++i) pass += std::string(filler[i % 10]) + "\n";
    return pass;
}

TEST_P(Stress, MillionLinesInFlatMemory) {
    const auto run = [&](int passes) {
        Launch how;
        how.input         = Repeat(Pass(), passes);
        how.holdInputOpen = true;
        how.measurePeak   = true;
        return Spawn(Path(), how);
    };
    const Ended shortRun = run(100);    // 10,000 lines
    const Ended longRun  = run(10000);  // 1,000,000 lines
    ASSERT_TRUE(shortRun.ended && longRun.ended);
    ASSERT_GT(shortRun.anonKiB, 0);
    ASSERT_GT(longRun.anonKiB, 0);
    EXPECT_EQ(shortRun.status, 0);
    EXPECT_EQ(longRun.status, 0);
    EXPECT_EQ(longRun.out, Repeat(shortRun.out, 100));
    EXPECT_EQ(shortRun.err + longRun.err, "");
    // Two pages of slack for what the program itself holds. The peak also counts the pages of the
    // shared C and C++ libraries, which come and go with the page cache (tens of KiB either way
    // from one run to the next), so it is recorded, not compared.
    EXPECT_LE(longRun.anonKiB - shortRun.anonKiB, ANON_SLACK_KIB)
        << "anonymous memory " << shortRun.anonKiB << " KiB after 10,000 lines, " << longRun.anonKiB
        << " KiB after 1,000,000";
    RecordProperty("PeakKiB10k", std::to_string(shortRun.peakKiB));
    RecordProperty("PeakKiB1M", std::to_string(longRun.peakKiB));
    RecordProperty("AnonKiB10k", std::to_string(shortRun.anonKiB));
    RecordProperty("AnonKiB1M", std::to_string(longRun.anonKiB));
}

TEST_P(Stress, MebibyteLinesKeepTheirStart) {
    const std::size_t MIB = 1 << 20;
    std::string moves     = "position startpos moves ";
    while (moves.size() < MIB) moves += "e2e4 e7e5 g1f3 b8c6 f3g1 c6b8 ";
    const std::string cut = moves.substr(0, LINE_CAPACITY - 1);
    const std::string go  = "go btime 2 wtime 2\n";

    const Ended whole = Spawn(Path(), moves + "\n" + go);
    EXPECT_EQ(whole.out, Spawn(Path(), cut + "\n" + go).out);
    EXPECT_EQ(whole.out.compare(0, 9, "bestmove "), 0);
    EXPECT_EQ(whole.status, 0);
    EXPECT_EQ(whole.err, "");

    struct Case {
        const char* name;
        std::string input, output;
    };
    const Case cases[] = {
        {"readiness", std::string(MIB, 'i') + "\nisready\n", "readyok\nreadyok\n"},
        {"nothing", std::string(MIB, 'x') + "\nisready\n", "readyok\n"},
        {"no newline at all", "isready" + std::string(MIB, ' '), "readyok\n"},
        {"NUL bytes", std::string(MIB, '\0') + "\nisready\n", "readyok\n"},
    };
    for (const Case& c : cases) {
        const Ended run = Spawn(Path(), c.input);
        EXPECT_EQ(run.out, c.output) << c.name;
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_EQ(run.err, "") << c.name;
    }
}

TEST_P(Stress, ControlBytesAreOrdinaryCharacters) {
    std::string everyByte;
    for (int b = 1; b < 256; ++b) {
        if (b != '\n') everyByte += static_cast<char>(b);
    }
    const std::string input = std::string(4096, '\0') + "\n" + everyByte + "\n" + "\x1b[2J\x08\x7f\r\n" + "\r\r\n" +
                              std::string("\0isready\n", 9) + "\tisready\n" +
                              "position startpos moves e2e4 \x01\x02\x03\x04 \xff\xfe\xfd\xfc e7e5 z9z9 ~~~~\n" +
                              "go wtime 2\n" + "isready\n";
    const Ended run = Spawn(Path(), input);
    // The mangled words are no moves, e2e4 and e7e5 are played, and only the last lines answer.
    EXPECT_EQ(run.out, Spawn(Path(), "position startpos moves e2e4 e7e5\ngo wtime 2\nisready\n").out);
    EXPECT_EQ(run.out.substr(run.out.size() - 8), "readyok\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
}

TEST_P(Stress, EndOfInputAnywhere) {
    struct Case {
        const char* name;
        std::string input, output;
    };
    const Case cases[] = {
        {"inside a go line", "position startpos\ngo wtime 2 bt", "bestmove b1c3\n"},
        {"right after a go line", "position startpos\ngo wtime 2\n", "bestmove b1c3\n"},
        {"inside a move word", "position startpos moves e2e4 e7\ngo btime 1\nposition startpos moves e2",
         "bestmove b8c6\n"},
        {"inside the first word", "uc", ""},
        {"after a carriage return", "isready\r", "readyok\n"},
    };
    for (const Case& c : cases) {
        const Ended run = Spawn(Path(), c.input);
        EXPECT_EQ(run.out, c.output) << c.name;
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_EQ(run.err, "") << c.name;
    }
}

// The interface goes away while its end of standard input stays open, so nothing but the failed
// reply can end the program. A reader that has gone raises SIGPIPE, which ends the program as it
// ends any pipeline member (status 128 + 13); where SIGPIPE is ignored, or the output is closed,
// the failed flush ends it with status 0.
TEST_P(Stress, EndsWhenNobodyReadsTheReplies) {
    struct Case {
        const char* name;
        Output output;
        bool ignoreSigpipe;
        int status;
    };
    const Case cases[] = {
        {"standard output closed", Output::Closed, false, 0},
        {"broken pipe", Output::BrokenPipe, false, 128 + SIGPIPE},
        {"broken pipe, SIGPIPE ignored", Output::BrokenPipe, true, 0},
    };
    for (const Case& c : cases) {
        Launch how;
        how.input         = "uci\nisready\nposition startpos\ngo wtime 2\n";
        how.holdInputOpen = true;
        how.output        = c.output;
        how.ignoreSigpipe = c.ignoreSigpipe;
        const Ended run   = Spawn(Path(), how);
        EXPECT_TRUE(run.ended) << c.name << ": still running with nobody reading";
        EXPECT_EQ(run.status, c.status) << c.name;
        EXPECT_EQ(run.err, "") << c.name;
    }
}

TEST_P(Stress, ExtremeClocks) {
    struct Case {
        const char* name;
        std::string input, output;
    };
    // Budgets of 2^31 - 1 nodes, in positions where the search still ends at once: before any position
    // command (no piece to move) and where the king can be captured (every iteration ends at its
    // first move). The longest such search, from the start position, is measured apart.
    const Case cases[] = {
        {"largest, no position yet", "go btime 2147483647\n", "bestmove a1a1\n"},
        {"largest", KING_CAPTURABLE + "go wtime 2147483647\n", "bestmove f3e5\n"},
        {"beyond 64 bits", KING_CAPTURABLE + "go wtime 99999999999999999999\n", "bestmove f3e5\n"},
        {"smallest", "position startpos\ngo wtime -2147483648\n", "bestmove b1c3\n"},
        {"below the smallest", "position startpos\ngo wtime -99999999999999999999\n", "bestmove b1c3\n"},
        // Without a search f3e5 wins a pawn one ply deep; the search answers b1c3.
        {"smallest, then small",
         "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6\ngo wtime -2147483648\ngo wtime 2\n",
         "bestmove f3e5\nbestmove b1c3\n"},
    };
    for (const Case& c : cases) {
        const Ended run = Spawn(Path(), c.input);
        EXPECT_EQ(run.out, c.output) << c.name;
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_EQ(run.err, "") << c.name;
    }
}

TEST_P(Stress, GoBeforeAnyPosition) {
    // An empty board and no side to move: every iteration probes as deep as the probe bound allows.
    const Ended run = Spawn(Path(), "go\ngo btime 600000\nisready\nposition startpos\ngo wtime 2\n");
    EXPECT_EQ(run.out, "bestmove a1a1\nbestmove a1a1\nreadyok\nbestmove b1c3\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
}

TEST_P(Stress, TenThousandGoCommands) {
    const Ended run = Spawn(Path(), "position startpos\n" + Repeat("go wtime 1\ngo\n", 5000));
    EXPECT_EQ(run.out, Repeat("bestmove b1c3\n", 10000));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
}

TEST_P(Stress, DeepestSearchesInAOneMebibyteStack) {
    struct Case {
        const char* name;
        std::string input, output;
    };
    const Case cases[] = {
        {"bare kings", BARE_KINGS + DEEP_CLOCK, "bestmove f1f2\n"},
        {"no position yet", "go btime 600000\n", "bestmove a1a1\n"},
    };
    for (const Case& c : cases) {
        const Ended run = Spawn(Path(), c.input, 1024);
        EXPECT_EQ(run.out, c.output) << c.name;
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_EQ(run.err, "") << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, Stress, testing::ValuesIn(PROGRAMS),
                         [](const testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

// ---- Unit-level cases on the engine's own state -------------------------------------------------

// The small stack's size: a mebibyte, as the lean program is run with. The sanitizers' frames are
// tens of times the shipped build's (a depth-3 node takes 440 bytes there, about 17 KB under the
// address sanitizer), so 64 nested probes need more; the small stack is checked by the test preset.
constexpr std::size_t SmallStackBytes() {
#ifdef OSTREL_SANITIZED
    return std::size_t{8} << 20;
#else
    return std::size_t{1} << 20;
#endif
}

// Runs the command loop on `input` in a thread whose stack is as small as the lean program's.
std::string RunLoopInSmallStack(const std::string& input) {
    struct Job {
        std::string input, output;
    } job{input, ""};
    const auto body = [](void* arg) -> void* {
        Job& j         = *static_cast<Job*>(arg);
        std::FILE* in  = fmemopen(j.input.data(), j.input.size(), "r");
        char* text     = nullptr;
        std::size_t n  = 0;
        std::FILE* out = open_memstream(&text, &n);
        RunCommandLoop(in, out);
        std::fclose(in);
        std::fclose(out);
        j.output.assign(text, n);
        std::free(text);
        return nullptr;
    };
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, SmallStackBytes());
    pthread_t thread;
    EXPECT_EQ(pthread_create(&thread, &attributes, body, &job), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    return job.output;
}

// Sets up a board with only the given pieces (bonus cells as usual) and the side to move.
void SetBoard(const std::vector<std::pair<Square, PieceCode>>& pieces, int side) {
    ResetToStart();
    for (int rank = 0; rank < 8; ++rank) {
        for (int file = 0; file < 8; ++file) Board[rank * 16 + file] = 0;
    }
    for (const auto& [square, piece] : pieces) Board[square] = piece;
    SideToMove = side;
    BestFrom = BestTo = 0;
}

constexpr Square A4 = 48, A5 = 64, E1 = 4;

TEST(NoMoves, SearchEndsAndNamesASquareOfTheBoard) {
    struct Case {
        const char* name;
        std::vector<std::pair<Square, PieceCode>> pieces;
        int side;
    };
    const Case cases[] = {
        {"empty board, White to move", {}, WHITE},
        {"empty board, nobody to move", {}, 0},
        {"blocked pawns, White to move", {{A4, WHITE | PAWN_VALUE}, {A5, BLACK | PAWN_VALUE}}, WHITE},
        {"blocked pawns, Black to move", {{A4, WHITE | PAWN_VALUE}, {A5, BLACK | PAWN_VALUE}}, BLACK},
        // Black cannot move, White's king can: every probe meets a side without a move again, so
        // probes nest as deep as their bound and only the budget ends the search.
        {"only one side can move",
         {{A4, WHITE | PAWN_VALUE}, {A5, BLACK | PAWN_VALUE}, {E1, WHITE | KING_VALUE}},
         BLACK},
    };
    for (const Case& c : cases) {
        for (const char* clock : {"go wtime 200 btime 200\n", "go wtime 0 btime 0\n"}) {
            SetBoard(c.pieces, c.side);
            int before[BOARD_CELLS];
            std::memcpy(before, Board, sizeof before);
            // No move at the root, so the reply repeats BestFrom/BestTo: a1 for both.
            EXPECT_EQ(RunLoopInSmallStack(clock), "bestmove a1a1\n") << c.name << ", " << clock;
            EXPECT_EQ(std::memcmp(before, Board, sizeof before), 0) << c.name;
            EXPECT_EQ(SideToMove, c.side) << c.name;
            EXPECT_LE(NodeCount, 200 * 512 + 64) << c.name << ": the budget held";
        }
    }
}

// NodeCount is 64 bits wide: a search that starts just below 2^31 counts past it, stops at the
// budget and answers as it would from zero.
TEST(NodeCounter, PassesTwoToTheThirtyFirstWithoutWrapping) {
    ResetToStart();
    NodeBudget      = INT_MAX;
    NodeCount       = INT_MAX - 1000;  // depths 2 and 3 (124 nodes) finish, depth 4 (1,010) does not
    const Reply got = RootSearch();
    EXPECT_TRUE(got.found);
    EXPECT_EQ(got.from, 1);  // b1
    EXPECT_EQ(got.to, 34);   // c3
    EXPECT_GT(NodeCount, static_cast<std::int64_t>(INT_MAX));
    EXPECT_LT(NodeCount, static_cast<std::int64_t>(INT_MAX) + 1000);
    NodeBudget = INITIAL_NODE_BUDGET;
    NodeCount  = 0;
}

}  // namespace
