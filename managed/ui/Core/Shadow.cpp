/*
 * Rewrites a graphic's mesh after it is built. Shadow and Outline copy the mesh into a pooled
 * vertex list, let ApplyShadowZeroAlloc grow that list with offset copies, then clear the mesh and
 * refill it from the list. PositionAsUV1 edits the vertices in place. The property setters call
 * DirtyGraphic so that a changed value reaches the mesh.
 */
#include "managed/ui/Core/Shadow.h"

#include <algorithm>

#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/ui/Utility/ObjectPool.h"

namespace VezozEngine::UI
{
    namespace
    {
        using VertexList = mrt::List<UIVertex>;
    }

    void Shadow::set_effectColor(Color value)
    {
        m_EffectColor = value;
        DirtyGraphic();
    }

    void Shadow::set_effectDistance(Vector2 value)
    {
        // Clamped before the comparison, so asking for 900 when the distance is already 600 counts
        // as no change.
        value.x = std::clamp(value.x, -kMaxEffectDistance, kMaxEffectDistance);
        value.y = std::clamp(value.y, -kMaxEffectDistance, kMaxEffectDistance);
        if (m_EffectDistance == value)
            return;
        m_EffectDistance = value;
        DirtyGraphic();
    }

    void Shadow::set_useGraphicAlpha(bool value)
    {
        m_UseGraphicAlpha = value;
        DirtyGraphic();
    }

    void Shadow::ApplyShadowZeroAlloc(const mrt::Ref<VertexList>& verts, Color32 color, int32_t start, int32_t end, float x, float y)
    {
        // Reserves room for the whole block at once, so the appends below do not regrow the list:
        // 12 vertices with the range [6, 12) need 18.
        const int32_t neededCapacity = verts->Count() + end - start;
        if (verts->Capacity() < neededCapacity)
            verts->SetCapacity(neededCapacity);

        for (int32_t i = start; i < end; ++i)
        {
            // The untouched vertex is appended first, then slot i is overwritten with the copy.
            // Six vertices become twelve: copies in 0 to 5, originals in 6 to 11.
            UIVertex vt = (*verts)[i];
            verts->Add(vt);

            Vector3 v = vt.position;
            v.x += x;
            v.y += y;
            vt.position = v;
            Color32 newColor = color;
            // Slot i still holds the original here, so its own alpha scales the tint: 200 with a
            // vertex alpha of 100 gives 20000 / 255 = 78.
            if (m_UseGraphicAlpha)
                newColor.a = static_cast<uint8_t>((newColor.a * (*verts)[i].color.a) / 255);
            vt.color = newColor;
            (*verts)[i] = vt;
        }
    }

    void Shadow::ApplyShadow(const mrt::Ref<VertexList>& verts, Color32 color, int32_t start, int32_t end, float x, float y)
    {
        ApplyShadowZeroAlloc(verts, color, start, end, x, y);
    }

    void Shadow::ModifyMesh(VertexHelper& vh)
    {
        if (!IsActive())
            return;
        const mrt::Ref<VertexList> output = ListPool<UIVertex>::Get();
        vh.GetUIVertexStream(output);
        // The end is the count before the call, so the loop stops short of the vertices it
        // appends.
        ApplyShadow(output, Color32(get_effectColor()), 0, output->Count(), get_effectDistance().x, get_effectDistance().y);
        vh.Clear();
        vh.AddUIVertexTriangleStream(output);
        ListPool<UIVertex>::Release(output);
    }

    void Shadow::Bind(mrt::ClassBuilder<Shadow>& c)
    {
        c.Field("m_EffectColor", &Shadow::m_EffectColor).Private().Attr<SerializeField>();
        c.Field("m_EffectDistance", &Shadow::m_EffectDistance).Private().Attr<SerializeField>();
        c.Field("m_UseGraphicAlpha", &Shadow::m_UseGraphicAlpha).Private().Attr<SerializeField>();
    }

    void Outline::ModifyMesh(VertexHelper& vh)
    {
        if (!IsActive())
            return;
        const mrt::Ref<VertexList> verts = ListPool<UIVertex>::Get();
        vh.GetUIVertexStream(verts);

        const int32_t neededCapacity = verts->Count() * 5;
        if (verts->Capacity() < neededCapacity)
            verts->SetCapacity(neededCapacity);

        // Pass k turns the block the previous pass appended, [k n, (k + 1) n),
        // into its copy and appends the block again.
        const int32_t n = verts->Count();
        // With n = 6 the passes cover [0, 6), [6, 12), [12, 18) and [18, 24), and the originals
        // end in [24, 30). Each pass starts from unmodified vertices, so neither offsets nor alpha
        // add up.
        const float dx = get_effectDistance().x;
        const float dy = get_effectDistance().y;
        const float offsets[4][2] = {{dx, dy}, {dx, -dy}, {-dx, dy}, {-dx, -dy}};
        for (int32_t k = 0; k < 4; ++k)
            ApplyShadowZeroAlloc(verts, Color32(get_effectColor()), k * n, (k + 1) * n, offsets[k][0], offsets[k][1]);

        vh.Clear();
        vh.AddUIVertexTriangleStream(verts);
        ListPool<UIVertex>::Release(verts);
    }

    void Outline::Bind(mrt::ClassBuilder<Outline>&) {}

    void PositionAsUV1::ModifyMesh(VertexHelper& vh)
    {
        // A disabled effect leaves the mesh alone, so disabling it removes it.
        if (!IsActive())
            return;
        UIVertex vert{};
        for (int32_t i = 0; i < vh.get_currentVertCount(); ++i)
        {
            // Refilled from the mesh for each index, so the attributes other than uv1 go back as
            // they were.
            vh.PopulateUIVertex(vert, i);
            vert.uv1 = Vector2(vert.position.x, vert.position.y);
            vh.SetUIVertex(vert, i);
        }
    }

    void PositionAsUV1::Bind(mrt::ClassBuilder<PositionAsUV1>&) {}
}
