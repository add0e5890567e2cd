#include "ui/in_game_ui.h"

#include "flow/coin_wallet.h"
#include "platform/animation/animator.h"
#include "platform/engine/engine.h"
#include "platform/math/mathf.h"
#include "platform/render/particle_system.h"
#include "platform/services/settings_store.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/widget.h"

using namespace Quillway;
using namespace Quillway::Platform;

QW_REGISTER_BEHAVIOUR(InGameUI, "InGameUI");

void InGameUI::Describe(TypeBuilder<InGameUI>& t) {
    t.Field("CoinCounter", &InGameUI::CoinCounter).Field("NumLevel", &InGameUI::NumLevel);
    t.Field("RegionLineBar", &InGameUI::RegionLineBar).Field("RegionRadialBar", &InGameUI::RegionRadialBar);
    t.Field("ImageLineKnob", &InGameUI::ImageLineKnob).Field("ImageRadialKnob", &InGameUI::ImageRadialKnob);
    t.Field("Fill", &InGameUI::Fill);
    // StageBar
    t.Field("_regionStageBar", &InGameUI::_regionStageBar);
    t.Field("DefaultWh", &InGameUI::DefaultWh).Field("CurWh", &InGameUI::CurWh);
    t.Field("_rectStage1", &InGameUI::_rectStage1).Field("_rectStage2", &InGameUI::_rectStage2);
    t.Field("_stageComplete1", &InGameUI::_stageComplete1).Field("_stageComplete2", &InGameUI::_stageComplete2);
    t.Field("_stageComplete3", &InGameUI::_stageComplete3);
    // RadialBarArrow
    t.Field("_regionRadialBarArrow", &InGameUI::_regionRadialBarArrow).Field("_fillBarArrow", &InGameUI::_fillBarArrow);
    t.Field("_heightArrowe2", &InGameUI::_heightArrowe2).Field("_distanArrowtage2", &InGameUI::_distanArrowtage2);
    // RadialBarSimple
    t.Field("_regionRadialBarSimple", &InGameUI::_regionRadialBarSimple)
        .Field("_fillBarSimple", &InGameUI::_fillBarSimple);
    t.Field("_smileySimple", &InGameUI::_smileySimple).Field("_smileySimpleDefault", &InGameUI::_smileySimpleDefault);
    t.Field("_smileySimpleHappy", &InGameUI::_smileySimpleHappy);
    t.Field("_colorSimpleStart", &InGameUI::_colorSimpleStart).Field("_colorSimpleDone", &InGameUI::_colorSimpleDone);
    // RadialBarLosing
    t.Field("_regionRadialBarLosing", &InGameUI::_regionRadialBarLosing)
        .Field("_fillBarLosing", &InGameUI::_fillBarLosing);
    t.Field("_smileyLosing", &InGameUI::_smileyLosing).Field("_smileyLosingLosing", &InGameUI::_smileyLosingLosing);
    t.Field("_smileyLosingBead", &InGameUI::_smileyLosingBead)
        .Field("_smileyLosingStart", &InGameUI::_smileyLosingStart);
    t.Field("_smileyLosingGood", &InGameUI::_smileyLosingGood)
        .Field("_smileyLosingHappy", &InGameUI::_smileyLosingHappy);
    t.Field("_colorLosingStart", &InGameUI::_colorLosingStart).Field("_colorLosingDone", &InGameUI::_colorLosingDone);
    t.Field("_colorLosingLost", &InGameUI::_colorLosingLost);
    t.Field("_particleGood", &InGameUI::_particleGood).Field("_particleBead", &InGameUI::_particleBead);

    t.Method("Set", &InGameUI::Set);
}

namespace {

// A bar's progress cur / all. A bar with nothing to count (all = 0) reads as empty rather than
// handing a NaN or an infinity to the widgets.
float Ratio(float all, float cur) { return all != 0 ? cur / all : 0.0f; }

void Activate(const Ref<SceneObject>& o, bool active) {
    if (o) o->SetActive(active);
}

// The source image serves as a holder for a face; just its picture is taken over, and the target
// keeps its own colour. If either image is missing, the face shown so far stays.
void LendPicture(const Ref<Image>& to, const Ref<Image>& from) {
    if (to && from) to->picture = from->picture;
}

void Colour(const Ref<Image>& image, Color4 c) {
    if (image) image->color = c;
}

}  // namespace

void InGameUI::OnEnable() { Set(); }

void InGameUI::Set() {
    SettingsStore& store = Engine::Current().Service<SettingsStore>();
    if (CoinCounter) CoinCounter->SetText(std::to_string(CoinWallet::Balance()));
    if (NumLevel) NumLevel->SetText(std::to_string(store.GetInt("NumLevel")));
}

void InGameUI::SetLinePBar(float all, float cur) {
    Activate(RegionLineBar, true);
    // The bar fills as cur falls: 30 left of 120 gives 1 - 0.25 = 0.75.
    float p = 1 - Ratio(all, cur);
    if (Fill) Fill->SetFillAmount(p);
    if (ImageLineKnob) {
        Vec2 at = ImageLineKnob->LocalPosition();
        // The knob's path is 500 units long, so p = 0.75 puts it at x = 125; y keeps its present
        // value.
        ImageLineKnob->SetLocalPosition({Mathf::Lerp(-250, 250, p), at.y});
    }
}

