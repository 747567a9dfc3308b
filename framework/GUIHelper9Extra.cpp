// The builder's creators the product does not call: other knobs, texts,
// buttons, switches, radio buttons, rollovers, file selector, meter and
// pictures, and the list and parameter operations.
#include "framework/GUIHelper9.h"

#include "framework/IButtonControl.h"
#include "framework/IEffectBase.h"
#include "framework/IFileSelectorControl.h"
#include "framework/IGraphics.h"
#include "framework/IRadioButtonsControlExt.h"
#include "framework/IRolloverContainerControl.h"
#include "framework/ISwitchControl.h"
#include "framework/ITextControl.h"
#include "framework/IToggleButtonControl.h"
#include "framework/Trace.h"
#include "framework/VuMeterControl.h"

#include <new>

namespace {

// Gap between a radio button and its label, and the label's size.
constexpr int kLabelGap = 4;
// The label text size, also used to centre a label on its radio button: half of it (11 / 2 = 5 in
// integer division) is taken off the button's middle.
constexpr int kLabelSize = 11;

} // namespace

// Writes nothing for a null caption; otherwise passes the picture and x, y to CreateText, which
// places a centred caption using kCaptionOffset and the caller's kind.
void GUIHelper9::CreateCaption(IEffectBase* plug, IGraphics* graphics, const IBitmap* picture,
                               const char* caption, int x, int y, int kind) {
    FW_TRACE();
    if (caption)
        CreateText(plug, graphics, picture, caption, x, kCaptionOffset, y, IText::kAlignCenter,
                   kind);
}

// A null colour falls back to mCaptionColor; the text is bold in kFont. The control goes into
// mTexts and ignores the mouse; the result is null when allocation fails.
ITextControl* GUIHelper9::CreateTextInRect(IEffectBase* plug, const IRECT& rect, const char* text,
                                           int size, int align, const IColor* colour) {
    FW_TRACE();
    const IText style(size, colour ? *colour : mCaptionColor, kFont, IText::kStyleBold, align);
    ITextControl* control =
        Collect(mTexts, new (std::nothrow) ITextControl(plug, rect, &style, text));
    if (control) control->SetIgnoreMouse(true);
    return control;
}

// Builds the same style as CreateTextInRect, only to measure the text, so the rect starts at x, y
// and is exactly the measured width and height.
ITextControl* GUIHelper9::CreateTextAt(IEffectBase* plug, IGraphics* graphics, const char* text,
                                       int x, int y, int size, int align, const IColor* colour) {
    FW_TRACE();
    IText style(size, colour ? *colour : mCaptionColor, kFont, IText::kStyleBold, align);
    IRECT extent;
    // The text is measured only when graphics and text are both given; otherwise extent keeps its
    // default-constructed value.
    if (graphics && text) graphics->MeasureIText(&style, text, &extent);
    return CreateTextInRect(plug, IRECT(x, y, x + extent.W(), y + extent.H()), text, size, align,
                            colour);
}

// Returns null without graphics or when allocation fails. The picture is loaded as a two-frame
// strip.
IRadioButtonsControlExt* GUIHelper9::CreateRadioButtons(IEffectBase* plug, IGraphics* graphics,
                                                        int bmpId, const char* bmpName,
                                                        const IRECT& rect, int paramIdx,
                                                        const char* const* labels, int nButtons,
                                                        int direction) {
    FW_TRACE();
    if (!graphics) return nullptr;
    const IBitmap picture = graphics->LoadIBitmap(bmpId, bmpName, 2, false);
    IRadioButtonsControlExt* radio =
        Collect(mKnobs, new (std::nothrow) IRadioButtonsControlExt(plug, rect, paramIdx, nButtons,
                                                                   &picture, direction));
    if (!radio) return nullptr;
    KIT_TypedBuf<IRECT> buttons;
    // Without labels, or when the button rects cannot be had, the group is returned with no
    // labels; labels must hold one entry per button rect.
    if (!labels || !radio->GetButtonRects(&buttons)) return radio;
    KIT_TypedBuf<IControl*> linked;
    for (int i = 0; i < buttons.GetSize(); ++i) {
        // Each label to the right of its button, centred on its height.
        const IRECT& b = buttons[i];
        // Example: a button with R = 80, T = 10 and B = 30 gets its label at x = 84 and y = 20 - 5
        // = 15.
        IControl* label = CreateTextAt(plug, graphics, labels[i], b.R + kLabelGap,
                                       (b.T + b.B) / 2 - kLabelSize / 2, kLabelSize,
                                       IText::kAlignNear, &mSecondColor);
        linked.Add(&label, 1);
    }
    // The labels are handed to the group as its linked controls, in button order.
    radio->SetLinkedControls(linked.Get(), linked.GetSize());
    return radio;
}

