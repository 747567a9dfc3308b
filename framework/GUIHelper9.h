#pragma once
// Builds the editor's widgets in the house style: a knob is a picture strip
// with a bold caption above it, a text-field picture below it and the
// parameter's value read-out on that field; the version, the product-name
// picture, an animated logo and a help button sit along the bottom edge.
//
// The creators collect the controls into lists; AddAllControls hands them
// to the graphics context in layer order: pictures first, knobs over them,
// texts on top. The builder never owns a control: once attached they are
// the context's.
//
// [main thread] Everything here runs while the plug-in builds its editor.
#include "framework/IBitmap.h"
#include "framework/IColor.h"
#include "framework/IRECT.h"
#include "framework/KIT_PtrList.h"

class IBitmapControl;
class ICaptionControl;
class IControl;
class IEffectBase;
class IFileSelectorControl;
class IGraphics;
class IKnobMultiControl;
class IRadioButtonsControlExt;
class IRolloverButtonControl;
class ITextControl;
class VuMeterControl;

class GUIHelper9 {
public:
    // Caption kinds: the caption's size and how far above the knob its
    // baseline stands (15 pixels times the factor).
    enum ECaptionKind { kCaptionLarge = 0, kCaptionSmall = 1, kCaptionTiny = 2, kCaptionHuge = 3 };
    // How a knob's value read-out behaves.
    enum EReadout {
        kReadoutPrompt = 0,   // a click opens the value prompt
        kReadoutNoPrompt = 1, // shows the value only
        kReadoutNone = 2,     // no read-out
    };
    // A caption's baseline stands this far above the knob (scaled by kind).
    static constexpr double kCaptionOffset = -15.0;
    // The caption and read-out face.
    static constexpr const char* kFont = "Tahoma";

    GUIHelper9();
    ~GUIHelper9() = default;
    GUIHelper9(const GUIHelper9&) = delete;
    GUIHelper9& operator=(const GUIHelper9&) = delete;

    // ---- Creators the product uses ----

    // A knob from the picture strip (nFrames frames stacked) at (x, y) bound
    // to paramIdx, dragged vertically with gearing 4 x gearing; its caption
    // (captionKind); the text-field picture below it when textFieldId >= 0
    // and textFieldName is given (a second one 20 pixels lower with
    // secondTextField); and the value read-out on the field, readoutYOffset
    // pixels lower, which opens the value prompt on a click. outReadout, when
    // given, receives the read-out. The shadow, diffuse, unused and valueFlag
    // arguments are accepted for the layout's sake and not read. Returns the
    // knob (null only when it could not be made).
    IKnobMultiControl* CreateKnob(IEffectBase* plug, IGraphics* graphics, int bmpId,
                                  const char* bmpName, int nFrames, double gearing, int x, int y,
                                  int paramIdx, const char* caption, int shadowId,
                                  const char* shadowName, int diffuseId, const char* diffuseName,
                                  int textFieldId, const char* textFieldName, int captionKind,
                                  const void* unused, bool valueFlag, ICaptionControl** outReadout,
                                  int readoutYOffset, bool secondTextField);

    // A bold caption in the caption colour whose baseline stands at
    // y + offset (offset scaled by kind), placed within the picture's width
    // from x by align (near: at x; centre: centred; far: right-aligned); the
    // text is measured with the graphics context (width 0 when it cannot be
    // measured). picture null: width 0. Ignores the mouse.
    ITextControl* CreateText(IEffectBase* plug, IGraphics* graphics, const IBitmap* picture,
                             const char* text, int x, double offset, int y, int align, int kind);

    // "v" + version in Tahoma 12 in the version colour along the bottom:
    // position 1 centred, 2 at the left, 3 at the right, others at (0, 0).
    ITextControl* CreateVersion(IEffectBase* plug, IGraphics* graphics, const char* version,
                                int position);

    // Creates nothing; returns null.
    IControl* CreateShadows(IEffectBase* plug, IGraphics* graphics, int bmpId, const char* bmpName);

    // The 31-frame logo animation (0.5 cycles a second, back and forth,
    // eased): position 0 top right, 1 bottom right (1 pixel above the edge),
    // others at (0, 0). Ignores the mouse.
    IBitmapControl* CreateLogoAnim(IEffectBase* plug, IGraphics* graphics, int bmpId,
                                   const char* bmpName, int position);

    // The product-name picture at x 5: position 1 13 pixels above the
    // bottom, 0 at y 6, others at (0, 0). Ignores the mouse.
    IBitmapControl* CreatePlugName(IEffectBase* plug, IGraphics* graphics, int bmpId,
                                   const char* bmpName, int position);

    // The help button, opening the resources folder's file named by the
    // last component of manual: position 1 44 pixels left of the right edge
    // and 4 above the bottom, others at (0, 0). bmpId2 is not read.
    IBitmapControl* CreateHelpButton(IEffectBase* plug, IGraphics* graphics, int bmpId,
                                     const char* bmpName, int bmpId2, const char* manual,
                                     int position);

    // Attaches every collected control: pictures, then knobs, then texts,
    // then the added picture controls, each in creation order; the lists
    // are emptied (a second call attaches nothing twice).
    void AddAllControls(IGraphics* graphics);

    // The plug-in's hook for controls of its own; adds nothing.
    static void AddExtraControls(IEffectBase* plug, IGraphics* graphics, GUIHelper9* builder) {}

    // The parameter's value to its controls, when the plug-in has a GUI.
    static void SetParameterToGUI(IEffectBase* plug, int paramIdx);

    // ---- Further creators ----

