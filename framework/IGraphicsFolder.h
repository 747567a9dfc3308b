#pragma once
// A headless graphics context for tests and tools on platforms without
// bundles or windows: resources are plain files in one folder given at
// construction; pictures load from that folder through RAS_LoadPNG (or a
// picture loader the caller sets);
// DrawScreen hands the finished bitmap to a callback or writes it to a PNG
// file; menus and text entries are answered by a script the caller sets.
#include "framework/IGraphics.h"

class IGraphicsFolder : public IGraphics {
public:
    // Loads the picture file at path; the caller owns the result. Null when
    // it cannot be loaded.
    using PictureLoader = RAS_IBitmap* (*)(const char* path);
    // Receives the draw bitmap (a control's overlay when overlay is set) and
    // the area put on screen; returns the DrawScreen result.
    using ScreenSink = bool (*)(void* user, RAS_IBitmap* bitmap, const IRECT* rect, bool overlay);

    // folder: the resources folder (copied; trailing "/" are dropped). With a
    // null or empty folder no resource is ever found. plug, width, height and
    // fps as for IGraphics; a context made without a plug-in takes the one it
    // is attached to.
    explicit IGraphicsFolder(const char* folder, IEffectBase* plug = nullptr, int width = 0,
                             int height = 0, int fps = 0);

    // [main thread] out = folder + "/" + base + "." + type when that regular
    // file exists; out untouched otherwise (out of memory included).
    void ResourcePath(KIT_String& out, const char* fileName) override;
    const char* GetFolder() const { return mFolder.Get(); }

    // ---- The headless platform [main thread] ----

    // Calls the screen sink, when one is set, with the draw bitmap, and
    // writes the whole draw bitmap to the screen file, when one is set (not
    // for overlays). False when either fails. Counts the calls.
    bool DrawScreen(const IRECT* rect, bool overlay) override;
    // name: a picture's name, with or without its type ".png", of which the
    // last path component counts (as in a bundle); "<folder>/<base>.png"
    // goes to the picture loader. Null when the file is missing or does not
    // load.
    RAS_IBitmap* OSLoadBitmap(int id, const char* name) override;
    // Answers with the scripted menu answer: the menu with that item chosen,
    // or null (cancelled) when the answer is -1 or not an item.
    IPopupMenu* CreateIPopupMenu(IPopupMenu* menu, IRECT* rect) override;
    // Records str and rect; the scripted text answer, when there is one, is
    // committed at once through SetFromStringAfterPrompt; none: cancelled.
    void CreateTextEntry(IControl* control, IText* text, IRECT* rect, const char* str,
                         IParam* param) override;
    // A window without a screen: open until CloseWindow. The other platform
    // slots keep the base's answers (no files, no clipboard, no screen).
    void* OpenWindow(void* parent) override;
    void CloseWindow() override { mWindowOpen = false; }
    void* GetWindow() override { return mWindowOpen ? this : nullptr; }

    // ---- Script and records ----

    // null: RAS_LoadPNG, the default.
    void SetPictureLoader(PictureLoader loader) { mLoader = loader ? loader : LoadPNG; }
    void SetScreenSink(ScreenSink sink, void* user) {
        mSink = sink;
        mSinkUser = user;
    }
    // path: the PNG file every DrawScreen rewrites; null: none (copied).
    void SetScreenFile(const char* path) { mScreenFile.Set(path ? path : ""); }
    // [main thread] Writes bitmap as an 8-bit RGBA PNG file at path. False
    // for a null or empty bitmap or when the file cannot be written.
    static bool WritePNG(RAS_IBitmap* bitmap, const char* path);
    // The item index the next menus choose; -1 cancels them.
    void SetMenuAnswer(int item) { mMenuAnswer = item; }
    // The text the next text entries commit; null cancels them.
    void SetTextEntryAnswer(const char* text);
    int NScreenUpdates() const { return mScreenUpdates; }
    // The text the last text entry opened with, and its rect.
    const char* LastTextEntry() const { return mLastEntry.Get(); }
    const IRECT& LastPromptRect() const { return mLastPromptRect; }
    int NTextEntries() const { return mTextEntries; }
    int NMenus() const { return mMenus; }
    // The checked item of the last menu, -1 when none was checked.
    int LastMenuChecked() const { return mLastMenuChecked; }

private:
    // RAS_LoadPNG into a new bitmap.
    static RAS_IBitmap* LoadPNG(const char* path);

    KIT_String mFolder;
    PictureLoader mLoader = LoadPNG;
    ScreenSink mSink = nullptr;
    void* mSinkUser = nullptr;
    KIT_String mScreenFile;
    int mScreenUpdates = 0;
    int mMenuAnswer = -1;
    bool mHasTextAnswer = false;
    KIT_String mTextAnswer;
    KIT_String mLastEntry;
    IRECT mLastPromptRect;
    int mTextEntries = 0;
    int mMenus = 0;
    int mLastMenuChecked = -1;
    bool mWindowOpen = false;
};
