#pragma once
// The editor's drawing and event core: the list of controls, one off-screen
// draw bitmap of the editor's size into which they draw, and the state of the
// mouse. It decides what must be redrawn, draws it, hands the bitmap to the
// platform (DrawScreen), and turns mouse and key events into calls on
// controls and into gesture notices to the host. Every window, file, menu,
// text-entry and picture-loading operation is a platform slot ("Platform:"
// below); the base answers each as a platform without any would (nothing
// shown or found, cancelled, false), and the macOS and the headless folder
// contexts override them.
//
// Threads and locks: drawing, events and list changes run on the GUI thread.
// SetParameterFromPlug may run on a host or the audio thread: it only hands
// values to the controls through their atomics. It holds the plug-in mutex
// while it walks the list, and every change of the list (attach, detach,
// resize, destruction aside) holds the plug-in mutex too, so the walk never
// meets a list being changed. Draw and Resize hold this context's mutex; the
// plug-in mutex is never taken while this mutex is held (lock order: plug-in
// mutex, then this one).
//
// The members are defined over four files by topic; each group below names
// its file, and the one-line members are defined here.
#include "framework/IBitmap.h"
#include "framework/IChannelBlend.h"
#include "framework/IColor.h"
#include "framework/IControl.h"
#include "framework/IMouseMod.h"
#include "framework/IRECT.h"
#include "framework/IText.h"
#include "framework/KIT_Mutex.h"
#include "framework/KIT_PtrList.h"
#include "raster/RAS_Pixel.h"
#include "toolkit/KIT_String.h"
#include "toolkit/KIT_TypedBuf.h"

class IClipBitmap;
class IEffectBase;
class IParam;
class IPopupMenu;
class RAS_IBitmap;

class IGraphics {
public:
    static constexpr int kDefaultFPS = 25;
    // Line alignment of the bitmaps the context makes (rows padded to 4 pixels).
    static constexpr int kLineAlign = 4;

    // [main thread] plug: the owning plug-in (not owned; null for a context
    // made before its plug-in, which then takes the one it is attached to).
    // fps <= 0 gives kDefaultFPS. The draw bitmaps come with PrepDraw.
    // Construction and destruction: IGraphics.cpp.
    explicit IGraphics(IEffectBase* plug = nullptr, int width = 0, int height = 0, int fps = 0);
    // Deletes the key catcher, the drag-operation receiver, every control
    // (last first) and the draw bitmaps.
    virtual ~IGraphics();
    IGraphics(const IGraphics&) = delete;
    IGraphics& operator=(const IGraphics&) = delete;

    // ---- Virtual operations, in slot order [main thread] ----
    // The slots with a body here are defined here; the four declared without
    // one are defined in IGraphics.cpp, as marked beside them (their place
    // here is their slot, so they stay in it).

