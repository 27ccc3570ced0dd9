#pragma once

// The capabilities of the graphics context in use, filled by the device's
// set-up. Only what callers read so far is here.

struct GraphicsCaps
{
    // The context offers the standard debug-output interface.
    bool hasDebugOutput = false;
};

// The process-wide record.
GraphicsCaps& GetGraphicsCaps();
