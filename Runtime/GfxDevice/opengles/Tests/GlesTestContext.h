#pragma once

// An OpenGL ES context for tests: EGL on Mesa's surfaceless platform with the
// software rasteriser, current on the calling thread while the object lives.
// ES 3.2 by default; 2.0 or 3.0 on request (Mesa may answer with a higher
// version). A context that cannot be made leaves Ok() false and Error()
// naming the EGL call and its error.

#include <string>

class GlesTestContext
{
public:
    explicit GlesTestContext(int major = 3, int minor = 2);
    ~GlesTestContext();
    GlesTestContext(const GlesTestContext&) = delete;
    GlesTestContext& operator=(const GlesTestContext&) = delete;

    bool Ok() const { return m_Context != nullptr; }
    const std::string& Error() const { return m_Error; }
    void* GetContext() const { return m_Context; }

private:
    void Fail(const char* call);
    void* m_Display = nullptr;
    void* m_Context = nullptr;
    std::string m_Error;
};