    // Platform: puts the draw bitmap's area rect on screen (overlay: the draw
    // bitmap is a control's overlay for this call). False on failure.
    virtual bool DrawScreen(const IRECT* rect, bool overlay) { return false; }
    // Sets rect to the text's extent, aligned in rect as the style says;
    // false when the style's font cannot be made (IGraphics.cpp).
    virtual bool MeasureIText(IText* text, const char* str, IRECT* rect);
    // Platform: closes an open text entry.
    virtual void EndUserInput(bool commit) {}
    // [main thread] Stores the size, deletes every control, remakes the draw
    // bitmaps and has the plug-in build the GUI again (ResizeGraphics). The
    // plug-in mutex is held only while the controls are deleted, so the
    // audio thread never waits for the bitmaps or the rebuild (IGraphics.cpp).
    virtual void Resize(int w, int h);
    virtual bool WindowIsOpen() { return GetWindow() != nullptr; }
    virtual const char* GetGUIAPI() { return ""; }
    // Platform: a modal message; returns the button pressed.
    virtual int ShowMessageBox(const char* text, const char* caption, int type) { return 0; }
    // Platform: shows menu over rect; returns it with the chosen item index
    // set, or null when nothing was chosen. The menu stays the caller's.
    virtual IPopupMenu* CreateIPopupMenu(IPopupMenu* menu, IRECT* rect) { return nullptr; }
    // Platform: a text entry over rect holding str; when the user commits,
    // the platform calls SetFromStringAfterPrompt(control, param, text).
    virtual void CreateTextEntry(IControl* control, IText* text, IRECT* rect, const char* str,
                                 IParam* param) {}
    // Platform: folders, each written into path (untouched when unknown).
    virtual void HostPath(KIT_String& path) {}
    virtual void PluginPath(KIT_String& path) {}
    virtual void DesktopPath(KIT_String& path) {}
    // Platform: writes into out the full path of the named resource file of
    // the plug-in's resources. fileName is split at its last "." into a base
    // name and a type; only the last path component of the base name is
    // looked up. When no such file exists, out is left as it was.
    virtual void ResourcePath(KIT_String& out, const char* fileName) {}
    // The folder that holds the marker file "dummy.txt", without a trailing
    // "/"; the empty text when the marker cannot be found (IGraphics.cpp).
    virtual void ResourcesFolderPath(KIT_String& out);
    virtual void AppSupportPath(KIT_String& path) {}
    virtual void MusicFolderPath(KIT_String& path) {}
    // Platform: a file dialog; fileName gets the chosen file (empty when
    // cancelled: the base's answer), dir the folder it started in. action:
    // 0 open, 1 save (IGraphics.cpp).
    virtual void PromptForFile(KIT_String* fileName, int action, KIT_String* dir,
                               const char* extensions);
    // Platform query without a caller (false on macOS).
    virtual bool PlatformQuery() { return false; }
    // Platform: opens url in the browser; false on failure.
    virtual bool OpenURL(const char* url, const char* errorMessage) { return false; }
    // Platform: opens the editor in the host's parent view; returns the view.
    virtual void* OpenWindow(void* parent) { return nullptr; }
    virtual void* OpenCarbonWindow(void* parentWindow, void* parentControl) { return nullptr; }
    virtual void AttachSubWindow(void* hostWindow) {}
    virtual void RemoveSubWindow() {}
    virtual void CloseWindow() {}
    virtual void* GetWindow() { return nullptr; }
    // Platform: the clipboard's text into out; false when there is none.
    virtual bool GetTextFromClipboard(KIT_String& out) { return false; }
    virtual void HideMouseCursor() {}
    virtual void ShowMouseCursor() {}
    virtual void UpdateTooltips() {}
    // Platform: the main screen's size in pixels; false when unknown.
    virtual bool GetScreenSize(int* width, int* height) { return false; }
    // Platform: loads the PNG resource name. The caller (the bitmap cache)
    // owns the result; null when it cannot be loaded.
    virtual RAS_IBitmap* OSLoadBitmap(int id, const char* name) { return nullptr; }

    // ---- Size, plug-in, draw bitmaps (IGraphics.cpp) ----

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    int FPS() const { return mFPS; }
    IEffectBase* GetPlug() const { return mPlug; }
    // [main thread] For a context made before its plug-in (tools, tests): the
    // plug-in base sets itself when it attaches a context without one.
    void SetPlug(IEffectBase* plug) { mPlug = plug; }
    // [main thread] may allocate. Creates the draw bitmap (width x height)
    // and the empty scratch bitmap, replacing earlier ones.
    void PrepDraw();
    // Null before PrepDraw.
    RAS_IBitmap* GetDrawBitmap() const { return mDrawBitmap; }
    // The area being redrawn; every primitive clips its output to it.
    const IRECT& GetDrawRect() const { return mDrawRECT; }

    // ---- Control list [main thread, list changes under the plug-in mutex] (IGraphics.cpp) ----

    // Loads the picture (one frame) and puts an IBitmapControl of the whole
    // editor at index 0, copying (blend method 1).
    void AttachBackground(int id, const char* name);
    // An IPanelControl of the whole editor in colour at index 0.
    void AttachPanelBackground(const IColor& color);
    // Puts control at index 0 (owned from now on; deleted when it cannot be
    // stored).
    void AttachBackground(IControl* control);
    // Appends control (owned from now on); returns its index, -1 when it
    // could not be stored (then it is deleted).
    int AttachControl(IControl* control);
    // Removes control without deleting it (ownership returns to the caller).
    void DetachControl(IControl* control);
    int NControls() const { return mControls.GetSize(); }
    // Null when idx is out of range.
    IControl* GetControl(int idx) const { return mControls.Get(idx); }
    // Owned from now on; a replaced one is deleted unless the other slot or
    // the list still holds it.
    void SetKeyCatcher(IControl* control);
    void SetDragOpReceiver(IControl* control);
    // Not owned: sees every mouse down, up, double click, wheel, over and out
    // before the hit control.
    void SetMouseListener(IControl* control) { mMouseListener = control; }

