// Scene and template files: field types, references, templates with overrides, clones,
// scene events, the reflection round trip and the errors of bad files.
#include <gmock/gmock.h>

#include <fstream>

#include "platform/data/reflect.h"
#include "platform/data/resources.h"
#include "platform/data/scene_event.h"
#include "support/engine_fixture.h"

namespace demo {

enum class Drive { Rear = 0, Front = 1, All = 2 };
// Scene files spell the value by its name, such as "All"; a name not listed here is reported as an
// error.
REFLECT_ENUM(Drive, Rear, Front, All)

struct Band {
    int GearNumber = 0;
    float Top = 0;
};
// Makes the struct readable as a JSON object with these keys, so that a field can hold a list of
// them.
REFLECT_RECORD(Band, GearNumber, Top)

class Part : public eng::Component {
  public:
    int count = 0;
    float weight = 1.5f;
    bool on = false;
    std::string label;
    Drive drive = Drive::Rear;
    eng::Vec3 offset{0};
    eng::Quat turn{1, 0, 0, 0};
    eng::Color tint;
    eng::Curve curve;
    std::vector<Band> bands;
    eng::Ref<eng::GameObject> other;
    eng::Ref<Part> sibling;
    std::vector<eng::Ref<eng::Transform>> points;
    eng::SceneEvent onUse;

    // These three record what scene events called. They are left out of the field list below, so
    // files neither set nor hold them.
    int calls = 0;
    int lastInt = 0;
    std::string lastText;
    void Use() { ++calls; }
    void SetCount(int v) { lastInt = v; }
    void Say(const std::string& s) { lastText = s; }
};
// The names double as the JSON keys of the component. A member missing here is an unknown field to
// the loader and is not written out either.
REFLECT_FIELDS(Part, count, weight, on, label, drive, offset, turn, tint, curve, bands, other,
               sibling, points, onUse)
REFLECT_METHODS(Part, Use, SetCount, Say)

class Heavy : public Part {
  public:
    float extra = 0;
};
// Lists only the added field; those of Part come through the named base, so a file can set both on
// one Heavy.
REFLECT_DERIVED(Heavy, Part, extra)

}  // namespace demo

namespace {

using demo::Part;

class Scenes : public test::EngineFixture {
  protected:
    // Gives null both when the path finds no active object and when the object has no Part, so
    // tests check the result where a failed load would otherwise crash them.
    Part* part(const std::string& path) {
        auto* o = find(path);
        return o ? o->getComponent<Part>() : nullptr;
    }
};

TEST_F(Scenes, EveryFieldKindReadsFromTheFile) {
    // A stands before B in the file yet refers to it and to its child. References can therefore be
    // settled only after all objects of the file exist.
    auto r = loadSceneText(R"({"objects": [
      {"name": "A", "position": [1, 2, 3], "rotation": [0, 90, 0], "tag": "Player", "layer": 3,
       "components": [{"type": "Part", "count": 7, "weight": 2.25, "on": true, "label": "hi",
         "drive": "All", "offset": [0.5, 0, -1], "turn": [0, 0, 90], "tint": "#ff8000",
         "curve": [[0, 0], [1, 10]], "bands": [{"GearNumber": 1, "Top": 40}, {"GearNumber": 2, "Top": 80}],
         "other": "#B", "sibling": "#B/B1", "points": ["#B", "#B/B1"],
         "onUse": [{"target": "#B/B1", "component": "Part", "method": "SetCount", "arg": 42}]}]},
      {"name": "B", "children": [{"name": "B1", "components": [{"type": "Part"}]}]}
    ]})");
    EXPECT_EQ(r.errors, 0);
    Part* a = part("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->count, 7);
    EXPECT_FLOAT_EQ(a->weight, 2.25f);
    EXPECT_TRUE(a->on);
    EXPECT_EQ(a->label, "hi");
    EXPECT_EQ(a->drive, demo::Drive::All);
    EXPECT_EQ(a->offset, eng::Vec3(0.5f, 0, -1));
    // The file gives the rotation as Euler angles in degrees, not as four quaternion numbers. A
    // roll of 90 takes up to -x.
    EXPECT_NEAR((a->turn * eng::kUp).x, -1.0f, 1e-5f);
    // The green byte 80 is hexadecimal for 128, and colours are held as fractions of 255.
    EXPECT_NEAR(a->tint.g, 128 / 255.0f, 1e-6f);
    // Halfway between the keys (0, 0) and (1, 10).
    EXPECT_NEAR(a->curve.evaluate(0.5f), 5.0f, 1e-4f);
    ASSERT_EQ(a->bands.size(), 2u);
    EXPECT_EQ(a->bands[1].GearNumber, 2);
    EXPECT_EQ(a->other.get(), find("B"));
    EXPECT_EQ(a->sibling.get(), part("B/B1"));
    ASSERT_EQ(a->points.size(), 2u);
    EXPECT_EQ(a->points[1].get(), &find("B/B1")->transform());
    EXPECT_EQ(find("A")->tag(), "Player");
    EXPECT_EQ(find("A")->layer(), 3);
    // The event sits on A but calls the Part of B1, which proves that target, method name and
    // argument were all bound.
    a->onUse.invoke();
    EXPECT_EQ(part("B/B1")->lastInt, 42);
}

