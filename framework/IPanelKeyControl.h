#pragma once
// A colour panel whose key presses go to a handler the owner gives.
// [GUI thread], as every control (IControl.h).
#include "framework/IPanelControl.h"

class IPanelKeyControl : public IPanelControl {
public:
    // Returns true when it handled the key. user is passed back unchanged.
    using KeyHandler = bool (*)(void* user, int x, int y, int key);

    // handler may be null: then no key is handled.
    IPanelKeyControl(IEffectBase* plug, const IRECT& rect, const IColor& color, KeyHandler handler,
                     void* user);

    bool OnKeyDown(int x, int y, int key) override;

private:
    KeyHandler mHandler;
    void* mUser;
};
