/*
 * Builds object trees from JSON templates written to a temporary directory and checks what comes
 * out. Gadget offers one field for each kind of value a template can set and records in Awake what
 * it already holds, so a test can tell loading order from final state. The fixture makes the
 * directory the asset root and empties the template cache before each test. A test then writes its
 * files, creates a Runtime and only after that instantiates, because the objects go into that
 * Runtime's scene.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Assets.hpp"
#include "engine/Runtime.hpp"
#include "engine/Template.hpp"

using namespace engine;

namespace {

enum class Mood { Calm = 0, Angry = 1 };
}  // namespace
// The unnamed namespace is closed around this macro; Mood stays visible to the rest of the file.
// The table is what lets a template write "Angry" for the value 1.
VDD_ENUM_NAMES(Mood, {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}});

namespace {

struct Gadget : Component {
    float speed = 1;
    int count = 0;
    std::string label;
    Mood mood = Mood::Calm;
    Vector3 offset;
    std::vector<int> values;
    Ref<GameObject> target;
    Ref<Transform> anchor;
    std::vector<Ref<Component>> parts;
    // -1 is neither the default speed of 1 nor the 2.5 a template sets, so it would show that
    // Awake did not run at all.
    float speedSeenInAwake = -1;
    bool targetSeenInAwake = false;
    void Awake() override {
        speedSeenInAwake = speed;
        targetSeenInAwake = static_cast<bool>(target);
    }
};

struct Part : Component {};

// Initialising this constant runs the lambda before any test starts, so both type names are known
// by the time a template mentions them.
const bool kRegistered = [] {
    RegisterComponent<Gadget>("TestGadget", [](auto& t) {
        t.Field("speed", &Gadget::speed)
            .Field("count", &Gadget::count)
            .Field("label", &Gadget::label)
            .Field("mood", &Gadget::mood)
            .Field("offset", &Gadget::offset)
            .Field("values", &Gadget::values)
            .Field("target", &Gadget::target)
            .Field("anchor", &Gadget::anchor)
            .Field("parts", &Gadget::parts);
    });
    RegisterComponent<Part>("TestPart");
    return true;
}();

struct TemplateFixture : ::testing::Test {
    // The process id keeps test processes running side by side out of each other's files.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vdd_tpl_" + std::to_string(::getpid()));
    void SetUp() override {
        std::filesystem::create_directories(dir / "templates");
        Assets::SetRoot(dir.string());
        TemplateLibrary::Get().ClearCache();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next line loads it. The folder must already exist, as a stream does not create one.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
};

TEST_F(TemplateFixture, BuildsTheTreeSetsFieldsAndResolvesReferencesBeforeAwake) {
    Write("templates/machine.json", R"({
        "name": "Machine", "position": [1, 2, 0], "rotation": [0, 0, 45],
        "components": [{ "type": "TestGadget", "speed": 2.5, "count": 3, "label": "x", "mood": "Angry",
                         "offset": [0, 1, 0], "values": [1, 2], "target": "Arm/Hand", "anchor": "Arm",
                         "parts": ["Arm#TestPart", "Arm/Hand#TestPart"] }],
        "children": [{ "name": "Arm", "components": [{"type": "TestPart"}],
                       "children": [{ "name": "Hand", "active": false, "components": [{"type": "TestPart"}] }] }]
    })");
    Runtime rt;
    // Reference paths start at Machine. "Arm/Hand" is enough for a GameObject or Transform field,
    // while the entries of parts add "#TestPart" to say which component is meant.
    GameObject* m = TemplateLibrary::Get().Instantiate("templates/machine.json");
    ASSERT_NE(m, nullptr);
    auto* g = m->GetComponent<Gadget>();
    ASSERT_NE(g, nullptr);
    EXPECT_FLOAT_EQ(g->speedSeenInAwake, 2.5f);
    // True only if the reference to a grandchild was bound before Awake ran on the root, so the
    // whole tree has to exist first.
    EXPECT_TRUE(g->targetSeenInAwake);
    EXPECT_EQ(g->count, 3);
    EXPECT_EQ(g->mood, Mood::Angry);
    EXPECT_EQ(g->values, (std::vector<int>{1, 2}));
    EXPECT_EQ(g->target.Get(), &m->transform().Find("Arm/Hand")->gameObject());
    EXPECT_EQ(g->anchor.Get(), m->transform().Find("Arm"));
    ASSERT_EQ(g->parts.size(), 2u);
    EXPECT_FALSE(g->target->activeSelf());
    EXPECT_NEAR(m->transform().eulerAngles().z, 45, 1e-3);

    // Every instance is a fresh tree.
    GameObject* m2 = TemplateLibrary::Get().Instantiate("templates/machine.json");
    ASSERT_NE(m2, nullptr);
    // References of the second instance must point into its own tree, not back into the first one.
    EXPECT_NE(m2->GetComponent<Gadget>()->target.Get(), g->target.Get());
}

TEST_F(TemplateFixture, ContentErrorsNameTheProblemAndLeaveNothingBehind) {
    struct Case {
        const char* json;
        const char* mentions;
    };
    // Each text holds one mistake and the word its message must contain. The Loop case includes
    // its own file, so it has to be stopped by a depth limit. For the int field, 5000000000 lies
    // above 2147483647 and -3e9 below -2147483648.
    const Case cases[] = {
        {R"({"components": [{"type": "NoSuchType"}]})", "NoSuchType"},
        {R"({"components": [{"type": "TestGadget", "sped": 1}]})", "sped"},
        {R"({"components": [{"type": "TestGadget", "speed": "fast"}]})", "speed"},
        {R"({"components": [{"type": "TestGadget", "target": "Missing"}]})", "Missing"},
        {R"({"components": [{"type": "TestGadget", "mood": "Sleepy"}]})", "Sleepy"},
        {R"({"colour": 1})", "colour"},
        {R"({"name": "Loop", "children": [{"template": "templates/bad.json"}]})", "deeply"},
        {R"({ not json )", "JSON"},
        // Numbers beyond the field's range are refused, never cast.
        {R"({"components": [{"type": "TestGadget", "count": 22222222222222222222222222222222222222}]})",
         "count"},
        {R"({"components": [{"type": "TestGadget", "count": 5000000000}]})", "count"},
        {R"({"components": [{"type": "TestGadget", "count": -3e9}]})", "count"},
        {R"({"components": [{"type": "TestGadget", "mood": 1e300}]})", "mood"},
        {R"({"components": [{"type": "TestGadget", "values": [1, 1e30]}]})", "values"},
        {R"({"layer": 1e20})", "layer"},
    };
    for (const auto& c : cases) {
        Write("templates/bad.json", c.json);
        // Every case rewrites the same path, so a cached template from the case before could
        // otherwise be used again.
        TemplateLibrary::Get().ClearCache();
        Runtime rt;
        std::string error;
        EXPECT_EQ(TemplateLibrary::Get().Instantiate("templates/bad.json", nullptr, &error), nullptr)
            << c.json;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        // The Runtime is new for each case, so a count above zero would be objects left by this
        // failed build.
        EXPECT_EQ(rt.scene().ObjectCount(), 0u) << c.json;
    }
}

TEST_F(TemplateFixture, IncludedTemplatesTakeOverrides) {
    Write("templates/part.json",
          R"({"name": "Part", "components": [{"type": "TestGadget", "speed": 1, "count": 7}]})");
    // The including entry is merged with the included one by component type: speed 9 replaces 1,
    // and count keeps 7 because the override does not mention it.
    Write("templates/whole.json", R"({"name": "Whole", "children": [
        {"template": "templates/part.json", "name": "Left", "position": [-1, 0, 0],
         "components": [{"type": "TestGadget", "speed": 9}]}]})");
    Runtime rt;
    GameObject* w = TemplateLibrary::Get().Instantiate("templates/whole.json");
    ASSERT_NE(w, nullptr);
    Transform* left = w->transform().Find("Left");
    ASSERT_NE(left, nullptr);
    auto* g = left->gameObject().GetComponent<Gadget>();
    EXPECT_FLOAT_EQ(g->speed, 9);
    EXPECT_EQ(g->count, 7);
    EXPECT_FLOAT_EQ(left->localPosition.x, -1);
}

TEST_F(TemplateFixture, ScenesResolvePathsFromTheirRootObjects) {
    // A and B are siblings, so "B/Inner" cannot be a path below A. B also comes later in the list,
    // so the reference can be bound only once both roots are built.
    Write("scene.json", R"({"objects": [
        {"name": "A", "components": [{"type": "TestGadget", "target": "B/Inner"}]},
        {"name": "B", "children": [{"name": "Inner"}]}]})");
    Runtime rt;
    ASSERT_TRUE(TemplateLibrary::Get().LoadScene("scene.json", rt.scene()));
    auto* g = rt.scene().FindFirstObjectOfType<Gadget>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->target->name, "Inner");
    EXPECT_TRUE(g->targetSeenInAwake);
}

}  // namespace
