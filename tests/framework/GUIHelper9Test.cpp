/*
 * Checks where the builder places knobs and their captions, fields and read-outs, and how texts,
 * the version, the bottom-row pictures and the help button are laid out. It also checks the order
 * in which AddAllControls attaches its lists, and how one parameter is pushed to the GUI. The
 * fixture builds a 536 x 315 measuring context over fake resources, two initialised parameters and
 * one builder. It installs a help launcher that records into gOpened. The destructor attaches
 * whatever is left, removes the launcher and empties caches.
 */
#include "HelperTestKit.h"

#include "framework/GUIHelper9.h"
#include "framework/IBitmapControlAnim2.h"
#include "framework/ICaptionControl.h"
#include "framework/IHelpButtonControl.h"
#include "framework/IKnobMultiControl.h"
#include "framework/ITextControl.h"

#include <gtest/gtest.h>

namespace {

// Paths handed to the help launcher, in call order; each fixture constructor clears it.
std::vector<std::string> gOpened;

// An editor of 536 x 315 with four parameters, built by one builder.
class GUIHelper9Test : public ::testing::Test {
protected:
    // marker goes to FakeResources; the WithoutMarker fixture passes false, and help paths then
    // start at "/".
    explicit GUIHelper9Test(bool marker = true)
        : resources(marker), plug("1-1-0", 4),
          graphics(new MeasuringGraphics(resources.path.c_str(), 536, 315)) {
        plug.GetParam(0)->InitDouble("Vocal", 0.0, -120.0, 12.0, 0.1, "dB");
        plug.GetParam(1)->InitDouble("Sens", 100.0, 0.0, 100.0, 0.1, "%");
        plug.AttachGraphics(graphics);
        gOpened.clear();
        // Records the path instead of opening anything and reports success, so a click on a help
        // button can be checked through gOpened.
        IHelpButtonControl::SetLauncher([](const char* path) {
            gOpened.push_back(path);
            return true;
        });
    }
    ~GUIHelper9Test() override {
        helper.AddAllControls(graphics); // the context deletes what the tests made
        // Removing the launcher keeps later tests from writing into gOpened.
        IHelpButtonControl::SetLauncher(nullptr);
        IGraphics::EmptyCaches();
    }

    IKnobMultiControl* Knob(const char* name, int x, int y, int param, const char* caption,
                            int kind, int fieldId = 104, ICaptionControl** readout = nullptr,
                            int readoutOffset = 0, bool second = false) {
        // The "knob" picture gets id 105 and any other name gets 123, as the editor's large and
        // small knobs do; kind 0 gives the large layout, 1 the small.
        return helper.CreateKnob(&plug, graphics, std::string(name) == "knob" ? 105 : 123, name,
                                 180, 1.0, x, y, param, caption, 109, "shadow", 110, "diffuse",
                                 fieldId, "field", kind, nullptr, true, readout, readoutOffset,
                                 second);
    }
    IControl* At(int list, int i) const { return helper.GetList(list)->Get(i); }
    int Count(int list) const { return helper.GetList(list)->GetSize(); }

