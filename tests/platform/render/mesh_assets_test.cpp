// Meshes built from their descriptions may let their arrays go (the GL renderer does it for
// static scenery once its batches hold it) and make them again, exactly as they were, for
// whatever reads them later: a batch rebuilt, a renderer that starts to move, a mesh
// collider built afterwards.
#include "platform/render/mesh_assets.h"

#include <fmt/format.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/app/script_runner.h"
#include "platform/data/scene_manager.h"
#include "platform/input/scripted_input.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/texture.h"
#include "support/engine_fixture.h"
#include "support/run_process.h"

namespace {

class MeshArrays : public test::EngineFixture {
  protected:
    // The meshes of the loaded scene that only its renderers hold (a collider built from a
    // mesh points into its arrays, so those are never let go), each once.
    std::map<const eng::MeshData*, eng::MeshRenderer*> rendererOnlyMeshes() {
        std::map<const eng::MeshData*, long> holders;
        std::map<const eng::MeshData*, eng::MeshRenderer*> out;
        for (auto* m : engine().findAll<eng::MeshRenderer>())
            if (m->mesh) ++holders[m->mesh.get()];
        for (auto* m : engine().findAll<eng::MeshRenderer>())
            if (m->mesh && m->mesh.use_count() == holders[m->mesh.get()]) out[m->mesh.get()] = m;
        return out;
    }
};

// Every scene of the build list: each mesh its description can make again is, made again,
// what it was, array for array; while its arrays are gone, its bounds (and so its
// renderer's world bounds, which culling reads) stay.
TEST_F(MeshArrays, MadeAgainTheyAreWhatTheyWere) {
    int madeAgain = 0;
    for (const std::string& scene : scenes().buildList()) {
        loadAssetScene(scene);
        for (auto& [raw, renderer] : rendererOnlyMeshes()) {
            const eng::MeshData& mesh = *renderer->mesh;
            if (!mesh.remake) continue;
            const std::string where = scene + ": " + renderer->gameObject().path();
            const eng::MeshData before = mesh;
            eng::Vec3 lo, hi;
            renderer->worldBounds(lo, hi);
            ASSERT_TRUE(mesh.letArraysGo()) << where;
            EXPECT_TRUE(mesh.arraysGone()) << where;
            EXPECT_EQ(mesh.positions.capacity() + mesh.normals.capacity() + mesh.uvs.capacity() +
                          mesh.indices.capacity(),
                      0u)
                << where << ": the memory is freed";
            eng::Vec3 goneLo, goneHi;
            renderer->worldBounds(goneLo, goneHi);
            EXPECT_EQ(goneLo, lo) << where;
            EXPECT_EQ(goneHi, hi) << where;
            const eng::MeshData& again = mesh.arrays();
            EXPECT_FALSE(again.arraysGone()) << where;
            EXPECT_EQ(again.positions, before.positions) << where;
            EXPECT_EQ(again.normals, before.normals) << where;
            EXPECT_EQ(again.uvs, before.uvs) << where;
            EXPECT_EQ(again.indices, before.indices) << where;
            EXPECT_EQ(again.boundsMin, before.boundsMin) << where;
            EXPECT_EQ(again.boundsMax, before.boundsMax) << where;
            ++madeAgain;
        }
    }
    EXPECT_GT(madeAgain, 0) << "the levels' scenery is built from descriptions";
    // A mesh made in code has nothing to make it again: it keeps its arrays.
    eng::MeshData inCode;
    inCode.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    inCode.indices = {0, 2, 1};
    EXPECT_FALSE(inCode.letArraysGo());
    EXPECT_FALSE(inCode.arraysGone());
    EXPECT_EQ(inCode.positions.size(), 3u);
}

// The test track with every mesh's arrays let go before its first step (its road, ramps
// and loop colliders are built then, from meshes made again) drives exactly as it does with
// the arrays kept: the state hash after a drive with steering is the same.
TEST_F(MeshArrays, ATrackWhoseMeshesWereLetGoDrivesTheSame) {
    auto drive = [&](bool letGo) {
        restart();  // a fresh engine, so the two drives start alike
        loadAssetScene("TestTrack");
        int gone = 0;
        if (letGo)
            for (auto* m : engine().findAll<eng::MeshRenderer>())
                if (m->mesh && m->mesh->letArraysGo()) ++gone;
        EXPECT_EQ(gone > 0, letGo);
        eng::ScriptedInput input(engine());
        input.setAxisRaw("Vertical", 1);
        stepSeconds(2, 0.02);
        input.setAxisRaw("Horizontal", 0.4f);
        stepSeconds(2, 0.02);
        EXPECT_FALSE(logs().contains("no triangles"));
        return eng::stateHash(engine());
    };
    const uint64_t kept = drive(false);
    EXPECT_EQ(drive(false), kept);
    EXPECT_EQ(drive(true), kept);
}

// In a window the static scenery lets its arrays go once batched. The rocks stop being
// static at frame 10 (drawn on their own, from arrays made again) and are static again at
// frame 20 (every batch rebuilt from arrays made again): at frame 30 the picture is the one
// of a run that left them alone, byte for byte.
TEST_F(MeshArrays, BatchesRebuiltFromMeshesMadeAgainDrawTheSame) {
    if (!test::onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    auto shoot = [&](bool toggle) {
        const std::string name = toggle ? "toggled" : "left";
        const auto script = dataDir() / (name + ".json");
        const auto shot = dataDir() / (name + ".png");
        std::string times, steps;
        for (int i = 0; i < 32; ++i)
            times += fmt::format("{}{}", i ? "," : "", 1.0 / 60);
        if (toggle)
            steps = R"({"frame": 10, "set": "Scenery/Rocks/MeshRenderer.isStatic", "value": false},)"
                    R"({"frame": 20, "set": "Scenery/Rocks/MeshRenderer.isStatic", "value": true},)";
        std::ofstream(script) << fmt::format(
            R"({{"scene": "TestTrack", "frameTimes": [{}], "steps": [{})"
            R"({{"frame": 30, "screenshot": "{}"}}, {{"frame": 31, "quit": true}}]}})",
            times, steps, shot.string());
        const auto run = test::runProcessCaptured(
            {"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", FLIPDRIVE_BINARY, "--script",
             script.string(), "--width", "320", "--height", "180", "--log-level", "warning",
             "--data-dir", (dataDir() / name).string()},
            test::windowedEnv());
        EXPECT_EQ(run.code, 0) << run.output;
        EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;
        auto t = eng::Texture::fromFile(shot);
        EXPECT_TRUE(t.ok()) << t.error();
        return t.ok() ? t.value() : nullptr;
    };
    const auto toggled = shoot(true), left = shoot(false);
    ASSERT_TRUE(toggled && left);
    EXPECT_TRUE(toggled->pixels() == left->pixels());
}

}  // namespace
