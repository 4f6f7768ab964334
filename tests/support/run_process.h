#pragma once
// Running the game binary from a test: a program on PATH, started without a shell.
#include <string>
#include <vector>

namespace test {

bool onPath(const char* tool);
/// Runs `args` (args[0] looked up on PATH) with extra "NAME=value" environment entries;
/// its exit code, or -1 when it could not start or did not exit normally.
int runProcess(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {});

/// The environment of a windowed run under Xvfb: Mesa's software renderer, and no leak
/// report at exit under the sanitizers — the GL driver leaks from a library it has already
/// unloaded, which no suppression can name. Our own code's leaks are checked headless.
std::vector<std::string> windowedEnv();

}  // namespace test