    FakeResources resources;
    TestEffect plug;
    MeasuringGraphics* graphics; // owned by the plug-in
    GUIHelper9 helper;
};

TEST_F(GUIHelper9Test, LargeKnobWithCaptionFieldAndReadout) {
    ICaptionControl* readout = nullptr;
    IKnobMultiControl* knob = Knob("knob", 34, 54, 0, "VOCAL", 0, 104, &readout);
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->GetRECT(), IRECT(34, 54, 106, 126));
    EXPECT_EQ(knob->ParamIdx(), 0);
    EXPECT_EQ(knob->GetGearing(), 4.0);
    EXPECT_EQ(knob->GetDirection(), IKnobControl::kVertical);
    EXPECT_EQ(knob->GetBitmap().N, 180);
    ASSERT_EQ(Count(1), 1);
    ASSERT_EQ(Count(2), 1);
    // List 1 holds the field, list 2 the knob, and list 3 the caption, then the read-out.
    ASSERT_EQ(Count(3), 2);
    // "VOCAL" at size 20 measures 50: centred over the 72-pixel knob, its
    // baseline 15 pixels above it.
    auto* caption = static_cast<ITextControl*>(At(3, 0));
    EXPECT_STREQ(caption->GetTextString(), "VOCAL");
    // 45 is 34 + (72 - 50) / 2; the top is 54 - 15 - 20 = 19.
    EXPECT_EQ(caption->GetRECT(), IRECT(45, 19, 95, 39));
    EXPECT_EQ(caption->GetText()->mSize, 20);
    EXPECT_EQ(caption->GetText()->mStyle, IText::kStyleBold);
    EXPECT_EQ(caption->GetText()->mColor, IColor(255, 110, 110, 110));
    EXPECT_STREQ(caption->GetText()->mFont, "Tahoma");
    EXPECT_TRUE(caption->IgnoresMouse());
    // The 80 x 15 field right under the frame, the read-out on it.
    EXPECT_EQ(At(1, 0)->GetRECT(), IRECT(30, 140, 110, 155));
    EXPECT_TRUE(At(1, 0)->IgnoresMouse());
    ASSERT_EQ(readout, At(3, 1));
    // The field starts at 34 + 36 - 40 = 30 and at 126 + 14 = 140. The read-out shares it but is
    // only as high as its size 14, ending at 154.
    EXPECT_EQ(readout->GetRECT(), IRECT(30, 140, 110, 154));
    EXPECT_EQ(readout->ParamIdx(), 0);
    EXPECT_EQ(readout->GetText()->mSize, 14);
    EXPECT_EQ(readout->GetText()->mColor, IColor(255, 240, 240, 255));
    EXPECT_EQ(readout->GetText()->mTextEntryBGColor, IColor(255, 0, 0, 0));
    EXPECT_EQ(readout->GetText()->mTextEntryFGColor, IColor(255, 240, 240, 255));
    char text[ICaptionControl::kReadoutSize];
    readout->FormatReadout(text);
    // One decimal, a space, then the unit.
    EXPECT_STREQ(text, "0.0 dB");
    // Its prompt is on: a click opens the text entry.
    IMouseMod left(true, false);
    readout->OnMouseDown(40, 145, &left);
    EXPECT_EQ(graphics->NTextEntries(), 1);
}

TEST_F(GUIHelper9Test, SmallKnobCaptionStandsCloser) {
    IKnobMultiControl* knob = Knob("small", 450, 126, 1, "SOFT/HARD", 1);
    EXPECT_EQ(knob->GetRECT(), IRECT(450, 126, 486, 162));
    // Size 13, baseline 9.75 above the knob (103.25 and 116.25 cut); 9
    // characters measure 58, centred on the knob's middle, 468.
    EXPECT_EQ(At(3, 0)->GetRECT(), IRECT(439, 103, 497, 116));
    // The same 14-pixel gap below the 36-pixel knob: 162 + 14 = 176, and 468 - 40 = 428.
    EXPECT_EQ(At(1, 0)->GetRECT(), IRECT(428, 176, 508, 191));
    EXPECT_EQ(At(3, 1)->GetRECT(), IRECT(428, 176, 508, 190));
}

TEST_F(GUIHelper9Test, FieldOptionsAndReadoutOffset) {
    Knob("knob", 0, 0, 0, "A", 0, -1); // no field: a read-out of no width at the middle
    EXPECT_EQ(Count(1), 0);
    // Without a field, the read-out still sits where the field would be: x 0 + 36, y 72 + 14 = 86
    // to 100.
    EXPECT_EQ(At(3, 1)->GetRECT(), IRECT(36, 86, 36, 100));
    Knob("knob", 0, 0, 0, "A", 0, 104, nullptr, 5, true); // two fields, read-out 5 lower
    ASSERT_EQ(Count(1), 2);
    EXPECT_EQ(At(1, 0)->GetRECT(), IRECT(-4, 86, 76, 101));
    // The second field comes 20 below the first. At(3, 3) is this knob's read-out, after its
    // caption at index 2, moved 5 down to 91.
    EXPECT_EQ(At(1, 1)->GetRECT(), IRECT(-4, 106, 76, 121));
    EXPECT_EQ(At(3, 3)->GetRECT(), IRECT(-4, 91, 76, 105));
}

TEST_F(GUIHelper9Test, TextPlacementByAlignAndKind) {
    const IBitmap picture(nullptr, 100, 10);
    const struct {
        int align, kind;
        IRECT rect;
    } cases[] = {
        // "ABCD" at (10, 50), offset -15.
        {IText::kAlignNear, 0, {10, 15, 50, 35}},   // size 20, width 40
        {IText::kAlignCenter, 0, {40, 15, 80, 35}}, // 10 + 50 - 20
        {IText::kAlignFar, 0, {70, 15, 110, 35}},   // 10 + 100 - 40
        {IText::kAlignNear, 1, {10, 27, 36, 40}},   // size 13: 50 - 9.75 - 13 = 27.25
        {IText::kAlignNear, 2, {10, 30, 32, 41}},   // size 11: 50 - 8.25 - 11 = 30.75
        {IText::kAlignNear, 3, {10, 8, 58, 32}},    // size 24: 50 - 18 - 24
    };
    // Only kind 0 uses the given -15 offset; kinds 1 to 3 use their own baseline distances.
    // Fractional tops truncate, so 27.25 gives 27 and the bottom 40.25 gives 40.
    for (const auto& c : cases) {
        ITextControl* text =
            helper.CreateText(&plug, graphics, &picture, "ABCD", 10, -15.0, 50, c.align, c.kind);
        EXPECT_EQ(text->GetRECT(), c.rect) << c.align << " " << c.kind;
        EXPECT_EQ(text->GetText()->mAlign, c.align);
    }
}

