#pragma once

// The renderer tests' game objects, a renderer kind of their own, a message
// probe and a material table that stands in for the shader layer.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Logging/LogSystem.h"

// A renderer of type code 5 with no mesh: the base class's node fill only.
class TestRenderer : public Renderer
{
    DECLARE_RUNTIME_TYPE(TestRenderer, Renderer)
public:
    DECLARE_OBJECT_SERIALIZE()
    explicit TestRenderer(MemLabelId label) : Renderer(label, 5) {}
};

// Records the visibility messages its game object receives.
class VisibilityProbe : public Vezoz::Component
{
    DECLARE_RUNTIME_TYPE(VisibilityProbe, Vezoz::Component)
public:
    explicit VisibilityProbe(MemLabelId label) : Vezoz::Component(label) {}
    std::vector<std::string> messages;
};

// An active game object with a transform and the given components.
GameObject* MakeRendererObject(const char* name, const std::vector<const RuntimeTypeRecord*>& components);
template<class T>
T* Get(GameObject* go)
{
    return static_cast<T*>(go->QueryComponentByType(T::GetTypeStatic()));
}
void DestroyRendererObject(GameObject* go);
// Each of them that is still there (a parent takes its children with it).
void DestroyRendererObjects(const std::vector<GameObject*>& objects);

// Materials the tests make up: ids with their render queue and readiness.
struct FakeMaterials
{
    struct Entry
    {
        int32_t queue = 2000;
        bool current = true;
        int references = 0;
    };
    std::map<InstanceID, Entry> materials;
    int defaultReferences = 0;

    FakeMaterials();
    ~FakeMaterials();
    // The shared-data pointer the table hands out for an id (0: the default).
    static SharedMaterialData* DataOf(InstanceID id);
};

// An animation module that records the bindings registered with it.
struct RecordingAnimation : IAnimation
{
    std::vector<std::pair<int, IAnimationBinding*>> registrations;
    void RegisterAnimationBinding(const RuntimeTypeRecord*, int kind, IAnimationBinding* binding) override
    {
        registrations.push_back({kind, binding});
    }
};

class RendererLogCapture
{
public:
    RendererLogCapture();
    ~RendererLogCapture();
    std::vector<std::string> messages;
    int Count(const std::string& message) const;
};
