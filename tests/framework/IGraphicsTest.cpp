/*
 * Drives an IGraphicsFolder with a TestEffect plug-in and RecordingControls, whose calls land in
 * plug.mLog. Checks how the context routes mouse, key and wheel events and wraps captured drags in
 * gestures. Also checks that it finds dirty areas and draws only what meets them, and that it puts
 * overlays and PNG files on screen. Further tests cover picture loading and caching, parameter
 * values in both directions, resizing, and text and menu prompts. The fixture builds the context
 * over a folder of empty picture files, with FakeLoader supplying their pixels, and Pass plays one
 * timer tick.
 */
#include "TestControls.h"
#include "TestEffect.h"

#include "framework/IBitmapCache.h"
#include "framework/IBitmapControl.h"
#include "framework/IGraphicsFolder.h"
#include "raster/RAS_MemBitmap.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <png.h>
#include <string>
#include <unistd.h>

namespace {

// A resources folder holding the picture files the fake loader answers for.
class PictureFolder {
public:
    // Empty files are enough: the folder lookup only needs them to exist, and FakeLoader makes the
    // pixels from the name.
    PictureFolder() : folder("igraphics-pictures"), path(folder.Path()) {
        for (const char* name : {"strip", "plain"}) {
            const std::string file = folder.Path(std::string(name) + ".png");
            if (FILE* f = std::fopen(file.c_str(), "wb")) std::fclose(f);
        }
    }

private:
    // Declared before path, which is initialised from it; members start in declaration order.
    testsupport::TempFolder folder;

public:
    const std::string path;
};

constexpr RAS_pixel kFrameColors[3] = {0xffff0000u, 0xff00ff00u, 0xff0000ffu};

// "strip.png": 10 x 30, three solid frames stacked red, green, blue;
// "plain.png": 4 x 4 white. Counts the loads.
int gLoads = 0;
// Each call allocates a new bitmap. Strip rows 0 to 9 take colour 0, rows 10 to 19 colour 1 and
// rows 20 to 29 colour 2, since y / 10 picks the colour.
RAS_IBitmap* FakeLoader(const char* path) {
    ++gLoads;
    const std::string p(path);
    const bool strip = p.find("strip.png") != std::string::npos;
    auto* bitmap = new RAS_MemBitmap(strip ? 10 : 4, strip ? 30 : 4);
    for (int y = 0; y < bitmap->getHeight(); ++y)
        for (int x = 0; x < bitmap->getWidth(); ++x)
            bitmap->rowAt(y)[x] = strip ? kFrameColors[y / 10] : 0xffffffffu;
    return bitmap;
}

// Paint fills with this value, so a pixel still holding it was not drawn.
constexpr RAS_pixel kUntouched = 0x12345678u;

class IGraphicsTest : public ::testing::Test {
protected:
    static constexpr int kW = 100, kH = 60;

    // The plug-in has five parameters. The first four run from 0 to 1 here, and parameter 4 is
    // left for the prompt tests to make an enumeration.
    IGraphicsTest() : plug("1-1-0", 5) {
        for (int i = 0; i < 4; ++i) plug.GetParam(i)->InitDouble("p", 0.0, 0.0, 1.0, 0.001);
        graphics = new IGraphicsFolder(folder.path.c_str(), &plug, kW, kH);
        // Only names whose file exists in the folder reach FakeLoader.
        graphics->SetPictureLoader(FakeLoader);
    }
    ~IGraphicsTest() override {
        // Once attached, the context is left to the plug-in; only an unattached one is deleted
        // here.
        if (!attached) delete graphics;
        // The bitmap cache is shared by every context, so it is emptied after each test to keep
        // pictures and load counts from carrying over.
        IGraphics::EmptyCaches();
    }

    void Attach() {
        plug.AttachGraphics(graphics);
        attached = true;
    }
    // Controls take indices in the order they are attached, which the hit-test and draw checks
    // rely on.
    RecordingControl* Add(const IRECT& rect, int paramIdx, const char* name,
                          const IColor& color = COLOR_RED) {
        auto* control = new RecordingControl(&plug, rect, paramIdx, &plug.mLog, name, color);
        graphics->AttachControl(control);
        return control;
    }
    // Fills the draw bitmap with kUntouched.
    void Paint() {
        RAS_IBitmap* bitmap = graphics->GetDrawBitmap();
        for (int y = 0; y < bitmap->getHeight(); ++y)
            for (int x = 0; x < bitmap->getWidth(); ++x) bitmap->rowAt(y)[x] = kUntouched;
    }
    RAS_pixel Pixel(int x, int y) { return graphics->GetDrawBitmap()->rowAt(y)[x]; }
    // One timer pass: the dirty area, drawn when there is one.
    IRECT Pass() {
        IRECT dirty;
        if (graphics->IsDirty(&dirty)) graphics->Draw(&dirty);
        return dirty;
    }