    // ---- Parameter-to-control synchronisation (IGraphics.cpp) ----

    // [any thread] no allocation. Hands value (normalised unless told
    // otherwise) to every control bound to paramIdx and to every auxiliary
    // entry for it; bound controls get the value in the parameter's units
    // too (as given, or the value SetNormalized would store for a normalised
    // one). Nothing when the plug-in has no such parameter. Takes
    // the plug-in mutex; never call it while holding this context's mutex.
    void SetParameterFromPlug(int paramIdx, double value, bool normalized);
    // [main thread] Every bound control takes its parameter's value and
    // default.
    void SyncControlsFromParams();
    // [any thread] no allocation. The value of control idx, as from the
    // plug-in (ignored when out of range); takes the plug-in mutex like
    // SetParameterFromPlug.
    void SetControlFromPlug(int controlIdx, double normalizedValue);
    // [GUI thread, or the plug-in's while it attaches a context that no
    // window shows yet] Every control applies the values handed over to it
    // (IControl::TakePendingValues).
    void TakePendingValues();
    void SetAllControlsDirty();
    void SetStrictDrawing(bool strict);
    // [main thread] On every control bound to paramIdx.
    void HideControl(int paramIdx, bool hide);
    void GrayOutControl(int paramIdx, bool gray);
    // Bounds in the parameter's units unless normalized.
    void ClampControl(int paramIdx, double lo, double hi, bool normalized);
    void SetControlFromUserInput(int paramIdx, double normalizedValue);
    void AssignParamNameToolTips();
    void SetLastClickedParam(int x, int y);
    // The stored index once, then -1.
    int GetLastClickedParam();

    // ---- Pictures (IGraphicsDrawing.cpp) ----

    // [main thread] The picture id from the process-wide bitmap cache, loaded
    // through OSLoadBitmap on first use. A failed load leaves a null bitmap
    // (0 x 0) in the record and in the cache.
    IBitmap LoadIBitmap(int id, const char* name, int nStates = 1,
                        bool framesAreHorizontal = false);
    // [main thread] A new cached copy of the picture scaled to w x h
    // (bilinear) or of its area rect; the frame layout is kept.
    IBitmap ScaleBitmap(const IBitmap* bitmap, int w, int h);
    IBitmap CropBitmap(const IBitmap* bitmap, const IRECT* rect);
    // Adds bitmap to the cache (which owns it from then on) under id -1.
    void RetainBitmap(RAS_IBitmap* bitmap);
    // Removes the picture from the cache and deletes it.
    void ReleaseBitmap(const IBitmap* bitmap);
    // [main thread] Deletes every cached picture. The first PrepDraw that
    // makes a drawing-layer context registers it to run at exit, before the
    // drawing layer frees its pools.
    static void EmptyCaches();

    // ---- Drawing primitives [main thread, inside Draw] (IGraphicsDrawing.cpp) ----
    // Each draws into the draw bitmap clipped to the draw rect, with the
    // colour as a raster pixel and the blend's weight and mode word (weight
    // 1.0 and source-alpha copy without a blend); all report success.

    // frame: 1-based frame of a multi-frame picture, any int: below 1 the
    // first frame, past N nothing (the strip lies beyond the picture).
    bool DrawBitmap(const IBitmap* bitmap, const IRECT* dest, int frame = 1,
                    const IChannelBlend* blend = nullptr);
    // dest's top-left shows the picture's pixel (srcX, srcY), any ints.
    bool DrawBitmap(const IBitmap* bitmap, const IRECT* dest, int srcX, int srcY,
                    const IChannelBlend* blend);
    bool DrawPoint(const IColor* color, float x, float y, const IChannelBlend* blend = nullptr,
                   bool antiAlias = false);
    // Stores the pixel without blending (inside the draw rect only).
    bool ForcePixel(const IColor* color, int x, int y);
    bool DrawLine(const IColor* color, float x1, float y1, float x2, float y2,
                  const IChannelBlend* blend = nullptr, bool antiAlias = false);
    // angle in radians, 0 straight up, clockwise.
    bool DrawRadialLine(const IColor* color, float cx, float cy, float angle, float rMin,
                        float rMax, const IChannelBlend* blend = nullptr, bool antiAlias = false);
    bool DrawVerticalLine(const IColor* color, int x, int y1, int y2);
    bool DrawHorizontalLine(const IColor* color, int y, int x1, int x2);
    bool DrawRect(const IColor* color, const IRECT* rect);
    // The line across rect at fraction f (clamped to 0..1) of its width
    // from the left, or of its height from the bottom.
    bool DrawVerticalLine(const IColor* color, const IRECT* rect, float f);
    bool DrawHorizontalLine(const IColor* color, const IRECT* rect, float f);
    bool FillIRect(const IColor* color, const IRECT* rect, const IChannelBlend* blend = nullptr);
    bool FillTriangle(const IColor* color, int x1, int y1, int x2, int y2, int x3, int y3,
                      const IChannelBlend* blend = nullptr);
    bool FillIConvexPolygon(const IColor* color, int* x, int* y, int npoints,
                            const IChannelBlend* blend = nullptr);
    // A float coordinate truncated to an int, NaN as 0 and anything beyond
    // the editor's reach clamped, so no conversion overflows.
    static int ToCoord(float v);
    // The draw bitmap's pixel (transparent outside it).
    IColor GetPoint(int x, int y);

