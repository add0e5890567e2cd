#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;

namespace {

// Shared by the tests in this file and not emptied between them, so a test that reads it must
// clear it first.
std::vector<std::string> trace;

class Tracer : public Behaviour {
public:
    // A tag passed here is in place before Awake can run. With the default, the tag has to be set
    // afterwards, and callbacks that have already run were logged without it.
    explicit Tracer(std::string t = "") : tag(std::move(t)) {}
    std::string tag;
    void Awake() override { trace.push_back(tag + ".Awake"); }
    void OnEnable() override { trace.push_back(tag + ".OnEnable"); }
    void OnDisable() override { trace.push_back(tag + ".OnDisable"); }
    void Start() override { trace.push_back(tag + ".Start"); }
    void Update() override { trace.push_back(tag + ".Update"); }
    void LateUpdate() override { trace.push_back(tag + ".LateUpdate"); }
    void OnDestroy() override { trace.push_back(tag + ".OnDestroy"); }
    void Ping() { trace.push_back(tag + ".Ping"); }
    // Listing Ping as a method is what lets Invoke find it by the string "Ping".
    static void Describe(TypeBuilder<Tracer>& t) { t.Field("tag", &Tracer::tag).Method("Ping", &Tracer::Ping); }
};
QW_REGISTER_BEHAVIOUR(Tracer, "Test.Tracer");

class LateTracer : public Tracer {
public:
    // Puts this type after plain Tracers in every phase, even when it was added to the object
    // first.
    static constexpr int kExecutionOrder = 1;
};

class Spawner : public Behaviour {
public:
    void Update() override {
        // Update runs each frame; the flag keeps it to a single spawn.
        if (done) return;
        done = true;
        auto& o = GetScene().CreateObject("Spawned");
        o.AddComponent<Tracer>("S");
    }
    bool done = false;
};

}  // namespace

TEST(FrameLoop, CreationEnableStartUpdateOrderWithExecutionOrder) {
    trace.clear();
    Testing::TestEngine t;
    // Built outside the engine, so nothing wakes while components are being added. That is why the
    // tags set after AddComponent still show up in the Awake lines.
    auto scene = std::make_unique<Scene>("S");
    auto& a = scene->CreateObject("a");
    a.AddComponent<LateTracer>().tag = "Root";
    a.AddComponent<Tracer>().tag = "A";
    scene->CreateObject("b").AddComponent<Tracer>().tag = "B";
    t.engine().AdoptScene(std::move(scene));
    t.Frame();
    // Awake and OnEnable go together by execution order: A and B finish both before Root, with
    // order 1, begins. Start, Update and LateUpdate are phases of their own, and each passes over
    // all three behaviours before the next one begins.
    std::vector<std::string> expected = {"A.Awake",      "B.Awake",       "A.OnEnable",     "B.OnEnable",
                                         "Root.Awake",   "Root.OnEnable", "A.Start",        "B.Start",
                                         "Root.Start",   "A.Update",      "B.Update",       "Root.Update",
                                         "A.LateUpdate", "B.LateUpdate",  "Root.LateUpdate"};
    EXPECT_EQ(trace, expected);
}

TEST(FrameLoop, EnabledMidFrameGetsStartBeforeFirstUpdateAndDestroyIsDeferred) {
    trace.clear();
    Testing::TestEngine t;
    auto& scene = t.NewScene();
    scene.CreateObject("spawner").AddComponent<Spawner>();
    t.Frame();
    // Spawned during Update, the object wakes and is enabled in that same frame, but Start and the
    // first Update wait for the next one.
    EXPECT_EQ(trace, (std::vector<std::string>{"S.Awake", "S.OnEnable"}));
    trace.clear();
    t.Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"S.Start", "S.Update", "S.LateUpdate"}));
    trace.clear();
    SceneObject* s = scene.FindObject("Spawned");
    // Turns false once the object is gone, whereas the plain pointer s would be left dangling
    // after the next frame.
    Ref<SceneObject> ref(s);
    scene.Destroy(*s);
    EXPECT_TRUE(ref);  // still there until the end of the frame
    t.Frame();
    EXPECT_FALSE(ref);
    // No S.Update here: an object marked for destruction gets no further updates, even in the
    // frame that removes it.
    EXPECT_EQ(trace, (std::vector<std::string>{"S.OnDisable", "S.OnDestroy"}));
}

namespace {
class Waiter : public Behaviour {
public:
    int steps = 0;
    // The count tells how far the body has come: 1 before the first wait, 2 after the next frame,
    // 3 after half a second of game time.
    FrameTask Run() {
        ++steps;
        co_await NextFrame{};
        ++steps;
        co_await WaitSeconds{0.5f};
        ++steps;
    }
};
}  // namespace