// Null without graphics. The picture is a two-frame strip, and the toggle goes into mKnobs.
IControl* GUIHelper9::CreateToggleButton(IEffectBase* plug, IGraphics* graphics, int bmpId,
                                         const char* bmpName, int x, int y, int paramIdx,
                                         const char* caption, int captionKind) {
    FW_TRACE();
    if (!graphics) return nullptr;
    const IBitmap picture = graphics->LoadIBitmap(bmpId, bmpName, 2, false);
    IControl* toggle =
        Collect(mKnobs, new (std::nothrow) IToggleButtonControl(plug, x, y, paramIdx, &picture));
    // The caption is built from the same picture and position as the control, after the control.
    CreateCaption(plug, graphics, &picture, caption, x, y, captionKind);
    return toggle;
}

// The same as CreateToggleButton, except that the caller gives the frame count.
IControl* GUIHelper9::CreateButton(IEffectBase* plug, IGraphics* graphics, int bmpId,
                                   const char* bmpName, int nFrames, int x, int y, int paramIdx,
                                   const char* caption, int captionKind) {
    FW_TRACE();
    if (!graphics) return nullptr;
    const IBitmap picture = graphics->LoadIBitmap(bmpId, bmpName, nFrames, false);
    IControl* button =
        Collect(mKnobs, new (std::nothrow) IButtonControl(plug, x, y, paramIdx, &picture));
    CreateCaption(plug, graphics, &picture, caption, x, y, captionKind);
    return button;
}

// The same steps as CreateButton, with a switch control.
IControl* GUIHelper9::CreateSwitch(IEffectBase* plug, IGraphics* graphics, int bmpId,
                                   const char* bmpName, int nFrames, int x, int y, int paramIdx,
                                   const char* caption, int captionKind) {
    FW_TRACE();
    if (!graphics) return nullptr;
    const IBitmap picture = graphics->LoadIBitmap(bmpId, bmpName, nFrames, false);
    IControl* sw =
        Collect(mKnobs, new (std::nothrow) ISwitchControl(plug, x, y, paramIdx, &picture));
    CreateCaption(plug, graphics, &picture, caption, x, y, captionKind);
    return sw;
}

// The label is made first, so that it can be handed to the button, which receives the caption and
// highlight colours. A non-null child selects the container variant; both go into mKnobs.
IRolloverButtonControl* GUIHelper9::CreateRolloverButton(IEffectBase* plug, IGraphics* graphics,
                                                         int bmpId, const char* bmpName,
                                                         int nFrames, int x, int y, int paramIdx,
                                                         const char* caption, int captionKind,
                                                         bool toggle, IControl* child) {
    FW_TRACE();
    if (!graphics) return nullptr;
    const IBitmap picture = graphics->LoadIBitmap(bmpId, bmpName, nFrames, false);
    ITextControl* label = caption ? CreateText(plug, graphics, &picture, caption, x, kCaptionOffset,
                                               y, IText::kAlignCenter, captionKind)
                                  : nullptr;
    IRolloverButtonControl* button =
        child ? new (std::nothrow)
                    IRolloverContainerControl(plug, x, y, paramIdx, &picture, label, mCaptionColor,
                                              mHighlightColor, toggle, child)
              : new (std::nothrow) IRolloverButtonControl(plug, x, y, paramIdx, &picture, label,
                                                          mCaptionColor, mHighlightColor, toggle);
    return Collect(mKnobs, button);
}

// A one-frame picture whose whole size becomes the control's rect. -1 is passed as the parameter
// index; action, dir and extensions go to the control unchanged.
IFileSelectorControl* GUIHelper9::CreateFileSelector(IEffectBase* plug, IGraphics* graphics,
                                                     int bmpId, const char* bmpName, int x, int y,
                                                     int action, const char* dir,
                                                     const char* extensions, const char* caption,
                                                     int captionKind) {
    FW_TRACE();
    if (!graphics) return nullptr;
    const IBitmap picture = graphics->LoadIBitmap(bmpId, bmpName, 1, false);
    IFileSelectorControl* selector =
        Collect(mKnobs, new (std::nothrow)
                            IFileSelectorControl(plug, IRECT(x, y, x + picture.W, y + picture.H),
                                                 -1, &picture, action, dir, extensions));
    CreateCaption(plug, graphics, &picture, caption, x, y, captionKind);
    return selector;
}