TEST_F(Scenes, SceneEventsCallWithEachArgumentKind) {
    loadSceneText(R"({"objects": [
      {"name": "T", "components": [{"type": "Part"}]},
      {"name": "Button", "components": [{"type": "Part", "onUse": [
          {"target": "#T", "component": "Part", "method": "Use"},
          {"target": "#T", "component": "Part", "method": "SetCount", "arg": 5},
          {"target": "#T", "component": "Part", "method": "Say", "arg": "hello"},
          {"target": "#T", "component": "Part", "method": "SetCount", "dynamic": true}]}]}
    ]})");
    int heard = 0;
    // Listeners added in code get the invoked argument next to the calls that came from the file.
    part("Button")->onUse.addListener([&](const eng::CallArg& a) { heard = a.i; });
    // The four calls run in file order. SetCount gets its fixed 5 first and the dynamic 9 last, so
    // lastInt ends at 9; in the opposite order it would end at 5.
    part("Button")->onUse.invoke(eng::CallArg::ofInt(9));
    EXPECT_EQ(part("T")->calls, 1);
    EXPECT_EQ(part("T")->lastText, "hello");
    EXPECT_EQ(part("T")->lastInt, 9)
        << "the dynamic call gets the invoked value, after the fixed one";
    EXPECT_EQ(heard, 9);
}

struct BadCase {
    // Also becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* name;
    const char* scene;
    const char* message;  // must appear in the error line, with file and object path
};

class BadScenes : public test::EngineFixture, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadScenes, AreReportedWithFileObjectAndFieldAndTheRestLoads) {
    const BadCase c = GetParam();
    // The second argument names the scene, which is why the expected messages start with
    // scenes/Bad.json.
    auto r = loadSceneText(c.scene, "Bad");
    EXPECT_GE(r.errors, 1);
    bool found = false;
    // Searches for a part of the line instead of comparing it whole, so rows may expect only the
    // piece that matters to them.
    for (auto& l : logs().lines())
        if (l.level == eng::log::Level::Error && l.text.find(c.message) != std::string::npos)
            found = true;
    EXPECT_TRUE(found) << "no error line containing: " << c.message;
    EXPECT_NE(find("Good"), nullptr) << "the rest of the file still loads";
}

