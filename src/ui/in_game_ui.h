#pragma once
#include <string>

#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/math/color4.h"

namespace Quillway::Platform {
class Image;
class ParticleSystem;
class Text;
class Widget;
}  // namespace Quillway::Platform

// The level's heads-up display: coin counter, level number and four kinds of progress bar (a line
// bar with a knob, a three-stage bar, a radial bar with a turning knob, and two radial bars with a
// face: "simple" and "losing"). The operations are meant to be bound to widgets and animations in
// the scenes; they keep each bar's last state until it is set again or hidden by another radial bar.
//
// The counters are also refreshed whenever the HUD becomes active, which in a level is when the
// in-game panel is shown at the level's start.
class InGameUI : public Quillway::Platform::Behaviour {
public:
    template <class T>
    using Ref = Quillway::Platform::Ref<T>;
    using SceneObject = Quillway::Platform::SceneObject;
    using Image = Quillway::Platform::Image;
    using Color4 = Quillway::Color4;

    Ref<Quillway::Platform::Text> CoinCounter;  // may be absent
    Ref<Quillway::Platform::Text> NumLevel;     // may be absent
    Ref<SceneObject> RegionLineBar;
    Ref<SceneObject> RegionRadialBar;
    Ref<Quillway::Platform::Widget> ImageLineKnob;  // may be absent
    Ref<Quillway::Platform::Widget> ImageRadialKnob;
    Ref<Image> Fill;

    // StageBar
    Ref<SceneObject> _regionStageBar;
    float DefaultWh = 0, CurWh = 0;                            // authored, unused
    Ref<Quillway::Platform::Widget> _rectStage1, _rectStage2;  // authored, unused
    Ref<SceneObject> _stageComplete1, _stageComplete2, _stageComplete3;

    // RadialBarArrow
    Ref<SceneObject> _regionRadialBarArrow;
    Ref<Image> _fillBarArrow;
    Ref<SceneObject> _heightArrowe2, _distanArrowtage2;

    // RadialBarSimple
    Ref<SceneObject> _regionRadialBarSimple;  // carries the animator whose trigger "anim" is set
    Ref<Image> _fillBarSimple;
    Ref<Image> _smileySimple, _smileySimpleDefault, _smileySimpleHappy;
    Color4 _colorSimpleStart{1, 1, 1, 1}, _colorSimpleDone{1, 1, 1, 1};

    // RadialBarLosing
    Ref<SceneObject> _regionRadialBarLosing;
    Ref<Image> _fillBarLosing;
    Ref<Image> _smileyLosing, _smileyLosingLosing, _smileyLosingBead, _smileyLosingStart, _smileyLosingGood,
        _smileyLosingHappy;
    Color4 _colorLosingStart{1, 1, 1, 1}, _colorLosingDone{1, 1, 1, 1}, _colorLosingLost{1, 1, 1, 1};

    Ref<Quillway::Platform::ParticleSystem> _particleGood, _particleBead;

    void OnEnable() override;

    void Set();
    void SetLinePBar(float all, float cur);
    void SetStageBar(int stage, bool isDone);
    void SetRadialBarArrow(float all, float cur);
    void SetRadialBarSimple(float all, float cur);
    void SetRadialBarLosing(float fill);
    void FalseRadialBars(const std::string& type);

    static void Describe(Quillway::Platform::TypeBuilder<InGameUI>& t);

private:
    Quillway::Platform::FrameTask SetFill(float fill);
};
