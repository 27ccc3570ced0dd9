/*
 * Connects the engine with managed playables: it holds the entry points that ask an asset for a
 * playable or a duration, the cloning of behaviours, and the registration of the types involved.
 * The entry points call the asset's virtual methods and copy the answer as raw bytes into memory
 * the caller provides. Cloning creates a fresh object, then walks the class chain and overwrites
 * its instance fields one by one, taking counts for shared references as it goes.
 */
#include "managed/engine/Playables/PlayableTypes.h"

#include <cstring>

#include "managed/engine/Math/BoxedValue.h"

namespace VezozEngine::Playables
{
    bool PlayableOutputHandle::Equals(const mrt::Ref<mrt::Object>& other) const
    {
        const PlayableOutputHandle* handle = AsBoxed<PlayableOutputHandle>(other);
        return handle != nullptr && CompareVersion(*this, *handle);
    }

    void PlayableOutputHandle::Bind(mrt::ClassBuilder<PlayableOutputHandle>& c)
    {
        c.Field("m_Handle", &PlayableOutputHandle::m_Handle);
        c.Field("m_Version", &PlayableOutputHandle::m_Version);
    }

    mrt::Ref<mrt::Array<PlayableBinding>> PlayableBinding::get_None()
    {
        // Built on the first call and handed out again on later ones; callers can share it because
        // an array of length 0 has no elements to change.
        static const mrt::Ref<mrt::Array<PlayableBinding>> s_None = mrt::Array<PlayableBinding>::New(0);
        return s_None;
    }

    void PlayableAsset::Internal_CreatePlayable(mrt::Ref<PlayableAsset> asset, PlayableGraph graph, mrt::Ref<GameObject> owner,
                                                void* result)
    {
        // The engine object's equality decides here, so a reference that is set but names a
        // destroyed asset also takes the null branch, and its virtual method isn't called.
        const Playable playable = VezozEngine::Object::op_Equality(asset, nullptr) ? Playable::get_Null()
                                                                                    : asset->CreatePlayable(graph, std::move(owner));
        // The caller's buffer needs room for the 16 bytes of a playable. It is written only after
        // CreatePlayable returns, so an exception leaves it untouched.
        std::memcpy(result, &playable, sizeof(playable));
    }

    void PlayableAsset::Internal_GetPlayableAssetDuration(mrt::Ref<PlayableAsset> asset, void* result)
    {
        // The reference itself, not the engine object's life: a destroyed
        // asset still answers.
        if (!asset)
            mrt::Throw<mrt::NullReferenceException>();
        // An asset whose class doesn't override this reports +infinity, not zero.
        const double duration = asset->get_duration();
        std::memcpy(result, &duration, sizeof(duration));
    }

    void PlayableAsset::Bind(mrt::ClassBuilder<PlayableAsset>& c)
    {
        c.Method("get_duration", &PlayableAsset::get_duration);
        c.Method("get_outputs", &PlayableAsset::get_outputs);
        c.Method("Internal_CreatePlayable", &PlayableAsset::Internal_CreatePlayable, {"asset", "graph", "go", "ptr"});
        c.Method("Internal_GetPlayableAssetDuration", &PlayableAsset::Internal_GetPlayableAssetDuration, {"asset", "ptrToDouble"});
    }

