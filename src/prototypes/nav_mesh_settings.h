#pragma once
#include "platform/core/behaviour.h"

namespace Quillway::Platform {
class NavMeshSurface;
template <class T>
class TypeBuilder;
}  // namespace Quillway::Platform

// Keeps the navigation mesh of the surface on its own object current: it builds the mesh when
// first active and, with `_isUpdate`, starts a background update every `_timeUpdate` seconds of
// game time (every frame with 0). An update never holds up a frame: the old mesh answers until
// the navigation system swaps the new one in at a later frame end.
class NavMeshSettings : public Quillway::Platform::Behaviour {
public:
    void Start() override;
    void Update() override;

    // Starts a background update of the surface's mesh from the scene as it is now and
    // registers the surface with the navigation system again.
    void UpdateNavMesh();

    static void Describe(Quillway::Platform::TypeBuilder<NavMeshSettings>& t);

private:
    bool _isUpdate = false;
    float _timeUpdate = 0;
    float _timerUpdate = 0;
    Quillway::Platform::NavMeshSurface* _surface = nullptr;
};
