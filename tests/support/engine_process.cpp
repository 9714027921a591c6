/*
 * Runs a program to its end with its standard streams tied to temporary files, and reads a live
 * process's memory figures from /proc. RunCommand writes the input file and forks; the child
 * redirects its streams and execs, while the parent waits, then reads the outputs back and deletes
 * the files. With files in place of pipes, a child that writes much before it reads cannot block
 * on the parent.
 */
#include "support/engine_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string TempPath(const char* tag) {
    char pattern[] = "/tmp/ostrel-test-XXXXXX";
    const int fd   = mkstemp(pattern);
    if (fd >= 0) close(fd);
    return std::string(pattern) + tag;
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

ProcessResult RunProgram(const std::string& path, const std::string& input, long stackKiB) {
    return RunCommand({path}, input, stackKiB);
}

ProcessResult RunCommand(const std::vector<std::string>& command, const std::string& input, long stackKiB) {
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const std::string base   = TempPath("");
    const std::string inPath = base + ".in", outPath = base + ".out", errPath = base + ".err";
    {
        // The inner scope closes the stream, so the input is flushed to disk before the child
        // opens it.
        std::ofstream in(inPath, std::ios::binary);
        in << input;
    }
    ProcessResult result;
    const pid_t child = fork();
    if (child == 0) {
        const int in  = open(inPath.c_str(), O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // _exit, unlike exit, leaves stdio buffers copied from the parent unflushed.
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (stackKiB > 0) {
            // Set before execv, as the limit carries over into the new program.
            rlimit limit{static_cast<rlim_t>(stackKiB) * 1024, static_cast<rlim_t>(stackKiB) * 1024};
            setrlimit(RLIMIT_STACK, &limit);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child) {
        // Death by SIGSEGV (11) gives 139.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    result.out = Slurp(outPath);
    result.err = Slurp(errPath);
    for (const std::string& file : {base, inPath, outPath, errPath}) std::remove(file.c_str());
    return result;
}

void ReadMemory(pid_t pid, long& peakKiB, long& anonKiB) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        // atol skips the padding and stops at the unit.
        if (line.compare(0, 6, "VmHWM:") == 0) peakKiB = std::atol(line.c_str() + 6);
        if (line.compare(0, 8, "RssAnon:") == 0) anonKiB = std::atol(line.c_str() + 8);
    }
}
