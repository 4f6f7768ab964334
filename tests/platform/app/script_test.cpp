// Scripted runs through the flipdrive program itself (in-process): input steps, calls,
// field sets, probes, recordings replayed to the same state, and the errors of bad scripts.
#include <gmock/gmock.h>

#include <sys/stat.h>

#include <fstream>

#include "app/app_runner.h"
#include "platform/app/script.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/data/resources.h"
#include "platform/input/input.h"

namespace demo {

// Integrates the throttle into a speed and a position, counts fingers, and offers one
// operation per argument kind.
class Drone : public eng::Component {
  public:
    // Kept from frame to frame: a set step that overwrites it gives onFrame a new starting value,
    // and throttle and brake carry on from there.
    float speed = 0;
    // Like scale, label, flag and picked, this is never written by onFrame, so a probe of it shows
    // just what the scripted calls and sets have done.
    int hits = 0;
    float scale = 1;
    std::string label;
    bool flag = false;
    std::string picked;
    // Overwritten with the current count in every frame, so it falls back to 0 once the touches
    // end, while clicks below only adds up.
    int fingers = 0;
    int clicks = 0;
    float mouseX = 0;
    bool wHeld = false;

    // The speed is brought up to date before the move, so the position already uses this frame's
    // throttle and brake. Every value here depends on the input and the frame length alone, which
    // is what lets a recorded run be replayed exactly.
    void onFrame() override {
        const float dt = engine().time().deltaTime();
        // Full throttle adds 10 units per second in each second: 60 frames of 1/60 s take the
        // speed from 0 to 10.
        speed += eng::Input::getAxis("Vertical") * 10 * dt;
        // The brake takes a tenth per frame, whatever the frame's length, so the same braking time
        // costs more speed when the frames are shorter.
        if (eng::Input::getButton("Handbrake")) speed *= 0.9f;
        transform().translate({eng::Input::getAxis("Horizontal") * dt, 0, speed * dt}, true);
        fingers = eng::Input::touchCount();
        if (eng::Input::getMouseButtonDown(0)) ++clicks;
        mouseX = eng::Input::mousePosition().x;
        wHeld = eng::Input::getKey(eng::Key::W);
    }
    void Hit() { ++hits; }
    void Add(int n) { hits += n; }
    void Scale(float f) { scale = f; }
    void Name(const std::string& s) { label = s; }
    void Flag(bool b) { flag = b; }
    // Keeps the name rather than the pointer, so the result can be probed as text in a later
    // frame; a null object is recorded as the text "null".
    void Pick(eng::GameObject* g) { picked = g ? g->name() : "null"; }
};
// Scripts address the members by the names in these two lists, as in Player/Drone.speed, so
// renaming one also means changing the JSON steps that use it.
REFLECT_FIELDS(Drone, speed, hits, scale, label, flag, picked, fingers, clicks, mouseX, wHeld)
REFLECT_METHODS(Drone, Hit, Add, Scale, Name, Flag, Pick)

}  // namespace demo

