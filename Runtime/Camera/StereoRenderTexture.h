#pragma once

// The temporary render texture (or one per eye) an image-filter chain renders
// through, borrowed from the temporary pool and given back to it.

#include <cstdint>

class RenderTexture;
struct RenderTextureDesc;

class StereoRenderTexture
{
public:
    StereoRenderTexture() = default;
    // An allocated pair goes back to the pool, without a message.
    ~StereoRenderTexture();
    StereoRenderTexture(const StereoRenderTexture&) = delete;
    StereoRenderTexture& operator=(const StereoRenderTexture&) = delete;

    // A second texture is taken when the description's stereo usage is 1.
    void Allocate(RenderTextureDesc& desc);
    void Release();
    // The eye's texture when there are two, else the left whatever the eye.
    RenderTexture* Get(int32_t eye) const { return m_Right != nullptr && eye == 1 ? m_Right : m_Left; }
    bool IsNull() const { return m_Left == nullptr; }
    bool IsAllocated() const { return m_Allocated != 0; }

private:
    void ReturnToPool();

    RenderTexture* m_Left = nullptr;
    RenderTexture* m_Right = nullptr;
    uint8_t m_Allocated = 0;
};