    // -- Rotations, arcs, circles and rounded rectangles (IGraphicsShapes.cpp) --

    // angle in radians, handed to the rotation as it is; the picture's
    // centre lands on (cx, cy + yOffset).
    bool DrawRotatedBitmap(const IBitmap* bitmap, int cx, int cy, double angle, int yOffset = 0,
                           const IChannelBlend* blend = nullptr);
    // The base picture with mask and top rotated by angle (degrees) into it,
    // at (x, y).
    bool DrawRotatedMask(const IBitmap* base, const IBitmap* mask, const IBitmap* top, int x, int y,
                         double angle, const IChannelBlend* blend = nullptr);
    // Angles in radians, 0 straight up, clockwise.
    bool DrawArc(const IColor* color, float cx, float cy, float r, float angle1, float angle2,
                 const IChannelBlend* blend = nullptr, bool antiAlias = false);
    bool DrawCircle(const IColor* color, float cx, float cy, float r,
                    const IChannelBlend* blend = nullptr, bool antiAlias = false);
    bool DrawRoundRect(const IColor* color, const IRECT* rect, const IChannelBlend* blend,
                       int cornerRadius, bool antiAlias);
    bool FillRoundRect(const IColor* color, const IRECT* rect, const IChannelBlend* blend,
                       int cornerRadius, bool antiAlias);
    bool FillCircle(const IColor* color, int cx, int cy, float r,
                    const IChannelBlend* blend = nullptr, bool antiAlias = false);

    // -- Text (IGraphicsText.cpp) --

    // Draws str in rect (or measures it, setting rect to its extent, when
    // measure is set) in the style's cached font. True for a null or empty
    // string; false when the style's font cannot be made.
    bool DrawIText(IText* text, const char* str, IRECT* rect, bool measure = false);
    // Finds or makes the style's font in the process-wide font cache and
    // stores it in the style; false when it cannot be made.
    bool CacheFont(IText* text);

    // ---- Events [main thread], editor coordinates (IGraphics.cpp) ----

    void OnMouseDown(int x, int y, IMouseMod* mod);
    void OnMouseUp(int x, int y, IMouseMod* mod);
    void OnMouseDrag(int x, int y, IMouseMod* mod);
    // True when the control took the double click as a mouse down.
    bool OnMouseDblClick(int x, int y, IMouseMod* mod);
    void OnMouseWheel(int x, int y, IMouseMod* mod, double delta);
    // Returns whether mouse-over tracking is on (never, in this system).
    bool OnMouseOver(int x, int y, IMouseMod* mod);
    void OnMouseOut();
    // True when a control or the key catcher handled the key.
    bool OnKeyDown(int x, int y, int key);
    void ForwardDragOp(int operation);
    // Before a pop-up menu opens: no control is captured any more.
    void ClearMouseCapture();
    // The topmost control hit at (x, y) (the captured one while there is
    // one), -1 when none. Hidden, mouse-ignoring and greyed controls are not
    // hit (greyed ones are for a mouse-over query when they allow it).
    int GetMouseControlIdx(int x, int y, bool mouseOver = false);
    int GetMouseCapture() const { return mMouseCapture; }
    void SetHandleMouseOver(bool handle) { mHandleMouseOver = handle; }
    bool TooltipsEnabled() const { return mEnableTooltips; }

    // ---- Redraw [main thread] (IGraphics.cpp) ----

