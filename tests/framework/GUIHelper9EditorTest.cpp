// The whole editor built by the builder with the real pictures: what it
// holds, where each kind of control lies, and how a knob turns.
#include "EditorTestKit.h"

#include "framework/IBitmapControl.h"
#include "framework/IBitmapControlAnim2.h"
#include "framework/ICaptionControl.h"
#include "framework/IHelpButtonControl.h"
#include "framework/IKnobMultiControl.h"
#include "framework/ITextControl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class GUIHelper9EditorTest : public ::testing::Test {
protected:
    ~GUIHelper9EditorTest() override { IGraphics::EmptyCaches(); }

    IControl* Control(int i) const { return editor.graphics->GetControl(i); }
    const char* Text(int i) const {
        return static_cast<ITextControl*>(Control(i))->GetTextString();
    }

    ProductEditor editor;
};

// Background, 9 text fields, logo, name, help; 9 knobs; a caption and a
// read-out per knob, then the version.
constexpr int kFields = 1, kLogo = 10, kName = 11, kHelp = 12, kKnobs = 13, kTexts = 22;
constexpr int kControls = 41;

TEST_F(GUIHelper9EditorTest, ControlsInLayerOrder) {
    ASSERT_EQ(editor.graphics->NControls(), kControls);
    EXPECT_EQ(Control(0)->GetRECT(), IRECT(0, 0, 536, 315));
    const int knobParams[] = {0, 1, 2, 3, 8, 4, 5, 6, 7};
    const char* captions[] = {"VOCAL",       "BASS",        "DRUMS",
                              "OTHER",       "SOFT/HARD",   "SENSITIVITY",
                              "SENSITIVITY", "SENSITIVITY", "SENSITIVITY"};
    for (int k = 0; k < 9; ++k) {
        auto* knob = dynamic_cast<IKnobMultiControl*>(Control(kKnobs + k));
        ASSERT_NE(knob, nullptr) << k;
        EXPECT_EQ(knob->ParamIdx(), knobParams[k]);
        EXPECT_EQ(knob->GetBitmap().N, 180);
        EXPECT_EQ(knob->GetGearing(), 4.0);
        EXPECT_EQ(Control(kFields + k)->GetRECT().W(), 80) << "text field " << k;
        EXPECT_STREQ(Text(kTexts + 2 * k), captions[k]);
        auto* readout = dynamic_cast<ICaptionControl*>(Control(kTexts + 2 * k + 1));
        ASSERT_NE(readout, nullptr) << k;
        EXPECT_EQ(readout->ParamIdx(), knobParams[k]);
    }
    EXPECT_NE(dynamic_cast<IBitmapControlAnim2*>(Control(kLogo)), nullptr);
    EXPECT_NE(dynamic_cast<IHelpButtonControl*>(Control(kHelp)), nullptr);
    EXPECT_STREQ(Text(kControls - 1), "v5.5.5");
}

TEST_F(GUIHelper9EditorTest, RectanglesOfEachKind) {
    const struct {
        const char* what;
        int index;
        IRECT rect;
    } cases[] = {
        {"large knob", kKnobs, {34, 54, 106, 126}},
        {"soft/hard knob", kKnobs + 4, {450, 126, 486, 162}},
        {"small knob", kKnobs + 5, {52, 200, 88, 236}},
        {"large knob's field", kFields, {30, 140, 110, 155}},
        {"small knob's field", kFields + 5, {30, 250, 110, 265}},
        {"large knob's read-out", kTexts + 1, {30, 140, 110, 154}},
        {"small knob's read-out", kTexts + 11, {30, 250, 110, 264}},
        {"version", kControls - 1, {262, 300, 274, 300}},
        {"logo", kLogo, {500, 278, 536, 314}},
        {"name", kName, {5, 282, 155, 302}},
        {"help", kHelp, {468, 287, 492, 311}},
    };
    for (const auto& c : cases) EXPECT_EQ(Control(c.index)->GetRECT(), c.rect) << c.what;
    // Captions stand on a line 15 pixels (large) or 9.75 (small) above the
    // knob, as high as their size.
    EXPECT_EQ(Control(kTexts)->GetRECT().T, 19);
    EXPECT_EQ(Control(kTexts)->GetRECT().B, 39);
    EXPECT_EQ(Control(kTexts + 8)->GetRECT().T, 103);
    EXPECT_EQ(Control(kTexts + 8)->GetRECT().B, 116);
}

TEST_F(GUIHelper9EditorTest, HelpOpensTheManualBesideTheModels) {
    auto* help = static_cast<IHelpButtonControl*>(Control(kHelp));
    EXPECT_EQ(std::string(help->GetPath()),
              std::string(STEMVOLTA_SOURCE_DIR) + "/plugin/resources/QX-Stemvolta_manual-EN.pdf");
}

TEST_F(GUIHelper9EditorTest, KnobsShowTheirParametersFrames) {
    // Attaching pushed every parameter: 0 dB sits at the middle of a level
    // knob, 100 % at the top of a sensitivity knob.
    auto* vocal = static_cast<IKnobMultiControl*>(Control(kKnobs));
    auto* sensitivity = static_cast<IKnobMultiControl*>(Control(kKnobs + 5));
    auto* softHard = static_cast<IKnobMultiControl*>(Control(kKnobs + 4));
    for (IControl* c : {(IControl*)vocal, (IControl*)sensitivity, (IControl*)softHard})
        c->TakePendingValues();
    EXPECT_NEAR(vocal->GetValue(), 0.5, 1e-12);
    EXPECT_EQ(IBitmapControl::FrameOf(vocal->GetBitmap(), vocal->GetValue()), 91);
    EXPECT_EQ(IBitmapControl::FrameOf(sensitivity->GetBitmap(), sensitivity->GetValue()), 180);
    EXPECT_EQ(IBitmapControl::FrameOf(softHard->GetBitmap(), softHard->GetValue()), 1);
    char text[ICaptionControl::kReadoutSize];
    const struct {
        int index;
        const char* text;
    } readouts[] = {{kTexts + 1, "0.0 dB"}, {kTexts + 9, "0.0 %"}, {kTexts + 11, "100.0 %"}};
    for (const auto& r : readouts) {
        static_cast<ICaptionControl*>(Control(r.index))->FormatReadout(text);
        EXPECT_STREQ(text, r.text);
    }
    // Half the knob's gearing (2 x 72 pixels) down from the middle, and a
    // little beyond, reaches -120 dB, and the read-out says so.
    IMouseMod left(true, false);
    editor.graphics->OnMouseDown(70, 90, &left);
    for (int y = 91; y <= 90 + 2 * 72 + 10; ++y) editor.graphics->OnMouseDrag(70, y, &left);
    editor.graphics->OnMouseUp(70, 90 + 2 * 72 + 10, &left);
    EXPECT_EQ(vocal->GetValue(), 0.0);
    EXPECT_NEAR(editor.plug.GetParam(0)->Value(), -120.0, 1e-9);
    static_cast<ICaptionControl*>(Control(kTexts + 1))->FormatReadout(text);
    EXPECT_STREQ(text, "-120.0 dB");
}

} // namespace
