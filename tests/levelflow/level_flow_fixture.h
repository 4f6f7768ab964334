#pragma once
// A small game of three scenes for the level-flow tests: "MainMenu" and the two host
// scenes "World1" and "World2" (scene numbers 0, 1, 2), each with a scene loader; the host
// scenes have a GameManager and a LevelLoader. Level templates are tiny files in a
// temporary assets folder ("Levels/Level (n)" holds one object named "Level (n)").
#include <string>
#include <vector>

#include "support/engine_fixture.h"

namespace test {

class LevelFlowFixture : public EngineFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    /// Writes assets/Resources/Levels/Level (n).json for each n (a root and a "Start").
    void addLevels(const std::vector<int>& indices);
    /// Writes a file under the temporary assets folder.
    void writeAsset(const std::string& relative, const std::string& text);
    /// Steps frames until no scene load is pending (at most `limit` frames).
    void settle(int limit = 5);
    /// The name of the level object in the running scene ("Level (11)"), or "" if none.
    std::string levelCreated();

    std::filesystem::path assets_;
    std::filesystem::path savedRoot_;
};

/// The text of a host scene with the given GameManager and LevelLoader fields.
std::string hostScene(const std::string& gameManagerFields = "",
                      const std::string& levelLoaderFields = "");

}  // namespace test
