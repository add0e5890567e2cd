/*
 * Swaps the visible praise pop-up for one chosen by type and hides it after a wait. CurWow is
 * shared by ShoveWow, which replaces it, and the Shove task, which shows and later hides it.
 */
#include "ui/wow.h"

#include "platform/core/log.h"
#include "platform/core/random.h"

using namespace Quillway::Platform;

QW_REGISTER_BEHAVIOUR(Wow, "Wow");

void Wow::Describe(TypeBuilder<Wow>& t) {
    t.Field("CurWow", &Wow::CurWow).Field("TimeWaitWow", &Wow::TimeWaitWow);
    t.Field("ListSmallWow", &Wow::ListSmallWow).Field("ListBigWow", &Wow::ListBigWow).Field("ObjWow", &Wow::ObjWow);
}

namespace {

// An empty list keeps the current pop-up (with a warning) instead of indexing past its end.
Ref<SceneObject> Pick(const std::vector<Ref<SceneObject>>& list, const Ref<SceneObject>& current, const char* name) {
    if (list.empty()) {
        Log::Warning(std::string("Wow: ") + name + " is empty; the current pop-up is shown again");
        return current;
    }
    // The upper bound has to be exclusive: three entries give index 0, 1 or 2.
    return list[static_cast<size_t>(Random::Range(0, static_cast<int>(list.size())))];
}

}  // namespace

void Wow::ShoveWow(const std::string& type) {
    if (CurWow) {
        // Shove reads CurWow again after its wait, so an old timer left running would hide the new
        // pop-up too early.
        StopAllTasks();
        CurWow->SetActive(false);
    }
    if (type == "big")
        CurWow = Pick(ListBigWow, CurWow, "ListBigWow");
    else if (type == "small")
        CurWow = Pick(ListSmallWow, CurWow, "ListSmallWow");
    else if (type == "obj")
        CurWow = ObjWow;
    StartTask(Shove());
}

FrameTask Wow::Shove() {
    if (CurWow) CurWow->SetActive(true);
    co_await WaitSeconds{TimeWaitWow};
    if (CurWow) CurWow->SetActive(false);
}
