#pragma once

// Value types of animation constants. Their memory layout is their blob
// layout, so a constant can be copied as one byte image.

#include <cstdint>

#include "Runtime/BaseClasses/TransferFlags.h"
#include "Runtime/serialize/SerializeTraits.h"

struct alignas(16) float3
{
    float x = 0, y = 0, z = 0;
    // Fills the 16-byte slot; not serialized, 0 in a blob. Humanoid code
    // keeps it as the w of positions (0) and scales (1).
    float w = 0;

    float3() = default;
    constexpr float3(float x_, float y_, float z_, float w_ = 0) : x(x_), y(y_), z(z_), w(w_) {}

    static const char* GetTypeString() { return "float3"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(x);
        TRANSFER(y);
        TRANSFER(z);
    }
};

struct alignas(16) float4
{
    float x = 0, y = 0, z = 0, w = 0;

    float4() = default;
    constexpr float4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static const char* GetTypeString() { return "float4"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(x);
        TRANSFER(y);
        TRANSFER(z);
        TRANSFER(w);
    }
};

// Translation, rotation quaternion (x, y, z, w) and scale; identity by default.
struct alignas(16) xform
{
    float3 t{0, 0, 0};
    float4 q{0, 0, 0, 1};
    float3 s{1, 1, 1, 1};

    static const char* GetTypeString() { return "xform"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(t);
        TRANSFER(q);
        TRANSFER(s);
    }
};

static_assert(sizeof(float3) == 16 && alignof(float3) == 16);
static_assert(sizeof(float4) == 16 && alignof(float4) == 16);
static_assert(sizeof(xform) == 48 && alignof(xform) == 16);

template<> struct SerializeTraits<float3>
{
    static const char* GetTypeString() { return "float3"; }
    static constexpr uint32_t kNodeMetaFlags = kFieldMetaFlowStyle;
    template<class TransferFunction>
    static void Transfer(float3& value, TransferFunction& transfer) { value.Transfer(transfer); }
};
template<> struct SerializeTraits<float4>
{
    static const char* GetTypeString() { return "float4"; }
    static constexpr uint32_t kNodeMetaFlags = kFieldMetaFlowStyle;
    template<class TransferFunction>
    static void Transfer(float4& value, TransferFunction& transfer) { value.Transfer(transfer); }
};
