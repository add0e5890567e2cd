#include <gtest/gtest.h>

#include <limits>

#include "platform/content/reflect.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "support/temp_content.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;

namespace {

// Plain data nested inside an asset. The JSON gives it as an object under "data" without a type
// name, since the member's own type settles what to read. The defaults matter: a file that leaves
// out "layers" must end with {7}.
struct Tuning {
    float speed = 1;
    std::vector<int> layers{7};
    static void Describe(TypeBuilder<Tuning>& t) { t.Field("speed", &Tuning::speed).Field("layers", &Tuning::layers); }
};
QW_REGISTER_RECORD(Tuning, "Test.Tuning");

class TuningAsset : public Asset {
public:
    Tuning data;
    TuningAsset* next = nullptr;
    static void Describe(TypeBuilder<TuningAsset>& t) {
        t.Field("data", &TuningAsset::data).Field("next", &TuningAsset::next);
    }
};
QW_REGISTER_ASSET(TuningAsset, "Test.TuningAsset");

class Holder : public Behaviour {
public:
    int count = 0;
    // In JSON a reference is an object id; the member's type decides what is bound, here that
    // object's Transform and below its Holder.
    Ref<Transform> target;
    Ref<Holder> other;
    const Template* spawn = nullptr;
    TuningAsset* tuning = nullptr;
    Vec3 offset;
    // Not listed in Describe, so a file cannot set it. Awake fills it from target, which shows
    // whether references were bound by then.
    std::string seenInAwake;
    void Awake() override { seenInAwake = target ? target->Owner().Name() : "none"; }
    static void Describe(TypeBuilder<Holder>& t) {
        t.Field("count", &Holder::count).Field("target", &Holder::target).Field("other", &Holder::other);
        t.Field("spawn", &Holder::spawn).Field("tuning", &Holder::tuning).Field("offset", &Holder::offset);
    }
};
QW_REGISTER_BEHAVIOUR(Holder, "Test.Holder");

// Object 1 refers to ids 2 and 3, which come later in the list, so these references can be bound
// only once those objects exist. Object 3 takes its components from the template and changes two
// things: count becomes 9 and Tip starts inactive.
const char* kGoodScene = R"({"objects": [
  {"id": 1, "name": "A", "layer": 9, "position": [1, 2, 3],
   "components": [{"type": "Test.Holder", "fields": {"count": 3, "target": {"ref": 2}, "other": {"ref": 3},
      "spawn": {"template": "templates/thing"}, "tuning": {"asset": "Config/Fast"}, "offset": [0, 1, 0]}}]},
  {"id": 2, "name": "B", "parent": 1, "position": [0, 1, 0]},
  {"id": 3, "name": "C", "template": "templates/thing", "overrides": {"": {"components": {"Test.Holder": {"count": 9}}}, "Tip": {"active": false}}}
]})";

// Ids are local to the template: ref 2 means Tip here, although the good scene has an object 2 of
// its own.
const char* kThing = R"({"objects": [
  {"id": 1, "name": "Thing", "components": [{"type": "Test.Holder", "fields": {"target": {"ref": 2}}}]},
  {"id": 2, "name": "Tip", "parent": 1, "position": [0, 0, 2]}
]})";

void WriteGood(Testing::TempContent& c) {
    c.Write("scenes/good.json", kGoodScene);
    c.Write("templates/thing.json", kThing);
    // Fast and Slow name each other as "next", so loading must remember an asset it has already
    // begun or it would never finish.
    c.Write("Config/Fast.json",
            R"({"class": "Test.TuningAsset", "fields": {"data": {"speed": 4}, "next": {"asset": "Config/Slow"}}})");
    c.Write("Config/Slow.json",
            R"({"class": "Test.TuningAsset", "fields": {"data": {"speed": 0.5}, "next": {"asset": "Config/Fast"}}})");
}

}  // namespace