// Every scene lists a valid object "Good" next to the faulty one; the test looks for it to see
// that one error does not stop the load. A new row needs it too.
INSTANTIATE_TEST_SUITE_P(
    Table, BadScenes,
    ::testing::Values(
        BadCase{
            "UnknownType",
            R"({"objects": [{"name": "Good"}, {"name": "X", "components": [{"type": "Nope"}]}]})",
            "scenes/Bad.json: X: Nope: unknown component type \"Nope\""},
        BadCase{"UnknownField",
                R"({"objects": [{"name": "Good"}, {"name": "P", "children": [{"name": "Q",
                 "components": [{"type": "Part", "cnt": 1}]}]}]})",
                "scenes/Bad.json: P/Q: Part.cnt: unknown field"},
        BadCase{"WrongType",
                R"({"objects": [{"name": "Good"}, {"name": "X", "components": [{"type": "Part",
                 "count": "seven"}]}]})",
                "X: Part.count: expected an integer, found a string"},
        BadCase{"Dangling",
                R"({"objects": [{"name": "Good"}, {"name": "X", "components": [{"type": "Part",
                 "other": "#Nowhere/Else"}]}]})",
                "X: Part.other: dangling reference #Nowhere/Else"},
        BadCase{"WrongComponent",
                R"({"objects": [{"name": "Good"}, {"name": "X", "components": [{"type": "Part",
                 "sibling": "#Good"}]}]})",
                "reference #Good has no Part component"},
        BadCase{"BadEnum",
                R"({"objects": [{"name": "Good"}, {"name": "X", "components": [{"type": "Part",
                 "drive": "Sideways"}]}]})",
                "Part.drive: expected one of the enumeration's names"},
        BadCase{"UnknownKey",
                R"({"objects": [{"name": "Good"}, {"name": "X", "postion": [0, 0, 0]}]})",
                "X: postion: unknown key"},
        BadCase{"MissingTemplate",
                R"({"objects": [{"name": "Good"}, {"template": "Nope/Missing", "name": "T"}]})",
                "T: template \"Nope/Missing\""},
        BadCase{"UnsafeTemplatePath",
                R"({"objects": [{"name": "Good"}, {"template": "../../etc/passwd", "name": "T"}]})",
                "not a safe relative path"},
        BadCase{"BadCall",
                R"({"objects": [{"name": "Good"}, {"name": "X", "components": [{"type": "Part",
                 "onUse": [{"target": "#Good", "component": "Part", "method": "Explode"}]}]}]})",
                "unknown operation Part.Explode"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Scenes, AMalformedFileIsOneErrorWithLineAndColumn) {
    auto r = eng::Resources::parse("{\n  \"objects\": [\n    {\"name\": }\n  ]\n}",
                                   "scenes/Broken.json");
    // The bad value is on the third line of the text, hence the 3 after the file name. The column
    // follows it but is left open here.
    ASSERT_FALSE(r.ok());
    EXPECT_THAT(r.error(), ::testing::HasSubstr("scenes/Broken.json:3:"));
}

class Templates : public test::EngineFixture {
  protected:
    void SetUp() override {
        // The base fixture is set up first, and the private folder is then built under its data
        // folder.
        EngineFixture::SetUp();
        // A private assets folder with one template.
        root_ = dataDir() / "assets";
        std::filesystem::create_directories(root_ / "Resources" / "Cars");
        std::filesystem::create_directories(root_ / "scenes");
        // The stream is a temporary, so the file is closed at the end of this statement and
        // complete before a test loads it. The references name the root "Car", although instances
        // are given other names.
        std::ofstream(root_ / "Resources" / "Cars" / "Box.json") << R"({
          "name": "Car", "tag": "Player",
          "components": [{"type": "Part", "count": 1, "sibling": "#Car/Wheel", "other": "#Car"}],
          "children": [{"name": "Wheel", "position": [0, 0, 1], "components": [{"type": "Part", "other": "#Car"}]}]
        })";
        // The resource root is static and shared by the whole test program. It is remembered here
        // and put back in TearDown, or later tests would look for their files in this folder.
        saved_ = eng::Resources::root();
        eng::Resources::setRoot(root_);
    }
    void TearDown() override {
        eng::Resources::setRoot(saved_);
        EngineFixture::TearDown();
    }
    Part* part(const std::string& path) {
        auto* o = find(path);
        return o ? o->getComponent<Part>() : nullptr;
    }
    std::filesystem::path root_, saved_;
};