namespace {

// Runs the flipdrive program in-process in a temporary folder and reads its probe files.
class ScriptRun : public ::testing::Test {
  protected:
    // mkdtemp writes the unique suffix into its argument, so the template has to be a writable
    // array and not a string literal. Each test gets its own folder, and fixed names such as
    // out.jsonl cannot collide between tests.
    void SetUp() override {
        char tmpl[] = "/tmp/flipdrive-script-XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    // The overload with an error code does not throw, so a failed removal cannot turn a finished
    // test into an error.
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string path(const std::string& name) { return (dir_ / name).string(); }
    std::string write(const std::string& name, const std::string& text) {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is handed to a run. The text is written by its length, zero bytes
        // included.
        std::ofstream(dir_ / name) << text;
        return path(name);
    }
    // Returns the program's exit code. Runs within one test share the same data folder, so a
    // second run finds there whatever the first one stored.
    int run(std::vector<std::string> args) {
        std::vector<std::string> all{"flipdrive", "--headless", "--data-dir", path("data")};
        all.insert(all.end(), args.begin(), args.end());
        // These pointers refer to the strings in all, so the list must be complete before the
        // first one is taken: adding to it later could move the strings and leave the pointers
        // dangling.
        std::vector<const char*> argv;
        for (auto& a : all)
            argv.push_back(a.c_str());
        return app::run(int(argv.size()), argv.data());
    }
    // Reads one JSON value per line and keeps the order of the file, which the tests that look at
    // the first or last entry rely on. A file that does not exist gives an empty list.
    std::vector<eng::Json> probes(const std::string& file) {
        std::vector<eng::Json> out;
        std::ifstream in(dir_ / file);
        for (std::string line; std::getline(in, line);)
            out.push_back(eng::Json::parse(line));
        return out;
    }
    // Returns the first entry that matches both path and frame. A missing probe is reported as a
    // failure and yields null without stopping the test, so a check that expects null still cannot
    // pass on a probe that was never written.
    eng::Json valueOf(const std::vector<eng::Json>& ps, const std::string& probe, uint64_t frame) {
        for (auto& p : ps)
            if (p["path"] == probe && p["frame"] == frame) return p["value"];
        ADD_FAILURE() << "no probe " << probe << " at frame " << frame;
        return {};
    }
    std::filesystem::path dir_;
};

// Runs scripts against a small asset folder of its own. The resource root is shared by the whole
// process, and the program runs inside the test process, so the root is replaced before each test
// and put back after it.
class Scripts : public ScriptRun {
  protected:
    void SetUp() override {
        ScriptRun::SetUp();
        // The base class must have made dir_ by now, and the folders must exist before the files
        // below are written, as neither copy_file nor ofstream creates parent folders. The
        // bindings are copied while the root still points at the original assets.
        std::filesystem::create_directories(dir_ / "assets" / "scenes");
        // The real bindings, with a scene of our own.
        std::filesystem::copy_file(eng::Resources::root() / "input.json",
                                   dir_ / "assets" / "input.json");
        // Marker has no components, so nothing here moves it: it serves as a fixed position to
        // probe and as an object to pass to Pick.
        std::ofstream(dir_ / "assets" / "scenes" / "Field.json") << R"({"objects": [
            {"name": "Player", "components": [{"type": "Drone"}]},
            {"name": "Marker", "position": [1, 2, 3]}]})";
        std::ofstream(dir_ / "assets" / "scenes" / "build.json") << R"(["Field"])";
        saved_ = eng::Resources::root();
        eng::Resources::setRoot(dir_ / "assets");
    }
    // The root is restored first, so that it does not point into the folder the base class is
    // about to delete.
    void TearDown() override {
        eng::Resources::setRoot(saved_);
        ScriptRun::TearDown();
    }
    std::filesystem::path saved_;
};

// Covers the ways to name a probe: an object's component, a component type after an @, an object's
// position and the engine's time, each at one frame or over a range.
TEST_F(Scripts, InputStepsDriveTheRunAndProbesReadIt) {
    const auto script = write("drive.json", R"({"scene": "Field", "steps": [
        {"frame": 0, "axis": "Vertical", "value": 1},
        {"frame": 59, "probe": "Player/Drone.speed"},
        {"frame": 60, "axis": "Vertical", "value": 0},
        {"frame": 60, "button": "Handbrake", "down": true},
        {"frame": 80, "probe": "@Drone.speed"},
        {"frame": 80, "probe": "Player.position"},
        {"frame": 80, "probe": "Marker.position"},
        {"frame": 80, "probe": "time.fixedDeltaTime"},
        {"from": 0, "to": 40, "every": 20, "probe": "time.frameCount"}]})");
    eng::log::LogCapture quiet;
    ASSERT_EQ(run({"--script", script, "--probe-out", (dir_ / "out.jsonl").string()}), 0);
    const auto ps = probes("out.jsonl");
    // One second (frames 0 to 59) of a raw axis value of 1, which is not eased: speed 10.
    const float v = valueOf(ps, "Player/Drone.speed", 59).get<float>();
    EXPECT_NEAR(v, 10.0f, 1e-3f);
    // The brake acts in frames 60 to 80, which is 21 times: 0.9 to the power of 21 is about 0.11,
    // so some 1.1 of the speed of 10 is left.
    EXPECT_LT(valueOf(ps, "@Drone.speed", 80).get<float>(), v * 0.5f)
        << "the handbrake bled the speed";
    // The first second covers about 5.1 units and the braking about 1.3 more, so 3 leaves plenty
    // of room.
    EXPECT_GT(valueOf(ps, "Player.position", 80)[2].get<float>(), 3.0f);
    EXPECT_EQ(valueOf(ps, "Marker.position", 80), eng::Json::array({1, 2, 3}));
    EXPECT_FLOAT_EQ(valueOf(ps, "time.fixedDeltaTime", 80).get<float>(), 0.02f);
    EXPECT_EQ(valueOf(ps, "time.frameCount", 40), 41) << "probes read the end of their frame";
    // Five single probes, plus three from the range, which includes both of its ends: frames 0, 20
    // and 40.
    EXPECT_EQ(ps.size(), 8u);
}

