#pragma once

// Small records: the empty context object of a one-time diagnostic report,
// the key of an icon sprite, the game's marker attribute and the
// demonstration behaviour that builds and animates a two-bone skinned quad.

#include <cstdint>

#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace Game
{
    class EmptyContext final : public mrt::Object
    {
        MRT_CLASS(EmptyContext, mrt::Object)
    public:
        static constexpr uint32_t kHashCode = 0xa6f0079eu;
        // Equal to any object of exactly this class.
        bool Equals(const mrt::Object* other) const override;
        int32_t GetHashCode() const override { return static_cast<int32_t>(kHashCode); }
        mrt::Ref<mrt::String> ToString() const override;
    };

    class IconKey final : public mrt::Object
    {
        MRT_CLASS(IconKey, mrt::Object)
    public:
        IconKey(int32_t group, int32_t index);
        // The icon sprite's file name.
        mrt::Ref<mrt::String> get_Name() const { return ToString(); }
        mrt::Ref<mrt::String> ToString() const override;

        int32_t group = 0;
        int32_t index = 0;
        int32_t value = 0;

        static void Bind(mrt::ClassBuilder<IconKey>& c);
    };

    // A marker without arguments or fields that the game places on some of
    // its declarations.
    class GameMarkerAttribute final : public mrt::Attribute
    {
        MRT_CLASS(GameMarkerAttribute, mrt::Attribute)
    };

    // On start: a quad five units tall skinned to two bones (its lower edge
    // on the first, its upper edge on the second), with a looping legacy
    // clip that swings the first bone sideways and back over two seconds.
    // Runs only where a scene object carries it.
    class SkinnedMeshSample final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(SkinnedMeshSample, VezozEngine::MonoBehaviour)
    public:
        static constexpr const char* kShaderName = "Unlit/Color";
        static constexpr const char* kLowerBoneName = "SampleBoneLower";
        static constexpr const char* kUpperBoneName = "SampleBoneUpper";
        static constexpr const char* kPropertyName = "localPosition.x";
        static constexpr const char* kClipName = "SampleSway";

        void Start();

        static void Bind(mrt::ClassBuilder<SkinnedMeshSample>& c);
    };

    void RegisterSmallRecordsClasses(mrt::Assembly& assembly);
}
