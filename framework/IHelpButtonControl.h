#pragma once
// A picture button that opens a file (the user manual) with the desktop's
// opener. The path goes to the opener as one argument, never through a
// shell, so blanks, quotes and "$" in it are harmless.
// [GUI thread], as every control (IControl.h).
#include "framework/IBitmapControl.h"

class IHelpButtonControl : public IBitmapControl {
public:
    // Bytes of the stored path with its NUL; a longer path is refused.
    static constexpr int kPathSize = 1024;

    // Opens path; true when the opener could be started. Must not block the
    // GUI thread for long.
    using Launcher = bool (*)(const char* path);

    // path is copied; a null path, or one of kPathSize bytes or more, is
    // refused: the button then opens nothing.
    IHelpButtonControl(IEffectBase* plug, int x, int y, const IBitmap* bitmap, const char* path);

    // [GUI thread] Hands the path to the launcher (unless it was refused),
    // then the IControl behaviour.
    void OnMouseDown(int x, int y, IMouseMod* mod) override;

    // "" when the path was refused.
    const char* GetPath() const { return mPath; }

    // [main thread] Replaces the process-wide launcher (tests); null restores
    // the default, OpenWithDesktop.
    static void SetLauncher(Launcher launcher);
    // The default launcher: starts "xdg-open", found in the absolute
    // folders of PATH, with path as its one argument in a detached process
    // and returns at once; false when there is no such program or the
    // process cannot be made.
    static bool OpenWithDesktop(const char* path);

protected:
    char mPath[kPathSize];
};