TEST_F(Scripts, SetFieldsAndCallOperationsWithEachArgumentKind) {
    const auto script = write("calls.json", R"({"scene": "Field", "steps": [
        {"frame": 1, "set": "Player/Drone.speed", "value": 5},
        {"frame": 1, "probe": "Player/Drone.speed"},
        {"frame": 2, "call": "Player/Drone.Hit"},
        {"frame": 2, "call": "Player/Drone.Add", "arg": 4},
        {"frame": 2, "call": "Player/Drone.Scale", "arg": 0.5},
        {"frame": 2, "call": "Player/Drone.Name", "arg": "zed"},
        {"frame": 2, "call": "Player/Drone.Flag", "arg": true},
        {"frame": 2, "call": "Player/Drone.Pick", "arg": "#Marker"},
        {"frame": 3, "probe": "Player/Drone.hits"},
        {"frame": 3, "probe": "Player/Drone.scale"},
        {"frame": 3, "probe": "Player/Drone.label"},
        {"frame": 3, "probe": "Player/Drone.flag"},
        {"frame": 3, "probe": "Player/Drone.picked"}]})");
    eng::log::LogCapture quiet;
    ASSERT_EQ(run({"--script", script, "--probe-out", (dir_ / "out.jsonl").string()}), 0);
    const auto ps = probes("out.jsonl");
    EXPECT_NEAR(valueOf(ps, "Player/Drone.speed", 1).get<float>(), 5.0f, 1e-4f);
    // Hit adds 1 and Add adds 4 to a counter that starts at 0, so 5 shows that both ran, once
    // each.
    EXPECT_EQ(valueOf(ps, "Player/Drone.hits", 3), 5);
    // 0.5 has an exact float form, so it comes back unchanged and can be compared without a
    // tolerance.
    EXPECT_EQ(valueOf(ps, "Player/Drone.scale", 3), 0.5);
    EXPECT_EQ(valueOf(ps, "Player/Drone.label", 3), "zed");
    EXPECT_EQ(valueOf(ps, "Player/Drone.flag", 3), true);
    // The argument "#Marker" arrived as the object itself: Pick read the name from it, without the
    // leading sign.
    EXPECT_EQ(valueOf(ps, "Player/Drone.picked", 3), "Marker");
}

TEST_F(Scripts, TouchStepsReachTheInputSystem) {
    const auto script = write("touch.json", R"({"scene": "Field", "steps": [
        {"frame": 1, "touch": 0, "phase": "began", "position": [100, 100]},
        {"frame": 1, "touch": 1, "phase": "began", "position": [900, 100]},
        {"frame": 2, "touch": 0, "phase": "moved", "position": [120, 110]},
        {"frame": 2, "probe": "Player/Drone.fingers"},
        {"frame": 3, "touch": 0, "phase": "ended"},
        {"frame": 3, "touch": 1, "phase": "ended"},
        {"frame": 5, "probe": "Player/Drone.fingers"}]})");
    eng::log::LogCapture quiet;
    ASSERT_EQ(run({"--script", script, "--touch", "--probe-out", (dir_ / "out.jsonl").string()}),
              0);
    const auto ps = probes("out.jsonl");
    // Only finger 0 has a step in frame 2; finger 1 still counts, because a touch lasts until its
    // ended step.
    EXPECT_EQ(valueOf(ps, "Player/Drone.fingers", 2), 2);
    EXPECT_EQ(valueOf(ps, "Player/Drone.fingers", 5), 0);
}

