#pragma once

// What the layers above the device make for one device (the pool of
// temporary render textures, the built-in geometry, what cameras keep of
// their shadow maps) lives in that device's render context: made on first
// use, it ends with the device, before the device itself, while the device
// can still delete what the parts hold. So a later device is never handed
// surfaces or buffers of an earlier one, and nobody empties a pool by hand
// when a device goes.
//
// The device owns its context; the layers above reach it through the device
// (GfxDevice::GetRenderContext) and keep no device-bound globals. Main
// thread only, like the rendering that uses the parts.

#include <cstddef>
#include <cstdint>
#include <vector>

class GfxDevice;

// One device-bound part. The destructor releases what the part holds; it
// runs while its device is the current one.
class RenderContextPart
{
public:
    virtual ~RenderContextPart() = default;
};

// When a part ends relative to the others: holders of pooled resources give
// them back before the pools go.
enum class RenderContextEndOrder : uint8_t
{
    kHolders = 0,
    kBuiltinResources = 1,
    kPools = 2,
};

class RenderContext
{
public:
    RenderContext() = default;
    ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    // The part of type T, made on first request. T is default-constructible
    // and names its end order as `static constexpr RenderContextEndOrder kEndOrder`.
    template<typename T>
    T& Get()
    {
        if (RenderContextPart* part = FindPart(KeyOf<T>()))
            return static_cast<T&>(*part);
        T* part = new T();
        AddPart(KeyOf<T>(), part, T::kEndOrder);
        return *part;
    }
    // The part of type T if it was made, else null.
    template<typename T>
    T* Find() const
    {
        return static_cast<T*>(FindPart(KeyOf<T>()));
    }

    // Ends the part of type T now, if it was made (its owner lets go of it
    // early); a later Get makes it anew.
    template<typename T>
    void Drop()
    {
        DropPart(KeyOf<T>());
    }

    // Ends every part: by end order, and within one order the last made
    // first. A part made while others end (a holder giving back to a pool
    // that was not yet asked for) ends too. The context may be used again
    // afterwards; the device ends it once more when it goes.
    void End();
    size_t GetPartCount() const { return m_Parts.size(); }

private:
    using Key = const void*;
    template<typename T>
    static Key KeyOf()
    {
        static const char s_Key = 0;
        return &s_Key;
    }
    RenderContextPart* FindPart(Key key) const;
    void AddPart(Key key, RenderContextPart* part, RenderContextEndOrder order);
    void DropPart(Key key);

    struct Slot
    {
        Key key;
        RenderContextPart* part;
        RenderContextEndOrder order;
    };
    std::vector<Slot> m_Parts;
};

// Ends the device's context with the device current, so that what the parts
// release goes to this device even when another one is current (a test that
// put its previous device back first). Every way a device is destroyed
// calls it before the device's destructor.
void EndRenderContextOf(GfxDevice& device);
