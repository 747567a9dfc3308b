#pragma once
// Mouse button and modifier state of one mouse event, filled by the view. A
// plain click sets L; a click with the command key also sets R.
struct IMouseMod {
    bool L = false; // left button
    bool R = false; // right button (or command-click)
    bool S = false; // shift
    bool C = false; // control
    bool A = false; // alt
    bool Cmd = false;

    IMouseMod() = default;
    IMouseMod(bool l, bool r, bool s = false, bool c = false, bool a = false, bool cmd = false)
        : L(l), R(r), S(s), C(c), A(a), Cmd(cmd) {}
};
