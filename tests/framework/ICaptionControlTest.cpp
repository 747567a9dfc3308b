#include "ControlTestKit.h"

#include "framework/ICaptionControl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// What the host shows for the parameter's value: its display string and label.
std::string HostDisplay(const IParam& param) {
    char number[ICaptionControl::kReadoutSize / 2];
    param.GetDisplayForHost(param.Value(), false, number, sizeof number);
    return std::string(number) + " " + param.GetDisplayLabel();
}

std::string ReadoutOf(const ICaptionControl& caption) {
    char text[ICaptionControl::kReadoutSize];
    caption.FormatReadout(text);
    return text;
}

// One read-out per parameter of a plug-in whose parameters are set up by the
// test, on the plug-in's context.
class ReadoutGrid {
public:
    explicit ReadoutGrid(int nParams) : plug("1-1-0", nParams) {}

    // After the parameters are initialised.
    void Attach() {
        for (int i = 0; i < plug.NParams(); ++i) {
            captions.push_back(new ICaptionControl(&plug, IRECT(0, 0, 80, 14), i, nullptr, true));
            graphics.AttachControl(captions.back());
        }
        plug.AttachGraphics(&graphics);
    }
    // The host sets parameter i to value (plain units), as the adapter does.
    void HostSets(int i, double value) {
        plug.GetParam(i)->Set(value);
        graphics.SetParameterFromPlug(i, value, false);
        graphics.TakePendingValues();
    }

    TestEffect plug;
    IGraphicsFolder& graphics = *new IGraphicsFolder(nullptr, nullptr, 100, 20);
    std::vector<ICaptionControl*> captions;
};

// Int and enum parameters of every size below 60: each value the host sets,
// and each the user picks, reads as the host's display string says, so
// never as the step below.
TEST(ICaptionControlReadout, IntAndEnumValuesReadAsTheHostShowsThem) {
    constexpr int kMaxCount = 60;
    ReadoutGrid grid(2 * (kMaxCount - 2));
    for (int n = 2; n < kMaxCount; ++n) {
        IParam* count = grid.plug.GetParam(2 * (n - 2));
        count->InitInt("Count", 0, 0, n - 1, "st");
        IParam* item = grid.plug.GetParam(2 * (n - 2) + 1);
        item->InitEnum("Item", 0, n, "unused");
        for (int k = 0; k < n; ++k) {
            char text[IParam::kTextSize];
            std::snprintf(text, sizeof text, "item%d", k);
            item->SetDisplayText(k, text);
        }
    }
    grid.Attach();
    for (int i = 0; i < grid.plug.NParams(); ++i) {
        IParam* param = grid.plug.GetParam(i);
        const int n = static_cast<int>(param->GetMax()) + 1;
        for (int k = 0; k < n; ++k) {
            grid.HostSets(i, k);
            ASSERT_EQ(HostDisplay(*param), ReadoutOf(*grid.captions[i])) << i << " host " << k;
            grid.captions[i]->SetValueFromUserInput(static_cast<double>(k) / (n - 1));
            ASSERT_EQ(k, param->Value()) << i << " user " << k;
            ASSERT_EQ(HostDisplay(*param), ReadoutOf(*grid.captions[i])) << i << " user " << k;
        }
    }
}

// Double parameters at every half step, where the last shown digit is
// decided by the exact value: the read-out rounds as the host's display
// string does, whether the host or the user set the value.
TEST(ICaptionControlReadout, DoubleValuesReadAsTheHostShowsThem) {
    const struct {
        double min, max, step, shape;
    } params[] = {
        {0.0, 1.0, 0.1, 1.0},     {0.0, 100.0, 0.1, 1.0}, {-120.0, 12.0, 0.1, 2.0},
        {-120.0, 12.0, 0.1, 0.5}, {0.0, 1.0, 0.01, 3.0},  {20.0, 20000.0, 1.0, 4.0},
    };
    constexpr int kParams = sizeof params / sizeof params[0];
    ReadoutGrid grid(kParams);
    for (int i = 0; i < kParams; ++i)
        grid.plug.GetParam(i)->InitDouble("Double", params[i].min, params[i].min, params[i].max,
                                          params[i].step, "u", "", params[i].shape);
    grid.Attach();
    for (int i = 0; i < kParams; ++i) {
        IParam* param = grid.plug.GetParam(i);
        const int halfSteps =
            static_cast<int>((params[i].max - params[i].min) / params[i].step) * 2;
        for (int j = 0; j <= halfSteps; ++j) {
            grid.HostSets(i, params[i].min + j * params[i].step / 2);
            ASSERT_EQ(HostDisplay(*param), ReadoutOf(*grid.captions[i])) << i << " host " << j;
        }
        for (int j = 0; j <= 1000; ++j) {
            grid.captions[i]->SetValueFromUserInput(j / 1000.0);
            ASSERT_EQ(HostDisplay(*param), ReadoutOf(*grid.captions[i])) << i << " user " << j;
        }
    }
}