    namespace
    {
        // One slot of the member-wise copy: a reference is shared (the
        // count goes through the object it names); a value holding
        // references is copied field by field, the same way; any other
        // value by its bytes.
        void CloneMemberwise(mrt::ClassInfo* type, void* to, const void* from)
        {
            if (type->IsReferenceType())
            {
                // The slot holds the reference as its type stores it.
                void* shared = *static_cast<void* const*>(from);
                // The new object may already hold a reference here from its construction, whose
                // count must be given back once the slot is overwritten.
                void* previous = *static_cast<void**>(to);
                if (shared != nullptr)
                    mrt::detail::Retain(type->ReferenceToObject(shared));
                *static_cast<void**>(to) = shared;
                // Released last: if both slots name the same object, its count rises before it
                // falls, and if this ends the old object, the slot no longer points at it.
                if (previous != nullptr)
                    mrt::detail::Release(type->ReferenceToObject(previous));
                return;
            }
            if (!type->HoldsReferences())
            {
                // No count has to change for a value without references, so its bytes can be
                // copied in one go, nested values included.
                std::memcpy(to, from, static_cast<size_t>(type->ValueSize()));
                return;
            }
            // A value's field offsets count the 16-byte box header.
            for (mrt::FieldInfo* field : type->Fields())
            {
                mrt::ClassInfo* fieldType = field->GetType();
                if (field->IsStatic() || field->Offset() < 16 || fieldType == nullptr)
                    continue;
                // A field at offset 24 lies 8 bytes into the bare value, in source and target
                // alike. Offsets below 16 were skipped above, as the subtraction would turn them
                // into a huge size_t.
                const size_t at = static_cast<size_t>(field->Offset() - 16);
                CloneMemberwise(fieldType, static_cast<char*>(to) + at, static_cast<const char*>(from) + at);
            }
        }
    }

    mrt::Ref<mrt::Object> PlayableBehaviour::Clone()
    {
        // The class of the actual object, so a subclass is cloned as itself and not as the base.
        mrt::ClassInfo* klass = GetClass();
        mrt::Ref<mrt::Object> copy = klass->CreateInstance();
        for (mrt::ClassInfo* owner = klass; owner != nullptr; owner = owner->Parent())
            for (mrt::FieldInfo* field : owner->Fields())
            {
                mrt::ClassInfo* type = field->GetType();
                if (field->IsStatic() || field->Offset() < 0 || type == nullptr)
                    continue;
                // AddressIn works on whole objects, so the header isn't subtracted here as it is
                // for fields nested in a value.
                CloneMemberwise(type, field->AddressIn(copy.Get()), field->AddressIn(this));
            }
        return copy;
    }

    void PlayableBehaviour::Bind(mrt::ClassBuilder<PlayableBehaviour>& c)
    {
        // The engine finds the callbacks by these names, so they must match what it looks up; a
        // misspelt string still compiles.
        c.Method("OnGraphStart", &PlayableBehaviour::OnGraphStart);
        c.Method("OnGraphStop", &PlayableBehaviour::OnGraphStop);
        c.Method("OnPlayableCreate", &PlayableBehaviour::OnPlayableCreate);
        c.Method("OnPlayableDestroy", &PlayableBehaviour::OnPlayableDestroy);
        c.Method("OnBehaviourDelay", &PlayableBehaviour::OnBehaviourDelay);
        c.Method("OnBehaviourPlay", &PlayableBehaviour::OnBehaviourPlay);
        c.Method("OnBehaviourPause", &PlayableBehaviour::OnBehaviourPause);
        c.Method("PrepareData", &PlayableBehaviour::PrepareData);
        c.Method("PrepareFrame", &PlayableBehaviour::PrepareFrame);
        c.Method("ProcessFrame", &PlayableBehaviour::ProcessFrame);
        c.Method("Clone", &PlayableBehaviour::Clone);
    }

    void RegisterPlayableTypeClasses(mrt::Assembly& coreModule)
    {
        constexpr const char* kPlayables = "VezozEngine.Playables";
        coreModule.Register<PlayableOutputHandle>(kPlayables, "PlayableOutputHandle");
        coreModule.Register<PlayableGraph>(kPlayables, "PlayableGraph");
        coreModule.Register<Playable>(kPlayables, "Playable");
        coreModule.Register<PlayableOutput>(kPlayables, "PlayableOutput");
        coreModule.Register<FrameData>(kPlayables, "FrameData");
        coreModule.Register<PlayableBinding>(kPlayables, "PlayableBinding");
        coreModule.Register<PlayableAsset>(kPlayables, "PlayableAsset");
        coreModule.Register<PlayableBehaviour>(kPlayables, "PlayableBehaviour");
    }
}