// The drone's speed and position are sums over the frame lengths, so the replay can only match if
// the recording carries the uneven times as well as the inputs.
TEST_F(Scripts, ARecordedRunReplaysToTheSameState) {
    // A drive made of uneven frames and mixed inputs, recorded...
    const auto drive =
        write("drive.json", R"({"scene": "Field", "frameTimes": [0.016, 0.017, 0.0161, 0.02, 0.033],
      "steps": [
        {"frame": 0, "key": "w", "down": true},
        {"frame": 30, "key": "d", "down": true},
        {"frame": 45, "button": "Handbrake", "down": true},
        {"frame": 50, "key": "w", "down": false},
        {"frame": 70, "touch": 0, "phase": "began", "position": [10, 20]},
        {"frame": 90, "probe": "state.hash"},
        {"frame": 90, "probe": "Player.position"}]})");
    eng::log::LogCapture quiet;
    const auto rec = (dir_ / "rec.json").string();
    ASSERT_EQ(
        run({"--script", drive, "--record", rec, "--probe-out", (dir_ / "first.jsonl").string()}),
        0);
    // ...and replayed from the recording alone, with a probe added at the same frame.
    auto recorded = eng::Json::parse(std::ifstream(rec));
    EXPECT_EQ(recorded["scene"], "Field");
    // The last step is at frame 90 and frames count from 0, so 91 frames were run.
    EXPECT_EQ(recorded["frames"], 91);
    // A recording has the same form as a script, so the probes are simply added to its steps.
    recorded["steps"].push_back({{"frame", 90}, {"probe", "state.hash"}});
    recorded["steps"].push_back({{"frame", 90}, {"probe", "Player.position"}});
    std::ofstream(dir_ / "replay.json") << recorded.dump();
    ASSERT_EQ(run({"--script", (dir_ / "replay.json").string(), "--probe-out",
                   (dir_ / "second.jsonl").string()}),
              0);
    const auto a = probes("first.jsonl"), b = probes("second.jsonl");
    EXPECT_EQ(valueOf(a, "state.hash", 90), valueOf(b, "state.hash", 90));
    EXPECT_EQ(valueOf(a, "Player.position", 90), valueOf(b, "Player.position", 90));
    // Equal results would also come from two runs in which nothing moved; this rules that out.
    EXPECT_GT(valueOf(a, "Player.position", 90)[2].get<float>(), 1.0f)
        << "the drive went somewhere";
}

TEST_F(Scripts, BadStepsAreErrorLinesNamingTheStepAndLineAndTheRunGoesOn) {
    // The first step stands on the second line of the text, so step n is reported at line n + 2.
    // Keep one step per line, or the expected numbers below no longer fit.
    const auto script =
        write("bad.json",
              "{\"scene\": \"Field\", \"steps\": [\n"
              "  {\"frame\": 1, \"wiggle\": true},\n"
              "  {\"frame\": 1, \"axis\": \"Vertical\", \"value\": \"full\"},\n"
              "  {\"frame\": 2, \"probe\": \"Nobody/Drone.speed\"},\n"
              "  {\"frame\": 2, \"set\": \"Player/Drone.speed\", \"value\": \"fast\"},\n"
              "  {\"frame\": 2, \"call\": \"Player/Drone.Explode\"},\n"
              "  42,\n"
              "  {\"axis\": \"Vertical\", \"value\": 1},\n"
              "  {\"frame\": 3, \"probe\": \"Player/Drone.hits\"}\n"
              "]}");
    eng::log::LogCapture capture;
    // Bad steps do not change the exit code, so the log is the only place where they show.
    ASSERT_EQ(run({"--script", script, "--probe-out", (dir_ / "out.jsonl").string()}), 0);
    EXPECT_TRUE(capture.contains("bad.json:2: step 0: unknown step"));
    EXPECT_TRUE(
        capture.contains("bad.json:3: step 1 (axis): needs \"axis\": name and \"value\": number"));
    EXPECT_TRUE(capture.contains("bad.json:4: step 2 (probe): no object Nobody"));
    EXPECT_TRUE(capture.contains("bad.json:5: step 3 (set)"));
    EXPECT_TRUE(capture.contains("bad.json:6: step 4 (call): Drone has no operation Explode"));
    // A step that is not an object keeps the lines of those after it right.
    EXPECT_TRUE(capture.contains("bad.json:7: step 5: a step must be an object"));
    EXPECT_TRUE(capture.contains("bad.json:8: step 6: a step needs \"frame\" or \"time\""));
    EXPECT_EQ(probes("out.jsonl").size(), 1u) << "the good probe after the bad steps still ran";
}

