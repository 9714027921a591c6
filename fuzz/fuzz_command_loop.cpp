// Fuzz target for the whole engine: the input bytes are the lines a controlling program sends.
//
// Every input starts from the state the process starts with, so each one is reproducible on its
// own; each is run twice and must give the same replies both times. The replies must have the
// protocol's form, one for each command line the loop reacts to, a bestmove in a position with a
// legal move must name one of them, and the engine must not write to the process's own standard
// output or standard error (the loop writes only to the stream it is given).
//
// Search length: a go line may ask for up to 2^31 - 1 nodes (a bare "go" keeps 16,777,216), which
// would make each input run for seconds. The engine's code stays exactly as shipped; instead the
// link wraps RootSearch (-Wl,--wrap), and the wrapper lowers NodeBudget to FUZZ_NODE_CAP for the
// search and puts the parsed value back afterwards, so that the state left for later lines is
// the real one and only the length of each search differs. Budgets of 0 or below pass unchanged.
// A search that bypassed the wrapper (as optimisation across files could make it) is a finding.
//
// Run (tools/check does so for a minute):
//   cmake --workflow --preset fuzz
//   build/fuzz/fuzz_command_loop -dict=fuzz/uci.dict -max_len=12000 build/fuzz/corpus fuzz/corpus
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "frontend/command_loop.h"
#include "frontend/word_cursor.h"
#include "search/legality.h"
#include "search/root.h"

namespace {

constexpr int FUZZ_NODE_CAP = 1024;

int WrappedSearches   = 0;
int ReportFd          = -1;  // the real standard error, for the harness's own findings
std::FILE* StrayOut   = nullptr;
std::FILE* StrayError = nullptr;

// The legal moves (origin * 128 + target) of the position of every go line, in order.
std::vector<std::vector<int>> LegalAtGo;

// Puts back every engine-wide variable as the process starts with it. The word cursor and the
// probe nesting are private to their files: the loop renews the cursor on every line, and every
// return from a probe takes the nesting back to where it was.
void RestoreProcessStart() {
    std::memset(Board, 0, sizeof Board);
    std::memset(LineBuffer, 0, sizeof LineBuffer);
    SideToMove        = 0;
    EvalScore         = 0;
    NodeCount         = 0;
    NodeBudget        = INITIAL_NODE_BUDGET;
    BestFrom          = 0;
    BestTo            = 0;
    LastEpSquare      = 0;
    LastCastleFrom    = 0;
    LastCastleThrough = 0;
}

[[noreturn]] void Finding(const std::string& what, const std::string& detail) {
    const std::string text = "finding: " + what + "\n" + detail + "\n";
    if (write(ReportFd, text.data(), text.size()) < 0) {
        // Nothing more to tell.
    }
    std::abort();
}

// What the loop must answer for one input: one entry per command line it reacts to.
enum class Answer { Identification, Ready, BestMove };

std::vector<Answer> ExpectedReplies(const std::uint8_t* data, std::size_t size) {
    std::vector<Answer> replies;
    std::size_t start = 0;
    while (start < size) {
        std::size_t end = start;
        while (end < size && data[end] != '\n') ++end;
        std::size_t length = end - start;
        if (length > LINE_CAPACITY - 1) length = LINE_CAPACITY - 1;
        if (length > 0 && data[start + length - 1] == '\r') --length;
        const auto byte = [&](std::size_t i) { return i < length ? static_cast<char>(data[start + i]) : '\0'; };
        const bool uci  = byte(0) == 'u' && byte(1) == 'c' && byte(2) == 'i' && (byte(3) == '\0' || byte(3) == ' ');
        if (uci) replies.push_back(Answer::Identification);
        if (byte(0) == 'i') replies.push_back(Answer::Ready);
        if (byte(0) == 'q') break;
        if (byte(0) == 'g' && byte(1) == 'o') replies.push_back(Answer::BestMove);
        start = end + 1;
    }
    return replies;
}

bool IsBestMove(const std::string& line) {
    if (line.size() != 13 && line.size() != 14) return false;
    if (line.compare(0, 9, "bestmove ") != 0) return false;
    for (std::size_t i = 0; i < 2; ++i) {
        const char file = line[9 + 2 * i], rank = line[10 + 2 * i];
        if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return false;
    }
    return line.size() == 13 || line[13] == 'q';
}

int SquareOf(char file, char rank) {
    return (rank - '1') * 16 + (file - 'a');
}

void CheckReplies(const std::string& out, const std::vector<Answer>& expected) {
    std::size_t at   = 0;
    std::size_t goAt = 0;
    for (const Answer reply : expected) {
        const char* fixed = reply == Answer::Identification ? "id name Ostrel\nid author Vandrik\nuciok\n"
                            : reply == Answer::Ready        ? "readyok\n"
                                                            : nullptr;
        if (fixed) {
            if (out.compare(at, std::strlen(fixed), fixed) != 0) Finding("wrong reply", out);
            at += std::strlen(fixed);
            continue;
        }
        const std::size_t end = out.find('\n', at);
        if (end == std::string::npos || !IsBestMove(out.substr(at, end - at))) Finding("malformed bestmove", out);
        if (goAt < LegalAtGo.size() && !LegalAtGo[goAt].empty()) {
            const int move = SquareOf(out[at + 9], out[at + 10]) * 128 + SquareOf(out[at + 11], out[at + 12]);
            const std::vector<int>& legal = LegalAtGo[goAt];
            if (std::find(legal.begin(), legal.end(), move) == legal.end()) Finding("illegal bestmove", out);
        }
        ++goAt;
        at = end + 1;
    }
    if (at != out.size()) Finding("unexpected output", out);
}

// Runs one input from the process-start state and returns everything the loop wrote.
std::string RunOnce(const std::uint8_t* data, std::size_t size) {
    RestoreProcessStart();
    static std::uint8_t empty[1];
    std::FILE* in     = fmemopen(size ? const_cast<std::uint8_t*>(data) : empty, size, "r");
    char* buffer      = nullptr;
    std::size_t bytes = 0;
    std::FILE* out    = open_memstream(&buffer, &bytes);
    if (!in || !out) Finding("harness could not open its streams", "");
    const int status = RunCommandLoop(in, out);
    std::fclose(in);
    std::fclose(out);
    std::string text(buffer, bytes);
    std::free(buffer);
    if (status != 0) Finding("exit status " + std::to_string(status), text);
    return text;
}

std::FILE* Capture(int fd) {
    std::FILE* file = std::tmpfile();
    if (!file || dup2(fileno(file), fd) < 0) Finding("harness could not capture a descriptor", "");
    return file;
}

void CheckStray(std::FILE* stream, std::FILE* capture, const char* name) {
    std::fflush(stream);
    struct stat info {};
    if (fstat(fileno(capture), &info) == 0 && info.st_size > 0) Finding(std::string("wrote to ") + name, "");
}

}  // namespace

