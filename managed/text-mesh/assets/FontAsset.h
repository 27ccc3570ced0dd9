#pragma once

// A signed-distance-field font face: its metrics, glyphs, pair adjustments,
// fallbacks and weights.

#include "managed/text-mesh/assets/AssetBase.h"

namespace VezozEngine::TextMesh
{
    class MTX_FontAssetData : public MTX_AssetBase
    {
        MRT_CLASS(MTX_FontAssetData, MTX_AssetBase)
    public:
        static void Bind(mrt::ClassBuilder<MTX_FontAssetData>& c);
    };

    void RegisterFontAssetClasses(mrt::Assembly& textMesh);
}
