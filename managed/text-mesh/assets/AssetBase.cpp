/*
 * Binds the fields of the shared asset base and of the four-corner colour preset by name, and
 * registers both classes with the text assembly.
 */
#include "managed/text-mesh/assets/AssetBase.h"

namespace VezozEngine::TextMesh
{
    void MTX_AssetBase::Bind(mrt::ClassBuilder<MTX_AssetBase>& c)
    {
        // For font assets, BuildGlyphDictionary computes both hashes again from the current names,
        // so bound values last only until the maps are built.
        c.Field("nameHash", &MTX_AssetBase::nameHash);
        c.Field("material", &MTX_AssetBase::material);
        c.Field("materialHash", &MTX_AssetBase::materialHash);
    }

    void MTX_ColorGradientPreset::Bind(mrt::ClassBuilder<MTX_ColorGradientPreset>& c)
    {
        c.Field("topLeft", &MTX_ColorGradientPreset::topLeft);
        c.Field("topRight", &MTX_ColorGradientPreset::topRight);
        c.Field("bottomLeft", &MTX_ColorGradientPreset::bottomLeft);
        c.Field("bottomRight", &MTX_ColorGradientPreset::bottomRight);
    }

    void RegisterAssetBaseClasses(mrt::Assembly& textMesh)
    {
        textMesh.Register<MTX_AssetBase>("VezozEngine.TextMesh", "MTX_AssetBase");
        textMesh.Register<MTX_ColorGradientPreset>("VezozEngine.TextMesh", "MTX_ColorGradientPreset");
    }
}
