#pragma once
// A colour panel whose mouse releases go to a handler the owner gives.
// [GUI thread], as every control (IControl.h).
#include "framework/IPanelControl.h"

class IPanelMouseControl : public IPanelControl {
public:
    // user is passed back unchanged.
    using MouseUpHandler = void (*)(void* user, int x, int y, IMouseMod* mod);

    // handler may be null: then releases are ignored.
    IPanelMouseControl(IEffectBase* plug, const IRECT& rect, const IColor& color,
                       MouseUpHandler handler, void* user);

    void OnMouseUp(int x, int y, IMouseMod* mod) override;

private:
    MouseUpHandler mHandler;
    void* mUser;
};