TEST_F(Templates, InstancesRenameOverrideAndKeepTheirInnerReferences) {
    // Override keys name component and field, with the path of a child in front when it is not the
    // root: "Part.count" is on the instance itself, "Wheel/Part.label" on its wheel.
    auto r = loadSceneText(R"({"objects": [
      {"template": "Cars/Box", "name": "Player", "position": [5, 0, 0],
       "set": {"Part.count": 3, "Wheel/Part.label": "front"}},
      {"template": "Cars/Box", "name": "Ghost"},
      {"name": "Watcher", "components": [{"type": "Part", "other": "#Player/Wheel"}]}
    ]})");
    EXPECT_EQ(r.errors, 0);
    Part* player = part("Player");
    Part* ghost = part("Ghost");
    ASSERT_TRUE(player && ghost);
    EXPECT_EQ(player->count, 3);
    EXPECT_EQ(ghost->count, 1) << "an override changes only its own instance";
    EXPECT_EQ(part("Player/Wheel")->label, "front");
    // References inside a template point within the same instance.
    EXPECT_EQ(player->sibling.get(), part("Player/Wheel"));
    EXPECT_EQ(ghost->sibling.get(), part("Ghost/Wheel"));
    // The template says "#Car", but no object of that name exists after the renaming. The
    // reference has to mean the root of its own instance.
    EXPECT_EQ(part("Ghost/Wheel")->other.get(), find("Ghost"));
    // From outside, the path goes through the name given to the instance.
    EXPECT_EQ(part("Watcher")->other.get(), find("Player/Wheel"));
    EXPECT_EQ(find("Player")->transform().position(), eng::Vec3(5, 0, 0));
}

TEST_F(Templates, InstantiateByResourcePathWithPoseAndParent) {
    auto& holder = engine().createObject("Holder");
    holder.transform().setPosition({0, 10, 0});
    const eng::Vec3 pos{1, 10, 0};
    const eng::Quat rot = eng::eulerToQuat({0, 90, 0});
    // Parent, position and rotation are optional pointers; the call further down leaves them all
    // out.
    eng::GameObject* car =
        eng::instantiateTemplate(engine(), "Cars/Box", &holder.transform(), &pos, &rot);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->transform().parent(), &holder.transform());
    EXPECT_NEAR(car->transform().localPosition().x, 1.0f, 1e-5f);
    // The wheel sits 1 m ahead of the car: turned to +x.
    EXPECT_NEAR(car->transform().find("Wheel")->position().x, 2.0f, 1e-5f);
    // A missing template gives null and a logged error, so callers must check the result.
    EXPECT_EQ(eng::instantiateTemplate(engine(), "Cars/Missing"), nullptr);
    EXPECT_GE(logs().count(eng::log::Level::Error, "Cars/Missing"), 1);
}

TEST_F(Templates, ReferencesPreferTheFilesOwnObjectsThenTheRunningScene) {
    // Kept from the running scene: a "Target" the new file also has, and an "Elsewhere" it
    // has not.
    engine().keepAcrossLoads(engine().createObject("Target"));
    // Both objects outlive the load that follows. The tag in the file tells its own Target from
    // the kept one of the same name.
    engine().keepAcrossLoads(engine().createObject("Elsewhere"));
    auto r = loadSceneText(R"({"objects": [
      {"name": "Target", "tag": "Mine"},
      {"name": "Watcher", "components": [{"type": "Part", "other": "#Target"}]},
      {"name": "Looker", "components": [{"type": "Part", "other": "#Elsewhere"}]}]})");
    EXPECT_EQ(r.errors, 0);
    ASSERT_NE(part("Watcher")->other.get(), nullptr);
    EXPECT_EQ(part("Watcher")->other->tag(), "Mine") << "the file's own object wins";
    ASSERT_NE(part("Looker")->other.get(), nullptr) << "the running scene is the fallback";
    EXPECT_EQ(part("Looker")->other->name(), "Elsewhere");
}