TEST(FrameTasks, RunAtOnceResumeNextFrameWaitGameTimeAndStopWithObject) {
    Testing::TestEngine t;
    auto& scene = t.NewScene();
    auto& o = scene.CreateObject("w");
    auto& w = o.AddComponent<Waiter>();
    w.StartTask(w.Run());
    EXPECT_EQ(w.steps, 1);
    t.Frame(0.1f);
    EXPECT_EQ(w.steps, 2);
    Time::SetTimeScale(0);
    // Ten seconds of frames at time scale 0 add nothing to the wait, which counts scaled time.
    t.Frames(100, 0.1f);
    EXPECT_EQ(w.steps, 2);  // frozen
    Time::SetTimeScale(1);
    // Five frames of 0.1 s make up the 0.5 s, and the finished task then drops out of the count.
    t.Frames(5, 0.1f);
    EXPECT_EQ(w.steps, 3);
    EXPECT_EQ(scene.RunningTaskCount(&w), 0);

    w.StartTask(w.Run());
    // Deactivating the object ends its tasks at once; no frame has to pass before the count is 0.
    o.SetActive(false);
    EXPECT_EQ(scene.RunningTaskCount(&w), 0);
}

TEST(DelayedCalls, InvokeByNameCountsGameTime) {
    trace.clear();
    Testing::TestEngine t;
    auto& scene = t.NewScene();
    auto& tr = scene.CreateObject("x").AddComponent<Tracer>();
    tr.tag = "T";
    t.Frame();
    trace.clear();
    tr.Invoke("Ping", 0.25f);
    Time::SetTimeScale(0);
    // Three seconds of frames, far beyond the 0.25 s delay, yet the call must not come while game
    // time stands still.
    t.Frames(30, 0.1f);
    EXPECT_TRUE(std::find(trace.begin(), trace.end(), "T.Ping") == trace.end());
    Time::SetTimeScale(1);
    t.Frames(3, 0.1f);
    // 0.3 s of game time passes the delay once. Other callbacks are logged too, so Ping is counted
    // instead of comparing the whole list.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "T.Ping"), 1);
}

namespace {
struct Listener {
    Event<int>* ev;
    std::vector<int>* seen;
    void OnValue(int v) {
        seen->push_back(v);
        // Removes itself in the middle of the raise that is calling it. The listener after it must
        // still be reached, hence two sevens in the test below.
        ev->Unsubscribe(this, &Listener::OnValue);
    }
};
}  // namespace

TEST(Events, UnsubscribeDuringRaiseAndNoSubscribers) {
    Event<int> ev;
    ev.Raise(1);  // nothing happens
    std::vector<int> seen;
    Listener a{&ev, &seen}, b{&ev, &seen};
    ev.Subscribe(&a, &Listener::OnValue);
    ev.Subscribe(&b, &Listener::OnValue);
    ev.Raise(7);
    EXPECT_EQ(seen, (std::vector<int>{7, 7}));
    EXPECT_FALSE(ev.HasSubscribers());
    ev.Raise(8);
    EXPECT_EQ(seen.size(), 2u);
}

// Lookups are cached per type: the cache must follow added behaviours, destroyed objects and
// activity, and keep scene order.
TEST(SceneLookups, FollowAddedDestroyedAndInactiveBehaviours) {
    Testing::TestEngine t;
    Scene& s = t.NewScene();
    auto& a = s.CreateObject("a");
    Tracer& ta = a.AddComponent<Tracer>("a");
    // Asked before a LateTracer exists, so that a remembered miss would show up as a failure once
    // one is added.
    EXPECT_EQ(s.FindFirst<LateTracer>(), nullptr);
    ASSERT_EQ(s.FindAll<Tracer>().size(), 1u);

    auto& b = s.CreateObject("b");
    LateTracer& tb = b.AddComponent<LateTracer>();  // a Tracer too
    auto& c = s.CreateObject("c");
    c.AddComponent<Tracer>("c");
    EXPECT_EQ(s.FindFirst<LateTracer>(), &tb);
    EXPECT_EQ(s.FindAll<Tracer>(), (std::vector<Tracer*>{&ta, &tb, c.GetComponent<Tracer>()}));
    Tracer& ta2 = a.AddComponent<Tracer>("a2");  // an older object's new component keeps scene order
    EXPECT_EQ(s.FindAll<Tracer>(), (std::vector<Tracer*>{&ta, &ta2, &tb, c.GetComponent<Tracer>()}));

    a.SetActive(false);
    tb.SetEnabled(false);
    // Both Tracers on a are inactive through their object and tb is disabled by itself, which
    // leaves c as the first match.
    EXPECT_EQ(s.FindFirst<Tracer>(), c.GetComponent<Tracer>());
    EXPECT_EQ(s.FindFirstIncludingInactive<Tracer>(), &ta);
    EXPECT_EQ(s.FindAll<Tracer>(true).size(), 4u);

    s.Destroy(a);  // gone at once for lookups, freed at the end of the frame
    EXPECT_EQ(s.FindFirstIncludingInactive<Tracer>(), &tb);
    t.Frame();
    EXPECT_EQ(s.FindAll<Tracer>(true).size(), 2u);
    EXPECT_EQ(s.FindFirstIncludingInactive<LateTracer>(), &tb);
}

