#pragma once

// The header that font and sprite assets share (their name's hash, their
// material and its name's hash), the colour-gradient preset, and the two
// asset classes that other assets refer to before their own operations.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Material.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace VezozEngine::TextMesh
{
    class MTX_AssetBase : public ScriptableObject
    {
        MRT_CLASS(MTX_AssetBase, ScriptableObject)
    public:
        int32_t nameHash = 0;
        mrt::Ref<Material> material;
        int32_t materialHash = 0;

        static void Bind(mrt::ClassBuilder<MTX_AssetBase>& c);
    };

    // Four corner colours; a preset made without colours is white.
    class MTX_ColorGradientPreset final : public ScriptableObject
    {
        MRT_CLASS(MTX_ColorGradientPreset, ScriptableObject)
    public:
        static constexpr Color kDefaultColor{1.0f, 1.0f, 1.0f, 1.0f};

        MTX_ColorGradientPreset() : MTX_ColorGradientPreset(kDefaultColor) {}
        explicit MTX_ColorGradientPreset(Color color) : topLeft(color), topRight(color), bottomLeft(color), bottomRight(color) {}
        MTX_ColorGradientPreset(Color topLeftColor, Color topRightColor, Color bottomLeftColor, Color bottomRightColor)
            : topLeft(topLeftColor), topRight(topRightColor), bottomLeft(bottomLeftColor), bottomRight(bottomRightColor)
        {
        }

        Color topLeft;
        Color topRight;
        Color bottomLeft;
        Color bottomRight;

        static void Bind(mrt::ClassBuilder<MTX_ColorGradientPreset>& c);
    };

    void RegisterAssetBaseClasses(mrt::Assembly& textMesh);
}