TEST_F(Scripts, MouseEventTimeLoadAndQuitSteps) {
    // The scene list in build.json still names only Field; the load step finds this scene by its
    // name all the same.
    std::ofstream(dir_ / "assets" / "scenes" / "Other.json") << R"({"objects": [{"name": "O"}]})";
    // The mouse step as the README writes it: a move and a press of button 0.
    const auto script = write("steps.json", R"({"scene": "Field", "steps": [
        {"frame": 2, "mouse": 1, "position": [640, 360], "button": 0, "down": true},
        {"frame": 2, "probe": "Player/Drone.clicks"},
        {"frame": 2, "probe": "Player/Drone.mouseX"},
        {"frame": 3, "mouse": 1, "button": 0, "down": false},
        {"frame": 4, "event": {"t": "KeyDown", "code": 26}},
        {"frame": 4, "probe": "Player/Drone.wHeld"},
        {"time": 0.5, "set": "Player/Drone.label", "value": "late"},
        {"time": 0.5, "probe": "Player/Drone.label"},
        {"frame": 40, "load": "Other"},
        {"frame": 41, "probe": "scene.name"},
        {"frame": 50, "quit": true},
        {"frame": 50, "probe": "time.frameCount"},
        {"frame": 60, "probe": "time.frameCount"}]})");
    eng::log::LogCapture capture;
    ASSERT_EQ(run({"--script", script, "--probe-out", path("out.jsonl")}), 0);
    // A step that is not understood only logs an error and the run still returns 0, so this count
    // is what shows that every step was accepted.
    EXPECT_EQ(capture.count(eng::log::Level::Error), 0);
    const auto ps = probes("out.jsonl");
    // The press is probed in the very frame it is given: input steps take effect before the
    // components' update, and probes read after it.
    EXPECT_EQ(valueOf(ps, "Player/Drone.clicks", 2), 1) << "the click reached the game";
    EXPECT_EQ(valueOf(ps, "Player/Drone.mouseX", 2), 640);
    EXPECT_EQ(valueOf(ps, "Player/Drone.wHeld", 4), true) << "a recorded key event";
    // Frame 30 is the first to start at 0.5 s (frames of 1/60 s).
    EXPECT_EQ(valueOf(ps, "Player/Drone.label", 30), "late");
    EXPECT_EQ(valueOf(ps, "scene.name", 41), "Other") << "the scene is replaced at the frame's end";
    EXPECT_EQ(valueOf(ps, "time.frameCount", 50), 51) << "the quit frame ends";
    // The probe at frame 60 is therefore never written, and the one from the quit frame is the
    // last line.
    EXPECT_EQ(ps.back()["frame"], 50) << "and nothing runs after it";
}

TEST_F(Scripts, ATimeOnlyScriptRunsUntilItsLastTimedStep) {
    const auto script = write("timed.json", R"({"scene": "Field", "steps": [
        {"time": 0.25, "probe": "time.frameCount"},
        {"time": 1.0, "probe": "time.frameCount"}]})");
    eng::log::LogCapture quiet;
    ASSERT_EQ(run({"--script", script, "--probe-out", path("out.jsonl")}), 0);
    const auto ps = probes("out.jsonl");
    // An assertion that stops the test, because the entries are read by index below.
    ASSERT_EQ(ps.size(), 2u) << "without --frames the run lasts until its timed steps";
    // With frames of 1/60 s, 0.25 s is the start of frame 15 and 1.0 s that of frame 60.
    EXPECT_EQ(ps[0]["frame"], 15);
    EXPECT_EQ(ps[1]["frame"], 60);
}

