/*
 * Tests the behaviour every IControl shares, through RecordingControl on a TestEffect with three
 * 0..1 parameters. Values from the plug-in are only stored by SetValueFromPlug and take effect at
 * TakePendingValues. The first value taken becomes the default, and later ones are clamped, with
 * non-numbers ignored. Pushes to the host are read back from plug.mLog lines starting "Inform". A
 * ManualClock times the double-click reset. Other tests cover alt-click reset, auxiliary
 * parameters, graying and hiding, and the OnHook of every control kind.
 */
#include "TestControls.h"
#include "TestEffect.h"

#include "framework/IBitmapControl.h"
#include "framework/IBitmapTextControl.h"
#include "framework/IControl.h"
#include "framework/IFaderControl.h"
#include "framework/IFileSelectorControl.h"
#include "framework/IInvisibleSwitchControl.h"
#include "framework/IKnobLineControl.h"
#include "framework/IPanelControl.h"
#include "framework/IRadioButtonsControl.h"
#include "framework/ITextControl.h"
#include "framework/IToggleButtonControl.h"
#include "framework/IURLControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

class IControlTest : public ::testing::Test {
protected:
    IControlTest() : plug("1-1-0", 3) {
        // Each parameter spans 0 to 1, so normalised and plain values are equal, which is why a
        // pushed 0.25 logs as "0.250000 0.250000".
        for (int i = 0; i < 3; ++i) plug.GetParam(i)->InitDouble("p", 0.0, 0.0, 1.0, 0.001);
    }

    // Takes the plug-in's value over and draws, as the editor's timer does.
    static void Redraw(IControl& control) {
        // Pending values are taken over first, so the value that is drawn is the newest one.
        // SetClean then marks the pass as drawn.
        control.TakePendingValues();
        control.SetClean();
    }

    // The values the plug-in told the host, in order.
    std::vector<std::string> Informed() const {
        // rfind(prefix, 0) == 0 is a prefix test: only lines beginning "Inform" are kept, in log
        // order.
        std::vector<std::string> informed;
        for (const std::string& s : plug.mLog)
            if (s.rfind("Inform", 0) == 0) informed.push_back(s);
        return informed;
    }

    TestEffect plug;
    // Passed to RecordingControl where a test wants its calls recorded, for example the "c down"
    // entries counted in the double-click test.
    std::vector<std::string> log;
};

TEST_F(IControlTest, FirstValueFromThePlugInIsTheDefaultWithoutARedraw) {
    RecordingControl control(&plug, IRECT(0, 0, 10, 10), 0);
    EXPECT_TRUE(control.IsDirty()) << "a new control draws once";
    // -1 stands for "no default yet" until a value from the plug-in arrives.
    EXPECT_EQ(control.GetDefaultValue(), -1.0);
    Redraw(control);
    EXPECT_FALSE(control.IsDirty());

    control.SetValueFromPlug(0.4);
    EXPECT_EQ(control.GetValue(), 0.0) << "applied on the GUI thread only";
    control.TakePendingValues();
    EXPECT_EQ(control.GetDefaultValue(), 0.4);
    EXPECT_EQ(control.GetValue(), 0.4);
    // The first value taken over sets both value and default, yet does not dirty the control.
    EXPECT_FALSE(control.IsDirty());

    // Later values redraw; one that arrives while drawing keeps the control
    // dirty for one more pass.
    control.SetValueFromPlug(0.7);
    control.TakePendingValues();
    EXPECT_EQ(control.GetValue(), 0.7);
    EXPECT_TRUE(control.IsDirty());
    // The value changed during this pass, so one SetClean is not enough; the second one clears it.
    control.SetClean();
    EXPECT_TRUE(control.IsDirty());
    control.SetClean();
    EXPECT_FALSE(control.IsDirty());

    control.SetValueFromPlug(0.7); // unchanged: nothing
    control.TakePendingValues();
    EXPECT_FALSE(control.IsDirty());
    // An unchanged value neither redraws nor moves the default, which stays at the first value,
    // 0.4.
    EXPECT_EQ(control.GetDefaultValue(), 0.4);
    EXPECT_TRUE(plug.mLog.empty()) << "a value from the plug-in is never pushed back";
}