    PictureFolder folder;
    TestEffect plug;
    IGraphicsFolder* graphics;
    bool attached = false;
};

TEST_F(IGraphicsTest, RateDefaultsTo25) {
    // Zero and negative rates fall back to 25.
    for (int fps : {0, -5, 25}) EXPECT_EQ(IGraphicsFolder(nullptr, nullptr, 1, 1, fps).FPS(), 25);
    EXPECT_EQ(IGraphicsFolder(nullptr, nullptr, 1, 1, 60).FPS(), 60);
}

// Indices follow attachment: bg 0, a 1, b 2, hidden 3, below 4, grayed 5, deaf 6.
TEST_F(IGraphicsTest, HitTestFindsTheTopmostTakingControl) {
    Add(IRECT(0, 0, kW, kH), -1, "bg");
    Add(IRECT(10, 10, 50, 50), 0, "a");
    Add(IRECT(30, 30, 70, 50), 1, "b");                 // over a
    Add(IRECT(0, 0, 20, 20), -1, "hidden")->Hide(true); // over a and bg
    Add(IRECT(80, 0, 100, 20), -1, "below");            // under the next two
    Add(IRECT(80, 0, 100, 20), -1, "grayed")->GrayOut(true);
    Add(IRECT(80, 0, 100, 20), -1, "deaf")->SetIgnoreMouse(true);
    const struct {
        int x, y, idx;
    } cases[] = {
        {40, 40, 2}, // a and b: b was attached later
        {15, 15, 1}, // the hidden control lets a through
        {5, 5, 0},   // and the background
        {90, 10, 4}, // grayed and mouse-ignoring controls are skipped
        {70, 45, 0}, // b's right edge is outside b
        {-1, 5, -1}, // outside everything
    };
    for (const auto& c : cases) EXPECT_EQ(graphics->GetMouseControlIdx(c.x, c.y), c.idx) << c.x;
    graphics->GetControl(5)->SetMOWhenGrayed(true);
    // With the mouse-over flag the grayed control 5 is found once it allows mouse-over, while a
    // plain lookup still skips it.
    EXPECT_EQ(graphics->GetMouseControlIdx(90, 10, true), 5) << "mouse-over may reach a grayed one";
    EXPECT_EQ(graphics->GetMouseControlIdx(90, 10, false), 4);
}

TEST_F(IGraphicsTest, CapturedControlGetsDragsAndReleaseInsideTheGesture) {
    Add(IRECT(0, 0, kW, kH), -1, "bg");
    Add(IRECT(10, 10, 50, 50), 3, "knob");
    IMouseMod left(true, false);
    // A down on a bound control opens the gesture (Begin 3) before the control hears it, and
    // capture keeps the control until the release.
    graphics->OnMouseDown(20, 20, &left);
    graphics->OnMouseDrag(20, 20, &left); // no motion: nothing
    // Drags arrive as motion since the last position: (25 - 20, 12 - 20) = (5, -8), then (90 - 25,
    // 55 - 12) = (65, 43).
    graphics->OnMouseDrag(25, 12, &left);
    graphics->OnMouseDrag(90, 55, &left); // outside the knob, still captured
    // The release goes to the captured knob, and then the gesture closes with End 3.
    graphics->OnMouseUp(90, 55, &left);   // released over the background
    graphics->OnMouseDrag(95, 58, &left); // after the release: nobody
    EXPECT_EQ(plug.mLog, std::vector<std::string>({"Begin 3", "knob down 20 20", "knob drag 5 -8",
                                                   "knob drag 65 43", "knob up 90 55", "End 3"}));
    EXPECT_EQ(graphics->GetMouseCapture(), -1);
}

TEST_F(IGraphicsTest, GesturesOnlyForControlsWithAParameter) {
    Add(IRECT(0, 0, 50, 50), -1, "bg");
    // This control still gets its down and up, but without a Begin or End.
    Add(IRECT(10, 0, 20, 10), 9, "missing"); // the plug-in has no parameter 9
    Add(IRECT(20, 0, 30, 10), 1, "bound");
    IMouseMod left(true, false);
    graphics->OnMouseDown(15, 5, &left);
    graphics->OnMouseUp(15, 5, &left);
    graphics->OnMouseDown(40, 40, &left); // on the background
    // The background holds the capture, so it hears this release and no gesture starts for bound.
    graphics->OnMouseUp(25, 5, &left);    // released over a bound control it did not press
    graphics->OnMouseDown(25, 5, &left);
    // A down while bound still holds its gesture closes it with End 1 before the background hears
    // the new down; bound never gets an up.
    graphics->OnMouseDown(40, 40, &left); // the release was lost: the gesture still ends
    EXPECT_EQ(plug.mLog, std::vector<std::string>({"missing down 15 5", "missing up 15 5",
                                                   "bg down 40 40", "bg up 25 5", "Begin 1",
                                                   "bound down 25 5", "End 1", "bg down 40 40"}));
}

TEST_F(IGraphicsTest, DoubleClickTakenAsSingleCapturesWithoutAGesture) {
    Add(IRECT(0, 0, 50, 50), 0, "plain");
    RecordingControl* single = Add(IRECT(50, 0, 100, 50), 1, "single");
    // This control treats a double click as a single click.
    single->SetMouseDblAsSingleClick(true);
    IMouseMod left(true, false);
    // The plain control hears the double click, but the context returns false and captures
    // nothing.
    EXPECT_FALSE(graphics->OnMouseDblClick(10, 10, &left));
    EXPECT_EQ(graphics->GetMouseCapture(), -1);
    // Taken as a click: the call returns true and control 1 is captured, with no Begin or End
    // although parameter 1 exists.
    EXPECT_TRUE(graphics->OnMouseDblClick(60, 10, &left));
    EXPECT_EQ(graphics->GetMouseCapture(), 1);
    graphics->OnMouseUp(60, 10, &left);
    // The plain control's double click came long after its last mouse down:
    // it takes it as a mouse down of its own.
    EXPECT_EQ(plug.mLog, std::vector<std::string>({"plain dbl 10 10", "plain down 10 10",
                                                   "single down 60 10", "single up 60 10"}));
}

TEST_F(IGraphicsTest, MouseOverOnlyWhenTracked) {
    Add(IRECT(0, 0, 20, 20), -1, "a");
    Add(IRECT(20, 0, 40, 20), -1, "b")->GrayOut(true);
    IMouseMod none;
    EXPECT_FALSE(graphics->OnMouseOver(5, 5, &none)) << "nothing in this system turns it on";
    EXPECT_TRUE(plug.mLog.empty());
    // Once mouse-over is on, over events go to the control under the mouse, including grayed b
    // once it allows mouse-over.
    graphics->SetHandleMouseOver(true);
    graphics->GetControl(1)->SetMOWhenGrayed(true);
    EXPECT_TRUE(graphics->OnMouseOver(5, 5, &none));
    EXPECT_TRUE(graphics->OnMouseOver(6, 5, &none));
    EXPECT_TRUE(graphics->OnMouseOver(25, 5, &none)); // a grayed control that allows it
    // The log ends with three outs for two controls, all at 0 0 and all after b's over.
    graphics->OnMouseOut();
    EXPECT_EQ(plug.mLog, std::vector<std::string>({"a over 5 5", "a over 6 5", "b over 25 5",
                                                   "a out 0 0", "a out 0 0", "b out 0 0"}));
}

TEST_F(IGraphicsTest, KeysWheelAndListener) {
    Add(IRECT(0, 0, kW, kH), -1, "bg")->mHandlesKeys = true;
    RecordingControl* field = Add(IRECT(10, 10, 20, 20), -1, "field");
    IMouseMod none;
    EXPECT_FALSE(graphics->OnKeyDown(50, 50, 65)) << "the background never takes keys";
    // field does not take keys yet: it still hears 66 and logs it, but the call returns false.
    EXPECT_FALSE(graphics->OnKeyDown(15, 15, 66));
    field->mHandlesKeys = true;
    EXPECT_TRUE(graphics->OnKeyDown(15, 15, 67));
    // The catcher hears a key that no control under the point takes, and its answer, false here,
    // is what OnKeyDown returns.
    graphics->SetKeyCatcher(new RecordingControl(&plug, IRECT(), -1, &plug.mLog, "catcher"));
    EXPECT_FALSE(graphics->OnKeyDown(50, 50, 68));
    RecordingControl listener(&plug, IRECT(), -1, &plug.mLog, "listener");
    graphics->SetMouseListener(&listener);
    // One wheel call reaches the listener first, then the control under the point.
    graphics->OnMouseWheel(15, 15, &none, 1.0);
    graphics->SetMouseListener(nullptr);
    EXPECT_EQ(plug.mLog,
              std::vector<std::string>({"field key 66 0", "field key 67 0", "catcher key 68 0",
                                        "listener wheel 15 15", "field wheel 15 15"}));
}

// The key catcher and the drag-operation receiver are owned, but one control
// may fill both slots or be attached as well: it is deleted once, at the end.
TEST_F(IGraphicsTest, ACatcherHeldTwiceIsDeletedOnce) {
    RecordingControl* attachedCatcher = Add(IRECT(0, 0, 10, 10), -1, "attached");
    graphics->SetKeyCatcher(attachedCatcher);
    graphics->SetDragOpReceiver(attachedCatcher);
    auto* both = new RecordingControl(&plug, IRECT(), -1, &plug.mLog, "both");
    graphics->SetKeyCatcher(both); // the attached one stays the list's
    graphics->SetDragOpReceiver(both);
    graphics->SetKeyCatcher(nullptr); // still the receiver: kept
    EXPECT_FALSE(graphics->OnKeyDown(50, 50, 1));
    graphics->SetKeyCatcher(both);
    // The drag operation is forwarded while both holds the receiver slot, and the attached control
    // keeps index 0 in the list.
    graphics->ForwardDragOp(3);
    EXPECT_EQ(graphics->GetControl(0), attachedCatcher);
    // Deleting the context frees each control once (ASan reports a second free).
}

TEST_F(IGraphicsTest, DrawsTheDirtyUnionAndOnlyWhatMeetsIt) {
    RecordingControl* bg = Add(IRECT(0, 0, kW, kH), -1, "bg", COLOR_BLACK);
    RecordingControl* a = Add(IRECT(10, 10, 20, 20), 0, "a", COLOR_RED);
    RecordingControl* b = Add(IRECT(40, 10, 50, 20), 1, "b", COLOR_GREEN);
    RecordingControl* c = Add(IRECT(70, 40, 90, 50), 2, "c", COLOR_BLUE);
    Attach();
    EXPECT_EQ(Pass(), IRECT(0, 0, kW, kH)) << "every new control is dirty";
    for (RecordingControl* control : {bg, a, b, c}) EXPECT_EQ(control->mDraws, 1);
    EXPECT_TRUE(Pass().Empty()) << "the first values from the plug-in are defaults: no redraw";

    Paint();
    // The two calls dirty the two bound controls, and the dirty area is their union, (10, 10) to
    // (50, 20).
    graphics->SetParameterFromPlug(0, 0.5, true);
    graphics->SetParameterFromPlug(1, 0.5, true);
    IRECT dirty;
    EXPECT_TRUE(graphics->IsDirty(&dirty));
    EXPECT_EQ(dirty, IRECT(10, 10, 50, 20));
    EXPECT_TRUE(graphics->Draw(&dirty));
    // bg meets the union and is redrawn under a and b; c, at (70, 40, 90, 50), lies outside it.
    EXPECT_EQ(bg->mDraws, 2);
    EXPECT_EQ(a->mDraws, 2);
    EXPECT_EQ(b->mDraws, 2);
    EXPECT_EQ(c->mDraws, 1) << "outside the dirty area";
    EXPECT_EQ(Pixel(15, 15), COLOR_RED.ToPixel());
    EXPECT_EQ(Pixel(30, 15), COLOR_BLACK.ToPixel()) << "the background between them";
    EXPECT_EQ(Pixel(45, 15), COLOR_GREEN.ToPixel());
    // (15, 25) is below the union's bottom edge of 20, so the background's redraw stops short of
    // it.
    EXPECT_EQ(Pixel(15, 25), kUntouched) << "drawing is clipped to the dirty area";
    EXPECT_EQ(Pixel(80, 45), kUntouched);
    // A change draws on one more pass (it arrived before the pass that drew it).
    EXPECT_EQ(Pass(), IRECT(10, 10, 50, 20));
    EXPECT_TRUE(Pass().Empty());
    // Three draws reached the screen: the first pass, the explicit Draw and the repeat pass.
    // Passes with nothing dirty count none.
    EXPECT_EQ(graphics->NScreenUpdates(), 3);
}

TEST_F(IGraphicsTest, HiddenControlsRedrawTheirAreaOnce) {
    // Attached before the controls are added, unlike the test above.
    Attach();
    RecordingControl* bg = Add(IRECT(0, 0, kW, kH), -1, "bg");
    RecordingControl* a = Add(IRECT(10, 10, 20, 20), -1, "a");
    Pass();
    // Hiding dirties a's area for two passes. a is not drawn while hidden, but the background
    // under it is, so bg reaches 3 draws counting the first pass.
    a->Hide(true);
    EXPECT_EQ(Pass(), IRECT(10, 10, 20, 20));
    EXPECT_EQ(Pass(), IRECT(10, 10, 20, 20));
    EXPECT_EQ(a->mDraws, 1);
    EXPECT_EQ(bg->mDraws, 3);
    EXPECT_TRUE(Pass().Empty()) << "a hidden control does not stay dirty";
}

TEST_F(IGraphicsTest, NonStrictDrawingRedrawsEachDirtyControlWithWhatItOverlaps) {
    RecordingControl* bg = Add(IRECT(0, 0, kW, kH), -1, "bg");
    RecordingControl* a = Add(IRECT(10, 10, 30, 30), 0, "a");
    RecordingControl* b = Add(IRECT(20, 20, 40, 40), 1, "b"); // overlaps a
    RecordingControl* c = Add(IRECT(60, 10, 70, 20), 2, "c");
    Attach();
    // Non-strict drawing redraws each dirty control's own rect together with the controls that
    // overlap it.
    graphics->SetStrictDrawing(false);
    const IRECT all(0, 0, kW, kH);
    graphics->Draw(&all); // the background is dirty: everything draws
    for (RecordingControl* control : {bg, a, b, c}) EXPECT_EQ(control->mDraws, 1);
    Pass();
    Pass(); // clean now; the first values were taken as defaults
    graphics->SetParameterFromPlug(0, 0.5, true);
    IRECT dirty;
    ASSERT_TRUE(graphics->IsDirty(&dirty));
    graphics->Draw(&dirty);
    EXPECT_EQ(bg->mDraws, 2) << "under a";
    EXPECT_EQ(a->mDraws, 2);
    EXPECT_EQ(b->mDraws, 2) << "over a";
    EXPECT_EQ(c->mDraws, 1);
    // The last draw rect is the dirty control's own rect.
    EXPECT_EQ(graphics->GetDrawRect(), a->GetRECT());
}

// A control that puts an overlay picture on screen after every draw.
class OverlayControl : public RecordingControl {
public:
    // The overlay goes on screen at the control's fixed rect, (5, 5) to (15, 15).
    OverlayControl(IEffectBase* plug, RAS_IBitmap* overlay)
        : RecordingControl(plug, IRECT(5, 5, 15, 15)), mOverlay(overlay) {}
    RAS_IBitmap* GetOverlayBitmap() override { return mOverlay; }
    void OnHook() override {}

private:
    RAS_IBitmap* mOverlay;
};

// One call to the screen sink: the bitmap, its rect and whether it was an overlay.
struct ScreenCall {
    RAS_IBitmap* bitmap;
    IRECT rect;
    bool overlay;
};

TEST_F(IGraphicsTest, OverlaysGoOnScreenAfterTheDrawBitmap) {
    RAS_MemBitmap overlay(10, 10);
    Add(IRECT(0, 0, kW, kH), -1, "bg");
    graphics->AttachControl(new OverlayControl(&plug, &overlay));
    Attach();
    std::vector<ScreenCall> calls;
    // The sink gets the user pointer passed after it, here the calls vector.
    graphics->SetScreenSink(
        [](void* user, RAS_IBitmap* bitmap, const IRECT* rect, bool isOverlay) {
            static_cast<std::vector<ScreenCall>*>(user)->push_back({bitmap, *rect, isOverlay});
            return !isOverlay; // the overlay fails: so does the whole call
        },
        &calls);
    const IRECT all(0, 0, kW, kH);
    EXPECT_FALSE(graphics->Draw(&all));
    // Two calls: first the draw bitmap over the whole draw rect, then the overlay at its control's
    // rect.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].bitmap, graphics->GetDrawBitmap());
    EXPECT_EQ(calls[0].rect, all);
    EXPECT_FALSE(calls[0].overlay);
    EXPECT_EQ(calls[1].bitmap, &overlay);
    EXPECT_EQ(calls[1].rect, IRECT(5, 5, 15, 15));
    EXPECT_TRUE(calls[1].overlay);
    EXPECT_NE(graphics->GetDrawBitmap(), &overlay) << "the draw bitmap comes back";
}

TEST_F(IGraphicsTest, IdleHooksRunOnEverySecondPass) {
    RecordingControl* a = Add(IRECT(0, 0, 10, 10), -1, "a");
    std::vector<int> idles;
    for (int pass = 1; pass <= 6; ++pass) {
        IRECT rect;
        graphics->IsDirty(&rect);
        idles.push_back(a->mIdles);
    }
    // Each IsDirty call is one pass, and the idle hooks ran on passes 2, 4 and 6.
    EXPECT_EQ(idles, std::vector<int>({0, 1, 1, 2, 2, 3}));
}

TEST_F(IGraphicsTest, MultiFrameStripDrawsTheValuesFrameClippedToTheDrawRect) {
    Attach();
    // Three frames stacked down a 10 x 30 picture, 10 x 10 each.
    IBitmap strip = graphics->LoadIBitmap(7, "strip", 3);
    EXPECT_EQ(strip.W, 10);
    EXPECT_EQ(strip.H, 30);
    auto* control = new IBitmapControl(&plug, 5, 5, 0, &strip, IChannelBlend::kBlendNone);
    // The control is one frame in size, placed at (5, 5).
    EXPECT_EQ(control->GetRECT(), IRECT(5, 5, 15, 15));
    graphics->AttachControl(control);
    const struct {
        double value;
        RAS_pixel color;
    } cases[] = {{0.0, kFrameColors[0]},
                 {0.5, kFrameColors[1]},
                 {1.0, kFrameColors[2]},
                 {0.24, kFrameColors[0]},
                 {0.25, kFrameColors[1]}};
    // The frame shown is value * 2 rounded, with halves going up: 0.24 gives 0.48 and the first
    // frame, 0.25 gives 0.5 and the second.
    for (const auto& c : cases) {
        Paint();
        graphics->SetControlFromPlug(0, c.value);
        const IRECT area(0, 0, 12, 9); // cuts the control's right and bottom
        graphics->Draw(&area);
        EXPECT_EQ(Pixel(5, 5), c.color) << c.value;
        EXPECT_EQ(Pixel(11, 8), c.color) << c.value;
        // Column 12 and row 9 lie on the draw rect's right and bottom edges and stay painted, so
        // those edges are excluded.
        EXPECT_EQ(Pixel(12, 8), kUntouched) << c.value;
        EXPECT_EQ(Pixel(11, 9), kUntouched) << c.value;
    }
}

TEST_F(IGraphicsTest, PicturesAreCachedByIdAndAMissingOneIsEmpty) {
    Attach();
    gLoads = 0;
    const IBitmap first = graphics->LoadIBitmap(11, "plain");
    // The same id answers from the cache without a load, but the frame count and direction come
    // from this call.
    const IBitmap again = graphics->LoadIBitmap(11, "plain", 2, true);
    EXPECT_EQ(gLoads, 1);
    EXPECT_EQ(first.mData, again.mData);
    EXPECT_EQ(again.N, 2);
    EXPECT_TRUE(again.mFramesAreHorizontal);

    // The folder has no missing.png, so the loader is never called and the picture is empty.
    const IBitmap missing = graphics->LoadIBitmap(12, "missing");
    EXPECT_EQ(missing.mData, nullptr);
    EXPECT_EQ(missing.W, 0);
    EXPECT_EQ(missing.H, 0);
    // The background takes the cached empty picture and gets an empty rect.
    graphics->AttachBackground(12, "missing");
    EXPECT_EQ(gLoads, 1) << "a failed load is remembered too";
    EXPECT_EQ(graphics->GetControl(0)->GetRECT(), IRECT());
    const IRECT all(0, 0, kW, kH);
    // A control with an empty picture does not fail the draw, and the empty picture may also be
    // drawn directly.
    EXPECT_TRUE(graphics->Draw(&all));
    graphics->DrawBitmap(&missing, &all, 1, nullptr);

    const int cached = IBitmapCache::Get().Size();
    // Releasing drops the entry, so the next load of id 11 calls the loader again.
    graphics->ReleaseBitmap(&first);
    EXPECT_EQ(IBitmapCache::Get().Size(), cached - 1);
    graphics->LoadIBitmap(11, "plain");
    EXPECT_EQ(gLoads, 2);
}

TEST_F(IGraphicsTest, ParameterValuesReachBoundAndAuxiliaryControls) {
    plug.GetParam(2)->InitDouble("gain", 0.0, -20.0, 20.0, 0.1, "dB");
    RecordingControl* bound = Add(IRECT(0, 0, 10, 10), 2, "bound");
    RecordingControl* other = Add(IRECT(0, 0, 10, 10), 1, "other");
    other->AddAuxParam(2, 0.0);
    // With false, the value is in the parameter's own units: 10 dB on -20..20 gives (10 + 20) / 40
    // = 0.75.
    graphics->SetParameterFromPlug(2, 10.0, false); // 10 dB: three quarters
    graphics->SetParameterFromPlug(9, 0.3, true);   // no such parameter: nothing
    IRECT rect;
    graphics->IsDirty(&rect);
    EXPECT_DOUBLE_EQ(bound->GetValue(), 0.75);
    // other's auxiliary parameter 2 gets the value, while other's own value is left alone.
    EXPECT_DOUBLE_EQ(other->GetAuxParam(0)->mValue, 0.75);
    EXPECT_EQ(other->GetValue(), 0.0);
    // Nothing was sent for other's parameter 1, so its default stays at -1.
    EXPECT_EQ(other->GetDefaultValue(), -1.0);

    plug.GetParam(2)->Set(-20.0);
    graphics->SyncControlsFromParams();
    EXPECT_EQ(bound->GetValue(), 0.0);
    // -20 dB normalises to 0, and the parameter's default of 0 dB to (0 + 20) / 40 = 0.5.
    EXPECT_DOUBLE_EQ(bound->GetDefaultValue(), 0.5);
}

TEST_F(IGraphicsTest, AttachingPushesEveryValueAndPreparesTheBitmaps) {
    plug.GetParam(1)->Set(0.25);
    RecordingControl* control = Add(IRECT(0, 0, 10, 10), 1, "c");
    // There is no draw bitmap until the context is attached.
    EXPECT_EQ(graphics->GetDrawBitmap(), nullptr);
    Attach();
    ASSERT_NE(graphics->GetDrawBitmap(), nullptr);
    EXPECT_EQ(graphics->GetDrawBitmap()->getWidth(), kW);
    EXPECT_EQ(graphics->GetDrawBitmap()->getHeight(), kH);
    Pass();
    // The value pushed at attaching, 0.25, became the control's default.
    EXPECT_EQ(control->GetDefaultValue(), 0.25);

    plug.GetParam(1)->Set(0.5);
    // After the parameter changes outside the graphics, this brings its control to 0.5 and dirties
    // the control's rect for the next pass.
    plug.RedrawParamControls();
    EXPECT_EQ(Pass(), IRECT(0, 0, 10, 10));
    EXPECT_EQ(control->GetValue(), 0.5);
}

TEST_F(IGraphicsTest, ResizeRebuildsThroughThePlugIn) {
    Attach();
    Add(IRECT(0, 0, 10, 10), 1, "c");
    IMouseMod left(true, false);
    graphics->OnMouseDown(5, 5, &left);
    plug.mLog.clear();
    // Resizing to the current size logs nothing.
    plug.ResizeGUI(kW, kH); // the same size: nothing
    plug.ResizeGUI(200, 120);
    // A real resize asks the plug-in to prepare and then resizes the graphics. That drops every
    // control, releases the capture held since the down at (5, 5) and remakes the draw bitmap at
    // the new size.
    EXPECT_EQ(plug.mLog, std::vector<std::string>({"PrepareGUIResize", "ResizeGraphics 200x120"}));
    EXPECT_EQ(graphics->NControls(), 0);
    EXPECT_EQ(graphics->GetMouseCapture(), -1);
    EXPECT_EQ(graphics->GetDrawBitmap()->getWidth(), 200);
    EXPECT_EQ(graphics->GetDrawBitmap()->getHeight(), 120);
}

// ---- Prompts ----

class IGraphicsPromptTest : public IGraphicsTest {
protected:
    // gain runs from -24 to 12 dB starting at -3.5; the enumeration has three named items and
    // starts at 1.
    IGraphicsPromptTest() {
        plug.GetParam(0)->InitDouble("gain", -3.5, -24.0, 12.0, 0.1, "dB");
        plug.GetParam(kEnum)->InitEnum("mode", 1, 3);
        for (int i = 0; i < 3; ++i) plug.GetParam(kEnum)->SetDisplayText(i, kModes[i]);
        Attach();
    }
    RecordingControl* Prompting(int paramIdx) {
        // Not logging: the plug-in's log keeps only what the plug-in heard.
        auto* control = new RecordingControl(&plug, IRECT(100, 100, 140, 120), paramIdx);
        graphics->AttachControl(control);
        // Prompts are off by default; this turns them on for the control.
        control->DisablePrompt(false);
        return control;
    }
    void RightClick(RecordingControl* control) {
        IMouseMod right(false, true);
        // A right-button down sent straight to the control, which opens its prompt.
        control->OnMouseDown(110, 110, &right);
    }
    static constexpr int kEnum = 4;
    static constexpr const char* kModes[3] = {"soft", "medium", "hard"};
};

TEST_F(IGraphicsPromptTest, TextEntryHoldsTheValueAndSetsTheAnswer) {
    RecordingControl* control = Prompting(0);
    // The next text entry will answer -6.
    graphics->SetTextEntryAnswer("-6");
    RightClick(control);
    EXPECT_EQ(graphics->NTextEntries(), 1);
    // The entry opens with the current value as the parameter displays it.
    EXPECT_STREQ(graphics->LastTextEntry(), "-3.5");
    // The control's centre is (120, 110), so the prompt spans 120 ± 45 across and 110 ± 8 down.
    EXPECT_EQ(graphics->LastPromptRect(), IRECT(75, 102, 165, 118)) << "90 x 16 around the centre";
    EXPECT_DOUBLE_EQ(plug.GetParam(0)->Value(), -6.0);
    EXPECT_NE(std::find(plug.mLog.begin(), plug.mLog.end(), "OnParamChange 0 -6.000000"),
              plug.mLog.end());
}

TEST_F(IGraphicsPromptTest, PromptsAreOffUntilAControlAllowsThem) {
    auto* control = new RecordingControl(&plug, IRECT(100, 100, 140, 120), 0);
    graphics->AttachControl(control);
    graphics->SetTextEntryAnswer("-6");
    RightClick(control);
    EXPECT_EQ(graphics->NTextEntries(), 0);
    EXPECT_DOUBLE_EQ(plug.GetParam(0)->Value(), -3.5);
}

TEST_F(IGraphicsPromptTest, ACancelledPromptChangesNothing) {
    RecordingControl* control = Prompting(0);
    // A null text answer cancels the entry, as a menu answer of -1 cancels the menu.
    graphics->SetTextEntryAnswer(nullptr);
    RightClick(control);
    graphics->SetMenuAnswer(-1);
    RightClick(Prompting(kEnum));
    EXPECT_EQ(graphics->NTextEntries(), 1);
    EXPECT_EQ(graphics->NMenus(), 1);
    EXPECT_DOUBLE_EQ(plug.GetParam(0)->Value(), -3.5);
    EXPECT_DOUBLE_EQ(plug.GetParam(kEnum)->Value(), 1.0);
    // No change reached the plug-in.
    EXPECT_TRUE(plug.mLog.empty());
}

TEST_F(IGraphicsPromptTest, EnumerationsArePickedFromAMenu) {
    RecordingControl* control = Prompting(kEnum);
    graphics->SetMenuAnswer(2);
    RightClick(control);
    EXPECT_EQ(graphics->NMenus(), 1);
    EXPECT_EQ(graphics->LastPromptRect(), IRECT(100, 100, 140, 120)) << "the control's own rect";
    // An enumeration opens a menu over the control with its current item checked.
    EXPECT_EQ(graphics->LastMenuChecked(), 1) << "the current value, \"medium\", is checked";
    EXPECT_DOUBLE_EQ(plug.GetParam(kEnum)->Value(), 2.0);
    graphics->SetMenuAnswer(7); // not an item
    RightClick(control);
    EXPECT_DOUBLE_EQ(plug.GetParam(kEnum)->Value(), 2.0);
}

TEST_F(IGraphicsPromptTest, TextAnswersForEnumerationsAndMissingParameters) {
    RecordingControl* control = Prompting(kEnum);
    // Text answers are matched against the items' display text, and hard is item 2.
    graphics->SetFromStringAfterPrompt(control, plug.GetParam(kEnum), "hard");
    EXPECT_DOUBLE_EQ(plug.GetParam(kEnum)->Value(), 2.0);
    graphics->SetFromStringAfterPrompt(control, plug.GetParam(kEnum), "loud"); // none: the first
    EXPECT_DOUBLE_EQ(plug.GetParam(kEnum)->Value(), 0.0);
    plug.mLog.clear();
    RightClick(Prompting(9)); // bound to a parameter the plug-in does not have
    // With no parameter the answer is dropped; the control bound to a missing parameter opened no
    // prompt either.
    graphics->SetFromStringAfterPrompt(control, nullptr, "1");
    EXPECT_EQ(graphics->NTextEntries() + graphics->NMenus(), 0);
    EXPECT_TRUE(plug.mLog.empty());
}

} // namespace