// The link sends go's call of RootSearch here (see the top of this file).
extern "C" Reply __real__Z10RootSearchv();
extern "C" Reply __wrap__Z10RootSearchv() {
    ++WrappedSearches;
    std::vector<int>& legal = LegalAtGo.emplace_back();
    WalkLegalMoves(LastEpSquare, LastCastleFrom, [&](const Move& move) {
        if (!TakesKing(move, LastCastleFrom, LastCastleThrough)) legal.push_back(move.origin * 128 + move.target);
        return false;
    });
    const int budget = NodeBudget;
    if (NodeBudget > FUZZ_NODE_CAP) NodeBudget = FUZZ_NODE_CAP;
    const Reply reply = __real__Z10RootSearchv();
    NodeBudget        = budget;
    return reply;
}

// libFuzzer and the sanitizers are told to report through their own copy of standard error
// (-close_fd_mask=3), which leaves descriptors 1 and 2 to the harness to watch.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    ReportFd = dup(2);
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    static char mask[] = "-close_fd_mask=3";
    args.push_back(mask);
    args.push_back(nullptr);
    *argv = args.data();
    *argc = static_cast<int>(args.size()) - 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!StrayOut) {
        StrayOut   = Capture(1);
        StrayError = Capture(2);
    }
    LegalAtGo.clear();
    const std::vector<Answer> expected = ExpectedReplies(data, size);
    WrappedSearches                    = 0;
    const std::string first            = RunOnce(data, size);
    const int searches                 = WrappedSearches;
    CheckReplies(first, expected);
    int goLines = 0;
    for (const Answer reply : expected) goLines += reply == Answer::BestMove;
    if (searches != goLines) Finding("the budget wrapper did not see every search", first);
    if (RunOnce(data, size) != first) Finding("a second run answered differently", first);
    CheckStray(stdout, StrayOut, "standard output");
    CheckStray(stderr, StrayError, "standard error");
    return 0;
}
