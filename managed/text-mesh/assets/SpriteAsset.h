#pragma once

// A sheet of sprites drawn inline with text: the sheet texture, its records
// and the sheets to fall back to.

#include "managed/text-mesh/assets/AssetBase.h"

namespace VezozEngine::TextMesh
{
    class MTX_SpriteAssetData : public MTX_AssetBase
    {
        MRT_CLASS(MTX_SpriteAssetData, MTX_AssetBase)
    public:
        static void Bind(mrt::ClassBuilder<MTX_SpriteAssetData>& c);
    };

    void RegisterSpriteAssetClasses(mrt::Assembly& textMesh);
}