// Loads nFrames frames, draws with no blending and passes informHost through; the meter goes into
// mKnobs.
VuMeterControl* GUIHelper9::CreateMeter(IEffectBase* plug, IGraphics* graphics, int bmpId,
                                        const char* bmpName, int nFrames, int x, int y,
                                        int paramIdx, bool informHost) {
    FW_TRACE();
    if (!graphics) return nullptr;
    const IBitmap strip = graphics->LoadIBitmap(bmpId, bmpName, nFrames, false);
    return Collect(mKnobs,
                   new (std::nothrow) VuMeterControl(plug, x, y, paramIdx, &strip,
                                                     IChannelBlend::kBlendNone, true, informHost));
}

// A one-frame, mouse-ignoring picture at x, y, sized to the whole picture and kept in mPictures.
IBitmapControl* GUIHelper9::CreateBitmap(IEffectBase* plug, IGraphics* graphics, int bmpId,
                                         const char* bmpName, int x, int y) {
    FW_TRACE();
    if (!graphics) return nullptr;
    const IBitmap picture = graphics->LoadIBitmap(bmpId, bmpName, 1, false);
    IBitmapControl* control =
        Collect(mPictures, new (std::nothrow) IBitmapControl(plug, x, y, -1, &picture));
    if (control) control->SetIgnoreMouse(true);
    return control;
}

// Null when graphics or over is missing. The picture is loaded here only to learn its width;
// CreateBitmap loads it again by the same id.
IBitmapControl* GUIHelper9::CreateBitmapUnder(IEffectBase* plug, IGraphics* graphics, int bmpId,
                                              const char* bmpName, const IBitmap* over, int x,
                                              int y, int offset) {
    FW_TRACE();
    if (!graphics || !over) return nullptr;
    const IBitmap picture = graphics->LoadIBitmap(bmpId, bmpName, 1, false);
    // Centred under over and placed below one of its frames. Example: x = 100, over W = 60,
    // picture W = 40 gives x 110; over H = 300 with N = 5 gives y + 60 + offset.
    return CreateBitmap(plug, graphics, bmpId, bmpName, x + over->W / 2 - picture.W / 2,
                        y + over->FrameHeight() + offset);
}

// False for null; otherwise the result of adding to mAddedPictures, a list separate from
// mPictures.
bool GUIHelper9::AddPictureControl(IBitmapControl* control) {
    FW_TRACE();
    return control && mAddedPictures.Add(control);
}

// False for null; otherwise the result of adding to mButtons.
bool GUIHelper9::AddButtonControl(IControl* control) {
    FW_TRACE();
    return control && mButtons.Add(control);
}

// Does nothing when graphics or controls is null, or when n is zero or less.
void GUIHelper9::DetachControls(IGraphics* graphics, IControl* const* controls, int n) {
    FW_TRACE();
    for (int i = 0; graphics && controls && i < n; ++i) graphics->DetachControl(controls[i]);
}

// A null list or an n of zero or less sends nothing; otherwise each listed index goes through
// SetParameterToGUI in order.
void GUIHelper9::SetParametersToGUI(IEffectBase* plug, const int* paramIdxs, int n) {
    FW_TRACE();
    for (int i = 0; paramIdxs && i < n; ++i) SetParameterToGUI(plug, paramIdxs[i]);
}

void GUIHelper9::ResizeGUI(IEffectBase* plug, int width, int height) {
    FW_TRACE();
    if (!plug) return;
    // Cleared while the context changes size, set again once it has.
    plug->SetGUIResize(false);
    plug->ResizeGUI(width, height);
    plug->SetGUIResize(true);
    // After the resize, every parameter from 0 to NParams() - 1 is sent to the GUI again.
    for (int i = 0; i < plug->NParams(); ++i) SetParameterToGUI(plug, i);
}

// Does nothing without graphics.
void GUIHelper9::SyncControlsFromParams(IGraphics* graphics) {
    FW_TRACE();
    if (graphics) graphics->SyncControlsFromParams();
}