TEST_F(Templates, DeepWideAndSelfHoldingDataIsAnErrorNotACrash) {
    // A template that holds itself, and templates ten wide and six deep (over a million).
    std::ofstream(root_ / "Resources" / "Cars" / "Loop.json")
        << R"({"name": "Loop", "children": [{"template": "Cars/Loop"}]})";
    // Each level holds ten of the next: Wide0 holds ten Wide1, and so on down to Wide5 with ten
    // leaves. That makes 10 to the power of 6, a million leaves from seven small files.
    for (int level = 0; level < 6; ++level) {
        std::string kids;
        for (int i = 0; i < 10; ++i)
            kids += std::string(i ? "," : "") + R"({"template": "Cars/Wide)" +
                    std::to_string(level + 1) + "\"}";
        std::ofstream(root_ / "Resources" / "Cars" / ("Wide" + std::to_string(level) + ".json"))
            << R"({"name": "W", "children": [)" << kids << "]}";
    }
    std::ofstream(root_ / "Resources" / "Cars" / "Wide6.json") << R"({"name": "Leaf"})";
    // Objects nested 300 deep: parsed, but built only 256 deep.
    std::string chain;
    for (int i = 0; i < 300; ++i)
        chain += R"({"name": "N", "children": [)";
    chain += R"({"name": "Bottom"})";
    // Closes the child list and the object of each of the 300 levels, so the text is valid JSON
    // and only the building of objects meets its limit.
    for (int i = 0; i < 300; ++i)
        chain += "]}";

    struct Case {
        const char* what;
        std::string scene;
        const char* message;
    };
    const Case cases[] = {
        {"self-holding template", R"({"objects": [{"template": "Cars/Loop"}]})",
         "templates nest too deeply"},
        {"ten wide, six deep", R"({"objects": [{"template": "Cars/Wide0"}]})",
         "objects in one load; the rest are left out"},
        {"300 objects deep", R"({"objects": [)" + chain + "]}", "objects nest more than 256 deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case keeps the errors of one from counting towards the next.
        eng::log::LogCapture capture;
        auto r = loadSceneText(c.scene);
        EXPECT_GE(r.errors, 1);
        EXPECT_GE(capture.count(eng::log::Level::Error, c.message), 1);
        // Thousands of objects may be left out in one load, so an error for each would bury the
        // log. The bound leaves room for a few related lines.
        EXPECT_LE(capture.count(eng::log::Level::Error), 20) << "reported once, not per object";
    }
    // Text nested past what the reader takes is refused with the file's name, before any
    // walk: 100,000 levels of children, and a field value 100,000 lists deep.
    const std::string deepChildren = [] {
        std::string t = R"({"objects": [)";
        for (int i = 0; i < 100000; ++i)
            t += R"({"children": [)";
        return t;  // never closed: the depth is refused before the end is reached
    }();
    // Unlike the other text this one is properly closed, so its depth is the only reason to refuse
    // it.
    const std::string deepValue = R"({"objects": [{"name": "A", "position": )" +
                                  std::string(100000, '[') + std::string(100000, ']') + "}]}";
    for (const std::string* text : {&deepChildren, &deepValue}) {
        // Only the parser is called, so the refusal has to come from reading the text and not from
        // building objects.
        auto parsed = eng::Resources::parse(*text, "scenes/Deep.json");
        ASSERT_FALSE(parsed.ok());
        EXPECT_THAT(parsed.error(), ::testing::HasSubstr("scenes/Deep.json: nested more than"));
    }
}

