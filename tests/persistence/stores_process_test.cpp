// The stores across process boundaries: a new process reads what an old one wrote, and a
// process killed in the middle of its writes leaves only complete values behind.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "persistence/save_files.h"
#include "platform/storage/preference_store.h"
#include "support/engine_fixture.h"

namespace {

using eng::PreferenceStore;
using game::SaveFiles;

class StoresProcessTest : public test::EngineFixture {
  protected:
    std::filesystem::path prefsFile() const { return dataDir() / "prefs.sqlite"; }

    // The parent's store is closed first: an SQLite connection must not cross a fork.
    pid_t spawn(const std::function<int()>& body) {
        engine_.reset();
        const pid_t pid = fork();
        if (pid == 0) _exit(body());
        return pid;
    }
    static int exitCode(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(StoresProcessTest, ANewProcessReadsWhatTheOldOneWrote) {
    auto& prefs = *PreferenceStore::of(engine());
    prefs.setInt("Car", 3);
    prefs.setString("PlayerNameString", "Rosa");
    SaveFiles::saveFloat("Coins", 12.5f);
    SaveFiles::saveBool("LoadedLevelMainMenu", true);

    const pid_t reader = spawn([&] {
        PreferenceStore store(prefsFile());
        if (store.getInt("Car") != 3 || store.getString("PlayerNameString") != "Rosa") return 1;
        if (SaveFiles::loadFloat("Coins") != 12.5f || !SaveFiles::loadBool("LoadedLevelMainMenu"))
            return 2;
        store.setInt("Car", 4);
        store.setFloat("MusicVolume", -6.5f);
        SaveFiles::saveInt("Level", 9);
        return 0;
    });
    ASSERT_EQ(exitCode(reader), 0);

    restart();
    auto& again = *PreferenceStore::of(engine());
    EXPECT_EQ(again.getInt("Car"), 4);
    EXPECT_EQ(again.getFloat("MusicVolume"), -6.5f);
    EXPECT_EQ(again.getString("PlayerNameString"), "Rosa");
    EXPECT_EQ(SaveFiles::loadInt("Level"), 9);
}

std::string crashText(int i) {
    // Long enough to span several database pages.
    return std::string(1000 + (i * 37) % 5000, char('a' + i % 26)) + ":" + std::to_string(i);
}

TEST_F(StoresProcessTest, AKilledWriterLeavesOnlyCompleteValues) {
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> delayMicros(0, 5000);
    int previous = 0;      // the store's counter after the last round
    int lastReported = 0;  // the last step a writer finished
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t writer = spawn([&] {
            close(fds[0]);
            PreferenceStore store(prefsFile());
            for (int i = store.getInt("CrashCounter") + 1; i < 1'000'000; ++i) {
                // The counter goes last, so it names a step whose other writes are done and
                // the next writer redoes the step it was killed in.
                SaveFiles::saveFloat("CrashQuarter", float(i) * 0.25f);
                SaveFiles::saveInt("CrashCounter", i);
                store.setString("CrashText", crashText(i));
                store.setInt("CrashCounter", i);
                // Reported only once every write of the step has returned.
                if (write(fds[1], &i, sizeof i) != sizeof i) return 1;
            }
            return 0;
        });
        close(fds[1]);
        // The kill lands at a random moment after the writer's first step, however slowly
        // a loaded machine starts it.
        int value = 0;
        pollfd ready{fds[0], POLLIN, 0};
        const bool stepped = poll(&ready, 1, 20'000) == 1;
        if (stepped && read(fds[0], &value, sizeof value) == sizeof value) lastReported = value;
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
        while (read(fds[0], &value, sizeof value) == sizeof value)
            lastReported = value;
        close(fds[0]);
        ASSERT_TRUE(stepped) << "the writer made no step";

        eng::log::LogCapture capture;
        PreferenceStore store(prefsFile());
        EXPECT_TRUE(store.persistent());
        const int counter = store.getInt("CrashCounter");
        EXPECT_GE(counter, lastReported);  // every finished write survived the kill
        EXPECT_GE(counter, previous);
        // Complete values only: every entry and file reads (without a warning) as the
        // counter's step or the one after it.
        if (counter > 0) {
            const std::string text = store.getString("CrashText");
            EXPECT_TRUE(text == crashText(counter) || text == crashText(counter + 1))
                << text.substr(0, 10) << " … " << text.size();
            const int saved = SaveFiles::loadInt("CrashCounter", -1);
            EXPECT_TRUE(saved == counter || saved == counter + 1) << saved;
            const float quarters = SaveFiles::loadFloat("CrashQuarter", -1) * 4;
            EXPECT_TRUE(quarters == float(saved) || quarters == float(saved + 1)) << quarters;
        }
        EXPECT_EQ(capture.lines().size(), 0u);
        previous = counter;
        // The next start removes what the killed writer left of a half-done save.
        restart();
        const std::string leftover = "." + std::to_string(writer) + ".tmp";
        for (const auto& entry : std::filesystem::directory_iterator(dataDir())) {
            const std::string name = entry.path().filename().string();
            EXPECT_FALSE(name.size() > leftover.size() &&
                         name.compare(name.size() - leftover.size(), leftover.size(), leftover) == 0)
                << name << " survived the next start";
        }
    }
    EXPECT_GT(previous, 0);
}

}  // namespace