    // Accumulates the rects of the dirty controls into rect (the caller
    // passes it empty); runs the idle hooks on every second call. True when
    // a control was dirty.
    bool IsDirty(IRECT* rect);
    // Draws the area rect and puts it on screen, then every control's
    // overlay. Strict drawing (the default): every visible control that
    // intersects rect draws, dirty or not. Otherwise a dirty background
    // redraws everything; else each dirty control redraws with every visible
    // control that intersects it. Drawn controls are marked clean. True when
    // every DrawScreen succeeded (and with no controls at all).
    bool Draw(const IRECT* rect);

    // ---- Prompts [main thread] (IGraphics.cpp) ----

    // A menu of the parameter's display texts (enumerations, and booleans
    // with texts) or a text entry holding its value as a number.
    void PromptUserInput(IControl* control, IParam* param, IRECT* rect);
    // The text entry closed with text: the parameter's value for it, as a
    // user input on the control.
    void SetFromStringAfterPrompt(IControl* control, IParam* param, const char* text);

protected:
    // -- Helper of IGraphics.cpp --

    // Deletes every control (under the caller's locks).
    void DeleteControls();

    // -- Helpers of IGraphicsDrawing.cpp --

    // The picture record of a cached bitmap.
    static IBitmap Describe(RAS_IBitmap* bitmap, int nStates, bool framesAreHorizontal);
    // The draw bitmap seen through the draw rect (coordinates minus the draw
    // rect's top-left): null when nothing can be drawn. For the operations
    // whose result does not depend on where the bitmap's edges are (blits,
    // rectangle fills, single pixels).
    RAS_IBitmap* ClipView();
    // For the other operations (lines, shapes, rotation): the whole draw
    // bitmap, after saving its pixels within bounds (the operation's extent)
    // that lie outside the draw rect; EndUnclipped puts them back, so the
    // result is the unclipped drawing cut to the draw rect, pixel for pixel.
    // Null, with nothing to end, when the bounds miss the draw rect or the
    // pixels cannot be saved.
    RAS_IBitmap* BeginUnclipped(const IRECT& bounds);
    void EndUnclipped();
    // Bounds of what a line or a polygon through the points can touch.
    static IRECT LineBounds(int x1, int y1, int x2, int y2);
    static IRECT PointBounds(const int* x, const int* y, int n);
    // rect moved out by before pixels on the left and top and after on the
    // right and bottom, its edges held within int's range.
    static IRECT Grown(const IRECT& rect, int before, int after);

    KIT_Mutex mMutex;
    KIT_PtrList<IControl> mControls;
    IEffectBase* mPlug;
    IRECT mDrawRECT;
    bool mCursorHidden = false;
    int mHiddenMousePointX = -1;
    int mHiddenMousePointY = -1;
    RAS_IBitmap* mDrawBitmap = nullptr;
    RAS_IBitmap* mTmpBitmap = nullptr;
    int mWidth;
    int mHeight;
    int mFPS;
    int mIdleTicks = 0;
    int mMouseCapture = -1;
    int mMouseOver = -1;
    int mMouseX = 0;
    int mMouseY = 0;
    int mLastClickedParam = -1;
    bool mHandleMouseOver = false;
    bool mStrict = true;
    bool mEnableTooltips = false;
    IControl* mKeyCatcher = nullptr;
    IControl* mDragOpReceiver = nullptr;
    IControl* mMouseListener = nullptr;

private:
    // -- Helpers of IGraphics.cpp --

    // Deletes control unless it is otherSlot or still in the list.
    void DeleteUnlessHeld(IControl* control, const IControl* otherSlot);
    // Tells the host the open gesture, if any, ended.
    void EndGesture();
    // Mouse position and capture back to none.
    void ReleaseCapture();
    // Strict drawing of one control: drawn when visible and intersecting
    // the draw rect, then marked clean (a hidden one only marked clean).
    void DrawControl(IControl* control);
    // The overlay pass of Draw.
    bool DrawOverlays(const IRECT* rect);

    // -- Helper of IGraphicsDrawing.cpp --

    // A line at full weight in plain copy, without anti-aliasing.
    bool DrawPlainLine(const IColor* color, int x1, int y1, int x2, int y2);

    IClipBitmap* mClipView = nullptr;
    // The pixels BeginUnclipped saved: mSavedArea's rows, top to bottom.
    KIT_TypedBuf<RAS_pixel> mSaved;
    IRECT mSavedArea;
    // The parameter whose gesture begin the host heard at the last mouse
    // down, -1 when none is open.
    int mGestureParam = -1;
};