TEST(ContentLoading, SceneWithReferencesTemplatesOverridesAndAssetCycles) {
    Testing::TempContent content;
    WriteGood(content);
    Testing::TestEngine t(content.Root());
    ASSERT_TRUE(t.engine().LoadSceneNow("good"));
    Scene& s = t.scene();
    SceneObject* a = s.FindObject("A");
    ASSERT_NE(a, nullptr);
    auto* h = a->GetComponent<Holder>();
    EXPECT_EQ(h->count, 3);
    EXPECT_EQ(h->seenInAwake, "B");  // fields and references are in place before Awake
    EXPECT_EQ(a->Layer(), 9);
    // B's (0, 1, 0) on top of its parent A's (1, 2, 3) gives (1, 3, 3): Position is in world
    // space, not relative to the parent.
    EXPECT_TRUE(h->target->Position() == Vec3(1, 3, 3));
    EXPECT_EQ(h->other->count, 9);
    EXPECT_FALSE(s.FindObject("C")->GetTransform().Find("Tip")->Owner().ActiveSelf());
    ASSERT_NE(h->tuning, nullptr);
    EXPECT_EQ(h->tuning->data.speed, 4.0f);
    EXPECT_EQ(h->tuning->data.layers, std::vector<int>{7});  // unset fields keep their defaults
    // Going from Fast to Slow and back must give the same pointer: one path yields one shared
    // asset, not a second copy.
    EXPECT_EQ(h->tuning->next->next, h->tuning);

    // A copy made at run time wakes at once, with its own references inside the copy.
    SceneObject* copy = s.Instantiate(*h->spawn, {5, 0, 0}, Quat::Identity());
    ASSERT_NE(copy, nullptr);
    auto* ch = copy->GetComponent<Holder>();
    EXPECT_EQ(ch->seenInAwake, "Tip");
    EXPECT_TRUE(ch->target->Position() == Vec3(5, 0, 2));
}

// Reference fields write as null; their reference says what they point at (tools show it by name)
// and takes only what fits the field.
TEST(ContentLoading, ReferenceFieldsNameTheirTargetAndTakeOnlyWhatFits) {
    Testing::TempContent content;
    WriteGood(content);
    Testing::TestEngine t(content.Root());
    ASSERT_TRUE(t.engine().LoadSceneNow("good"));
    Scene& s = t.scene();
    auto* h = s.FindObject("A")->GetComponent<Holder>();
    const TypeInfo& info = *TypeRegistry::Get().Find(typeid(Holder));
    auto target = [&](const char* field) {
        const FieldReference& r = *info.Field(field)->reference;
        std::vector<FieldTarget> now = r.targets(h);
        EXPECT_EQ(now.size(), 1u) << field;
        return now.empty() ? FieldTarget{} : now.front();
    };
    EXPECT_EQ(info.Field("count")->reference, nullptr);
    EXPECT_EQ(target("target").object, s.FindObject("B"));
    EXPECT_EQ(target("other").object, s.FindObject("C"));
    ASSERT_NE(target("spawn").templ, nullptr);
    EXPECT_EQ(target("spawn").templ->Path(), "templates/thing");
    ASSERT_NE(target("tuning").asset, nullptr);
    EXPECT_EQ(target("tuning").asset->AssetPath(), "Config/Fast");

    const FieldReference& other = *info.Field("other")->reference;
    EXPECT_FALSE(other.objectFits(*s.FindObject("B"))) << "B has no Holder";
    EXPECT_FALSE(other.assign(h, {s.FindObject("B"), nullptr, nullptr}));
    EXPECT_EQ(h->other->Object().Name(), "C") << "a refused choice changed the field";
    EXPECT_TRUE(other.assign(h, {s.FindObject("A"), nullptr, nullptr}));
    EXPECT_EQ(h->other.Get(), h);
    EXPECT_TRUE(other.assign(h, {}));
    EXPECT_EQ(h->other.Get(), nullptr);

    std::vector<LoadError> errors;
    const Asset* slow = t.engine().Content().LoadAsset("Config/Slow", errors);
    ASSERT_NE(slow, nullptr);
    const FieldReference& tuning = *info.Field("tuning")->reference;
    EXPECT_TRUE(tuning.assetFits(*slow));
    EXPECT_TRUE(tuning.assign(h, {nullptr, slow, nullptr}));
    EXPECT_EQ(h->tuning, slow);
}

