/*
 * Registers the text package's managed classes into the assembly it is given, in one fixed
 * sequence. The three glyph pair classes and MTX_ReferenceRegistry are registered directly, while
 * the other groups go through the Register function of their own source file. Control runs from
 * pair records through assets and text components to the controls and the right-to-left classes. A
 * new class belongs after the classes it derives from or holds as fields.
 */
#include "managed/text-mesh/TextMeshClasses.h"

#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/text-mesh/assets/AssetBase.h"
#include "managed/text-mesh/assets/FontAsset.h"
#include "managed/text-mesh/assets/GlyphPairTable.h"
#include "managed/text-mesh/assets/MaterialReference.h"
#include "managed/text-mesh/assets/SettingsData.h"
#include "managed/text-mesh/assets/SpriteAsset.h"
#include "managed/text-mesh/assets/StyleSheet.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/text-mesh/components/MeshText.h"
#include "managed/text-mesh/components/RebuildRegistry.h"
#include "managed/text-mesh/components/SpriteFlipbook.h"
#include "managed/text-mesh/components/SubMeshParts.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/controls/InlineGraphic.h"
#include "managed/text-mesh/controls/TextContainer.h"
#include "managed/text-mesh/controls/TextDropdown.h"
#include "managed/text-mesh/controls/TextInputField.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace VezozEngine::TextMesh
{
    // Records before the assets that hold them, the asset base before the
    // assets that derive from it.
    void RegisterTextMeshClasses(mrt::Assembly& textMesh)
    {
        // MTX_FontAssetData has fields of type GlyphPairTable and GlyphPairRecord, so the pair
        // classes go in before RegisterFontAssetClasses runs.
        textMesh.Register<GlyphAdjustment>("VezozEngine.TextMesh", "GlyphAdjustment");
        textMesh.Register<GlyphPairRecord>("VezozEngine.TextMesh", "GlyphPairRecord");
        textMesh.Register<GlyphPairTable>("VezozEngine.TextMesh", "GlyphPairTable");
        // MTX_FontAssetData derives from MTX_AssetBase, which is registered by this call and so
        // must precede the font classes.
        RegisterAssetBaseClasses(textMesh);
        RegisterFontAssetClasses(textMesh);
        RegisterSpriteAssetClasses(textMesh);
        RegisterStyleSheetClasses(textMesh);
        RegisterSettingsClasses(textMesh);
        textMesh.Register<MTX_ReferenceRegistry>("VezozEngine.TextMesh", "MTX_ReferenceRegistry");
        RegisterTextBaseClasses(textMesh);
        RegisterSpriteFlipbookClasses(textMesh);
        RegisterRebuildRegistryClasses(textMesh);
        RegisterSubMeshPartClasses(textMesh);
        RegisterMeshTextClasses(textMesh);
        RegisterCanvasTextClasses(textMesh);
        RegisterTextInputFieldClasses(textMesh);
        RegisterTextDropdownClasses(textMesh);
        RegisterInlineGraphicClasses(textMesh);
        RegisterTextContainerClasses(textMesh);
        RegisterRtlClasses(textMesh);
    }
}
