#include "managed/text-mesh/TextMeshClasses.h"

#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/text-mesh/assets/GlyphPairTable.h"

namespace VezozEngine::TextMesh
{
    void RegisterTextMeshClasses(mrt::Assembly& textMesh)
    {
        textMesh.Register<GlyphPairRecord>("VezozEngine.TextMesh", "GlyphPairRecord");
        textMesh.Register<GlyphPairTable>("VezozEngine.TextMesh", "GlyphPairTable");
    }
}