// Position 1 centres a 12-wide rectangle on the editor's middle, 268, at y 300. Positions 2 and 0
// centre it on x 0, at y 300 and y 0.
TEST_F(GUIHelper9Test, VersionAlongTheBottom) {
    const struct {
        int position;
        IRECT rect;
        int align;
    } cases[] = {
        {1, {262, 300, 274, 300}, IText::kAlignCenter},
        {3, {503, 300, 515, 300}, IText::kAlignNear}, // 536 - 6 x 12 / 2 + 9 = 509
        {2, {-6, 300, 6, 300}, IText::kAlignNear},
        {0, {-6, 0, 6, 0}, IText::kAlignNear},
    };
    for (const auto& c : cases) {
        ITextControl* version = helper.CreateVersion(&plug, graphics, "5.5.5", c.position);
        EXPECT_STREQ(version->GetTextString(), "v5.5.5");
        EXPECT_EQ(version->GetRECT(), c.rect) << c.position;
        EXPECT_EQ(version->GetText()->mAlign, c.align);
        EXPECT_EQ(version->GetText()->mSize, 12);
        EXPECT_EQ(version->GetText()->mStyle, IText::kStyleNormal);
        EXPECT_EQ(version->GetText()->mColor, IColor(255, 110, 110, 110));
    }
}

TEST_F(GUIHelper9Test, BottomRowPictures) {
    // The fake shadows picture yields no control.
    EXPECT_EQ(helper.CreateShadows(&plug, graphics, 101, "shadows"), nullptr);
    const struct {
        int position;
        IRECT logo, name, help;
    } cases[] = {
        {1, {500, 278, 536, 314}, {5, 282, 155, 302}, {468, 287, 492, 311}},
        {0, {500, 0, 536, 36}, {5, 6, 155, 26}, {0, 0, 24, 24}},
        {2, {0, 0, 36, 36}, {0, 0, 150, 20}, {0, 0, 24, 24}},
    };
    for (const auto& c : cases) {
        IBitmapControl* logo = helper.CreateLogoAnim(&plug, graphics, 103, "logo", c.position);
        IBitmapControl* name = helper.CreatePlugName(&plug, graphics, 102, "name", c.position);
        IBitmapControl* help = helper.CreateHelpButton(
            &plug, graphics, 111, "help", 113, "manual/QX-Stemvolta_manual-EN.pdf", c.position);
        EXPECT_EQ(logo->GetRECT(), c.logo) << c.position;
        EXPECT_EQ(name->GetRECT(), c.name) << c.position;
        EXPECT_EQ(help->GetRECT(), c.help) << c.position;
        EXPECT_TRUE(logo->IgnoresMouse());
        EXPECT_TRUE(name->IgnoresMouse());
        EXPECT_FALSE(help->IgnoresMouse());
        EXPECT_EQ(logo->GetBitmap().N, 31);
        // The logo plays 0.5 cycles a second, back and forth, eased.
        auto* anim = static_cast<IBitmapControlAnim2*>(logo);
        // The last frame, 30, shows just before 2000 and frame 0 again just before 4000. At 100,
        // the eased start still shows frame 0.
        EXPECT_EQ(anim->FrameAt(1999), 30);
        EXPECT_EQ(anim->FrameAt(3999), 0);
        EXPECT_EQ(anim->FrameAt(100), 0);
    }
    // Logo, name and help each go to list 1 in all three cases, giving 9.
    EXPECT_EQ(Count(1), 9);
}