TEST_F(IControlTest, TheLastValueBeforeAPickUpWinsAndIsClamped) {
    RecordingControl control(&plug, IRECT(0, 0, 10, 10), 0);
    control.SetValueFromPlug(0.5);
    control.TakePendingValues();
    control.SetValueFromPlug(0.1);
    control.SetValueFromPlug(1.7);
    control.TakePendingValues();
    // Only the last pending value, 1.7, is taken, and it is clamped to 1.0. The earlier 0.1 is
    // overwritten.
    EXPECT_EQ(control.GetValue(), 1.0);
    control.TakePendingValues(); // nothing pending any more
    EXPECT_EQ(control.GetValue(), 1.0);
    // Had -infinity been taken it would clamp to 0.0, so a value still at 1.0 shows that
    // non-numbers and infinities are dropped.
    for (double bad : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
        control.SetValueFromPlug(bad);
        control.TakePendingValues();
        EXPECT_EQ(control.GetValue(), 1.0) << bad;
    }
    RecordingControl fresh(&plug, IRECT(0, 0, 10, 10), 0);
    fresh.SetValueFromPlug(std::nan(""));
    fresh.TakePendingValues();
    // A NaN as the very first value sets no default, which stays -1.
    EXPECT_EQ(fresh.GetDefaultValue(), -1.0) << "no number is no default";
    // The first value is clamped too: drawing and the reset to the default
    // rely on a value within the clamp range.
    for (const auto& [first, clamped] : {std::pair{1.7, 1.0}, std::pair{-0.3, 0.0}}) {
        RecordingControl control(&plug, IRECT(0, 0, 10, 10), 0);
        control.SetValueFromPlug(first);
        control.TakePendingValues();
        EXPECT_EQ(control.GetValue(), clamped) << first;
        EXPECT_EQ(control.GetDefaultValue(), clamped) << first;
    }
}

struct ClampCase {
    double value, lo, hi, result;
};

class IControlClamp : public IControlTest, public ::testing::WithParamInterface<ClampCase> {};

// SetDirty applies the clamp. A NaN takes clamp low, 0.25. Worked example from the inverted range
// low 0.8, high 0.2: 0.5 is below 0.8 and becomes 0.8, while 0.9 is not below and becomes 0.2.
TEST_P(IControlClamp, SetDirtyClampsLowFirst) {
    const ClampCase& c = GetParam();
    // Index -1 keeps any parameter out of the result.
    RecordingControl control(&plug, IRECT(0, 0, 10, 10), -1);
    control.Clamp(c.lo, c.hi);
    control.SetValue(c.value);
    control.SetDirty(false);
    EXPECT_EQ(control.GetValue(), c.result);
    EXPECT_TRUE(control.IsDirty());
}

// With clamp low above clamp high a value below clamp low takes clamp low,
// any other value clamp high.
INSTANTIATE_TEST_SUITE_P(
    Cases, IControlClamp,
    ::testing::Values(ClampCase{1.7, 0.0, 1.0, 1.0}, ClampCase{-0.2, 0.0, 1.0, 0.0},
                      ClampCase{0.3, 0.0, 1.0, 0.3}, ClampCase{0.5, 0.2, 0.6, 0.5},
                      ClampCase{0.5, 0.8, 0.2, 0.8}, ClampCase{0.9, 0.8, 0.2, 0.2},
                      ClampCase{std::numeric_limits<double>::quiet_NaN(), 0.25, 1.0, 0.25}));

TEST_F(IControlTest, SetDirtyPushesOnlyToAnExistingParameter) {
    RecordingControl bound(&plug, IRECT(0, 0, 10, 10), 2);
    bound.SetValue(0.25);
    bound.SetDirty(true);
    ASSERT_EQ(Informed().size(), 1u);
    // One push carrying the parameter index and the value twice, plain and normalised, which are
    // equal on this 0..1 parameter.
    EXPECT_EQ(Informed()[0], "Inform 2 0.250000 0.250000");
    EXPECT_NEAR(plug.GetParam(2)->Value(), 0.25, 1e-12);

    plug.mLog.clear();
    RecordingControl unbound(&plug, IRECT(0, 0, 10, 10), -1);
    RecordingControl missing(&plug, IRECT(0, 0, 10, 10), 7);
    // Three ways to have nothing to push to: no index, index 7 past the three parameters, and no
    // plug-in.
    RecordingControl noPlug(nullptr, IRECT(0, 0, 10, 10), 0);
    for (IControl* control : {static_cast<IControl*>(&unbound), static_cast<IControl*>(&missing),
                              static_cast<IControl*>(&noPlug)})
        control->SetDirty(true);
    EXPECT_TRUE(plug.mLog.empty());
}

struct ClickCase {
    // Names the case when reading the source; test names use the index instead.
    const char* what;
    uint64_t gapMs; // from the mouse down to the double click
    bool resets;    // the value returns to the default
    int mouseDowns; // OnMouseDown calls in all
};

