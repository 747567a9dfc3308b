#pragma once
// A button that asks the user for a file: the platform's file dialog runs
// on a click, and the picture shows while it is open.
// [GUI thread], as every control (IControl.h).
#include "framework/IBitmap.h"
#include "framework/IControl.h"
#include "toolkit/KIT_String.h"

class IFileSelectorControl : public IControl {
public:
    enum EAction { kOpen = 0, kSave = 1 };
    enum EState { kIdle = 0, kInProgress = 1, kDone = 2 };

    // dir: the folder the dialog starts in; extensions: the file types
    // offered (space separated); both copied, null as empty.
    IFileSelectorControl(IEffectBase* plug, const IRECT& rect, int paramIdx, const IBitmap* bitmap,
                         int action, const char* dir = "", const char* extensions = "");

    // Runs the dialog (IGraphics::PromptForFile) with the picture showing;
    // the value then toggles between 0 and 1 and is sent.
    void OnMouseDown(int x, int y, IMouseMod* mod) override;
    // Dirty, or once after a dialog closed.
    bool IsDirty() override;
    // The picture while the dialog is open; nothing otherwise.
    bool Draw(IGraphics* graphics) override;
    RAS_IBitmap* GetOverlayBitmap() override { return nullptr; }
    void OnHook() override {}

    // The file the last dialog chose ("" when cancelled) and its folder.
    const char* GetLastSelectedFile() const { return mFile.Get(); }
    const char* GetDir() const { return mDir.Get(); }
    void SetLastSelectedFileFromPlug(const char* file) { mFile.Set(file ? file : ""); }
    int GetState() const { return mState; }

protected:
    IBitmap mBitmap;
    KIT_String mFile;
    KIT_String mDir;
    KIT_String mExtensions;
    int mAction;
    int mState = kIdle;
};
