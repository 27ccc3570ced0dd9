#include "managed/text-mesh/assets/FontAsset.h"

namespace VezozEngine::TextMesh
{
    void MTX_FontAssetData::Bind(mrt::ClassBuilder<MTX_FontAssetData>&) {}

    void RegisterFontAssetClasses(mrt::Assembly& textMesh)
    {
        textMesh.Register<MTX_FontAssetData>("VezozEngine.TextMesh", "MTX_FontAssetData");
    }
}
