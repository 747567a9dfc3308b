/*
 * Exercises the builder's less common creators: knob variants, free texts, radio buttons with
 * labels, buttons, switches, rollovers, a file selector, a meter and plain pictures, plus its
 * static list and parameter helpers. The fixture makes a 300 x 200 measuring context over fake
 * resources, three parameters and one builder. Tests inspect what lands in the builder's lists (1
 * pictures, 2 knobs and buttons, 3 texts). The destructor then attaches all of it so the context
 * frees it.
 */
#include "HelperTestKit.h"

#include "framework/GUIHelper9.h"
#include "framework/ICaptionControl.h"
#include "framework/IFileSelectorControl.h"
#include "framework/IKnobMultiControl.h"
#include "framework/IRadioButtonsControlExt.h"
#include "framework/IRolloverButtonControl.h"
#include "framework/ITextControl.h"
#include "framework/VuMeterControl.h"

#include <gtest/gtest.h>

namespace {

class GUIHelper9ExtraTest : public ::testing::Test {
protected:
    // The context is attached before any control exists; controls reach it only when a builder's
    // AddAllControls runs.
    GUIHelper9ExtraTest()
        : plug("1-1-0", 3), graphics(new MeasuringGraphics(resources.path.c_str(), 300, 200)) {
        plug.GetParam(0)->InitDouble("Level", -60.0, -60.0, 6.0, 0.1, "dB");
        plug.GetParam(1)->InitDouble("Mix", 50.0, 0.0, 100.0, 1.0, "%");
        plug.GetParam(2)->InitEnum("Mode", 0, 3);
        plug.AttachGraphics(graphics);
    }
    ~GUIHelper9ExtraTest() override {
        helper.AddAllControls(graphics); // the context deletes what the tests made
        IGraphics::EmptyCaches();
    }

    int Count(int list) const { return helper.GetList(list)->GetSize(); }
    IControl* At(int list, int i) const { return helper.GetList(list)->Get(i); }

