/*
 * Starts a program for a test with posix_spawnp and polls it against a deadline. Both public
 * runners go through one helper, which builds the argument and environment arrays, spawns, waits
 * or kills, and only then reads the output back. The result starts out with code -1 and keeps it
 * unless the program exited by itself in time.
 */
#include "support/run_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace test {

bool onPath(const char* tool) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    const std::string p = path;
    // With PATH "/bin:" the second round starts at index 5, the length of the string, where substr
    // still gives an empty entry, which is skipped.
    for (size_t start = 0; start <= p.size();) {
        const size_t end = p.find(':', start);
        const std::string dir =
            p.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

namespace {

ProcessResult run(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                  double limitSeconds, bool capture) {
    ProcessResult result;
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    for (auto& e : extraEnv)
        env.push_back(e);
    // Pointers are taken only after env has stopped growing, since a later push_back could move
    // the strings and leave them dangling.
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    // The output goes to an unnamed temporary file (no name to collide with other runs).
    int outFd = -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (capture) {
        outFd = open("/tmp", O_TMPFILE | O_RDWR, 0600);
        if (outFd >= 0) {
            posix_spawn_file_actions_adddup2(&actions, outFd, 1);
            posix_spawn_file_actions_adddup2(&actions, outFd, 2);
        }
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group whose id is the child's own pid, which is what lets kill(-pid)
    // reach it.
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // posix_spawnp returns the error number itself, so any value but 0 means that there is no
    // child to wait for.
    if (spawned != 0) {
        if (outFd >= 0) close(outFd);
        return result;
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    int status = 0;
    for (;;) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0) return result;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(-pid, SIGKILL);  // the group we made for it: the program and its children
            // The killed child is still reaped, or it would stay behind as a zombie.
            waitpid(pid, &status, 0);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (outFd >= 0) {
        // The child wrote through a duplicate of this descriptor, which shares its file offset, so
        // reading without the rewind would begin at the end of the output.
        lseek(outFd, 0, SEEK_SET);
        char buf[4096];
        for (ssize_t n; (n = read(outFd, buf, sizeof buf)) > 0;)
            result.output.append(buf, size_t(n));
        close(outFd);
    }
    if (!result.timedOut && WIFEXITED(status)) result.code = WEXITSTATUS(status);
    return result;
}

}  // namespace

ProcessResult runProcessCaptured(const std::vector<std::string>& args,
                                 const std::vector<std::string>& extraEnv, double limitSeconds) {
    return run(args, extraEnv, limitSeconds, true);
}

int runProcess(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
               double limitSeconds) {
    return run(args, extraEnv, limitSeconds, false).code;
}

std::vector<std::string> windowedEnv() {
    return {"LIBGL_ALWAYS_SOFTWARE=1", "ASAN_OPTIONS=detect_leaks=0"};
}

}  // namespace test
