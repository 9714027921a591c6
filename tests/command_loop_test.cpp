// The command loop as a GUI sees it: lines in, exact bytes and exit status out.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

#include "support/engine_process.h"

namespace {

const std::string UCI_REPLY = "id name Ostrel\nid author Vandrik\nuciok\n";

// The name also becomes the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct Transcript {
    const char* name;
    std::string input;
    std::string output;
};

// GoogleTest finds this by argument lookup and prints the name where it would otherwise dump the
// object's bytes.
void PrintTo(const Transcript& t, std::ostream* os) {
    *os << t.name;
}

class CommandLoop : public testing::TestWithParam<Transcript> {};

// Each transcript gets a process of its own, so no position carries over from one case to the
// next. Exit status 0 is expected whether the input ends in quit or just ends.
TEST_P(CommandLoop, AnswersExactly) {
    const Transcript& t     = GetParam();
    const ProcessResult run = RunProgram(OSTREL_PATH, t.input);
    EXPECT_EQ(run.out, t.output);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

// 24 + 20000 + 7 = 20031 characters, more than twice the 9999 that are kept; the single readyok
// expected answers the line after it.
const std::string LONG_LINE = "position startpos moves " + std::string(20000, 'x') + "isready";

// A go line of exactly `length` characters that ends in `clock`. From the start, 50 ms of clock give
// b1c3, 500 give d2d4 and 5000 give b1c3 again, so a cut one character early or late shows.
std::string GoLineOfLength(std::size_t length, const std::string& clock) {
    // The length counts the go line alone, without its newline, and must be at least 2 +
    // clock.size(), or the unsigned count of spaces wraps. At 10000 with "wtime 5000" there are
    // 9988 spaces, and losing the last character leaves "wtime 500", hence d2d4.
    return "position startpos\ngo" + std::string(length - 2 - clock.size(), ' ') + clock + "\n";
}

// An unknown command is passed over in silence, so several cases add isready to show that the loop
// still runs; after "quit now" the same line must stay unanswered.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLoop,
    testing::Values(Transcript{"Uci", "uci\nquit\n", UCI_REPLY}, Transcript{"UciWithWords", "uci x\n", UCI_REPLY},
                    Transcript{"UciNewGameIsSilent", "ucinewgame\n", ""},
                    Transcript{"InfoIsReady", "info\n", "readyok\n"}, Transcript{"IsReady", "isready\n", "readyok\n"},
                    Transcript{"LeadingSpaceMatchesNothing", " isready\n", ""},
                    Transcript{"QuitWithWords", "quit now\nisready\n", ""},
                    Transcript{"QuitIsCaseSensitive", "Quit\nisready\n", "readyok\n"},
                    Transcript{"StopIsIgnored", "stop\nsetoption name x value y\ndebug on\n", ""},
                    Transcript{"EmptyLine", "\n\nisready\n", "readyok\n"},
                    Transcript{"TabIsNotASeparator", "uci\tx\nisready\n", "readyok\n"},
                    Transcript{"EndOfInputWithoutQuit", "isready\n", "readyok\n"},
                    Transcript{"LastLineWithoutNewline", "isready", "readyok\n"}, Transcript{"NothingAtAll", "", ""},
                    Transcript{"OverlongLineRestIsNotANewLine", LONG_LINE + "\nisready\n", "readyok\n"},
                    Transcript{"LineOf9999CharactersIsReadWhole", GoLineOfLength(9999, "wtime 500"), "bestmove d2d4\n"},
                    Transcript{"LineOf10000CharactersLosesItsLast", GoLineOfLength(10000, "wtime 5000"),
                               "bestmove d2d4\n"},
                    Transcript{"CarriageReturnsAreDropped", "uci\r\nisready\r\n", UCI_REPLY + "readyok\n"},
                    Transcript{"GoneIsAGoCommand", "position startpos\ngone wtime 2\n", "bestmove b1c3\n"}),
    [](const testing::TestParamInfo<Transcript>& info) { return info.param.name; });

}  // namespace