    FakeResources resources;
    TestEffect plug;
    MeasuringGraphics* graphics;
    GUIHelper9 helper;
};

TEST_F(GUIHelper9ExtraTest, KnobVariantsChooseDirectionAndReadout) {
    const struct {
        GUIHelper9::EReadout readout;
        int texts;
        int entries; // text entries a click on the read-out opens
    } cases[] = {{GUIHelper9::kReadoutPrompt, 2, 1},
                 {GUIHelper9::kReadoutNoPrompt, 2, 0},
                 {GUIHelper9::kReadoutNone, 1, 0}};
    for (const auto& c : cases) {
        GUIHelper9 builder;
        ICaptionControl* readout = nullptr;
        IKnobMultiControl* knob = builder.CreateKnobEx(
            &plug, graphics, 105, "knob", 180, 0.5, 10, 40, 1, "MIX", 104, "field", 0,
            IKnobControl::kHorizontal, c.readout, &readout, 0, false);
        EXPECT_EQ(knob->GetDirection(), IKnobControl::kHorizontal);
        EXPECT_EQ(knob->GetGearing(), 2.0);
        EXPECT_EQ(builder.GetList(3)->GetSize(), c.texts);
        const int before = graphics->NTextEntries();
        IMouseMod left(true, false);
        // (20, 130) lies on the read-out: with a 72-pixel knob at (10, 40), the field spans x 6 to
        // 86 and y 126 to 141.
        if (readout) readout->OnMouseDown(20, 130, &left);
        EXPECT_EQ(readout != nullptr, c.readout != GUIHelper9::kReadoutNone);
        EXPECT_EQ(graphics->NTextEntries() - before, c.entries);
        // Hands this case's controls to the context, which deletes them with itself.
        builder.AddAllControls(graphics);
    }
}

// Measured texts are as wide as characters times size over two and as high as the size. So "abcd"
// at 12 is 24 wide, spanning 5 to 29 and 6 to 18. A text given a rectangle keeps it and takes the
// default grey.
TEST_F(GUIHelper9ExtraTest, TextsInARectOrMeasured) {
    const IColor blue(255, 0, 0, 200);
    ITextControl* inRect =
        helper.CreateTextInRect(&plug, IRECT(1, 2, 30, 12), "abc", 10, IText::kAlignFar);
    EXPECT_EQ(inRect->GetRECT(), IRECT(1, 2, 30, 12));
    EXPECT_EQ(inRect->GetText()->mColor, IColor(255, 110, 110, 110));
    ITextControl* measured =
        helper.CreateTextAt(&plug, graphics, "abcd", 5, 6, 12, IText::kAlignNear, &blue);
    EXPECT_EQ(measured->GetRECT(), IRECT(5, 6, 29, 18));
    EXPECT_EQ(measured->GetText()->mColor, blue);
    EXPECT_TRUE(measured->IgnoresMouse());
    EXPECT_EQ(Count(3), 2);
}

// Label "C" is one character at size 11, so it is 5 wide after truncating 5.5. After the radio
// control draws, the chosen button's label holds 1 and the others 0; value 1.0 selects the last of
// three.
TEST_F(GUIHelper9ExtraTest, RadioButtonsWithLinkedLabels) {
    const char* labels[] = {"A", "B", "C"};
    IRadioButtonsControlExt* radio =
        helper.CreateRadioButtons(&plug, graphics, 130, "two", IRECT(10, 10, 20, 60), 2, labels, 3,
                                  IRadioButtonsControl::kVertical);
    ASSERT_EQ(radio->NButtons(), 3);
    ASSERT_EQ(Count(3), 3);
    auto* label = static_cast<ITextControl*>(At(3, 2));
    EXPECT_STREQ(label->GetTextString(), "C");
    EXPECT_EQ(label->GetRECT(), IRECT(24, 50, 29, 61)) << "right of the last button (50..60)";
    EXPECT_EQ(label->GetText()->mColor, IColor(255, 100, 100, 161));
    radio->SetValueFromUserInput(1.0);
    radio->Draw(graphics);
    EXPECT_EQ(label->GetValue(), 1.0);
    EXPECT_EQ(At(3, 0)->GetValue(), 0.0);
}

// Each control takes the 10 x 10 "two" picture at its given corner and goes to list 2; only
// captioned ones add a text to list 3.
TEST_F(GUIHelper9ExtraTest, ButtonsSwitchesAndTogglesWithCaptions) {
    IControl* toggle = helper.CreateToggleButton(&plug, graphics, 130, "two", 10, 40, 1, "ON", 2);
    IControl* button = helper.CreateButton(&plug, graphics, 130, "two", 2, 30, 40, 1, "GO", 2);
    IControl* sw = helper.CreateSwitch(&plug, graphics, 130, "two", 2, 50, 40, 2, nullptr, 2);
    EXPECT_EQ(toggle->GetRECT(), IRECT(10, 40, 20, 50));
    EXPECT_EQ(button->GetRECT(), IRECT(30, 40, 40, 50));
    EXPECT_EQ(sw->GetRECT(), IRECT(50, 40, 60, 50));
    EXPECT_EQ(Count(2), 3);
    ASSERT_EQ(Count(3), 2) << "a switch without a caption has none";
    // Tiny captions: size 11, baseline 8.25 above; "ON" measures 11.
    EXPECT_EQ(At(3, 0)->GetRECT(), IRECT(10, 20, 21, 31));
}

// Each click flips the caption between the light 248 and the default grey 110. The second button
// has a child knob and no caption, yet list 2 still ends at two entries, so the child is not added
// there.
TEST_F(GUIHelper9ExtraTest, RolloverButtonColoursItsCaption) {
    IRolloverButtonControl* button =
        helper.CreateRolloverButton(&plug, graphics, 130, "two", 2, 10, 40, 1, "HOVER", 0, true);
    auto* caption = static_cast<ITextControl*>(At(3, 0));
    IMouseMod left(true, false);
    button->OnMouseDown(12, 42, &left);
    EXPECT_EQ(caption->GetText()->mColor, IColor(255, 248, 248, 248));
    button->OnMouseDown(12, 42, &left);
    EXPECT_EQ(caption->GetText()->mColor, IColor(255, 110, 110, 110));

    IKnobMultiControl child(&plug, 0, 0, 1, nullptr);
    helper
        .CreateRolloverButton(&plug, graphics, 130, "two", 2, 60, 40, 1, nullptr, 0, false, &child)
        ->OnMouseDown(62, 42, &left);
    EXPECT_EQ(Count(2), 2);
}

// One idle call moves the meter's parameter from -10 to -11.2. The field under the 72-pixel knob
// frame is centred on 20 + 36 = 56, spanning 16 to 96, with its top at 30 + 72 + 2 = 104. Both
// pictures land in list 1.
TEST_F(GUIHelper9ExtraTest, FileSelectorMeterAndPictures) {
    IFileSelectorControl* selector = helper.CreateFileSelector(
        &plug, graphics, 111, "help", 5, 60, IFileSelectorControl::kSave, "/tmp", "wav", "FILE", 1);
    EXPECT_EQ(selector->GetRECT(), IRECT(5, 60, 29, 84));
    EXPECT_EQ(Count(3), 1);
    VuMeterControl* meter =
        helper.CreateMeter(&plug, graphics, 140, "meter", 10, 100, 10, 0, false);
    EXPECT_EQ(meter->GetRECT(), IRECT(100, 10, 108, 18));
    plug.GetParam(0)->Set(-10.0);
    meter->OnGUIIdle();
    EXPECT_NEAR(plug.GetParam(0)->Value(), -11.2, 1e-12) << "it decays";
    IBitmapControl* name = helper.CreateBitmap(&plug, graphics, 102, "name", 7, 8);
    EXPECT_EQ(name->GetRECT(), IRECT(7, 8, 157, 28));
    EXPECT_TRUE(name->IgnoresMouse());
    const IBitmap knob = graphics->LoadIBitmap(105, "knob", 180);
    IBitmapControl* field =
        helper.CreateBitmapUnder(&plug, graphics, 104, "field", &knob, 20, 30, 2);
    EXPECT_EQ(field->GetRECT(), IRECT(16, 104, 96, 119)) << "centred under the knob's frame";
    EXPECT_EQ(Count(1), 2);
}

// Mix spans 0 to 100, so 75 gives 0.75 and the default 50 gives 0.5. Index 9 is past the three
// parameters and does not disturb the knob's result. Pushed values wait in the control until
// TakePendingValues.
TEST_F(GUIHelper9ExtraTest, ListAndParameterOperations) {
    IKnobMultiControl* a = helper.CreateKnobEx(&plug, graphics, 105, "knob", 180, 1.0, 0, 30, 1,
                                               nullptr, -1, nullptr, 0, IKnobControl::kVertical,
                                               GUIHelper9::kReadoutNone, nullptr, 0, false);
    helper.AddAllControls(graphics);
    const int n = graphics->NControls();
    plug.GetParam(1)->Set(75.0);
    const int params[] = {1, 9};
    GUIHelper9::SetParametersToGUI(&plug, params, 2);
    a->TakePendingValues();
    EXPECT_DOUBLE_EQ(a->GetValue(), 0.75);
    IControl* detach[] = {a};
    GUIHelper9::DetachControls(graphics, detach, 1);
    EXPECT_EQ(graphics->NControls(), n - 1);
    graphics->AttachControl(a);
    GUIHelper9::SyncControlsFromParams(graphics);
    a->TakePendingValues();
    EXPECT_DOUBLE_EQ(a->GetDefaultValue(), 0.5) << "the parameter's default, 50 %";
    // mGUIResizeWhileResizing shows the resize flag was false during ResizeGraphics; GetGUIResize
    // shows it set again afterwards.
    GUIHelper9::ResizeGUI(&plug, 400, 250);
    EXPECT_EQ(graphics->Width(), 400);
    EXPECT_EQ(plug.mLog.back(), "ResizeGraphics 400x250");
    EXPECT_EQ(plug.mGUIResizeWhileResizing, std::vector<bool>{false}) << "cleared around it";
    EXPECT_TRUE(plug.GetGUIResize());
    // Lists 0 and 7 fall outside the builder's lists and come back null.
    EXPECT_EQ(helper.GetList(0), nullptr);
    EXPECT_EQ(helper.GetList(7), nullptr);
}

} // namespace
