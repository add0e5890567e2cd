#pragma once
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/input/input_driver.h"
#include "platform/input/pointer_event.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widget.h"
#include "support/test_engine.h"

namespace Quillway::Testing {

// Records the pointer hooks it receives as "name.Down", "name.Up", "name.Drag".
class PointerProbe : public Platform::Behaviour {
public:
    explicit PointerProbe(std::vector<std::string>* log) : log_(log) {}
    void OnPointerDown(const Platform::PointerEvent& e) override { Add("Down", e); }
    void OnPointerUp(const Platform::PointerEvent& e) override { Add("Up", e); }
    void OnDrag(const Platform::PointerEvent& e) override { Add("Drag", e); }
    Platform::PointerEvent last;

private:
    void Add(const char* what, const Platform::PointerEvent& e) {
        last = e;
        log_->push_back(Object().Name() + "." + what);
    }
    std::vector<std::string>* log_;
};

// An engine with an input driver and a scene holding one canvas at the reference size.
struct UiFixture {
    TestEngine t;
    Platform::Scene& scene = t.NewScene("Ui");
    Platform::InputDriver& input = t.engine().Service<Platform::InputDriver>();
    Platform::SceneObject& canvas = scene.CreateObject("Canvas");

    UiFixture() { canvas.AddComponent<Platform::Canvas>(); }

    // A widget of fixed size whose bottom-left corner is at (x, y) reference pixels of its parent.
    Platform::SceneObject& Box(const std::string& name, float x, float y, float w, float h,
                               Platform::SceneObject* parent = nullptr) {
        auto& o = scene.CreateObject(name, &(parent ? *parent : canvas).GetTransform());
        o.AddComponent<Platform::Widget>().Place({0, 0}, {x, y}, {w, h});
        return o;
    }
};

}  // namespace Quillway::Testing
