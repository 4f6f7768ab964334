#pragma once
// Running the game binary from a test: a program on PATH, started without a shell, in a
// process group of its own that is killed when it outlives its time limit.
#include <string>
#include <vector>

namespace test {

bool onPath(const char* tool);

struct ProcessResult {
    int code = -1;       ///< exit code; -1 when it could not start, was killed or crashed
    bool timedOut = false;
    std::string output;  ///< stdout and stderr together (when captured)
};

/// Runs `args` (args[0] looked up on PATH) with extra "NAME=value" environment entries.
/// After `limitSeconds` the process group is killed, so a hang fails instead of stalling.
ProcessResult runProcessCaptured(const std::vector<std::string>& args,
                                 const std::vector<std::string>& extraEnv = {},
                                 double limitSeconds = 120);
/// The same without capturing the output; its exit code, or -1.
int runProcess(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {},
               double limitSeconds = 120);

/// The environment of a windowed run under Xvfb: Mesa's software renderer, and no leak
/// report at exit under the sanitizers — the GL driver leaks from a library it has already
/// unloaded, which no suppression can name. Our own code's leaks are checked headless.
std::vector<std::string> windowedEnv();

}  // namespace test
