// The plug-in's own editor and parameter set, built headless over the
// shipped pictures: which parameter each knob drives and in what order the
// knobs were made, the level knobs' middle, the parameters without a
// control, and the one preset.
#include "plugin/offhost/StemvoltaOfflineHost.h"

#include "framework/ByteChunk.h"
#include "framework/ICaptionControl.h"
#include "framework/IControl.h"
#include "framework/IGraphics.h"
#include "framework/IKnobMultiControl.h"
#include "framework/IParam.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class StemvoltaEditorTest : public ::testing::Test {
protected:
    // The picture cache is process-wide and keyed by picture id: a plug-in
    // made earlier over a folder without pictures would leave them empty.
    void SetUp() override {
        IGraphics::EmptyCaches();
        plug = std::make_unique<StemvoltaOfflineHost>(std::string("plugin/resources"));
    }
    ~StemvoltaEditorTest() override {
        plug.reset();
        IGraphics::EmptyCaches();
    }

    // The editor's controls of type T, in list order.
    template <typename T> std::vector<T*> ControlsOf() const {
        std::vector<T*> found;
        IGraphics* graphics = plug->GetGUI();
        for (int i = 0; i < graphics->NControls(); ++i)
            if (auto* control = dynamic_cast<T*>(graphics->GetControl(i))) found.push_back(control);
        return found;
    }
    std::vector<IKnobMultiControl*> Knobs() const { return ControlsOf<IKnobMultiControl>(); }
    std::vector<ICaptionControl*> Readouts() const { return ControlsOf<ICaptionControl>(); }

    std::unique_ptr<StemvoltaOfflineHost> plug;
};

// The host's display string of the parameter's value and its unit label.
std::string HostDisplay(const IParam& param) {
    char number[ICaptionControl::kReadoutSize / 2];
    param.GetDisplayForHost(param.Value(), false, number, sizeof number);
    return std::string(number) + " " + param.GetDisplayLabel();
}

TEST_F(StemvoltaEditorTest, KnobsFollowTheirParametersInCreationOrder) {
    IGraphics* graphics = plug->GetGUI();
    ASSERT_NE(nullptr, graphics);
    EXPECT_EQ(Stemvolta::kEditorWidth, graphics->Width());
    EXPECT_EQ(Stemvolta::kEditorHeight, graphics->Height());
    const std::vector<IKnobMultiControl*> knobs = Knobs();
    // Levels, then the soft/hard knob, then the sensitivities; every knob a
    // strip of 180 frames.
    const int params[] = {0, 1, 2, 3, 8, 4, 5, 6, 7};
    ASSERT_EQ(9u, knobs.size());
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(params[k], knobs[k]->ParamIdx()) << k;
        EXPECT_EQ(180, knobs[k]->GetBitmap().N) << k;
    }
    EXPECT_EQ(IRECT(34, 54, 106, 126), knobs[0]->GetRECT());
    EXPECT_EQ(IRECT(450, 126, 486, 162), knobs[4]->GetRECT());
    EXPECT_EQ(IRECT(352, 200, 388, 236), knobs[8]->GetRECT());
    // Parameters 9 to 12 are there for the host and drive no control.
    EXPECT_EQ(13, plug->NParams());
    for (int i = 0; i < graphics->NControls(); ++i)
        EXPECT_LT(graphics->GetControl(i)->ParamIdx(), 9) << i;
}

TEST_F(StemvoltaEditorTest, LevelKnobsShowZeroDecibelsAtTheMiddle) {
    const struct {
        double normalized;
        double db;
    } cases[] = {{0.0, -120.0}, {0.5, 0.0}, {1.0, 12.0}};
    for (int stem = 0; stem < 4; ++stem) {
        IParam* level = plug->GetParam(stem);
        for (const auto& c : cases) {
            level->SetNormalized(c.normalized);
            EXPECT_NEAR(c.db, level->Value(), 1e-9) << stem << " at " << c.normalized;
        }
    }
    // A host change reaches the knob: 0 dB puts it at half its travel.
    plug->SetParam(0, 0.0);
    IKnobMultiControl* vocal = Knobs()[0];
    vocal->TakePendingValues();
    EXPECT_NEAR(0.5, vocal->GetValue(), 1e-12);
    plug->SetParam(0, -120.0);
    vocal->TakePendingValues();
    EXPECT_EQ(0.0, vocal->GetValue());
}

