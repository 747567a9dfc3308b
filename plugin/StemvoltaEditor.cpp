// The editor of Stemvolta: a fixed 536 x 315 picture with four large level
// knobs, the soft/hard knob, four small sensitivity knobs, the version, the
// logo animation, the product name and the help button, laid out by
// GUIHelper9 with the pictures of the bundle's resources.
#include "plugin/Stemvolta.h"

#include "framework/GUIHelper9.h"
#include "framework/IGraphics.h"

namespace {

// Picture ids and names, as the resources hold them.
constexpr int kBackgroundId = 100;
constexpr const char* kBackground = "resources/img/background.png";
constexpr int kShadowsId = 101;
constexpr int kPlugNameId = 102;
constexpr int kLogoId = 103;
constexpr int kTextFieldId = 104;
constexpr const char* kTextField = "resources/img/textfield.png";
constexpr int kFirstLevelKnobId = 105;       // 105 .. 108, stems in order
constexpr int kFirstSensitivityKnobId = 119; // 119 .. 122
constexpr int kSoftHardKnobId = 123;
constexpr int kHelpId = 111;
constexpr int kHelpPressedId = 113;
constexpr int kKnobFrames = 180;
constexpr double kKnobGearing = 1.0;

struct KnobStyle {
    const char* picture;
    int shadowId;
    const char* shadow;
    int diffuseId;
    const char* diffuse;
    int captionKind;
};
constexpr KnobStyle kLargeKnob = {"resources/img/blue-knob.png",         109,
                                  "resources/img/knob-shadow.png",       110,
                                  "resources/img/blue-knob-diffuse.png", GUIHelper9::kCaptionLarge};
constexpr KnobStyle kSmallKnob = {
    "resources/img/blue-knob-small.png",         124,
    "resources/img/knob-shadow-small.png",       125,
    "resources/img/blue-knob-diffuse-small.png", GUIHelper9::kCaptionSmall};

} // namespace

void Stemvolta::AttachEditorBackground(IGraphics* graphics) {
    if (graphics) graphics->AttachBackground(kBackgroundId, kBackground);
}

void Stemvolta::CreateKnob(IGraphics* graphics, GUIHelper9& helper, int index,
                           const char* caption) {
    if (!graphics) return;
    // Level knobs in a row along the top, sensitivities in a row below them,
    // the soft/hard knob on the right between the two.
    int id, x, y;
    const KnobStyle* style = &kSmallKnob;
    if (index <= kOther) {
        style = &kLargeKnob;
        id = kFirstLevelKnobId + index;
        x = 34 + 100 * index;
        y = 54;
    } else if (index <= kOtherSensitivity) {
        id = kFirstSensitivityKnobId + index - kVocalSensitivity;
        x = 52 + 100 * (index - kVocalSensitivity);
        y = 200;
    } else {
        id = kSoftHardKnobId;
        x = 450;
        y = 126;
    }
    helper.CreateKnob(this, graphics, id, style->picture, kKnobFrames, kKnobGearing, x, y, index,
                      caption, style->shadowId, style->shadow, style->diffuseId, style->diffuse,
                      kTextFieldId, kTextField, style->captionKind, nullptr, true, nullptr, 0,
                      false);
}

void Stemvolta::AddEditorControls(IGraphics* graphics, GUIHelper9& helper) {
    if (!graphics) return;
    helper.CreateVersion(this, graphics, "5.5.5", 1);
    helper.CreateShadows(this, graphics, kShadowsId, "resources/img/shadows.png");
    helper.CreateLogoAnim(this, graphics, kLogoId, "resources/img/logo-anim.png", 1);
    helper.CreatePlugName(this, graphics, kPlugNameId, "resources/img/plugname.png", 1);
    helper.CreateHelpButton(this, graphics, kHelpId, "resources/img/help-button.png",
                            kHelpPressedId, "manual/QX-Stemvolta_manual-EN.pdf", 1);
    GUIHelper9::AddExtraControls(this, graphics, &helper);
    helper.AddAllControls(graphics);
}
