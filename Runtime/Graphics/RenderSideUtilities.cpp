/*
 * Ends the life of records built in temporary job memory, and tells whether a shadow caster's draw
 * is plain by ruling out flagged shader entries, property sheets and one light-probe usage before
 * it looks at the renderer type.
 */
#include "Runtime/Graphics/RenderSideUtilities.h"

#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Graphics/Renderer.h"

void DeleteTempJobRecord(TempJobRecord* record)
{
    if (record == nullptr)
        return;
    // Placement new built the record, so its destructor runs by hand before the memory goes back
    // under the same label.
    record->~TempJobRecord();
    FreeWithLabel(record, kMemTempJobAlloc);
}

bool IsPlainShadowCasterDraw(const BaseRenderer& renderer, bool shaderEntryFlagged, int32_t materialIndex,
                             bool standardDraw)
{
    if (shaderEntryFlagged)
        return false;
    // The renderer's custom properties for that material: its per-material
    // entry when it keeps them, else its single sheet.
    const Renderer* full = dynamic_cast<const Renderer*>(&renderer);
    const ShaderPropertySheet* sheet = renderer.GetCustomProperties();
    if (full != nullptr && !full->GetPerMaterialSheets().empty())
    {
        // Sheets are counted from the first sub-mesh: index 7 with firstSubMesh 5 reads slot 2.
        const int32_t slot = materialIndex - int32_t(renderer.GetRendererData().firstSubMesh);
        const auto& sheets = full->GetPerMaterialSheets();
        sheet = slot >= 0 && size_t(slot) < sheets.size() ? sheets[size_t(slot)] : nullptr;
    }
    if (sheet != nullptr)
        return false;
    const uint32_t flags = renderer.GetRendererData().flags;
    if (((flags >> 15) & 7u) == 4u)
        return false;
    const uint32_t type = flags & kRendererTypeMask;
    return (type == kRendererMesh || type == kRendererIntermediate) && standardDraw;
}