class IControlDoubleClick : public IControlTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(IControlDoubleClick, ResetsWithinTheDoubleClickTime) {
    const ClickCase& c = GetParam();
    ManualClock clock;
    RecordingControl control(&plug, IRECT(0, 0, 10, 10), 0, &log);
    control.SetValueFromPlug(0.5);
    // The default, 0.5, comes from the first value taken over. The value is then moved to 0.9, so
    // a reset can be seen.
    control.TakePendingValues(); // default 0.5
    control.SetValue(0.9);
    IMouseMod left(true, false);
    control.OnMouseDown(1, 1, &left);
    clock.Advance(c.gapMs);
    control.OnMouseDblClick(1, 1, &left);
    EXPECT_EQ(control.GetValue(), c.resets ? 0.5 : 0.9);
    // Within the window the double click replaces a second mouse down. At 251 ms or later it is
    // handled as another mouse down, giving two.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& s) { return s.rfind("c down", 0) == 0; }),
              c.mouseDowns);
    if (c.resets) {
        ASSERT_EQ(Informed().size(), 1u);
        // A reset must be pushed once, to parameter 0, with the default value.
        EXPECT_EQ(Informed()[0].rfind("Inform 0 0.5", 0), 0u) << "the reset is pushed";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, IControlDoubleClick,
                         ::testing::Values(ClickCase{"at once", 0, true, 1},
                                           ClickCase{"at 250 ms", 250, true, 1},
                                           ClickCase{"at 251 ms", 251, false, 2},
                                           ClickCase{"a minute later", 60000, false, 2}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(IControlTest, AClockThatStepsBackIsNoDoubleClick) {
    ManualClock clock;
    RecordingControl control(&plug, IRECT(0, 0, 10, 10), 0, &log);
    control.SetDefaultValue(0.5);
    control.SetValue(0.9);
    IMouseMod left(true, false);
    clock.Set(5000);
    control.OnMouseDown(1, 1, &left);
    // Going from 5000 ms back to 4990 ms gives a negative gap, which must not count as inside the
    // window.
    clock.Set(4990);
    control.OnMouseDblClick(1, 1, &left);
    EXPECT_EQ(control.GetValue(), 0.9);
}

TEST_F(IControlTest, AltClickResetsToTheDefaultOnlyWhenThereIsOne) {
    ManualClock clock;
    RecordingControl control(&plug, IRECT(0, 0, 10, 10), 0);
    control.SetValue(0.9);
    IMouseMod alt(true, false, false, false, true);
    control.OnMouseDown(1, 1, &alt);
    control.OnMouseDblClick(1, 1, &alt);
    // With no default set, neither the alt press nor the double click changes or pushes anything.
    EXPECT_EQ(control.GetValue(), 0.9) << "no default yet";
    EXPECT_TRUE(plug.mLog.empty());

    control.SetDefaultValue(0.3);
    // The clock moves 1000 ms on, well past the 250 ms window, so the next press is a fresh alt
    // press and not a double click.
    clock.Advance(1000);
    control.OnMouseDown(1, 1, &alt);
    EXPECT_EQ(control.GetValue(), 0.3);
    EXPECT_EQ(Informed().size(), 1u);
}

TEST_F(IControlTest, RightClickWithPromptsDisabledDoesNothing) {
    RecordingControl control(&plug, IRECT(0, 0, 10, 10), 0);
    control.SetValue(0.9);
    IMouseMod right(false, true);
    // No graphics context is attached, so a prompt could not open even if it were enabled.
    control.OnMouseDown(1, 1, &right); // no graphics context either: nothing to reach
    EXPECT_EQ(control.GetValue(), 0.9);
    EXPECT_TRUE(plug.mLog.empty());
}

TEST_F(IControlTest, AuxiliaryParameters) {
    RecordingControl control(&plug, IRECT(0, 0, 10, 10), 0);
    // Each entry pairs a parameter index with a starting value. Entry 0 is parameter 1 at 0.2 and
    // entry 1 is parameter 2 at 0.4.
    ASSERT_TRUE(control.AddAuxParam(1, 0.2));
    ASSERT_TRUE(control.AddAuxParam(2, 0.4));
    EXPECT_EQ(control.NAuxParams(), 2);
    // AuxParamIdx maps a parameter index to its entry. The main parameter 0 is not an entry, and
    // GetAuxParam takes an entry index, so 2 is past the two entries.
    EXPECT_EQ(control.AuxParamIdx(2), 1);
    EXPECT_EQ(control.AuxParamIdx(0), -1);
    EXPECT_EQ(control.GetAuxParam(2), nullptr);
    Redraw(control);

    // Entry 1, parameter 2, is queued for 0.6. Entry 5 does not exist, and the value stays 0.4
    // until TakePendingValues.
    control.SetAuxParamValueFromPlug(1, 0.6);
    control.SetAuxParamValueFromPlug(5, 0.6); // no such entry: ignored
    EXPECT_EQ(control.GetAuxParam(1)->mValue, 0.4);
    control.TakePendingValues();
    EXPECT_EQ(control.GetAuxParam(1)->mValue, 0.6);
    EXPECT_TRUE(control.IsDirty());
    Redraw(control);
    // As with the main value, a change taken over needs two passes before the control is clean.
    Redraw(control);
    control.SetAuxParamValueFromPlug(1, 0.6); // unchanged
    control.TakePendingValues();
    EXPECT_FALSE(control.IsDirty());

    // Pushes every entry in entry order, each with its current value: parameter 1 keeps 0.2 and
    // parameter 2 now has 0.6.
    control.SetAllAuxParamsFromGUI();
    ASSERT_EQ(Informed().size(), 2u);
    EXPECT_EQ(Informed()[0].rfind("Inform 1 0.2", 0), 0u);
    EXPECT_EQ(Informed()[1].rfind("Inform 2 0.6", 0), 0u);
}

TEST_F(IControlTest, HideAndGrayOutRedrawAndWeight) {
    RecordingControl control(&plug, IRECT(0, 0, 10, 10), 0);
    Redraw(control);
    control.GrayOut(true);
    EXPECT_TRUE(control.IsGrayed());
    // Graying draws at a quarter weight and dirties the control. Ungraying restores a weight of 1.
    EXPECT_EQ(control.GetBlend().mWeight, 0.25f);
    EXPECT_TRUE(control.IsDirty());
    control.GrayOut(false);
    EXPECT_EQ(control.GetBlend().mWeight, 1.0f);
    Redraw(control);
    control.Hide(true);
    EXPECT_TRUE(control.IsHidden());
    control.SetClean();
    EXPECT_TRUE(control.IsDirty()) << "hiding redraws on the next pass too";
    // Neither graying nor hiding pushes anything to the host.
    EXPECT_TRUE(plug.mLog.empty());
}

// The second hook: every control of the family has it, and it changes
// nothing a control shows or sends.
TEST_F(IControlTest, EveryControlsSecondHookDoesNothing) {
    // An empty picture is enough here, since OnHook is not expected to draw.
    const IBitmap picture{};
    const IRECT rect(0, 0, 40, 40);
    std::vector<std::unique_ptr<IControl>> family;
    family.emplace_back(new IPanelControl(&plug, rect, IColor(255, 1, 2, 3)));
    family.emplace_back(new ITextControl(&plug, rect, nullptr, "text"));
    family.emplace_back(new IKnobLineControl(&plug, rect, 0, IColor(255, 1, 2, 3)));
    family.emplace_back(new IBitmapControl(&plug, 0, 0, 0, &picture));
    family.emplace_back(new IInvisibleSwitchControl(&plug, rect, 0));
    family.emplace_back(new IURLControl(&plug, rect, "http://localhost/"));
    family.emplace_back(new IFaderControl(&plug, 0, 0, 40, 0, &picture));
    family.emplace_back(new IToggleButtonControl(&plug, 0, 0, 0, &picture));
    family.emplace_back(new IRadioButtonsControl(&plug, rect, 0, 2, &picture));
    family.emplace_back(new IFileSelectorControl(&plug, rect, 0, &picture, 0));
    // One control of each kind, all built on the same rect and plug-in.
    family.emplace_back(new IBitmapTextControl(&plug, rect, &picture, "t", nullptr, 4, 4));
    for (size_t i = 0; i < family.size(); ++i) {
        IControl& control = *family[i];
        control.SetValueFromPlug(0.25);
        Redraw(control);
        // Takes a snapshot after the value and a redraw, so any change OnHook makes would show
        // against a settled, clean state.
        const double value = control.GetValue(), defaultValue = control.GetDefaultValue();
        const bool dirty = control.IsDirty(), hidden = control.IsHidden();
        // Cleared so that only pushes made by OnHook itself would appear.
        plug.mLog.clear();
        control.OnHook();
        EXPECT_EQ(value, control.GetValue()) << i;
        EXPECT_EQ(defaultValue, control.GetDefaultValue()) << i;
        EXPECT_EQ(dirty, control.IsDirty()) << i;
        EXPECT_EQ(hidden, control.IsHidden()) << i;
        EXPECT_TRUE(plug.mLog.empty()) << i;
    }
}

} // namespace