TEST(ContentLoading, BrokenFilesGiveOneClearErrorNamingFileAndPath) {
    struct Case {
        const char* what;
        const char* scene;
        // The file that should be blamed, which need not be the scene: a broken asset is reported
        // under its own file, with a path that starts inside that file.
        const char* file;
        const char* path;
        const char* message;
    } cases[] = {
        {"malformed JSON", R"({"objects": [ {"id": 1,, ]})", "scenes/bad.json", "", "malformed JSON at line 1"},
        {"unknown type", R"({"objects": [{"id": 1, "components": [{"type": "Test.Nope"}]}]})", "scenes/bad.json",
         "/objects/0 (id 1)/components/0/type", "unknown component type 'Test.Nope'"},
        {"unknown field",
         R"({"objects": [{"id": 1, "components": [{"type": "Test.Holder", "fields": {"cuont": 1}}]}]})",
         "scenes/bad.json", "/objects/0 (id 1)/components/0/fields/cuont", "unknown field"},
        {"wrong value type",
         R"({"objects": [{"id": 1, "components": [{"type": "Test.Holder", "fields": {"count": "three"}}]}]})",
         "scenes/bad.json", "/objects/0 (id 1)/components/0/fields/count", "expected an integer, got a string"},
        {"integer out of range", R"({"objects": [{"id": 1, "layer": 2.5e99}]})", "scenes/bad.json",
         "/objects/0 (id 1)/layer", "expected an integer from -2147483648 to 2147483647, got 2.5e+99"},
        {"integer beyond 64 bits",
         R"({"objects": [{"id": 1, "components": [{"type": "Test.Holder", "fields": {"count": 18446744073709551615}}]}]})",
         "scenes/bad.json", "/objects/0 (id 1)/components/0/fields/count", "expected an integer from"},
        {"dangling reference",
         R"({"objects": [{"id": 1, "components": [{"type": "Test.Holder", "fields": {"target": {"ref": 42}}}]}]})",
         "scenes/bad.json", "/objects/0 (id 1)/components/0/fields/target", "no object with id 42"},
        {"missing template", R"({"objects": [{"id": 1, "template": "templates/gone"}]})", "scenes/bad.json",
         "/objects/0 (id 1)/template", "cannot load template 'templates/gone'"},
        {"broken asset",
         R"({"objects": [{"id": 1, "components": [{"type": "Test.Holder", "fields": {"tuning": {"asset": "Config/Broken"}}}]}]})",
         "Config/Broken.json", "/fields/data/speed", "expected a number"},
        {"asset path escape",
         R"({"objects": [{"id": 1, "components": [{"type": "Test.Holder", "fields": {"tuning": {"asset": "../secret"}}}]}]})",
         "scenes/bad.json", "/objects/0 (id 1)/components/0/fields/tuning", "cannot load asset '../secret'"},
        {"unknown key", R"({"objects": [{"id": 1, "positon": [0, 0, 0]}]})", "scenes/bad.json",
         "/objects/0 (id 1)/positon", "unknown key"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Testing::TempContent content;
        content.Write("scenes/bad.json", c.scene);
        content.Write("Config/Broken.json", R"({"class": "Test.TuningAsset", "fields": {"data": {"speed": "fast"}}})");
        Testing::TestEngine t(content.Root());
        std::vector<LoadError> errors;
        EXPECT_FALSE(t.engine().LoadSceneNow("bad", &errors));
        // A failed load must not leave a half-built scene active.
        EXPECT_EQ(t.engine().ActiveScene(), nullptr);
        // The failure text below reads errors.front(), which needs at least one entry.
        ASSERT_FALSE(errors.empty());
        bool found = false;
        // Other errors may stand in the list too. One entry is enough if its file and path are
        // equal to the expected ones and its message contains the expected text.
        for (auto& e : errors)
            found |= e.file == c.file && e.path == c.path && e.message.find(c.message) != std::string::npos;
        EXPECT_TRUE(found) << errors.front().ToString();
    }
}

TEST(ContentLoading, SceneNamesCannotLeaveTheScenesFolder) {
    Testing::TempContent content;
    // This file does exist at the content root, so "../secret" has to be turned down for its name
    // and not because nothing was found.
    content.Write("secret.json", R"({"objects": []})");
    Testing::TestEngine t(content.Root());
    for (const char* name : {"../secret", "a/b", "", "..", "x\\y"}) {
        std::vector<LoadError> errors;
        EXPECT_FALSE(t.engine().LoadSceneNow(name, &errors)) << name;
        // The deferred way of loading refuses a bad name at once, rather than accepting it and
        // failing later.
        EXPECT_FALSE(t.engine().RequestSceneLoad(name)) << name;
    }
    EXPECT_FALSE(t.engine().LoadSceneNow("missing"));
}

// An open bound is no licence for an infinity, and a NaN is in no domain.
TEST(FieldDomain, NoDomainHoldsNaNOrInfinity) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    FieldDomain atLeast;
    atLeast.min = 0;
    FieldDomain range;
    range.min = -1, range.max = 1;
    for (const FieldDomain* d : {&atLeast, &range}) {
        EXPECT_TRUE(d->Holds(0.5));
        EXPECT_FALSE(d->Holds(kInf));
        EXPECT_FALSE(d->Holds(-kInf));
        EXPECT_FALSE(d->Holds(std::numeric_limits<double>::quiet_NaN()));
    }
}
