/*
 * Lays out the editor's controls and queues each one in a list by layer: pictures, knobs, texts
 * and added pictures, plus a button list that is never attached. Each creator loads its bitmap
 * through the graphics context, computes a position from the bitmap's size or the editor's size,
 * and passes the new control through Collect. Collect drops the control when allocation fails or
 * the list refuses it. Once the creators are done, AddAllControls attaches the lists in layer
 * order and empties them. A knob is built together with its caption, its text-field pictures and
 * its value read-out, each placed relative to the knob's strip.
 */
#include "framework/GUIHelper9.h"

#include "framework/IBitmapControlAnim2.h"
#include "framework/ICaptionControl.h"
#include "framework/IEffectBase.h"
#include "framework/IGraphics.h"
#include "framework/IHelpButtonControl.h"
#include "framework/IKnobMultiControl.h"
#include "framework/ITextControl.h"
#include "framework/Trace.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

namespace {

// The picture the layout reserves under a knob without a text field.
const IBitmap kNoPicture;

// Value read-outs: Tahoma bold 14, pale lilac on the field; a text entry
// over them is black with the same colour.
constexpr int kReadoutSize = 14;
const IColor kReadoutColor(255, 240, 240, 255);
const IColor kReadoutEntryBG(255, 0, 0, 0);
// A read-out's box: from 14 to 28 pixels below the knob's frame.
constexpr int kReadoutTop = 14, kReadoutBottom = 28;
// The second text field lies this much lower than the first.
constexpr int kSecondFieldOffset = 20;
// Sizes of the version text and the logo's frame count and animation.
constexpr int kVersionSize = 12;
constexpr int kVersionBottom = 15; // baseline box top above the bottom edge
constexpr int kLogoFrames = 31;
constexpr double kLogoFrequency = 0.5;

} // namespace

GUIHelper9::GUIHelper9()
    : mCaptionColor(255, 110, 110, 110), mSecondColor(255, 100, 100, 161),
      mVersionColor(255, 110, 110, 110), mHighlightColor(255, 248, 248, 248),
      mDarkColor(255, 42, 42, 42) {
    FW_TRACE();
}

// Maps the 1-based number to the array in header order: 3 gives mTexts, while 0 or 7 gives null.
const KIT_PtrList<IControl>* GUIHelper9::GetList(int list) const {
    FW_TRACE();
    const KIT_PtrList<IControl>* lists[] = {&mPictures, &mKnobs,  &mTexts,
                                            &mButtons,  &mUnused, &mAddedPictures};
    return list >= 1 && list <= 6 ? lists[list - 1] : nullptr;
}

IKnobMultiControl*
GUIHelper9::CreateKnob(IEffectBase* plug, IGraphics* graphics, int bmpId, const char* bmpName,
                       int nFrames, double gearing, int x, int y, int paramIdx, const char* caption,
                       int shadowId, const char* shadowName, int diffuseId, const char* diffuseName,
                       int textFieldId, const char* textFieldName, int captionKind,
                       const void* unused, bool valueFlag, ICaptionControl** outReadout,
                       int readoutYOffset, bool secondTextField) {
    FW_TRACE();
    // Drops the shadow, diffuse, unused and valueFlag arguments and fixes vertical dragging with a
    // prompting read-out.
    return CreateKnobEx(plug, graphics, bmpId, bmpName, nFrames, gearing, x, y, paramIdx, caption,
                        textFieldId, textFieldName, captionKind, IKnobControl::kVertical,
                        kReadoutPrompt, outReadout, readoutYOffset, secondTextField);
}

