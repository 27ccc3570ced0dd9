#pragma once

// The distance-field text materials' property ids and keywords, their three
// scale ratios, and the padding (in atlas pixels) that a material's effects
// need around each glyph quad. The names are the shader's own
// (data/shaders/TextDistanceFieldNames.inc); they are resolved to ids once.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Material.h"
#include "managed/engine/Math/Vector.h"

namespace VezozEngine::TextMesh
{
    class MTX_ShaderProperties
    {
    public:
        static constexpr int32_t kPropertyCount = 47;
        static constexpr int32_t kKeywordCount = 10;

        // The indices the package's own code names.
        enum Property : int32_t
        {
            kMainTexture = 0,
            kFaceColor = 2,
            kFaceDilation = 3,
            kUnderlayOffsetX = 6,
            kUnderlayOffsetY = 7,
            kUnderlayDilation = 8,
            kUnderlaySoftness = 9,
            kRegularWeight = 10,
            kBoldWeight = 11,
            kOutlineWidth = 13,
            kOutlineSoftness = 14,
            kOutlineColor = 15,
            kGradientScale = 16,
            kPerspectiveFilter = 19,
            kGlowOffset = 24,
            kGlowOuter = 26,
            kClipRect = 32,
            kMaskSoftnessX = 33,
            kMaskSoftnessY = 34,
            kStencilRef = 38,
            kStencilCompare = 40,
            kScaleRatioA = 44,
            kScaleRatioB = 45,
            kScaleRatioC = 46,
        };
        enum Keyword : int32_t
        {
            kGlowKeyword = 1,
            kUnderlayKeyword = 2,
            kRatiosOffKeyword = 3,
            kMaskSoftKeyword = 4,
            kMaskHardKeyword = 5,
            kMaskTextureKeyword = 6,
            kDepthTestProperty = 8,
        };

        static const char* const kPropertyNames[kPropertyCount];
        static const char* const kKeywordNames[kKeywordCount];

        static int32_t propertyIds[kPropertyCount];
        static float ratioClamp;
        static bool idsLoaded;

        // The id of one entry, the ids loaded first.
        static int32_t Id(int32_t index);
        static const mrt::Ref<mrt::String>& KeywordText(int32_t index);

        // Fetches the 47 ids the first time; later calls do nothing.
        static void LoadPropertyIds();
        // Stores ratios A, B (with a glow offset) and C (with an underlay
        // offset). A gradient scale of 0 stores 1 for each: the ratios divide
        // by it and a non-finite ratio would reach the vertices.
        static void RefreshScaleRatios(const mrt::Ref<Material>& material);
        // A material without a gradient scale (or with one of 0) is not drawn
        // from a distance field: its padding is only the extra 4. The bold
        // flag does not enter.
        static float ComputePadding(const mrt::Ref<Material>& material, bool extraPadding, bool bold);
        // Over several materials, values a material lacks carried over from
        // the one before; an empty or absent array gives 0.
        static float ComputePadding(const mrt::Ref<mrt::Array<mrt::Ref<Material>>>& materials, bool extraPadding, bool bold);
        static bool HasMaskingKeyword(const mrt::Ref<Material>& material);
        static Vector4 GetZeroExtent() { return Vector4(0.0f, 0.0f, 0.0f, 0.0f); }

        // Tests only: forget the ids, as at process start.
        static void ResetForTests();
    };
}