// A host restores its session right after opening the component, before the
// editor's first pass: the knobs show the restored values, and alt-click or
// a double click still brings them back to the parameters' defaults, not to
// the restored values.
TEST_F(StemvoltaEditorTest, ARestoredSessionIsNotTheKnobsDefault) {
    ByteChunk session;
    for (int i = 0; i < plug->NParams(); ++i) {
        double value = plug->GetParam(i)->Value();
        if (i == Stemvolta::kVocal) value = -30.0;
        if (i == Stemvolta::kDrums) value = 6.0;
        if (i == Stemvolta::kVocalSensitivity) value = 40.0;
        session.Put(&value);
    }
    ASSERT_EQ(session.Size(), plug->UnserializeState(&session, 0));

    IGraphics* graphics = plug->GetGUI();
    IRECT dirty;
    if (graphics->IsDirty(&dirty)) graphics->Draw(&dirty);
    const std::vector<IKnobMultiControl*> knobs = Knobs();
    IKnobMultiControl* vocal = knobs[0];
    IKnobMultiControl* drums = knobs[2];
    IKnobMultiControl* vocalSensitivity = knobs[5];
    EXPECT_DOUBLE_EQ(plug->GetParam(Stemvolta::kVocal)->GetNormalized(), vocal->GetValue());
    EXPECT_DOUBLE_EQ(plug->GetParam(Stemvolta::kDrums)->GetNormalized(), drums->GetValue());

    IMouseMod alt(true, false, false, false, true);
    const IRECT& v = vocal->GetRECT();
    graphics->OnMouseDown(v.L + 5, v.T + 5, &alt);
    graphics->OnMouseUp(v.L + 5, v.T + 5, &alt);
    EXPECT_DOUBLE_EQ(0.0, plug->GetParam(Stemvolta::kVocal)->Value());
    EXPECT_DOUBLE_EQ(0.5, vocal->GetValue());

    IMouseMod left(true, false);
    for (IKnobMultiControl* knob : {drums, vocalSensitivity}) {
        const IRECT& r = knob->GetRECT();
        graphics->OnMouseDown(r.L + 5, r.T + 5, &left);
        graphics->OnMouseUp(r.L + 5, r.T + 5, &left);
        graphics->OnMouseDblClick(r.L + 5, r.T + 5, &left);
    }
    EXPECT_DOUBLE_EQ(0.0, plug->GetParam(Stemvolta::kDrums)->Value());
    EXPECT_DOUBLE_EQ(100.0, plug->GetParam(Stemvolta::kVocalSensitivity)->Value());
}

// Every read-out under a knob says what the host's display says, at every
// half step the host sets (where the exact value decides the last digit)
// and at every position the user turns its knob to.
TEST_F(StemvoltaEditorTest, ReadoutsShowTheHostsDisplayString) {
    IGraphics* graphics = plug->GetGUI();
    const std::vector<ICaptionControl*> readouts = Readouts();
    ASSERT_EQ(9u, readouts.size());
    char text[ICaptionControl::kReadoutSize];
    for (ICaptionControl* readout : readouts) {
        const int idx = readout->ParamIdx();
        IParam* param = plug->GetParam(idx);
        ASSERT_NE(nullptr, param);
        const double halfStep = param->GetStep() / 2;
        const int n = static_cast<int>((param->GetMax() - param->GetMin()) / halfStep + 0.5);
        for (int j = 0; j <= n; ++j) {
            const double v = param->GetMin() + j * halfStep;
            plug->SetParam(idx, v);
            IRECT dirty;
            if (graphics->IsDirty(&dirty)) graphics->Draw(&dirty);
            readout->FormatReadout(text);
            ASSERT_EQ(HostDisplay(*param), text) << param->GetName() << " host " << v;
        }
        IControl* knob = nullptr;
        for (IKnobMultiControl* k : Knobs())
            if (k->ParamIdx() == idx) knob = k;
        ASSERT_NE(nullptr, knob);
        for (int j = 0; j <= 1000; ++j) {
            knob->SetValueFromUserInput(j / 1000.0);
            IRECT dirty;
            if (graphics->IsDirty(&dirty)) graphics->Draw(&dirty);
            readout->FormatReadout(text);
            ASSERT_EQ(HostDisplay(*param), text) << param->GetName() << " user " << j;
        }
    }
}

TEST_F(StemvoltaEditorTest, TheOnePresetHoldsTheDefaults) {
    ASSERT_EQ(1, plug->NPresets());
    EXPECT_STREQ("-", plug->GetPresetName(0));
    for (int i = 0; i < 9; ++i) plug->SetParam(i, 5.0);
    ASSERT_TRUE(plug->RestorePreset(0));
    const double defaults[] = {0, 0, 0, 0, 100, 100, 100, 100, 0};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(defaults[i], plug->GetParam(i)->Value()) << i;
}

} // namespace