TEST_F(Scripts, StateHashFollowsPosesAndFieldsAndNothingElse) {
    // Nothing moves between frames 1 and 2; a field changes at 3, a pose at 4.
    const auto script = write("hash.json", R"({"scene": "Field", "steps": [
        {"frame": 1, "probe": "state.hash"},
        {"frame": 2, "probe": "state.hash"},
        {"frame": 3, "set": "Player/Drone.label", "value": "x"},
        {"frame": 3, "probe": "state.hash"},
        {"frame": 4, "set": "Player/Drone.speed", "value": 60},
        {"frame": 4, "probe": "state.hash"}]})");
    eng::log::LogCapture quiet;
    ASSERT_EQ(run({"--script", script, "--probe-out", path("out.jsonl")}), 0);
    const auto ps = probes("out.jsonl");
    const eng::Json h1 = valueOf(ps, "state.hash", 1), h2 = valueOf(ps, "state.hash", 2),
                    h3 = valueOf(ps, "state.hash", 3), h4 = valueOf(ps, "state.hash", 4);
    // The frame count and the time have moved on between the two probes, so this also shows that
    // neither goes into the hash.
    EXPECT_EQ(h1, h2) << "an unchanged state hashes alike in another frame";
    EXPECT_NE(h2, h3) << "a field changed";
    EXPECT_NE(h3, h4) << "the drone moved";
}

TEST_F(Scripts, SaveProbesReadDamagedFilesAsTextAndRefusePipes) {
    // Rows of what may stand in the data folder in place of a save file.
    std::filesystem::create_directories(dir_ / "data");
    // All of these files must be in place before the run starts, since the probes look them up by
    // name in its data folder.
    std::ofstream(dir_ / "data" / "Junk") << std::string("\xff\xfe\x80junk\xc3", 8);
    // The lists are never closed, so this is not a complete JSON value. At 60000 bytes it is still
    // returned as text, while the 120000 bytes of the next file are refused: the size limit lies
    // between the two.
    std::ofstream(dir_ / "data" / "Deep") << std::string(60000, '[');
    std::ofstream(dir_ / "data" / "Huge") << std::string(120000, '[');
    // Opening a pipe for reading normally blocks until something opens it for writing, and nothing
    // here does. The probe has to check the file type first, or the test would hang.
    ASSERT_EQ(mkfifo((dir_ / "data" / "Pipe").c_str(), 0600), 0);
    const auto script = write("stores.json", R"({"scene": "Field", "steps": [
        {"frame": 1, "probe": "save:Junk"},
        {"frame": 1, "probe": "save:Deep"},
        {"frame": 1, "probe": "save:Pipe"},
        {"frame": 1, "probe": "save:Huge"},
        {"frame": 1, "probe": "save:Missing"},
        {"frame": 2, "probe": "time.frameCount"}]})");
    eng::log::LogCapture capture;
    ASSERT_EQ(run({"--script", script, "--probe-out", path("out.jsonl")}), 0) << "the run went on";
    const auto ps = probes("out.jsonl");
    // Six probes were asked for; Junk, Deep, Missing and the frame count are the four that give a
    // line.
    ASSERT_EQ(ps.size(), 4u) << "the pipe and the huge file are error lines, not probes or hangs";
    EXPECT_TRUE(valueOf(ps, "save:Junk", 1).is_string()) << "bytes that are not UTF-8, replaced";
    EXPECT_EQ(valueOf(ps, "save:Deep", 1), std::string(60000, '[')) << "deep lists, as text";
    // A save that does not exist is a valid answer: the probe writes a line with the value null,
    // unlike the refused files, which write none.
    EXPECT_TRUE(valueOf(ps, "save:Missing", 1).is_null());
    EXPECT_EQ(valueOf(ps, "time.frameCount", 2), 3);
    EXPECT_TRUE(capture.contains("save file Pipe: not a regular file"));
    EXPECT_TRUE(capture.contains("save file Huge: far too large for a value"));
}