// The label belongs to the shown value: a parameter changed by a host thread
// and not yet handed over changes neither the number nor the label.
TEST(ICaptionControlReadout, TheLabelFollowsTheShownValue) {
    ReadoutGrid grid(1);
    IParam* mode = grid.plug.GetParam(0);
    mode->InitInt("Mode", 0, 0, 3, "x");
    mode->SetDisplayText(2, "Auto");
    grid.Attach();
    grid.HostSets(0, 1.0);
    mode->Set(2.0);
    EXPECT_EQ("1 x", ReadoutOf(*grid.captions[0]));
    grid.HostSets(0, 2.0);
    mode->Set(1.0);
    EXPECT_EQ("Auto ", ReadoutOf(*grid.captions[0]));
}

class ICaptionControlTest : public ::testing::Test, public ControlFixture {
protected:
    std::string Readout(int paramIdx, double value, bool showLabel) {
        plug.GetParam(paramIdx)->Set(value);
        ICaptionControl caption(&plug, IRECT(0, 0, 80, 14), paramIdx, nullptr, showLabel);
        caption.SetValueFromPlug(plug.GetParam(paramIdx)->GetNormalized());
        caption.TakePendingValues();
        char text[ICaptionControl::kReadoutSize];
        caption.FormatReadout(text);
        return text;
    }
};

TEST_F(ICaptionControlTest, ShowsTheDisplayStringAndLabel) {
    const struct {
        int param;
        double value;
        bool label;
        const char* text;
    } cases[] = {
        {0, 0.0, true, "0.0 dB"},    {0, -120.0, true, "-120.0 dB"}, {0, 12.0, true, "12.0 dB"},
        {1, 100.0, true, "100.0 %"}, {1, 37.25, false, "37.2"},      {2, 0.5, true, "0.50 "},
        {3, 1.0, true, "Hard "}, // a display text has no label; the blank stays
    };
    for (const auto& c : cases) EXPECT_EQ(Readout(c.param, c.value, c.label), c.text) << c.text;
}

TEST_F(ICaptionControlTest, WithoutAParameterShowsNothing) {
    ICaptionControl caption(&plug, IRECT(0, 0, 80, 14), 9, nullptr, true);
    char text[ICaptionControl::kReadoutSize];
    caption.FormatReadout(text);
    EXPECT_STREQ(text, "");
    caption.Draw(&graphics);
    EXPECT_STREQ(caption.GetTextString(), "");
}

TEST_F(ICaptionControlTest, DrawShowsTheValueHandedOverFromThePlugIn) {
    ICaptionControl caption(&plug, IRECT(0, 0, 80, 14), 1, nullptr, true);
    plug.GetParam(1)->Set(42.0);
    caption.SetValueFromPlug(plug.GetParam(1)->GetNormalized());
    caption.TakePendingValues();
    // A later change of the parameter alone (a host thread's, not yet handed
    // over) is not read while drawing.
    plug.GetParam(1)->Set(7.0);
    caption.Draw(&graphics);
    EXPECT_STREQ(caption.GetTextString(), "42.0 %");
}

TEST_F(ICaptionControlTest, EveryClickOpensOnePromptOnceEnabled) {
    ICaptionControl caption(&plug, IRECT(10, 10, 90, 24), 0, nullptr, true);
    IMouseMod left(true, false), right(false, true), command(true, true);
    caption.OnMouseDown(20, 12, &left);
    EXPECT_EQ(graphics.NTextEntries(), 0) << "prompts start disabled";
    caption.DisablePrompt(false);
    caption.OnMouseDown(20, 12, &left);
    EXPECT_EQ(graphics.NTextEntries(), 1);
    caption.OnMouseDown(20, 12, &right);
    EXPECT_EQ(graphics.NTextEntries(), 2);
    caption.OnMouseDown(20, 12, &command);
    EXPECT_EQ(graphics.NTextEntries(), 3) << "left and right together: still one prompt";
    caption.OnMouseDblClick(20, 12, &left);
    EXPECT_EQ(graphics.NTextEntries(), 4);
    EXPECT_STREQ(graphics.LastTextEntry(), "0.0");
}

} // namespace
