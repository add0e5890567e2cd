/*
 * Builds the navigation mesh of the surface beside it once at Start, then refreshes it on a timer
 * if asked to. Start must find the surface first; without one, Update and UpdateNavMesh return
 * early.
 */
#include "prototypes/nav_mesh_settings.h"

#include "platform/content/reflect.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/nav/nav_mesh_surface.h"

using namespace Quillway;
using namespace Quillway::Platform;

QW_REGISTER_BEHAVIOUR(NavMeshSettings, "NavMeshSettings");

void NavMeshSettings::Describe(TypeBuilder<NavMeshSettings>& t) {
    t.Field("_isUpdate", &NavMeshSettings::_isUpdate).Field("_timeUpdate", &NavMeshSettings::_timeUpdate);
    t.Field("_timerUpdate", &NavMeshSettings::_timerUpdate);
}

void NavMeshSettings::Start() {
    _surface = GetComponent<NavMeshSurface>();
    if (!_surface) {
        Log::Warning("NavMeshSettings on '" + Object().Name() +
                     "' has no Platform.NavMeshSurface on the same object: add one, or remove the settings");
        return;
    }
    _surface->BuildNavMesh();
}

void NavMeshSettings::Update() {
    if (!_isUpdate || !_surface) return;
    _timerUpdate += Time::DeltaTime();
    if (_timerUpdate >= _timeUpdate) {
        // Restarts from zero and drops the overshoot: with an interval of 0.5 s and frames of 0.3
        // s, updates come every 0.6 s.
        _timerUpdate = 0;
        UpdateNavMesh();
    }
}

void NavMeshSettings::UpdateNavMesh() {
    if (!_surface) return;
    _surface->UpdateNavMesh();
    _surface->AddData();
}
