#pragma once

// Extra bindings an animator exposes through its evaluation streams:
// transforms and object properties named by a path below the animator and a
// property. Each request is resolved against the animator's avatar skeleton
// and its clips' bindings; a hidden generated clip makes the animator bind
// every requested property, whose values are read before and written after
// each evaluation. Nothing in the engine adds requests: with an empty table
// every operation does nothing.

#include <cstdint>

#include "Runtime/Animation/AnimationCurveBinding.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

class AnimationClip;
class Object;
class Transform;
struct AvatarConstant;
struct BoundValueSet;
struct ClipBindingSet;
struct RuntimeTypeRecord;

struct StreamBindingRequest
{
    uint32_t pathID = 0;
    uint32_t propertyID = 0;
    // 1 position, 2 and 4 rotation, 3 scale.
    int32_t transformPart = 0;
    core::string path;
    core::string propertyName;
    // The kind the property binds as: 1 to 4 a transform, 5, 6, 7 and 10
    // floats, 9 object references, 11 ints.
    int32_t bindingType = 0;
    // The property's class and script, for the generated clip's curve.
    const RuntimeTypeRecord* type = nullptr;
    PPtr<Object> script;
    int32_t resolvedValueIndex = -1;
    int32_t resolvedTransformIndex = -1;
};

struct StreamBoundTransform
{
    Transform* transform = nullptr;
    TransformAccess access;
};

struct StreamBoundProperty
{
    BoundCurveRecord bound;
    Object* owner = nullptr;
    Object* target = nullptr;
    int32_t bindingType = 0;
    union
    {
        float floatValue;
        int32_t intValue;
    } value = {0};
    bool dirty = false;
};

class AnimatorStreamBindings
{
public:
    AnimatorStreamBindings() = default;
    ~AnimatorStreamBindings() { Release(); }
    AnimatorStreamBindings(const AnimatorStreamBindings&) = delete;
    AnimatorStreamBindings& operator=(const AnimatorStreamBindings&) = delete;

    // Requests are added only by tests; the next binding of the animator
    // resolves them (the generated clip is rebuilt first).
    void AddRequest(const StreamBindingRequest& request);
    const dynamic_array<StreamBindingRequest>& GetRequests() const { return m_Requests; }
    const dynamic_array<StreamBoundTransform>& GetBoundTransforms() const { return m_BoundTransforms; }
    dynamic_array<StreamBoundProperty>& GetBoundProperties() { return m_BoundProperties; }

    // Destroys the generated clip and removes every destruction callback.
    void Release();
    // Every request's value index found again against the animator's
    // bindings below root (with its avatar), then the bound records remade.
    void Resolve(const ClipBindingSet* set, const BoundValueSet* values, const AvatarConstant* avatar, Transform* root);
    // The hidden clip (hide flags 61) whose curves make the animator bind
    // the requests; null without requests.
    AnimationClip* GetGeneratedClip();
    AnimationClip* PeekGeneratedClip() const { return m_GeneratedClip; }
    void ReadBoundProperties();
    // The dirty values through their bindings, then every bound
    // transform's hierarchy queued as changed.
    void WriteBoundProperties();
    void RefreshTransformAccess();

private:
    void ResolveRequest(StreamBindingRequest& request, const ClipBindingSet* set, const BoundValueSet* values,
                        const AvatarConstant* avatar);
    void BuildGeneratedClip();
    void Unwatch();
    void Watch(Object* object);
    static void OnObjectDestroyed(void* userData, Object* object, int eventCode);

    dynamic_array<StreamBindingRequest> m_Requests{kMemAnimation};
    dynamic_array<StreamBoundTransform> m_BoundTransforms{kMemAnimation};
    dynamic_array<StreamBoundProperty> m_BoundProperties{kMemAnimation};
    dynamic_array<Object*> m_Watched{kMemAnimation};
    AnimationClip* m_GeneratedClip = nullptr;
    bool m_ClipDirty = false;
};