TEST_F(GUIHelper9Test, HelpButtonOpensTheManualInTheResourcesFolder) {
    for (const char* manual : {"manual/QX-Stemvolta_manual-EN.pdf", "QX-Stemvolta_manual-EN.pdf"}) {
        auto* help = static_cast<IHelpButtonControl*>(
            helper.CreateHelpButton(&plug, graphics, 111, "help", 113, manual, 1));
        // With or without the "manual/" prefix, only the file name is kept and joined to the
        // resources folder.
        EXPECT_EQ(std::string(help->GetPath()), resources.path + "/QX-Stemvolta_manual-EN.pdf");
    }
    helper.AddAllControls(graphics);
    IMouseMod left(true, false);
    // (470, 290) lies in the help rectangle (468, 287, 492, 311); two buttons share it, yet one
    // launch is recorded.
    graphics->OnMouseDown(470, 290, &left);
    EXPECT_EQ(gOpened, std::vector<std::string>({resources.path + "/QX-Stemvolta_manual-EN.pdf"}));
    // Over 1100 characters of file name push the path past the limit, so the button keeps an empty
    // path.
    const std::string longName = "manual/" + std::string(1100, 'm') + ".pdf";
    auto* refused = static_cast<IHelpButtonControl*>(
        helper.CreateHelpButton(&plug, graphics, 111, "help", 113, longName.c_str(), 1));
    EXPECT_STREQ(refused->GetPath(), "") << "a path of 1024 bytes or more is refused";
}

class GUIHelper9WithoutMarkerTest : public GUIHelper9Test {
protected:
    GUIHelper9WithoutMarkerTest() : GUIHelper9Test(false) {}
};

TEST_F(GUIHelper9WithoutMarkerTest, HelpPathStartsAtTheRoot) {
    auto* help = static_cast<IHelpButtonControl*>(
        helper.CreateHelpButton(&plug, graphics, 111, "help", 113, "manual/m.pdf", 1));
    // Without the marker, the path is "/" followed by the file name.
    EXPECT_STREQ(help->GetPath(), "/m.pdf");
}

TEST_F(GUIHelper9Test, AddAllControlsAttachesByLayerInCreationOrder) {
    // Created texts first, pictures last: attached pictures, knobs, texts,
    // then the added pictures.
    ITextControl* version = helper.CreateVersion(&plug, graphics, "1", 1);
    IKnobMultiControl* knob1 = Knob("knob", 0, 50, 0, "ONE", 0);
    IKnobMultiControl* knob2 = Knob("small", 100, 50, 1, "TWO", 1, -1);
    IBitmapControl* logo = helper.CreateLogoAnim(&plug, graphics, 103, "logo", 1);
    auto* extra = new IBitmapControl(&plug, 0, 0, -1, nullptr);
    ASSERT_TRUE(helper.AddPictureControl(extra));
    auto* button = new IBitmapControl(&plug, 0, 0, -1, nullptr);
    ASSERT_TRUE(helper.AddButtonControl(button));
    // Only controls attached by the next call are collected, starting after those already present.
    const int before = graphics->NControls();
    helper.AddAllControls(graphics);
    std::vector<IControl*> attached;
    for (int i = before; i < graphics->NControls(); ++i)
        attached.push_back(graphics->GetControl(i));
    ASSERT_EQ(attached.size(), 10u);
    // Pictures: knob 1's field, then the logo.
    EXPECT_EQ(attached[0]->GetRECT(), IRECT(-4, 136, 76, 151));
    EXPECT_EQ(attached[1], logo);
    EXPECT_EQ(attached[2], knob1);
    EXPECT_EQ(attached[3], knob2);
    EXPECT_EQ(attached[4], version);
    EXPECT_STREQ(static_cast<ITextControl*>(attached[5])->GetTextString(), "ONE");
    EXPECT_EQ(attached[6]->ParamIdx(), 0); // knob 1's read-out
    EXPECT_STREQ(static_cast<ITextControl*>(attached[7])->GetTextString(), "TWO");
    EXPECT_EQ(attached[8]->ParamIdx(), 1);
    // The picture added through AddPictureControl comes after every text, not with the created
    // pictures.
    EXPECT_EQ(attached[9], extra);
    helper.AddAllControls(graphics);
    EXPECT_EQ(graphics->NControls(), before + 10) << "nothing is attached twice";
    // The button list is not attached, so the test deletes the button itself.
    EXPECT_EQ(Count(4), 1) << "the button list is the caller's to attach";
    delete button;
}

TEST_F(GUIHelper9Test, SetParameterToGUIPushesThePlainValue) {
    IKnobMultiControl* knob = Knob("knob", 0, 50, 1, "S", 0);
    helper.AddAllControls(graphics);
    plug.GetParam(1)->Set(25.0);
    GUIHelper9::SetParameterToGUI(&plug, 1);
    knob->TakePendingValues();
    // Sens spans 0 to 100, so 25 becomes 0.25.
    EXPECT_DOUBLE_EQ(knob->GetValue(), 0.25);
    // A missing index, a plug-in without graphics and a null plug-in must each return without
    // crashing.
    GUIHelper9::SetParameterToGUI(&plug, 7); // no such parameter
    TestEffect bare("1-1-0", 1);
    GUIHelper9::SetParameterToGUI(&bare, 0); // no GUI
    GUIHelper9::SetParameterToGUI(nullptr, 0);
}

} // namespace