    // A knob as CreateKnob, with the drag direction (IKnobControl) and the
    // read-out behaviour chosen; outReadout receives the read-out (null for
    // kReadoutNone).
    IKnobMultiControl* CreateKnobEx(IEffectBase* plug, IGraphics* graphics, int bmpId,
                                    const char* bmpName, int nFrames, double gearing, int x, int y,
                                    int paramIdx, const char* caption, int textFieldId,
                                    const char* textFieldName, int captionKind, int direction,
                                    EReadout readout, ICaptionControl** outReadout,
                                    int readoutYOffset, bool secondTextField);
    // A text in rect, in the builder's style of that size (bold, caption
    // colour), or in colour when given.
    ITextControl* CreateTextInRect(IEffectBase* plug, const IRECT& rect, const char* text, int size,
                                   int align, const IColor* colour = nullptr);
    // A text measured from (x, y) (its top-left) in the same style.
    ITextControl* CreateTextAt(IEffectBase* plug, IGraphics* graphics, const char* text, int x,
                               int y, int size, int align, const IColor* colour = nullptr);
    // Radio buttons from a two-frame picture spread along rect, each with
    // its label (labels[i], in the second colour) to its right, linked.
    IRadioButtonsControlExt* CreateRadioButtons(IEffectBase* plug, IGraphics* graphics, int bmpId,
                                                const char* bmpName, const IRECT& rect,
                                                int paramIdx, const char* const* labels,
                                                int nButtons, int direction);
    // A toggle from a two-frame picture, a button or a switch from a strip
    // of nFrames, each with its caption above.
    IControl* CreateToggleButton(IEffectBase* plug, IGraphics* graphics, int bmpId,
                                 const char* bmpName, int x, int y, int paramIdx,
                                 const char* caption, int captionKind);
    IControl* CreateButton(IEffectBase* plug, IGraphics* graphics, int bmpId, const char* bmpName,
                           int nFrames, int x, int y, int paramIdx, const char* caption,
                           int captionKind);
    IControl* CreateSwitch(IEffectBase* plug, IGraphics* graphics, int bmpId, const char* bmpName,
                           int nFrames, int x, int y, int paramIdx, const char* caption,
                           int captionKind);
    // A rollover button (with child: a rollover container handing it the
    // clicks) and its caption, coloured in the caption and highlight colours.
    IRolloverButtonControl* CreateRolloverButton(IEffectBase* plug, IGraphics* graphics, int bmpId,
                                                 const char* bmpName, int nFrames, int x, int y,
                                                 int paramIdx, const char* caption, int captionKind,
                                                 bool toggle, IControl* child = nullptr);
    // A file selector over the picture at (x, y), with its caption.
    IFileSelectorControl* CreateFileSelector(IEffectBase* plug, IGraphics* graphics, int bmpId,
                                             const char* bmpName, int x, int y, int action,
                                             const char* dir, const char* extensions,
                                             const char* caption, int captionKind);
    // A level meter from the picture strip, bound to paramIdx (a level in
    // dB), decaying.
    VuMeterControl* CreateMeter(IEffectBase* plug, IGraphics* graphics, int bmpId,
                                const char* bmpName, int nFrames, int x, int y, int paramIdx,
                                bool informHost);
    // A one-frame picture that ignores the mouse, at (x, y), or centred
    // under the picture `over` placed at (x, y) (offset pixels below it).
    IBitmapControl* CreateBitmap(IEffectBase* plug, IGraphics* graphics, int bmpId,
                                 const char* bmpName, int x, int y);
    IBitmapControl* CreateBitmapUnder(IEffectBase* plug, IGraphics* graphics, int bmpId,
                                      const char* bmpName, const IBitmap* over, int x, int y,
                                      int offset);

    // Appends a picture control (attached after the texts) or a button
    // (kept in the button list, which AddAllControls does not attach: the
    // caller attaches it). False when it could not be stored.
    bool AddPictureControl(IBitmapControl* control);
    bool AddButtonControl(IControl* control);
    // Detaches each control from graphics (ownership returns to the caller).
    static void DetachControls(IGraphics* graphics, IControl* const* controls, int n);
    // Each parameter's value to its controls.
    static void SetParametersToGUI(IEffectBase* plug, const int* paramIdxs, int n);
    // The editor resized, with the plug-in's GUI-resize flag false during
    // the resize and true after it; then every parameter's value to its
    // controls.
    static void ResizeGUI(IEffectBase* plug, int width, int height);
    // Every bound control takes its parameter's value and default.
    static void SyncControlsFromParams(IGraphics* graphics);

    // The lists, for inspection: 1 pictures, 2 knobs, 3 texts, 4 buttons,
    // 5 (unused), 6 added pictures. Null out of range.
    const KIT_PtrList<IControl>* GetList(int list) const;

private:
    // Appends control to list; deletes it and returns null when it could
    // not be stored.
    template <typename T> T* Collect(KIT_PtrList<IControl>& list, T* control);
    // A caption over a control of picture's width at (x, y).
    void CreateCaption(IEffectBase* plug, IGraphics* graphics, const IBitmap* picture,
                       const char* caption, int x, int y, int kind);

    IColor mCaptionColor;
    IColor mSecondColor;
    IColor mVersionColor;
    IColor mHighlightColor;
    IColor mDarkColor;
    KIT_PtrList<IControl> mPictures;      // list 1
    KIT_PtrList<IControl> mKnobs;         // list 2
    KIT_PtrList<IControl> mTexts;         // list 3
    KIT_PtrList<IControl> mButtons;       // list 4
    KIT_PtrList<IControl> mUnused;        // list 5
    KIT_PtrList<IControl> mAddedPictures; // list 6
};

template <typename T> T* GUIHelper9::Collect(KIT_PtrList<IControl>& list, T* control) {
    if (!control) return nullptr;
    if (!list.Add(control)) {
        delete control;
        return nullptr;
    }
    return control;
}