void InGameUI::SetStageBar(int stage, bool isDone) {
    Activate(_regionStageBar, true);
    // The cases below only switch marks on, so without this clearing a move from stage 3 back to
    // stage 1 would leave old marks lit.
    Activate(_stageComplete1, false);
    Activate(_stageComplete2, false);
    Activate(_stageComplete3, false);
    // Stages before the current one count as complete, the current one only with isDone: stage 2
    // lights the first mark, and the second as well once done. A stage outside 1 to 3 leaves all
    // three dark.
    switch (stage) {
        case 3:
            Activate(_stageComplete1, true);
            Activate(_stageComplete2, true);
            if (isDone) Activate(_stageComplete3, true);
            break;
        case 2:
            Activate(_stageComplete1, true);
            if (isDone) Activate(_stageComplete2, true);
            break;
        case 1:
            if (isDone) Activate(_stageComplete1, true);
            break;
        default: break;
    }
}

void InGameUI::SetRadialBarArrow(float all, float cur) {
    Activate(RegionRadialBar, true);
    if (!ImageRadialKnob) return;
    Transform& knob = ImageRadialKnob->GetTransform();
    Vec3 e = knob.LocalEulerAngles();
    // The angle falls from 500 degrees at empty to 220 at full, passing 360 at the halfway point.
    // Starting at the equivalent 140 instead would make the interpolation turn the other way,
    // through 80 degrees rather than 280.
    knob.SetLocalEulerAngles({e.x, e.y, Mathf::Lerp(500, 220, Ratio(all, cur))});
}

// The type names the bar to keep, except "all", which keeps none of the three. An unknown string
// hides nothing.
void InGameUI::FalseRadialBars(const std::string& type) {
    if (type == "simple") {
        Activate(_regionRadialBarArrow, false);
        Activate(_regionRadialBarLosing, false);
    } else if (type == "losing") {
        Activate(_regionRadialBarArrow, false);
        Activate(_regionRadialBarSimple, false);
    } else if (type == "all") {
        Activate(_regionRadialBarArrow, false);
        Activate(_regionRadialBarSimple, false);
        Activate(_regionRadialBarLosing, false);
    }
}

void InGameUI::SetRadialBarSimple(float all, float cur) {
    FalseRadialBars("simple");
    // The starting look is restored on each call, so a bar that was done and now gets a lower
    // value loses its happy face and done colour.
    Colour(_fillBarSimple, _colorSimpleStart);
    LendPicture(_smileySimple, _smileySimpleDefault);
    if (_regionRadialBarSimple) {
        if (!_regionRadialBarSimple->ActiveInHierarchy()) _regionRadialBarSimple->SetActive(true);
        // The trigger is set on each call, not just when the bar first appears.
        if (auto* animator = _regionRadialBarSimple->GetComponent<Animator>()) animator->SetTrigger("anim");
    }
    float ratio = Ratio(all, cur);
    if (_fillBarSimple) _fillBarSimple->SetFillAmount(ratio);
    // Compared in single precision so that 99 of 100 is exactly the threshold, not above it.
    if (ratio > 0.99f) {
        LendPicture(_smileySimple, _smileySimpleHappy);
        Colour(_fillBarSimple, _colorSimpleDone);
    }
}

void InGameUI::SetRadialBarLosing(float fill) {
    FalseRadialBars("losing");
    if (_regionRadialBarLosing && !_regionRadialBarLosing->ActiveInHierarchy()) _regionRadialBarLosing->SetActive(true);
    // The task moves only the fill and plays the particles. The face and colour below are chosen
    // from the target at once, so they run ahead of the bar while it is still moving.
    StartTask(SetFill(fill));
    // Each passed threshold overrides the previous face and colour (single-precision thresholds,
    // so that a fill of 0.2 is not above 0.2).
    LendPicture(_smileyLosing, _smileyLosingLosing);
    Colour(_fillBarLosing, _colorLosingLost);
    // A fill of 0.1 changes the face here but keeps the lost colour. A fill of 0.5 also passes the
    // 0.2 test, which replaces both face and colour, and stops short of the 0.8 test.
    if (fill > 0) LendPicture(_smileyLosing, _smileyLosingBead);
    if (fill > 0.2f) {
        LendPicture(_smileyLosing, _smileyLosingStart);
        Colour(_fillBarLosing, _colorLosingStart);
    }
    if (fill > 0.8f) {
        LendPicture(_smileyLosing, _smileyLosingGood);
        Colour(_fillBarLosing, _colorLosingDone);
    }
    // Only the face changes here, as the colour was already set by the 0.8 step.
    if (fill >= 1) LendPicture(_smileyLosing, _smileyLosingHappy);
}

// Animates the losing bar from its value at the call to `fill` over eleven steps, one frame each.
// The start value is the bar's value before the change, so the particles tell the direction.
FrameTask InGameUI::SetFill(float fill) {
    // With no bar image the start equals the target, so neither particle effect plays.
    float lastFill = _fillBarLosing ? _fillBarLosing->FillAmount() : fill;
    // A rise from 0.4 to 0.7 plays the first effect, a drop from 0.4 to 0.1 the second, and an
    // unchanged value neither.
    if (lastFill < fill && _particleGood) _particleGood->Play();
    if (lastFill > fill && _particleBead) _particleBead->Play();
    // From 0.2 to 0.7 the values are 0.2, 0.25, 0.3 and so on: the first step writes the old value
    // again, and ten moves follow.
    for (int i = 0; i <= 10; ++i) {
        // The last step lands exactly on the target, whatever the rounding of the interpolation.
        float value = i == 10 ? fill : Mathf::Lerp(lastFill, fill, static_cast<float>(i) * 0.1f);
        if (_fillBarLosing) _fillBarLosing->SetFillAmount(value);
        // The wait is shorter than a usual frame, so the animation's speed follows the frame rate:
        // eleven steps take about 0.18 seconds at 60 frames per second.
        co_await WaitSeconds{0.001f};
    }
}
