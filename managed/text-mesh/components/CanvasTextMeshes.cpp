// The canvas text around its generator: the layout-element calls, the inner
// rectangle and its corners, the bounds of all meshes, the hand-off of mesh
// data to the canvas renderers outside a generation, the line shift and the
// distance-field scale refresh when only the world scale changed.

#include <algorithm>

#include "managed/engine/Debug.h"
#include "managed/engine/Object.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/text-mesh/components/SubMeshParts.h"

namespace VezozEngine::TextMesh
{
    namespace
    {
        // Asks the engine object's own bool conversion instead of testing the reference as the
        // sub-mesh loops below do.
        template <class T> bool IsLive(const mrt::Ref<T>& object) { return Object::op_Implicit(object); }

        // Bit flags that PushMeshChannels tests one by one, so they combine with |: all four
        // together give 1 + 2 + 4 + 16 = 23. The value 8 belongs to no channel and uploads
        // nothing.
        enum Channel : int32_t
        {
            kPositions = 1,
            kTexCoords0 = 2,
            kTexCoords1 = 4,
            kColors = 16,
        };
    }

    // ---- layout element ----

    void MTX_CanvasText::CalculateLayoutInputHorizontal()
    {
        // An inactive object leaves sizeDirty set, so the measuring is still due once it is active
        // again.
        if (!get_gameObject()->get_activeInHierarchy())
            return;
        if (sizeDirty || get_RectTransform()->get_hasChanged())
        {
            preferredWidthCache = ComputePreferredWidth().x;
            UpdateMarginRect();
            componentDirtyA = true;
        }
    }

    void MTX_CanvasText::CalculateLayoutInputVertical()
    {
        // Relies on the horizontal call having run first in the same layout round, because this
        // one ends by clearing the flag both of them test.
        if (!get_gameObject()->get_activeInHierarchy())
            return;
        if (sizeDirty || get_RectTransform()->get_hasChanged())
        {
            preferredHeightCache = ComputePreferredHeight();
            UpdateMarginRect();
            componentDirtyA = true;
        }
        // Cleared only here and not in the horizontal call: with the flag gone after the width,
        // the height would be measured only if the transform had also changed.
        sizeDirty = false;
    }

    // ---- rectangle ----

    void MTX_CanvasText::UpdateMarginRect()
    {
        // Margins x and z come off the width, y and w off the height: a 200 by 50 rectangle with
        // margins (10, 5, 20, 5) leaves 170 by 40. Nothing clamps the result, so margins wider
        // than the rectangle give a negative size.
        const mrt::Ref<RectTransform> rect = get_RectTransform();
        if (!IsLive(rect))
            return;
        const Rect r = rect->get_rect();
        marginRectWidth = r.get_width() - margins.x - margins.z;
        marginRectHeight = r.get_height() - margins.y - margins.w;
        rectCorners = GetRectCorners();
    }

    mrt::Ref<mrt::Array<Vector3>> MTX_CanvasText::GetRectCorners()
    {
        // The corners are written into the existing array, and that same array is returned; a
        // caller that holds on to it sees the next call's values. The array has to be allocated
        // before the first call.
        get_RectTransform()->GetLocalCorners(rectCorners);
        return rectCorners;
    }

    // Joins the bounds in x and y only; the depth is 0 and the centre's z is the main mesh's. A
    // main mesh from (0, 0) to (10, 4) and a part from (8, -2) to (14, 3) give centre (7, 1) and
    // size (14, 6).
    Bounds MTX_CanvasText::GetCombinedBounds()
    {
        const Bounds own = mesh->get_bounds();
        Vector3 min = own.get_min();
        Vector3 max = own.get_max();
        // Slot 0 is skipped because the component's own mesh stands for index 0. Slots are filled
        // without gaps, so the first empty one ends the walk.
        for (int32_t i = 1; i < subMeshObjects->Length() && (*subMeshObjects)[i]; ++i)
        {
            const Bounds part = (*subMeshObjects)[i]->GetPartMesh()->get_bounds();
            min.x = std::min(min.x, part.get_min().x);
            min.y = std::min(min.y, part.get_min().y);
            max.x = std::max(max.x, part.get_max().x);
            max.y = std::max(max.y, part.get_max().y);
        }
        const Vector3 centre((min.x + max.x) / 2.0f, (min.y + max.y) / 2.0f, own.get_center().z);
        return Bounds(centre, Vector3(max.x - min.x, max.y - min.y, 0.0f));
    }

    // ---- mesh hand-off ----

    mrt::Ref<Mesh> MTX_CanvasText::MeshForIndex(int32_t m) { return m == 0 ? mesh : (*subMeshObjects)[m]->GetPartMesh(); }

    // Index 0 means the component itself, and higher ones the sub-mesh object in that slot. The
    // slot is not checked, so it must have been filled by PrepareSubMeshObject.
    mrt::Ref<CanvasRenderer> MTX_CanvasText::RendererForIndex(int32_t m) { return m == 0 ? canvasRenderer : (*subMeshObjects)[m]->canvasRenderer; }

    // Takes the meshes off the renderers but leaves their data alone, so PushMeshChannels can hand
    // them over again.
    void MTX_CanvasText::ClearAllMeshes()
    {
        canvasRenderer->SetMesh(nullptr);
        for (int32_t i = 1; i < subMeshObjects->Length() && (*subMeshObjects)[i]; ++i)
            (*subMeshObjects)[i]->canvasRenderer->SetMesh(nullptr);
    }

