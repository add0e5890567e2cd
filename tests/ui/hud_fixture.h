/*
 * Builds a complete in-game HUD in code, so tests can call its bar methods without loading a
 * level. The constructor creates the objects under one root, wires them into the InGameUI
 * component and runs one frame before the test takes over. Obj and Face are the building steps;
 * FaceOf works the other way and turns the picture an image shows back into a name. SimpleFace and
 * LosingFace apply it to the two bars that have a smiley.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/content/texture.h"
#include "platform/core/scene.h"
#include "platform/render/particle_system.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/widget.h"
#include "support/test_engine.h"
#include "ui/in_game_ui.h"

namespace HudTest {

using Quillway::Platform::Image;
using Quillway::Platform::SceneObject;
using Quillway::Platform::Texture;

// A HUD built in code: every reference of InGameUI filled, each face with a picture of its own
// (so a test can tell which face lent its picture) and the bars' regions inactive, as authored.
struct Hud {
    // Declared first because the scene below is created from it, and so destroyed last, after the
    // members that rely on it.
    Quillway::Testing::TestEngine t;
    Quillway::Platform::Scene& scene = t.NewScene("Hud");
    // Owns the textures, while the images hold plain pointers to them. Growing the vector moves
    // the unique_ptrs but not the textures, so those pointers stay valid as faces are added.
    std::vector<std::unique_ptr<Texture>> pictures;
    InGameUI* ui = nullptr;

    // Without a parent the object goes to the top of the scene. A Widget is added in every case,
    // so callers can fetch it and need not add one.
    SceneObject& Obj(const std::string& name, SceneObject* parent = nullptr, bool active = true) {
        SceneObject& o = scene.CreateObject(name, parent ? &parent->GetTransform() : nullptr);
        o.AddComponent<Quillway::Platform::Widget>();
        if (!active) o.SetActive(false);
        return o;
    }
    Image* Face(const std::string& name, SceneObject& parent) {
        Image& i = Obj(name, &parent).AddComponent<Image>();
        // The red level grows by 0.1 with the number of pictures made so far: 0 for the first
        // face, 0.1 for the second.
        pictures.push_back(Texture::SolidColor({0.1f * static_cast<float>(pictures.size()), 0, 0, 1}));
        i.picture = pictures.back().get();
        return &i;
    }
    // Which of the named faces' picture `shown` carries now.
    std::string FaceOf(const Image& shown, std::initializer_list<std::pair<const char*, const Image*>> faces) const {
        for (auto& [name, face] : faces)
            if (face->picture == shown.picture) return name;
        return "?";
    }

    Hud() {
        SceneObject& root = Obj("HUD");
        ui = &root.AddComponent<InGameUI>();
        ui->CoinCounter = &Obj("Coins", &root).AddComponent<Quillway::Platform::Text>();
        ui->NumLevel = &Obj("Level", &root).AddComponent<Quillway::Platform::Text>();

        SceneObject& line = Obj("LineBar", &root, false);
        ui->RegionLineBar = &line;
        ui->Fill = &Obj("Fill", &line).AddComponent<Image>();
        // The knob needs nothing beyond the Widget that Obj has already added, hence GetComponent
        // here.
        ui->ImageLineKnob = Obj("LineKnob", &line).GetComponent<Quillway::Platform::Widget>();

        SceneObject& radial = Obj("RadialBar", &root, false);
        ui->RegionRadialBar = &radial;
        ui->ImageRadialKnob = Obj("RadialKnob", &radial).GetComponent<Quillway::Platform::Widget>();

        SceneObject& stages = Obj("StageBar", &root, false);
        ui->_regionStageBar = &stages;
        ui->_stageComplete1 = &Obj("Tick1", &stages);
        ui->_stageComplete2 = &Obj("Tick2", &stages);
        ui->_stageComplete3 = &Obj("Tick3", &stages);

        SceneObject& arrow = Obj("ArrowBar", &root, false);
        ui->_regionRadialBarArrow = &arrow;
        ui->_fillBarArrow = &Obj("ArrowFill", &arrow).AddComponent<Image>();

        SceneObject& simple = Obj("SimpleBar", &root, false);
        ui->_regionRadialBarSimple = &simple;
        ui->_fillBarSimple = &Obj("SimpleFill", &simple).AddComponent<Image>();
        ui->_smileySimple = &Obj("SimpleFace", &simple).AddComponent<Image>();
        ui->_smileySimpleDefault = Face("default", simple);
        ui->_smileySimpleHappy = Face("happy", simple);
        // The start and done colours differ so that a test can tell from the fill's colour which
        // state was chosen.
        ui->_colorSimpleStart = {1, 1, 0, 1};
        ui->_colorSimpleDone = {0, 1, 0, 1};

        SceneObject& losing = Obj("LosingBar", &root, false);
        ui->_regionRadialBarLosing = &losing;
        ui->_fillBarLosing = &Obj("LosingFill", &losing).AddComponent<Image>();
        // The losing bar animates from its previous fill, so a known start of 0 is needed for the
        // step values tests expect.
        ui->_fillBarLosing->SetFillAmount(0);
        ui->_smileyLosing = &Obj("LosingFace", &losing).AddComponent<Image>();
        ui->_smileyLosingLosing = Face("losing", losing);
        ui->_smileyLosingBead = Face("bead", losing);
        ui->_smileyLosingStart = Face("start", losing);
        ui->_smileyLosingGood = Face("good", losing);
        ui->_smileyLosingHappy = Face("happy", losing);
        ui->_colorLosingStart = {1, 1, 0, 1};
        ui->_colorLosingDone = {0, 1, 0, 1};
        // The third colour is peculiar to this bar, which can also be lost.
        ui->_colorLosingLost = {1, 0, 0, 1};

        auto particle = [&](const char* name) {
            auto& p = scene.CreateObject(name).AddComponent<Quillway::Platform::ParticleSystem>();
            // Neither system may be playing before the test acts, or a later IsPlaying check would
            // say nothing about the bar's own call.
            p.playOnAwake = false;
            p.Stop();
            return &p;
        };
        ui->_particleGood = particle("Good");
        ui->_particleBead = particle("Bead");
        // Lets the new components go through their first frame, so that tests begin with a HUD
        // that is already running.
        t.Frame();
    }

    std::string SimpleFace() const {
        return FaceOf(*ui->_smileySimple,
                      {{"default", ui->_smileySimpleDefault.Get()}, {"happy", ui->_smileySimpleHappy.Get()}});
    }
    std::string LosingFace() const {
        return FaceOf(*ui->_smileyLosing, {{"losing", ui->_smileyLosingLosing.Get()},
                                           {"bead", ui->_smileyLosingBead.Get()},
                                           {"start", ui->_smileyLosingStart.Get()},
                                           {"good", ui->_smileyLosingGood.Get()},
                                           {"happy", ui->_smileyLosingHappy.Get()}});
    }
};

}  // namespace HudTest
