#pragma once

// What halos and lens flares share: the material made from a graphics
// settings' built-in shader entry (given the entry's shader again when it
// changes; none while the shader is missing or has no pass), the pair of
// transform-replacement systems that follow their owners' transforms, and
// the 24-byte vertex of position, colour and one texture coordinate.

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

class Material;
class Transform;

struct ColoredTexturedVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(ColoredTexturedVertex) == 24);

class BuiltinFeatureMaterial
{
public:
    explicit BuiltinFeatureMaterial(int32_t builtinShaderType) : m_Type(builtinShaderType) {}
    Material* Get();
    // Destroys the material when it still exists.
    void Release();

private:
    int32_t m_Type;
    int32_t m_MaterialID = 0;
};

// Two hierarchy-change systems of one name format (%d: 0 and 1) with the
// transform-replacement interest.
class TransformReplacementSystems
{
public:
    // Nothing for a system already registered or without a dispatcher.
    void Register(const char* nameFormat, TransformHierarchyChangeDispatch::Callback callback);
    void Unregister();
    // The transform's interest for system 0 or 1; nothing for null or an unregistered system.
    void SetInterested(Transform* transform, uint32_t system, bool on) const;

private:
    TransformHierarchyChangeSystemHandle m_Handles[2] = {-1, -1};
};
