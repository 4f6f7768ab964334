/*
 * Checks materials on the ways they reach a renderer: made in code, written inline in scene text,
 * or named by an asset path. The scene tests load JSON through the fixture, find the object by
 * name and read the material from its MeshRenderer. Renderers that name the same path share a
 * material until one asks for its own instance. Faulty materials must be counted as load errors
 * and explained in the logs.
 */
#include "platform/render/material.h"

#include "platform/data/reflect.h"

#include "platform/render/mesh_renderer.h"
#include "support/engine_fixture.h"

namespace {

using eng::Material;

class MaterialTest : public test::EngineFixture {};

TEST_F(MaterialTest, FloatPropertiesSetGetAndHas) {
    Material m;
    EXPECT_FALSE(m.hasFloat("_cutoff"));
    EXPECT_FLOAT_EQ(m.getFloat("_cutoff", 0.25f), 0.25f) << "the fallback when never set";
    m.setFloat("_cutoff", 0.7f);
    // Writing the same name again replaces the value: the read below gives 0.4, not 0.7, and there
    // is still one entry.
    m.setFloat("_cutoff", 0.4f);
    EXPECT_TRUE(m.hasFloat("_cutoff"));
    EXPECT_FLOAT_EQ(m.getFloat("_cutoff"), 0.4f);
    EXPECT_EQ(m.floats().size(), 1u);
}

TEST_F(MaterialTest, InlineMaterialReadsEveryField) {
    ASSERT_EQ(loadSceneText(R"({"objects": [{"name": "A", "components": [{"type": "MeshRenderer",
        "mesh": {"kind": "box"},
        "material": {"shader": "additive", "color": "#ff000080", "textureScale": [2, 3], "emission": [0.5, 0, 0],
                     "mainTexture": {"procedural": "chequered", "size": 16, "squares": 2},
                     "floats": {"_cutoff": 0.3}}}]}]})")
                  .errors,
              0);
    auto& m = *find("A")->getComponent<eng::MeshRenderer>()->material;
    EXPECT_EQ(m.shader, eng::ShaderKind::Additive);
    EXPECT_TRUE(m.transparent());
    // The last two hex digits of the colour are alpha: 0x80 is 128, and 128 / 255 is about 0.502,
    // hence the tolerance.
    EXPECT_NEAR(m.color.a, 0.5f, 0.01f);
    EXPECT_EQ(m.textureScale, eng::Vec2(2, 3));
    EXPECT_FLOAT_EQ(m.emission.r, 0.5f);
    ASSERT_NE(m.mainTexture, nullptr);
    EXPECT_EQ(m.mainTexture->width(), 16);
    EXPECT_FLOAT_EQ(m.getFloat("_cutoff"), 0.3f);
}

TEST_F(MaterialTest, MaterialFilesAreSharedAndInstancesAreNot) {
    ASSERT_EQ(loadSceneText(R"({"objects": [
        {"name": "A", "components": [{"type": "MeshRenderer", "mesh": {"kind": "box"}, "material": "materials/BrakeLight"}]},
        {"name": "B", "components": [{"type": "MeshRenderer", "mesh": {"kind": "box"}, "material": "materials/BrakeLight"}]}]})")
                  .errors,
              0);
    auto* a = find("A")->getComponent<eng::MeshRenderer>();
    auto* b = find("B")->getComponent<eng::MeshRenderer>();
    EXPECT_EQ(a->material, b->material)
        << "one file, one material: a brake-light colour shows on both";
    EXPECT_EQ(a->mesh, b->mesh) << "equal mesh specs share one mesh";
    // Asking for the instance gives A a material of its own before the write, so B's shared one
    // never gains the float.
    a->instanceMaterial().setFloat("_cutoff", 1);
    EXPECT_NE(a->material, b->material);
    EXPECT_FALSE(b->material->hasFloat("_cutoff"));
    EXPECT_EQ(eng::writeField(b->material), eng::Json("materials/BrakeLight"))
        << "written back as its path";
}

TEST_F(MaterialTest, BadMaterialsAreErrorsThatNameTheProblem) {
    struct Case {
        // Raw JSON spliced in after "material":, so a path carries its own quotes and 42 arrives
        // as a number.
        const char* material;
        const char* message;
    } cases[] = {
        {R"({"shader": "glossy"})", "material shader must be"},
        {R"({"colour": [1, 0, 0]})", "unknown material field \"colour\""},
        {R"({"floats": {"_cutoff": "half"}})", "material float \"_cutoff\" must be a number"},
        {R"({"mainTexture": "textures/none.png"})", "no picture \"textures/none.png\""},
        {R"("materials/NoSuchMaterial")", "NoSuchMaterial"},
        {R"(42)", "an asset path or object"},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so a message logged by an earlier one cannot satisfy the check
        // below.
        logs().clear();
        const auto r = loadSceneText(
            std::string(R"({"objects": [{"name": "A", "components": [{"type": "MeshRenderer",
            "material": )") +
            c.material + "}]}]}");
        EXPECT_GE(r.errors, 1) << c.material;
        EXPECT_TRUE(logs().contains(c.message)) << c.material;
        ASSERT_NE(find("A"), nullptr) << "the object is still made";
    }
}

}  // namespace