namespace {

TEST(IGraphicsFolderScreen, DrawScreenWritesThePictureToAPngFile) {
    PictureFolder folder;
    const std::string file = folder.path + "/screen.png";
    TestEffect plug("1-1-0", 1);
    // No folder: this context writes the picture to the file set below and looks nothing up.
    IGraphicsFolder graphics(nullptr, &plug, 7, 5);
    graphics.PrepDraw();
    // c fills the 7 x 5 picture, and d covers (2, 1) to (4, 3), so (3, 2) must be orange.
    graphics.AttachControl(
        new RecordingControl(&plug, IRECT(0, 0, 7, 5), -1, nullptr, "c", IColor(128, 10, 20, 30)));
    graphics.AttachControl(
        new RecordingControl(&plug, IRECT(2, 1, 4, 3), -1, nullptr, "d", COLOR_ORANGE));
    // From now on every draw also writes the draw bitmap to this PNG file.
    graphics.SetScreenFile(file.c_str());
    const IRECT all(0, 0, 7, 5);
    ASSERT_TRUE(graphics.Draw(&all));

    png_image image;
    // libpng's simplified reader needs the struct zeroed and its version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str()));
    // The format is chosen so each 4-byte pixel compares directly with the RAS_pixel from
    // GetPoint.
    image.format = PNG_FORMAT_BGRA;
    std::vector<RAS_pixel> pixels(image.width * image.height);
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    EXPECT_EQ(image.width, 7u);
    EXPECT_EQ(image.height, 5u);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(pixels[y * 7 + x], graphics.GetPoint(x, y).ToPixel()) << x << "," << y;
    EXPECT_EQ(pixels[2 * 7 + 3], COLOR_ORANGE.ToPixel());

    // The file loads back as a picture through the default loader.
    IGraphicsFolder reader(folder.path.c_str(), &plug, 7, 5);
    const IBitmap screen = reader.LoadIBitmap(9001, "screen");
    ASSERT_NE(screen.mData, nullptr);
    EXPECT_EQ(screen.W, 7);
    EXPECT_EQ(screen.H, 5);
    EXPECT_EQ(screen.mData->rowAt(2)[3], COLOR_ORANGE.ToPixel());
    // A file that is no PNG is a missing picture.
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fputs("not a picture", f);
        std::fclose(f);
    }
    // A new id, since 9001 is cached with the earlier picture.
    EXPECT_EQ(reader.LoadIBitmap(9002, "screen").mData, nullptr);
    // The cache is emptied and the file removed before the name is reused below.
    IGraphics::EmptyCaches();
    std::remove(file.c_str());

    // The folder does not exist, so the write fails and Draw reports the failure.
    graphics.SetScreenFile((folder.path + "/missing-folder/screen.png").c_str());
    EXPECT_FALSE(graphics.Draw(&all)) << "a file that cannot be written fails the call";
    // With no bitmap, WritePNG reports failure.
    EXPECT_FALSE(IGraphicsFolder::WritePNG(nullptr, file.c_str()));
}

} // namespace