IKnobMultiControl* GUIHelper9::CreateKnobEx(IEffectBase* plug, IGraphics* graphics, int bmpId,
                                            const char* bmpName, int nFrames, double gearing, int x,
                                            int y, int paramIdx, const char* caption,
                                            int textFieldId, const char* textFieldName,
                                            int captionKind, int direction, EReadout readout,
                                            ICaptionControl** outReadout, int readoutYOffset,
                                            bool secondTextField) {
    FW_TRACE();
    // Cleared first, so every early return, including kReadoutNone, leaves the caller's pointer
    // null.
    if (outReadout) *outReadout = nullptr;
    if (!graphics) return nullptr;
    const IBitmap strip = graphics->LoadIBitmap(bmpId, bmpName, nFrames, false);
    const int w = strip.W, fh = strip.FrameHeight();
    // The knob may come back null, but the caption, field pictures and read-out are still created
    // from the strip's size.
    IKnobMultiControl* knob = Collect(
        mKnobs, new (std::nothrow) IKnobMultiControl(plug, x, y, paramIdx, &strip, direction,
                                                     IKnobControl::kDefaultGearing * gearing));
    // The caption is centred over the strip's width; e.g. kCaptionSmall gives offset -15 * 0.65 =
    // -9.75 and size 13.
    CreateText(plug, graphics, &strip, caption, x, kCaptionOffset, y, IText::kAlignCenter,
               captionKind);

    // The field sits just under the knob's frame, centred on it.
    IBitmap field = kNoPicture;
    if (textFieldId >= 0 && textFieldName) {
        field = graphics->LoadIBitmap(textFieldId, textFieldName, 1, false);
        // 2 * (fh / 2) rounds an odd frame height down to even. E.g. y 100, fh 61 and a field 20
        // high give top 100 + 60 + 19 = 179.
        const int left = x + w / 2 - field.W / 2, top = y + 2 * (fh / 2) + field.H - 1;
        for (int i = 0; i < (secondTextField ? 2 : 1); ++i) {
            IBitmapControl* picture =
                Collect(mPictures, new (std::nothrow) IBitmapControl(
                                       plug, left, top + i * kSecondFieldOffset, -1, &field));
            if (picture) picture->SetIgnoreMouse(true);
        }
    }

    // Field pictures are already collected here, so a knob with no read-out still shows its field.
    if (readout == kReadoutNone) return knob;
    IText style(kReadoutSize, kReadoutColor, kFont, IText::kStyleBold, IText::kAlignCenter);
    style.mTextEntryBGColor = kReadoutEntryBG;
    style.mTextEntryFGColor = kReadoutColor;
    // The read-out takes the field's left edge and width, which fall back to kNoPicture's when no
    // field was loaded. E.g. y 100, fh 61 and readoutYOffset 0 give a box from 175 to 189.
    const int left = x + w / 2 - field.W / 2, base = y + readoutYOffset + fh;
    ICaptionControl* value = Collect(
        mTexts, new (std::nothrow) ICaptionControl(
                    plug, IRECT(left, base + kReadoutTop, left + field.W, base + kReadoutBottom),
                    paramIdx, &style, true));
    // Only kReadoutPrompt calls DisablePrompt(false); kReadoutNoPrompt leaves the control as
    // constructed.
    if (value && readout == kReadoutPrompt) value->DisablePrompt(false);
    if (outReadout) *outReadout = value;
    return knob;
}

ITextControl* GUIHelper9::CreateText(IEffectBase* plug, IGraphics* graphics, const IBitmap* picture,
                                     const char* text, int x, double offset, int y, int align,
                                     int kind) {
    FW_TRACE();
    // Size 20 and the unscaled offset serve kCaptionLarge and any unknown kind.
    int size = 20;
    switch (kind) {
    case kCaptionHuge:
        size = 24;
        offset *= 1.2;
        break;
    case kCaptionTiny:
        size = 11;
        offset *= 0.55;
        break;
    case kCaptionSmall:
        size = 13;
        offset *= 0.65;
        break;
    default:
        break;
    }
    IText style(size, mCaptionColor, kFont, IText::kStyleBold, align);
    IRECT extent;
    // Without a context or text, the extent stays default-constructed and its width is used as
    // measured.
    if (graphics && text) graphics->MeasureIText(&style, text, &extent);
    const int w = extent.W(), pictureW = picture ? picture->W : 0;
    int shift = 0;
    // Near alignment keeps shift 0. E.g. pictureW 60 and text width 31 centred give shift 30 - 15
    // = 15.
    if (align == IText::kAlignFar)
        shift = pictureW - w;
    else if (align == IText::kAlignCenter)
        shift = pictureW / 2 - w / 2;
    // The box's bottom is the baseline y + offset and its top lies size pixels higher; int()
    // truncates both toward zero.
    const IRECT rect(x + shift, int(y + offset - size), x + shift + w, int(y + offset));
    ITextControl* control =
        Collect(mTexts, new (std::nothrow) ITextControl(plug, rect, &style, text));
    if (control) control->SetIgnoreMouse(true);
    return control;
}

ITextControl* GUIHelper9::CreateVersion(IEffectBase* plug, IGraphics* graphics, const char* version,
                                        int position) {
    FW_TRACE();
    if (!graphics) return nullptr;
    char text[64];
    // A null version prints "v"; snprintf cuts longer text at 63 characters.
    std::snprintf(text, sizeof text, "v%s", version ? version : "");
    IText style(kVersionSize, mVersionColor, kFont, IText::kStyleNormal,
                position == 1 ? IText::kAlignCenter : IText::kAlignNear);
    const int wg = graphics->Width(), hg = graphics->Height();
    int x = 0, y = 0;
    if (position == 1) {
        x = wg / 2, y = hg - kVersionBottom;
    } else if (position == 3) {
        // Estimates the text's width as half the font size per character; e.g. "v1.2.3" gives 6 *
        // 12 >> 1 = 36, so x = wg - 36 + 9.
        x = wg - ((int(std::strlen(text)) * kVersionSize) >> 1) + 9, y = hg - kVersionBottom;
    } else if (position == 2) {
        x = 0, y = hg - kVersionBottom;
    }
    // A box of no height: the text is drawn unclipped from its top.
    return Collect(mTexts,
                   new (std::nothrow) ITextControl(plug, IRECT(x - 6, y, x + 6, y), &style, text));
}

