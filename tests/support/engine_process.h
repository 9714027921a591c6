// Runs a built program as a child process with given standard input, as a GUI would.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct ProcessResult {
    std::string out;  // everything written to standard output
    std::string err;  // everything written to standard error
    int status = -1;  // exit status, or 128 + signal number when killed by a signal
};

// Feeds `input` on standard input (then end of input) and waits for the program to end.
// `stackKiB`, when non-zero, limits the child's stack as `ulimit -s` would.
ProcessResult RunProgram(const std::string& path, const std::string& input, long stackKiB = 0);

// The same for a command and its arguments, such as an interpreter and its script; `command[0]` is
// the program's path.
ProcessResult RunCommand(const std::vector<std::string>& command, const std::string& input, long stackKiB = 0);

// A running program's peak resident memory (VmHWM) and its present anonymous memory (RssAnon:
// heap, stack, data), in KiB, from /proc; each left as given where the kernel does not say.
void ReadMemory(pid_t pid, long& peakKiB, long& anonKiB);
