#pragma once

// Small helpers of the shell's tests: the log's errors, a surface request.

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/Vezoz/DisplayManager.h"
#include "Runtime/Logging/LogSystem.h"

// The errors logged while it lives.
class LoggedErrors
{
public:
    LoggedErrors() { RegisterLogCallback(&Capture, this); }
    ~LoggedErrors() { UnregisterLogCallback(&Capture, this); }
    bool Has(const std::string& text) const { return std::find(m_Texts.begin(), m_Texts.end(), text) != m_Texts.end(); }

private:
    static void Capture(void* self, const LogEntry& entry, LogType, bool)
    {
        static_cast<LoggedErrors*>(self)->m_Texts.push_back(entry.message);
    }
    std::vector<std::string> m_Texts;
};

// A display surface request of a sample count and a rendering size (0 or
// less: the layer's).
inline RenderingSurfaceParams SurfaceRequest(int samples, int width = -1, int height = -1)
{
    RenderingSurfaceParams p;
    p.msaaSampleCount = samples;
    p.renderWidth = width;
    p.renderHeight = height;
    return p;
}
