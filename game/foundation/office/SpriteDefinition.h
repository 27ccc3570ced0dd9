#pragma once

// The data of a layered sprite figure: its sprite layers (each with its frame
// sprites and the prefab of its part), the frame layout, the four
// named animations as frame ranges, the sheet image names and the placement.

#include <cstdint>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace VezozEngine
{
    class GameObject;
    class Sprite;
}

namespace Game
{
    class SpriteLayer final : public mrt::Object
    {
        MRT_CLASS(SpriteLayer, mrt::Object)
    public:
        SpriteLayer();
        mrt::Ref<mrt::String> key;
        mrt::Ref<mrt::List<mrt::Ref<VezozEngine::Sprite>>> sprites;
        // Holds the part's FigureLayerPart; none: the layer is skipped.
        mrt::Ref<VezozEngine::GameObject> partPrefab;
        static void Bind(mrt::ClassBuilder<SpriteLayer>& c);
    };

    // One frame size for every frame of the sheet: four values and a count.
    class SpriteFrameSpec final : public mrt::Object
    {
        MRT_CLASS(SpriteFrameSpec, mrt::Object)
    public:
        float width = 0;
        float height = 0;
        float pivotX = 0;
        float pivotY = 0;
        int32_t count = 0;
        static void Bind(mrt::ClassBuilder<SpriteFrameSpec>& c);
    };

    // The four animations, each a frame range: one value, or first and last.
    class SpriteAnimationTable final : public mrt::Object
    {
        MRT_CLASS(SpriteAnimationTable, mrt::Object)
    public:
        mrt::Ref<mrt::List<int32_t>> idle;
        mrt::Ref<mrt::List<int32_t>> work;
        mrt::Ref<mrt::List<int32_t>> walk;
        mrt::Ref<mrt::List<int32_t>> cheer;
        static void Bind(mrt::ClassBuilder<SpriteAnimationTable>& c);
    };

    class SpriteDefinition final : public VezozEngine::ScriptableObject
    {
        MRT_CLASS(SpriteDefinition, VezozEngine::ScriptableObject)
    public:
        // The sheets whose frames are drawn at full resolution: their frame
        // indices are kept, those of the half-size sheets halved.
        static bool IsFullResolutionSheet(const mrt::Ref<mrt::String>& imageName);

        SpriteDefinition();

        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> imageNames;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> frames;
        mrt::Ref<SpriteFrameSpec> frameSpec;
        mrt::Ref<SpriteAnimationTable> animations;
        float placementA = 0;
        float placementB = 0;
        mrt::Ref<mrt::String> definitionName;
        mrt::Nullable<int32_t> startValue;
        mrt::Ref<mrt::List<mrt::Ref<SpriteLayer>>> layers;

        // The layer of that key; a missing key adds an empty layer.
        mrt::Ref<SpriteLayer> GetLayer(const mrt::Ref<mrt::String>& key);

        static void Bind(mrt::ClassBuilder<SpriteDefinition>& c);
    };

    void RegisterSpriteDefinitionClasses(mrt::Assembly& assembly);
}
