#pragma once

// Three scene components: a spawner that places a copy of its own object (or
// activates itself) with an optional lifetime, a list of named entries set up
// in the editor, and a fixer that makes its object's scale uniform against a
// reference object.

#include "Platform/ManagedRuntime/List.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/common-framework/Core/Logger.h"

namespace TallowinCommonCore
{
    class ObjectSpawner final : public CommonBehaviour
    {
        MRT_CLASS(ObjectSpawner, CommonBehaviour)
    public:
        // 0: instantiate a copy; 1: activate itself.
        int32_t mode = 0;
        bool keepWorldPosition = false;
        // Seconds; 0 keeps the object for good.
        float timeActive = 0.0f;
        bool destroyAfterTime = false;
        mrt::Ref<mrt::String> audioItemName;
        bool hideOnAwake = true;
        static inline bool reportDestroyed = true;

        void Awake();
        // The spawned copy, or null (mode 1, other modes, a destroyed spawner).
        mrt::Ref<ObjectSpawner> Spawn(VezozEngine::Vector3 position);
        // At the target's position; a copy goes under the target.
        void SpawnAt(const mrt::Ref<VezozEngine::Transform>& target);
        static void Bind(mrt::ClassBuilder<ObjectSpawner>& c);

    private:
        mrt::Enumerator Lifetime();
    };

    class NamedEntry final : public mrt::Object
    {
        MRT_CLASS(NamedEntry, mrt::Object)
    public:
        mrt::Ref<mrt::String> name;
        mrt::Ref<mrt::Object> value;
        static void Bind(mrt::ClassBuilder<NamedEntry>& c);
    };

    class NamedEntryList final : public CommonBehaviour
    {
        MRT_CLASS(NamedEntryList, CommonBehaviour)
    public:
        mrt::Ref<mrt::List<mrt::Ref<NamedEntry>>> entries = mrt::New<mrt::List<mrt::Ref<NamedEntry>>>();
        mrt::Ref<VezozEngine::Component> componentTemplate;

        // A miss is reported and answers null.
        mrt::Ref<mrt::Object> GetByIndex(int32_t index);
        mrt::Ref<mrt::Object> GetByName(const mrt::Ref<mrt::String>& name);
        // Adds a component of the template's type to the first rect transform
        // below this object (this object's own included) and enables it.
        void AttachTemplateToChild();
        static void Bind(mrt::ClassBuilder<NamedEntryList>& c);
    };

    class UniformScaleFixer final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(UniformScaleFixer, VezozEngine::MonoBehaviour)
    public:
        // The layer whose camera becomes the reference.
        static constexpr const char* kReferenceLayer = "UI";

        mrt::Ref<VezozEngine::GameObject> reference;
        bool done = false;
        bool multiplyParents = false;

        mrt::Ref<VezozEngine::GameObject> get_reference() const { return reference; }
        void set_reference(mrt::Ref<VezozEngine::GameObject> value) { reference = std::move(value); }
        bool get_done() const { return done; }
        void set_done(bool value) { done = value; }
        void ResetDone() { done = false; }
        // Once until reset: own local scale := (1, s.x / s.y, s.x / s.z) for the accumulated parent scale s.
        void Apply();
        static void Bind(mrt::ClassBuilder<UniformScaleFixer>& c);
    };

    void RegisterObjectSpawnerClasses(mrt::Assembly& assembly);
}
