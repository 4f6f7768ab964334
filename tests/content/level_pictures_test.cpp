// The level pictures of the selection screen: one for every level, found by the name the
// selection screen asks for ("LevelsImages/Level 1" … "Level 48"), a picture of the size
// the game renders them at.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "platform/data/resources.h"
#include "platform/render/texture.h"
#include "platform/ui/raw_image.h"
#include "support/engine_fixture.h"

namespace {

class LevelPicturesTest : public test::EngineFixture {};

TEST_F(LevelPicturesTest, EveryLevelHasItsPicture) {
    // A picture field names each one as the selection screen does, without an extension.
    std::string objects;
    for (int n = 1; n <= 48; ++n)
        objects += fmt::format(
            R"json({}{{"name": "Picture {}", "components": [{{"type": "RawImage",
                "texture": "LevelsImages/Level {}"}}]}})json",
            n > 1 ? "," : "", n, n);
    loadSceneText(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
                     "children": [)" + objects + "]}]}",
                  "Pictures");
    for (int n = 1; n <= 48; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(eng::Resources::resourceExists(fmt::format("Levels/Level ({})", n - 1)));
        auto* picture = find(fmt::format("Canvas/Picture {}", n));
        ASSERT_NE(picture, nullptr);
        auto* image = picture->getComponent<eng::RawImage>();
        ASSERT_TRUE(image && image->texture);
        EXPECT_EQ(image->texture->width(), 320);
        EXPECT_EQ(image->texture->height(), 180);
    }
    EXPECT_EQ(logs().count(eng::log::Level::Error), 0);
}

}  // namespace
