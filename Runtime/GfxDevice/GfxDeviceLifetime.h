#pragma once

// What the layers above the device keep of a device beyond one call (the
// vertex declarations a shared vertex layout holds) they forget when the
// device goes: a later device, even one made at the same address, must
// never take them for its own.

class GfxDevice;

using GfxDeviceGoneHook = void (*)(const GfxDevice& device);

// Adding a hook twice keeps one; hooks run in the order added, from the
// device's destructor while its declarations are still allocated.
void AddGfxDeviceGoneHook(GfxDeviceGoneHook hook);
void RunGfxDeviceGoneHooks(const GfxDevice& device);
