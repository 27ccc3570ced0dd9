#pragma once

// One process-wide cache of stencil-configured copies of materials, shared
// by reference count: every element at one stencil depth with one base
// material draws with the same copy. Main thread only.

#include <cstdint>
#include <vector>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Material.h"
#include "managed/engine/Rendering/RenderingEnums.h"

namespace VezozEngine::UI
{
    class StencilMaterial final
    {
    public:
        using StencilOp = Rendering::StencilOp;
        using CompareFunction = Rendering::CompareFunction;
        using ColorWriteMask = Rendering::ColorWriteMask;

        // The canvas shaders' property and keyword names.
        static constexpr const char* kStencilRef = "_StencilRef";
        static constexpr const char* kStencilPass = "_StencilPass";
        static constexpr const char* kStencilCompare = "_StencilCompare";
        static constexpr const char* kStencilReadMask = "_StencilReadMask";
        static constexpr const char* kStencilWriteMask = "_StencilWriteMask";
        static constexpr const char* kColorWriteMask = "_ColorWriteMask";
        static constexpr const char* kAlphaClip = "_AlphaClip";
        static constexpr const char* kAlphaClipKeyword = "VEZOZ_UI_ALPHA_CLIP";
        // Hidden, not saved, never unloaded as an orphan.
        static constexpr int32_t kCopyHideFlags = 61;

        struct MatEntry
        {
            mrt::Ref<Material> baseMat;
            mrt::Ref<Material> customMat;
            int32_t count = 0;
            int32_t stencilId = 0;
            StencilOp operation = StencilOp::Keep;
            CompareFunction compareFunction = CompareFunction::Always;
            int32_t readMask = 0;
            int32_t writeMask = 0;
            bool useAlphaClip = false;
            ColorWriteMask colorMask = static_cast<ColorWriteMask>(0);
        };

        // Read and write masks 255.
        static mrt::Ref<Material> Add(const mrt::Ref<Material>& baseMat, int32_t stencilID, StencilOp operation, CompareFunction compareFunction,
                                      ColorWriteMask colorWriteMask);
        // The caller owns one reference on the result unless it is the base
        // material itself (nothing to mask, or a base the stencil cannot reach).
        static mrt::Ref<Material> Add(const mrt::Ref<Material>& baseMat, int32_t stencilID, StencilOp operation, CompareFunction compareFunction,
                                      ColorWriteMask colorWriteMask, int32_t readMask, int32_t writeMask);
        static void Remove(const mrt::Ref<Material>& customMat);
        static void ClearAll();

        // The entries in insertion order, for inspection.
        static const std::vector<MatEntry>& entries();
    };
}
