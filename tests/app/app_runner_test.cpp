// The command line as a person types it: every line that cannot be done ends at once with
// exit code 2 and a message that names what is wrong; good lines still run.
#include <gmock/gmock.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "support/run_process.h"
#include "support/temp_dir.h"

namespace {

// Runs the real program as a separate process, so the exit code and the printed text are what a
// shell would see. Files that a line reads or writes lie in a temporary folder made for each test.
class CommandLine : public ::testing::Test {
  protected:
    void SetUp() override {
        // With an empty path the names below would become relative and the files would land in the
        // working directory.
        ASSERT_FALSE(tmp.path().empty());
        // A small valid script with a single probe. Bad lines name it as an output file, and a
        // good line runs it and reads back the result.
        std::ofstream(tmp / "script.json") << R"({"scene": "LifecycleSample", "steps": [
            {"frame": 2, "probe": "time.frameCount"}]})";
        std::filesystem::create_directory(tmp / "locked");
        // The owner can list and enter the folder but cannot create anything in it. This differs
        // from the read-only file below, where the target itself exists and refuses writing.
        chmod((tmp / "locked").c_str(), 0500);
        std::ofstream(tmp / "readonly.png") << "x";
        chmod((tmp / "readonly.png").c_str(), 0400);
    }
    /// The game with `args` (words "$T" stand for the temporary folder), headless unless
    /// it asks for a screenshot; killed after 60 s so a line that runs for ever fails.
    test::ProcessResult run(std::vector<std::string> args) {
        // The program's own path comes first, as in any argument list. The build supplies it as a
        // macro.
        std::vector<std::string> all{FLIPDRIVE_BINARY};
        for (auto& a : args) {
            // Replaces the first "$T" in a word, so "$T/shot.png" becomes a full path. The
            // arguments were passed by value, so the table keeps its "$T" for the messages.
            if (auto at = a.find("$T"); at != std::string::npos)
                a.replace(at, 2, tmp.path().string());
            all.push_back(a);
        }
        // The data folder is moved into the temporary one, so saved games and settings of the
        // person running the tests are not touched.
        return test::runProcessCaptured(all, {"FLIPDRIVE_DATA_DIR=" + (tmp / "data").string()},
                                        60);
    }
    test::TempDir tmp;
};

// `message` is a part of the expected output and not the whole of it, so limits such as the
// highest frame count need not be repeated here.
struct BadLine {
    std::vector<std::string> args;
    const char* message;
};