namespace {
// Types no other test looks up, so that each is new to the scene's lookups.
template <int N>
class Unlooked : public Behaviour {};
}  // namespace

// A walk over one type's behaviours that looks up types the scene has not been asked for yet (its
// lookup lists grow) goes on over the same list to its end.
TEST(SceneLookups, AWalkMayLookUpTypesNotLookedUpBefore) {
    Testing::TestEngine t;
    Scene& s = t.NewScene();
    auto& a = s.CreateObject("a");
    a.AddComponent<Tracer>("a");
    a.AddComponent<Unlooked<3>>();
    s.CreateObject("b").AddComponent<Tracer>("b");
    std::vector<std::string> walked;
    int found = 0;
    s.ForEach<Tracer>(false, [&](Tracer* tracer) {
        walked.push_back(tracer->tag);
        found += s.FindFirst<Unlooked<0>>() != nullptr;
        found += s.FindFirst<Unlooked<1>>() != nullptr;
        found += s.FindFirst<Unlooked<2>>() != nullptr;
        found += s.FindFirst<Unlooked<3>>() != nullptr;
        found += s.FindFirst<Unlooked<4>>() != nullptr;
    });
    EXPECT_EQ(walked, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(found, 2);
}

namespace {
// Logs its name when called; during a raise it may change the subscriptions it is told to.
struct Handler {
    const char* name;
    std::vector<std::string>* log;
    // Empty means the handler only logs.
    std::function<void()> during;
    void On(int) {
        log->push_back(name);
        if (during) during();
    }
};
}  // namespace

// A raise calls exactly those subscribed when it began, in order, however the list changes under it.
TEST(Events, RaiseCallsTheSubscribersOfItsStart) {
    std::vector<std::string> log;
    Event<int> ev;
    Handler a{"a", &log, {}}, b{"b", &log, {}}, c{"c", &log, {}}, d{"d", &log, {}};
    a.during = [&] {
        ev.Unsubscribe(&c, &Handler::On);  // removed during the raise: still runs in it
        ev.Subscribe(&d, &Handler::On);    // added during the raise: waits for the next
        a.during = {};
    };
    ev.Subscribe(&a, &Handler::On);
    ev.Subscribe(&b, &Handler::On);
    ev.Subscribe(&c, &Handler::On);
    ev.Subscribe(&b, &Handler::On);  // twice: called twice
    // The first handler drops c and adds d, but the calls stay a, b, c, b. Afterwards the list is
    // a, b, b, d, and taking one b away leaves a, b, d for the second raise.
    ev.Raise(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "b"}));
    log.clear();
    ev.Unsubscribe(&b, &Handler::On);  // the latest of the two goes
    ev.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "d"}));

    // Past the inline snapshot, the same order and the same rules.
    log.clear();
    Event<int> many;
    // Four more than fit the inline snapshot, to reach the path for long lists. The event keeps
    // pointers to these elements, so the vector must not grow once they are subscribed; it is also
    // why names changed later still show in the log.
    std::vector<Handler> handlers(Event<int>::kInlineSnapshot + 4, Handler{"h", &log, {}});
    for (auto& h : handlers) many.Subscribe(&h, &Handler::On);
    handlers[0].name = "first";
    handlers.back().name = "last";
    handlers[0].during = [&] { many.Unsubscribe(&handlers.back(), &Handler::On); };
    many.Raise(3);
    ASSERT_EQ(log.size(), handlers.size());
    EXPECT_EQ(log.front(), "first");
    EXPECT_EQ(log.back(), "last");
    EXPECT_EQ(many.SubscriberCount(), static_cast<int>(handlers.size()) - 1);
}

// A handler may destroy the event it is called from (its owner went away); the rest of the raise
// still runs and touches nothing freed (the sanitizer build checks the latter).
TEST(Events, RaiseOutlivesTheEventItself) {
    std::vector<std::string> log;
    auto ev = std::make_unique<Event<int>>();
    // The first handler frees the event while Raise is still running in it, so the remaining calls
    // cannot depend on the event's own storage.
    Handler a{"a", &log, [&] { ev.reset(); }}, b{"b", &log, {}};
    ev->Subscribe(&a, &Handler::On);
    ev->Subscribe(&b, &Handler::On);
    ev->Raise(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ev, nullptr);
}
