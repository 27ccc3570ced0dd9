#include "managed/text-mesh/assets/SpriteAsset.h"

namespace VezozEngine::TextMesh
{
    void MTX_SpriteAssetData::Bind(mrt::ClassBuilder<MTX_SpriteAssetData>&) {}

    void RegisterSpriteAssetClasses(mrt::Assembly& textMesh)
    {
        textMesh.Register<MTX_SpriteAssetData>("VezozEngine.TextMesh", "MTX_SpriteAssetData");
    }
}