    void MTX_CanvasText::PushSingleMesh(const mrt::Ref<Mesh>& target, int32_t materialIndex)
    {
        if (!IsLive(target))
        {
            Debug::LogWarning(mrt::Str("A text mesh was to be handed to a canvas renderer, but there is no mesh; nothing is uploaded."),
                              mrt::Ref<Object>(this));
            return;
        }
        // The mesh's vertices may have changed since its last upload, and GetCombinedBounds reads
        // the bounds stored in it.
        target->RecalculateBounds();
        RendererForIndex(materialIndex)->SetMesh(target);
    }

    void MTX_CanvasText::PushMeshChannels(int32_t channels)
    {
        for (int32_t m = 0; m < layoutInfo->numMaterials; ++m)
        {
            const mrt::Ref<Mesh> target = MeshForIndex(m);
            const MTX_MeshInfo& block = layoutInfo->meshes[static_cast<size_t>(m)];
            // Positions go first, since they fix the vertex count that the other channels must
            // match in length.
            if ((channels & kPositions) != 0)
                target->set_vertices(block.positions);
            if ((channels & kTexCoords0) != 0)
                target->set_uv(block.texCoords0);
            if ((channels & kTexCoords1) != 0)
                target->set_uv2(block.texCoords1);
            if ((channels & kColors) != 0)
                target->set_colors32(block.vertexColors);
            target->RecalculateBounds();
            // The renderer is handed the mesh again even if one channel changed, because editing
            // the mesh alone does not update what the canvas draws.
            RendererForIndex(m)->SetMesh(target);
        }
    }

    void MTX_CanvasText::PushMeshData()
    {
        // Blocks of the sub-mesh objects may hold quads of a longer earlier
        // text past their used count; block 0 goes as it is.
        for (int32_t m = 1; m < layoutInfo->numMaterials; ++m)
            layoutInfo->meshes[static_cast<size_t>(m)].ZeroUnusedPositions();
        PushMeshChannels(kPositions | kTexCoords0 | kTexCoords1 | kColors);
    }

    void MTX_CanvasText::ResizeMainMesh(int32_t capacity)
    {
        // Resizes block 0 only; the blocks of the sub-mesh objects get their size in
        // SizeMeshBlock.
        MTX_MeshInfo& block = layoutInfo->meshes[0];
        block.ResizeBuffers(capacity);
        canvasRenderer->SetMesh(block.mesh);
    }

    // Both ends are included, and a positive offset moves the line down: a baseline of -20 with
    // offset 5 becomes -25. Only the character records change, so mesh arrays already filled from
    // them keep the old heights.
    void MTX_CanvasText::ShiftLineGeometry(int32_t firstElement, int32_t lastElement, float offset)
    {
        for (int32_t i = firstElement; i <= lastElement; ++i)
        {
            MTX_CharacterInfo& c = layoutInfo->characters[static_cast<size_t>(i)];
            c.topLeftCorner.y -= offset;
            c.bottomLeftCorner.y -= offset;
            c.topRightCorner.y -= offset;
            c.bottomRightCorner.y -= offset;
            c.ascent -= offset;
            c.baselineY -= offset;
            c.descent -= offset;
            // The four vertices are moved only for elements that are shown; the corners and line
            // metrics above move for hidden ones too.
            if (c.shown)
            {
                c.vertexTopLeft.position.y -= offset;
                c.vertexBottomLeft.position.y -= offset;
                c.vertexTopRight.position.y -= offset;
                c.vertexBottomRight.position.y -= offset;
            }
        }
    }

    float MTX_CanvasText::CanvasScaleFactor(float lossyScaleY)
    {
        if (!IsLive(canvas))
            return 1.0f;
        switch (canvas->get_renderMode())
        {
        case RenderMode::ScreenSpaceOverlay:
            // The overlay canvas's own scale is divided out: a lossy scale of 3 under a scale
            // factor of 2 gives 1.5.
            return lossyScaleY / canvas->get_scaleFactor();
        case RenderMode::ScreenSpaceCamera:
            return IsLive(canvas->get_worldCamera()) ? lossyScaleY : 1.0f;
        default:
            return lossyScaleY;
        }
    }

    void MTX_CanvasText::RefreshSdfScale(float lossyScaleY)
    {
        if (!IsLive(canvas))
            canvas = FindActiveCanvas();
        if (!IsLive(canvas))
            return;
        // A scale of 0 would turn every value below into 0, so it counts as 1.
        const float s = CanvasScaleFactor(lossyScaleY == 0.0f ? 1.0f : lossyScaleY);
        for (int32_t i = 0; i < layoutInfo->numChars; ++i)
        {
            const MTX_CharacterInfo& c = layoutInfo->characters[static_cast<size_t>(i)];
            if (!c.shown || c.elementKind != TextElementKind::Glyph)
                continue;
            // With s = 2, a glyph scale of 0.5 and a squeeze of 0.2 this gives 0.8. The sign
            // carries the bold mark, so a bold glyph stores -0.8, unless a separate weight face
            // already supplies the bold shape.
            float v = s * c.glyphScale * (1.0f - widthSqueeze);
            if ((c.styleBits & StyleBold) != 0 && !c.usesAlternateFace)
                v = -v;
            // The material slot picks the block and firstVertex the first of the quad's four
            // vertices. Only y is replaced; x keeps what the generator wrote.
            mrt::Array<Vector2>& uv2 = *layoutInfo->meshes[static_cast<size_t>(c.materialSlot)].texCoords1;
            for (int32_t k = 0; k < 4; ++k)
                uv2[c.firstVertex + k].y = v;
        }
        for (int32_t m = 0; m < layoutInfo->numMaterials; ++m)
        {
            const mrt::Ref<Mesh> target = MeshForIndex(m);
            // Uploads this one channel without recalculating bounds, as no position has changed.
            target->set_uv2(layoutInfo->meshes[static_cast<size_t>(m)].texCoords1);
            RendererForIndex(m)->SetMesh(target);
        }
    }
}
