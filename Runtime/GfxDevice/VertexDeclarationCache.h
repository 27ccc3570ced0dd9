#pragma once

// Vertex declarations are made once per distinct layout of the 14 vertex
// channels and kept for the device's life. Two levels: the device's
// VertexDeclarationCache maps every layout ever seen to its declaration, and
// small most-recently-used caches in front of it make the common case a
// compare of a few layouts. In the threaded modes the cache reads without a
// lock (GfxDoubleCache).

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class Mutex;

class VertexDeclarationCache
{
public:
    // The concurrent form is chosen from the threading mode now: 2 to 5.
    VertexDeclarationCache();
    virtual ~VertexDeclarationCache();
    VertexDeclarationCache(const VertexDeclarationCache&) = delete;
    VertexDeclarationCache& operator=(const VertexDeclarationCache&) = delete;

    virtual VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& layout) = 0;
    virtual void DestroyVertexDeclaration(VertexDeclaration* declaration) = 0;

    // Made on first request; the same pointer for the life of the cache.
    VertexDeclaration* GetVertexDecl(const VertexChannelsInfo& layout);
    // Forgets every entry; the declarations stay allocated.
    void Clear();

    bool IsConcurrent() const { return m_Concurrent; }
    // Tests force a form.
    void SetConcurrentForTests(bool concurrent) { m_Concurrent = concurrent; }

private:
    struct Plain;
    struct Concurrent;
    Plain* m_Plain;
    Concurrent* m_ConcurrentTable;
    bool m_Concurrent;
};

// The cache of a device: declarations come from its CreateVertexDeclaration
// operation and are the device's to free.
class DeviceVertexDeclarationCache : public VertexDeclarationCache
{
public:
    explicit DeviceVertexDeclarationCache(GfxDevice& device) : m_Device(device) {}
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration*) override {}

private:
    GfxDevice& m_Device;
};

// Four layouts, most recently used first. Not thread-safe: each belongs to
// one family of callers (mesh drawing 0, render-node batching 1, canvases,
// sprites and other dynamic meshes 2; 3 is free).
class VertexDeclarationMRUCache
{
public:
    static constexpr int kSlots = 4;
    static constexpr uint8_t kFree = 255;

    VertexDeclarationMRUCache() { Reset(); }
    VertexDeclaration* Find(GfxDevice& device, const VertexChannelsInfo& layout);
    void Reset();

    uint8_t GetOrder(int position) const { return m_Order[position]; }

private:
    VertexDeclaration* m_Declarations[kSlots];
    // The 56 bytes of each slot's layout as seven words.
    uint64_t m_Layouts[kSlots][7];
    uint8_t m_Order[kSlots];
};