IControl* GUIHelper9::CreateShadows(IEffectBase* plug, IGraphics* graphics, int bmpId,
                                    const char* bmpName) {
    FW_TRACE();
    // Loads nothing and collects nothing.
    return nullptr;
}

IBitmapControl* GUIHelper9::CreateLogoAnim(IEffectBase* plug, IGraphics* graphics, int bmpId,
                                           const char* bmpName, int position) {
    FW_TRACE();
    if (!graphics) return nullptr;
    const IBitmap strip = graphics->LoadIBitmap(bmpId, bmpName, kLogoFrames, false);
    const int wg = graphics->Width(), hg = graphics->Height();
    int x = 0, y = 0;
    // Both placements put the strip's right edge on the editor's right edge.
    if (position == 0)
        x = wg - strip.W, y = 0;
    else if (position == 1)
        x = wg - strip.W, y = hg - strip.FrameHeight() - 1;
    IBitmapControl* logo = Collect(mPictures, new (std::nothrow) IBitmapControlAnim2(
                                                  plug, x, y, &strip, kLogoFrequency, true, true));
    if (logo) logo->SetIgnoreMouse(true);
    return logo;
}

IBitmapControl* GUIHelper9::CreatePlugName(IEffectBase* plug, IGraphics* graphics, int bmpId,
                                           const char* bmpName, int position) {
    FW_TRACE();
    if (!graphics) return nullptr;
    const IBitmap picture = graphics->LoadIBitmap(bmpId, bmpName, 1, false);
    int x = 0, y = 0;
    if (position == 1)
        x = 5, y = graphics->Height() - picture.H - 13;
    else if (position == 0)
        x = 5, y = 6;
    IBitmapControl* name =
        Collect(mPictures, new (std::nothrow) IBitmapControl(plug, x, y, -1, &picture));
    if (name) name->SetIgnoreMouse(true);
    return name;
}

IBitmapControl* GUIHelper9::CreateHelpButton(IEffectBase* plug, IGraphics* graphics, int bmpId,
                                             const char* bmpName, int bmpId2, const char* manual,
                                             int position) {
    FW_TRACE();
    if (!graphics) return nullptr;
    const IBitmap picture = graphics->LoadIBitmap(bmpId, bmpName, 1, false);
    int x = 0, y = 0;
    if (position == 1)
        x = graphics->Width() - picture.W - 44, y = graphics->Height() - picture.H - 4;
    // The target is the resources folder, "/", then the part of manual after its last '/':
    // "docs/Manual.pdf" gives folder + "/Manual.pdf", and a null manual gives just folder + "/".
    KIT_String path;
    graphics->ResourcesFolderPath(path);
    const char* file = manual ? manual : "";
    if (const char* slash = std::strrchr(file, '/')) file = slash + 1;
    path.Append("/");
    path.Append(file);
    // A path too long for the button is refused by it: the button opens nothing.
    return Collect(mPictures,
                   new (std::nothrow) IHelpButtonControl(plug, x, y, &picture, path.Get()));
}

void GUIHelper9::AddAllControls(IGraphics* graphics) {
    FW_TRACE();
    if (!graphics) return;
    // The order of this list is the drawing order. mButtons and mUnused are never attached here.
    for (KIT_PtrList<IControl>* list : {&mPictures, &mKnobs, &mTexts, &mAddedPictures}) {
        for (int i = 0; i < list->GetSize(); ++i) graphics->AttachControl(list->Get(i));
        list->Empty(false);
    }
}

void GUIHelper9::SetParameterToGUI(IEffectBase* plug, int paramIdx) {
    FW_TRACE();
    if (!plug) return;
    KIT_Mutex::ScopedLock lock(plug->GetMutex()); // the value read and pushed as one
    IGraphics* graphics = plug->GetGUI();
    const IParam* param = plug->GetParam(paramIdx);
    // Nothing happens when the plug-in has no GUI or GetParam gives null for paramIdx.
    if (graphics && param) graphics->SetParameterFromPlug(paramIdx, param->Value(), false);
}
