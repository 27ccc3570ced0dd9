#pragma once

// The record a wind zone links into the wind manager's list. The zone
// component itself is not part of this build; whatever owns a record fills
// it and links it in, and the queries read only what is here.

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"

class GameObject;
class Transform;
class WindZone;

// A node of the manager's circular, doubly linked list; the list's head is a
// node without a source.
struct WindZoneListNode
{
    WindZoneListNode* next = this;
    WindZoneListNode* previous = this;
    WindZone* source = nullptr;

    bool IsLinked() const { return next != this; }
    void InsertBefore(WindZoneListNode& position);
    void Unlink();
};

class WindZone
{
public:
    enum Mode : std::int32_t { kDirectional = 0, kSpherical = 1 };

    WindZone() { node.source = this; }
    virtual ~WindZone() { node.Unlink(); }
    WindZone(const WindZone&) = delete;
    WindZone& operator=(const WindZone&) = delete;

    // Non-zero when the zone takes part.
    virtual int IsActive() const { return active; }
    // The zone's layer as a one-bit mask.
    virtual int GetLayerMask() const { return int(1u << (std::uint32_t(layer) & 31u)); }
    // The transform's when there is one, else localToWorld.
    virtual Matrix4x4f GetLocalToWorldMatrix() const;

    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    Matrix4x4f localToWorld = Matrix4x4f::identity;
    int active = 1;
    int layer = 0;
    // 0 directional, otherwise spherical.
    std::int32_t mode = kDirectional;
    float radius = 20.0f;
    float windMain = 1.0f;
    float windTurbulence = 1.0f;
    float windPulseMagnitude = 0.5f;
    float windPulseFrequency = 0.01f;

    WindZoneListNode node;
};
