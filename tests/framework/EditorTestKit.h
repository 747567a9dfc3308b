/*
 * Builds the whole editor as a test fixture. ProductEditor creates the plug-in and a
 * ProductPictureGraphics context, and sets up each parameter just before the knob that shows it.
 * It then runs the builder's calls and attaches the context to the plug-in last.
 * ProductPictureGraphics sits between the builder's picture names and the folder lookup, so each
 * picture resolves inside plugin/resources.
 */
#pragma once
// The product's editor as its plug-in builds it: the same parameters and the
// same builder calls in the same order, over the real pictures in
// plugin/resources, through the headless graphics context.
#include "TestEffect.h"

#include "framework/GUIHelper9.h"
#include "framework/IGraphicsFolder.h"

#include <cmath>
#include <cstring>
#include <string>

// The plug-in names its pictures "resources/img/<name>.png"; the headless
// context looks pictures up by base name and adds ".png" itself.
class ProductPictureGraphics : public IGraphicsFolder {
public:
    ProductPictureGraphics(const char* folder, int w, int h)
        : IGraphicsFolder(folder, nullptr, w, h) {}
    // Strips one trailing ".png" and passes the rest on, so "resources/img/background.png" becomes
    // "resources/img/background". A null name becomes an empty string, and a name of four
    // characters or fewer is passed unchanged.
    RAS_IBitmap* OSLoadBitmap(int id, const char* name) override {
        std::string base = name ? name : "";
        if (base.size() > 4 && base.compare(base.size() - 4, 4, ".png") == 0)
            base.resize(base.size() - 4);
        return IGraphicsFolder::OSLoadBitmap(id, base.c_str());
    }
};

// The plug-in's thirteen parameter slots, 0 to 8 initialised, and its editor.
class ProductEditor {
public:
    static constexpr int kWidth = 536, kHeight = 315;

    ProductEditor()
        : plug("1-1-0 2-2-0", 13), graphics(new ProductPictureGraphics(
                                       STEMVOLTA_SOURCE_DIR "/plugin/resources", kWidth, kHeight)) {
        GUIHelper9 helper;
        graphics->SetPlug(&plug);
        graphics->AttachBackground(100, "resources/img/background.png");
        const char* levels[] = {"VOCAL", "BASS", "DRUMS", "OTHER"};
        const char* names[] = {"Vocal", "Bass", "Drums", "Other"};
        // About 0.1375: 0.5 raised to this power is 120/132, the linear position of 0 dB in the
        // 132 dB span from -120 to 12. The editor test accordingly finds 0 dB at the level knob's
        // middle value, 0.5.
        const double levelShape = std::log(120.0 / 132.0) / -std::log(2.0);
        for (int i = 0; i < 4; ++i) {
            plug.GetParam(i)->InitDouble(names[i], 0.0, -120.0, 12.0, 0.1, "dB");
            plug.GetParam(i)->SetShape(levelShape);
            Knob(helper, 105 + i, "resources/img/blue-knob.png", 34 + 100 * i, 54, i, levels[i], 0,
                 true);
        }
        // Parameter 8 is set up between the level and sensitivity loops, so its knob is created
        // fifth, matching the knob order the editor test checks.
        plug.GetParam(8)->InitDouble("SoftHard", 0.0, 0.0, 100.0, 0.1, "%");
        Knob(helper, 123, "resources/img/blue-knob-small.png", 450, 126, 8, "SOFT/HARD", 1, false);
        const char* sensitivities[] = {"VocalSensitivity", "BassSensitivity", "DrumsSensitivity",
                                       "OtherSensitivity"};
        for (int i = 0; i < 4; ++i) {
            plug.GetParam(4 + i)->InitDouble(sensitivities[i], 100.0, 0.0, 100.0, 0.1, "%");
            Knob(helper, 119 + i, "resources/img/blue-knob-small.png", 52 + 100 * i, 200, 4 + i,
                 "SENSITIVITY", 1, false);
        }
        // Created after every knob, so it comes last among the texts and ends up the last control
        // attached.
        helper.CreateVersion(&plug, graphics, "5.5.5", 1);
        helper.CreateShadows(&plug, graphics, 101, "resources/img/shadows.png");
        helper.CreateLogoAnim(&plug, graphics, 103, "resources/img/logo-anim.png", 1);
        helper.CreatePlugName(&plug, graphics, 102, "resources/img/plugname.png", 1);
        helper.CreateHelpButton(&plug, graphics, 111, "resources/img/help-button.png", 113,
                                "manual/QX-Stemvolta_manual-EN.pdf", 1);
        GUIHelper9::AddExtraControls(&plug, graphics, &helper);
        helper.AddAllControls(graphics);
        // Attaching comes after every control exists; the editor test relies on this step having
        // pushed every parameter to the knobs.
        plug.AttachGraphics(graphics);
    }

    TestEffect plug;
    ProductPictureGraphics* graphics; // owned by the plug-in

private:
    // Large knobs take picture ids 109 and 110 with the large shadow and diffuse pictures, small
    // ones 124 and 125; every knob shares field picture 104.
    void Knob(GUIHelper9& helper, int id, const char* name, int x, int y, int param,
              const char* caption, int kind, bool large) {
        helper.CreateKnob(
            &plug, graphics, id, name, 180, 1.0, x, y, param, caption, large ? 109 : 124,
            large ? "resources/img/knob-shadow.png" : "resources/img/knob-shadow-small.png",
            large ? 110 : 125,
            large ? "resources/img/blue-knob-diffuse.png"
                  : "resources/img/blue-knob-diffuse-small.png",
            104, "resources/img/textfield.png", kind, nullptr, true, nullptr, 0, false);
    }
};