TEST_F(CommandLine, BadLinesExitNonzeroWithAMessage) {
    // Permission bits do not hold root back, so the two unwritable targets can be tested just for
    // other users.
    const bool root = geteuid() == 0;  // root writes through permissions
    // Many lines carry "--frames 1", so one that is wrongly accepted ends quickly. The number
    // cases cover what common parsers let through: a leading space, 0x10, 1.5, and
    // 99999999999999999999, which does not fit in 64 bits. "$T/./script.json" is the script
    // spelled differently, so comparing the two texts would not be enough to recognise it.
    const BadLine lines[] = {
        {{"--headless", "--frames", "-1"}, "--frames takes a whole number from 0 to"},
        {{"--headless", "--frames", "1e30"}, "--frames takes a whole number"},
        {{"--headless", "--frames", "99999999999999999999"}, "--frames takes a whole number"},
        {{"--headless", "--frames", "1.5"}, "not \"1.5\""},
        {{"--headless", "--frames", "0x10"}, "--frames takes a whole number"},
        {{"--headless", "--frames", " 5"}, "--frames takes a whole number"},
        {{"--headless", "--frames", "1", "--seed", "1.5"}, "--seed takes a whole number"},
        {{"--headless", "--frames", "1", "--seed", "1e30"}, "--seed takes a whole number"},
        {{"--headless", "--frames", "1", "--seed", "-3"}, "--seed takes a whole number"},
        {{"--headless", "--frames", "1", "--dt", "nan"}, "--dt takes a number"},
        {{"--headless", "--frames", "1", "--dt", "0"}, "--dt takes a number"},
        {{"--headless", "--frames", "1", "--width", "1e30"}, "--width takes a whole number"},
        {{"--headless", "--frames", "1", "--car", "1.5"}, "--car"},
        {{"--scene", "--headless", "--frames", "1"}, "--scene needs a value NAME, not the option --headless"},
        {{"--headless", "--frames", "1", "--scene", ""}, "--scene needs a value NAME, not an empty text"},
        {{"--headless", "--frames", "1", "--data-dir", ""}, "--data-dir needs a value DIR, not an empty text"},
        {{"--headless", "--frames", "1", "--scene="}, "not an empty text"},
        {{"--headless", "--frames", "1", "--safe-area", "nan,0,10,10"}, "--safe-area takes"},
        {{"--headless", "--frames", "1", "--safe-area", "0,0,1e300,10"}, "--safe-area takes"},
        {{"--headless", "--frames", "1", "--quality", "Ultra"}, "--quality takes"},
        {{"--headless", "--frames", "1", "--width", "0"}, "--width takes a whole number"},
        {{"--headless", "--frames", "1", "--car", "9"}, "--car takes a car number from 0 to"},
        {{"--headless", "--frames", "1", "--scene", "LevelSample", "--level", "1.5"},
         "--level takes a whole number from 0 to 10000, not \"1.5\""},
        {{"--headless", "--screenshot", "$T/shot.png", "--frames", "2"}, "--screenshot needs a window"},
        {{"--headless", "--script", "$T/script.json", "--probe-out", "$T/script.json"},
         "--probe-out names the --script file itself"},
        {{"--headless", "--script", "$T/script.json", "--record", "$T/./script.json"},
         "--record names the --script file itself"},
        {{"--headless", "--script", "$T/script.json", "--probe-out", "$T/missing/p.jsonl"},
         "--probe-out: the folder"},
        {{"--screenshot", "$T/missing/shot.png", "--frames", "2"}, "--screenshot: the folder"},
        {{"--screenshot", "$T/shot.png", "--frames", "0"}, "--screenshot needs at least one frame"},
        {{"--screenshot", "$T", "--frames", "2"}, "is a folder"},
        {{"--export-audio", "$T/missing/sounds"}, "cannot be created"},
    };
    for (const BadLine& line : lines) {
        const std::string shown = ::testing::PrintToString(line.args);
        const test::ProcessResult r = run(line.args);
        // Checked apart from the exit code, so a line that was accepted and kept running can be
        // told from one that ended with the wrong code.
        EXPECT_FALSE(r.timedOut) << shown << " ran on instead of being refused";
        // A negative code is reported as a crash. Demanding exactly 2 also keeps an ordinary
        // failure from passing as a refusal.
        EXPECT_EQ(r.code, 2) << shown << (r.code < 0 ? " crashed" : "");
        EXPECT_THAT(r.output, ::testing::HasSubstr(line.message)) << shown;
    }
    // Several lines above name a path below this folder. Refusing them must not create it on the
    // way.
    EXPECT_FALSE(std::filesystem::exists(tmp / "missing")) << "nothing made a missing folder";
    if (!root) {
        const BadLine unwritable[] = {
            {{"--screenshot", "$T/readonly.png", "--frames", "2"}, "cannot be written"},
            {{"--screenshot", "$T/locked/shot.png", "--frames", "2"}, "cannot be written"},
        };
        // These paths look fine and their folders exist, so the refusal has to come from trying
        // the target and not from reading the text.
        for (const BadLine& line : unwritable) {
            const test::ProcessResult r = run(line.args);
            EXPECT_EQ(r.code, 2) << ::testing::PrintToString(line.args);
            EXPECT_THAT(r.output, ::testing::HasSubstr(line.message));
        }
    }
    // Two lines above named the script as their output. Opening it for writing would have emptied
    // it before the refusal, so its first ten characters are compared.
    std::ifstream script(tmp / "script.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(script), {}).substr(0, 10),
              R"({"scene": )")
        << "the script is untouched";
}

TEST_F(CommandLine, GoodLinesRun) {
    // Each line takes a form close to a refused one: the largest signed 64-bit seed, a value
    // joined with "=", a quality name with a space in one argument, and a safe area of four
    // ordinary numbers.
    const std::vector<std::string> lines[] = {
        {"--headless", "--frames", "3", "--seed", "9223372036854775807"},
        {"--headless", "--frames=3", "--dt", "0.02", "--quality", "very low"},
        {"--headless", "--frames", "3", "--safe-area", "10,20,1200,700"},
        {"--headless", "--script", "$T/script.json", "--probe-out", "$T/probes.jsonl"},
    };
    for (const auto& line : lines) {
        const test::ProcessResult r = run(line);
        // The program's output is added to the message, because the exit code alone would not say
        // which option was refused.
        EXPECT_EQ(r.code, 0) << ::testing::PrintToString(line) << "\n" << r.output;
    }
    // Written by the last of the lines above. If the file is missing, `first` stays empty and the
    // check fails.
    std::ifstream probes(tmp / "probes.jsonl");
    std::string first;
    std::getline(probes, first);
    // The script's step for frame 2 reads time.frameCount as 3, so this also pins down when in a
    // frame a probe is taken.
    EXPECT_THAT(first, ::testing::HasSubstr(R"("value":3)"));
}

}  // namespace