// One bad step is skipped, but a script that cannot be used as a whole makes the program return a
// nonzero code: no file, JSON cut short, steps that are not a list, or bytes that are not JSON.
TEST_F(Scripts, AnUnreadableScriptEndsTheRunBeforeItStarts) {
    eng::log::LogCapture quiet;
    EXPECT_NE(run({"--script", (dir_ / "missing.json").string()}), 0);
    EXPECT_NE(run({"--script", write("broken.json", "{\"steps\": [")}), 0);
    EXPECT_NE(run({"--script", write("odd.json", "{\"steps\": 4}")}), 0);
    // The length is given because the first byte is zero: built from the bare literal, the string
    // would be empty.
    EXPECT_NE(run({"--script", write("junk.json", std::string("\x00\xff\xfe", 3))}), 0);
}

// The same tool on the shipped TestTrack with the real car, physics and touch controls.
class TrackScripts : public ScriptRun {
  protected:
    // Records `drive`, replays the recording alone, and checks both runs end alike.
    void recordAndReplay(eng::Json drive, const std::vector<std::string>& options,
                         uint64_t lastFrame) {
        // The probes go into the last frame, which also makes the run last that long. The drive is
        // passed by value, so the caller's JSON is not changed.
        for (const char* p : {"state.hash", "Player.position", "Player/CarSystem.kph"})
            drive["steps"].push_back({{"frame", lastFrame}, {"probe", p}});
        std::ofstream(path("drive.json")) << drive.dump();
        // Both runs start from the same options; the replay differs only in its script, its output
        // file and in not recording.
        std::vector<std::string> first = options;
        for (auto& a : {std::string("--script"), path("drive.json"), std::string("--record"),
                        path("rec.json"), std::string("--probe-out"), path("first.jsonl")})
            first.push_back(a);
        // A failed assertion here leaves only this helper, not the test that called it, so the
        // caller's own checks still run afterwards.
        ASSERT_EQ(run(first), 0);
        auto rec = eng::Json::parse(std::ifstream(path("rec.json")));
        // Without any recorded steps the replay would have no inputs to reproduce.
        ASSERT_GT(rec["steps"].size(), 0u);
        EXPECT_EQ(rec["frames"], lastFrame + 1);
        for (const char* p : {"state.hash", "Player.position", "Player/CarSystem.kph"})
            rec["steps"].push_back({{"frame", lastFrame}, {"probe", p}});
        std::ofstream(path("replay.json")) << rec.dump();
        std::vector<std::string> second = options;
        for (auto& a : {std::string("--script"), path("replay.json"), std::string("--probe-out"),
                        path("second.jsonl")})
            second.push_back(a);
        ASSERT_EQ(run(second), 0);
        const auto a = probes("first.jsonl"), b = probes("second.jsonl");
        // Compared exactly, with no tolerance: the physics has to take the same path, not merely
        // end close by.
        for (const char* p : {"state.hash", "Player.position", "Player/CarSystem.kph"})
            EXPECT_EQ(valueOf(a, p, lastFrame), valueOf(b, p, lastFrame)) << p;
    }
};