TEST_F(Scenes, CloneCopiesCurrentValuesAndRemapsInnerReferences) {
    loadSceneText(R"({"objects": [
      {"name": "Outside", "components": [{"type": "Part"}]},
      {"name": "Body", "components": [{"type": "Part", "other": "#Outside", "sibling": "#Body/Door"}],
       "children": [{"name": "Door", "components": [{"type": "Part", "other": "#Body",
          "onUse": [{"target": "#Body", "component": "Part", "method": "Use"}]}]}]}
    ]})");
    part("Body")->count = 99;  // a run-time change the copy must carry
    // The enabled state is not among the reflected fields of Part, yet the copy must carry it as
    // well.
    part("Body/Door")->setEnabled(false);
    eng::GameObject* copy = eng::cloneObject(engine(), *find("Body"));
    ASSERT_NE(copy, nullptr);
    Part* c = copy->getComponent<Part>();
    // The door is looked up below the copy, because a path from the scene's top could lead to the
    // original one.
    Part* door = copy->transform().find("Door")->gameObject().getComponent<Part>();
    EXPECT_EQ(c->count, 99);
    EXPECT_EQ(c->other.get(), find("Outside")) << "references outside the copied subtree stay";
    EXPECT_EQ(c->sibling.get(), door) << "references inside point to the copies";
    EXPECT_EQ(door->other.get(), copy);
    EXPECT_FALSE(door->enabled());
    // The target of a scene event is remapped like any other reference: the call must reach the
    // copied body and leave the original's counter at 0.
    door->onUse.invoke();
    EXPECT_EQ(c->calls, 1);
    EXPECT_EQ(part("Body")->calls, 0);
}

TEST_F(Scenes, DerivedTypesReadTheirBaseFields) {
    auto r = loadSceneText(
        R"({"objects": [{"name": "H", "components": [{"type": "Heavy", "count": 4, "extra": 2}]}]})");
    EXPECT_EQ(r.errors, 0);
    auto* h = find("H")->getComponent<demo::Heavy>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->count, 4);
    EXPECT_EQ(h->extra, 2);
}

// Every registered component type writes its fields and reads them back unchanged:
// hand-kept field lists and asymmetric codecs show up here.
TEST_F(Scenes, EveryRegisteredTypeRoundTrips) {
    for (const eng::TypeInfo* t : eng::TypeRegistry::instance().all()) {
        // Types without a create function cannot be built on their own, so there is nothing to
        // write.
        if (!t->create) continue;
        SCOPED_TRACE(t->name);
        auto& o = engine().createObject("RoundTrip_" + t->name);
        o.addComponent(t->create());
        // The component is written with its default values, read back into a second object and
        // written again. Comparing the two texts finds a field that is lost or changed on the way.
        const eng::Json first = eng::writeObject(o);
        eng::LoadReport r = eng::SceneLoader::instantiate(engine(), first, "roundtrip");
        EXPECT_EQ(r.errors, 0);
        ASSERT_EQ(r.roots.size(), 1u);
        eng::Json second = eng::writeObject(*r.roots[0]);
        EXPECT_EQ(first.dump(), second.dump());
        engine().destroy(&o);
        engine().destroy(r.roots[0]);
        // Both objects are destroyed and a frame is stepped, so that the next type starts without
        // them.
        stepFrames(1);
    }
}

TEST_F(Scenes, FieldsByPathForScriptsAndTools) {
    loadSceneText(R"({"objects": [{"name": "P", "components": [{"type": "Part"}]}]})");
    // The path is the component type and the field. The result tells whether the value was taken.
    EXPECT_TRUE(eng::setFieldByPath(*find("P"), "Part.count", 12, "test"));
    EXPECT_EQ(part("P")->count, 12);
    EXPECT_EQ(eng::getFieldByPath(*find("P"), "Part.count").value(), 12);
    // A value of the wrong type and an unknown field are both refused, and the earlier 12 must
    // survive the two attempts.
    EXPECT_FALSE(eng::setFieldByPath(*find("P"), "Part.count", "x", "test"));
    EXPECT_FALSE(eng::setFieldByPath(*find("P"), "Part.nope", 1, "test"));
    EXPECT_EQ(part("P")->count, 12);
}

}  // namespace

namespace {
// Found by fuzzing: a number too large for a double made the parser throw past us.
TEST(SceneText, OversizedNumbersAreAnErrorNotACrash) {
    // A double ends near 1.8e308, so both numbers are out of range. One is the whole text and the
    // other sits deep inside a scene; both must come back as a failed result.
    for (const char* text : {"8E8911", "{\"objects\": [{\"name\": \"A\", \"position\": [1e999, 0, 0]}]}"}) {
        auto r = eng::Resources::parse(text, "big.json");
        EXPECT_FALSE(r.ok()) << text;
    }
}
}  // namespace
