#pragma once

// The shell's GL context operations over EGL surfaceless on Mesa, for the
// device's tests: one master context of the API asked for (or a desktop core
// 4.5 context when the test wants one), made current, cleared, presented
// (counted) and destroyed.

struct GlesEglShell
{
    // Installs the operations into the device's table; the destructor puts
    // the previous ones back and ends any context left.
    explicit GlesEglShell(bool desktop = false, bool failCreation = false);
    ~GlesEglShell();
    GlesEglShell(const GlesEglShell&) = delete;
    GlesEglShell& operator=(const GlesEglShell&) = delete;

    static int Presents();
    static int CreatedApi();
};