TEST_F(TrackScripts, FullThrottleClimbsTheGearsAndTheStoresAreProbed) {
    std::ofstream(path("gears.json")) << R"({"scene": "TestTrack", "steps": [
        {"frame": 0, "axis": "Vertical", "value": 1},
        {"frame": 0, "probe": "Player/CarSystem.CurrentGear"},
        {"from": 60, "to": 480, "every": 60, "probe": "Player/CarSystem.CurrentGear"},
        {"frame": 480, "probe": "Player/CarSystem.kph"},
        {"frame": 480, "probe": "save:Difficulty"},
        {"frame": 480, "probe": "pref:NoSuchKey"}]})";
    eng::log::LogCapture quiet;
    ASSERT_EQ(run({"--script", path("gears.json"), "--probe-out", path("gears.jsonl")}), 0);
    const auto ps = probes("gears.jsonl");
    EXPECT_EQ(valueOf(ps, "Player/CarSystem.CurrentGear", 0), 0)
        << "neutral before the car has moved";
    EXPECT_EQ(valueOf(ps, "Player/CarSystem.CurrentGear", 60), 1);
    // Follows the highest gear so far. Staying in a gear between two probes is allowed, dropping
    // to a lower one is not; after the loop it holds the gear at frame 480.
    int last = 0;
    for (uint64_t f = 60; f <= 480; f += 60) {
        const int g = valueOf(ps, "Player/CarSystem.CurrentGear", f).get<int>();
        EXPECT_GE(g, last) << "gears only climb under full throttle";
        last = g;
    }
    // The car was in gear 1 at frame 60, so this asks for at least one shift up.
    EXPECT_GE(last, 2);
    EXPECT_GT(valueOf(ps, "Player/CarSystem.kph", 480).get<float>(), 40.0f);
    EXPECT_TRUE(valueOf(ps, "save:Difficulty", 480).is_null())
        << "a fresh install has no save file";
    EXPECT_TRUE(valueOf(ps, "pref:NoSuchKey", 480).is_null());
}

TEST_F(TrackScripts, AKeyboardDriveReplaysExactly) {
    eng::log::LogCapture quiet;
    // The last key is released at frame 200 and the run goes on to 220, so the comparison also
    // covers the car rolling on without input.
    recordAndReplay(
        eng::Json::parse(R"({"scene": "TestTrack", "frameTimes": [0.0166, 0.017, 0.0159, 0.021],
        "steps": [
        {"frame": 0, "key": "w", "down": true},
        {"frame": 90, "key": "d", "down": true},
        {"frame": 120, "key": "space", "down": true},
        {"frame": 135, "key": "space", "down": false},
        {"frame": 140, "key": "d", "down": false},
        {"frame": 150, "key": "w", "down": false},
        {"frame": 150, "key": "s", "down": true},
        {"frame": 200, "key": "s", "down": false}]})"),
        {}, 220);
}

TEST_F(TrackScripts, ATouchDriveReplaysExactly) {
    // 1920×1080 is the canvas's reference size, so the gas pedal is where the scene puts it:
    // bottom right, 150 px in and 190 px up.
    eng::log::LogCapture quiet;
    // Positions count from the bottom left: 1920 - 150 = 1770 across and 190 up. The later move of
    // 2 and 5 pixels keeps the finger on the pedal. Steps need not be listed in frame order, as
    // the probes at 150 and 149 show.
    recordAndReplay(eng::Json::parse(R"({"scene": "TestTrack", "steps": [
        {"frame": 2, "touch": 0, "phase": "began", "position": [1770, 190]},
        {"frame": 60, "tilt": [0.4, 0, -0.9]},
        {"frame": 90, "touch": 0, "phase": "moved", "position": [1772, 195]},
        {"frame": 120, "tilt": [-0.3, 0, -0.95]},
        {"frame": 150, "touch": 0, "phase": "ended"},
        {"frame": 150, "probe": "Player/CarSystem.Accelerate"},
        {"frame": 149, "probe": "Player/CarSystem.Accelerate"},
        {"frame": 149, "probe": "Player/CarSystem.kph"}]})"),
                    {"--touch", "--width", "1920", "--height", "1080"}, 200);
    // The helper leaves its output in the test's folder, so the first run's extra probes can be
    // read here.
    const auto a = probes("first.jsonl");
    EXPECT_EQ(valueOf(a, "Player/CarSystem.Accelerate", 149), true)
        << "the finger holds the gas pedal";
    // The finger lifts in frame 150 and the pedal is already released at the end of that same
    // frame.
    EXPECT_EQ(valueOf(a, "Player/CarSystem.Accelerate", 150), false);
    EXPECT_GT(valueOf(a, "Player/CarSystem.kph", 149).get<float>(), 10.0f);
}

}  // namespace
