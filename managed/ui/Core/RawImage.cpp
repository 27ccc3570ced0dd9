/*
 * Turns a texture and a uv rectangle into a four-vertex quad. The setters store a value and mark
 * what depends on it dirty; OnPopulateMesh builds the quad from whatever is stored when it runs.
 * It and SetNativeSize both ask get_mainTexture for the texture, so a texture taken from the
 * material or the base class is measured and drawn like one set here.
 */
#include "managed/ui/Core/RawImage.h"

#include <cmath>

#include "managed/engine/Graphics/Material.h"
#include "managed/engine/Graphics/Texture2D.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/ui/Utility/SaturatingToInt.h"

namespace VezozEngine::UI
{
    RawImage::RawImage() { set_useLegacyMeshGeneration(false); }

    void RawImage::set_texture(mrt::Ref<Texture> value)
    {
        if (SameObject(m_Texture, value))
            return;
        m_Texture = value;
        // The vertices depend on the texture as well, since OnPopulateMesh scales the uvs by its
        // size and texel size.
        SetVerticesDirty();
        SetMaterialDirty();
    }

    void RawImage::set_uvRect(Rect value)
    {
        if (m_UVRect == value)
            return;
        m_UVRect = value;
        SetVerticesDirty();
    }

    mrt::Ref<Texture> RawImage::get_mainTexture()
    {
        if (!Alive(m_Texture))
        {
            const mrt::Ref<Material> material = get_material();
            if (Alive(material))
            {
                const mrt::Ref<Texture> texture = material->get_mainTexture();
                if (Alive(texture))
                    return texture;
            }
            return Graphic::get_mainTexture();
        }
        return m_Texture;
    }

    void RawImage::SetNativeSize()
    {
        // A 256 by 128 texture with a uv rectangle 0.5 wide and 1 high gives 128 by 128.
        const mrt::Ref<Texture> texture = get_mainTexture();
        if (!Alive(texture))
            return;
        // Rounded half to even, as the engine rounds.
        const int32_t w = SaturatingToInt(std::nearbyint(static_cast<double>(static_cast<float>(texture->get_width()) * m_UVRect.get_width())));
        const int32_t h = SaturatingToInt(std::nearbyint(static_cast<double>(static_cast<float>(texture->get_height()) * m_UVRect.get_height())));
        const mrt::Ref<RectTransform> rectTransform = get_rectTransform();
        // With both anchors at one point sizeDelta is the size itself; with them apart it would be
        // added to the span between them.
        rectTransform->set_anchorMax(rectTransform->get_anchorMin());
        rectTransform->set_sizeDelta(Vector2(static_cast<float>(w), static_cast<float>(h)));
    }

    void RawImage::OnPopulateMesh(VertexHelper& vh)
    {
        const mrt::Ref<Texture> texture = get_mainTexture();
        // Cleared before the texture test, so that having no texture leaves an empty mesh.
        vh.Clear();
        if (!Alive(texture))
            return;
        const Rect r = GetPixelAdjustedRect();
        const Vector4 v(r.get_x(), r.get_y(), r.get_x() + r.get_width(), r.get_y() + r.get_height());
        const Vector2 texelSize = texture->get_texelSize();
        // With a texel size of 1/256 and a width of 256 the factor is 1 and the uvs pass
        // unchanged.
        const float scaleX = static_cast<float>(texture->get_width()) * texelSize.x;
        const float scaleY = static_cast<float>(texture->get_height()) * texelSize.y;
        const Color32 color32(get_color());
        // The corners run bottom left, top left, top right, bottom right. Both triangles below
        // index them in this order and share the diagonal from 0 to 2.
        vh.AddVert(Vector3(v.x, v.y, 0.0f), color32, Vector2(m_UVRect.get_xMin() * scaleX, m_UVRect.get_yMin() * scaleY));
        vh.AddVert(Vector3(v.x, v.w, 0.0f), color32, Vector2(m_UVRect.get_xMin() * scaleX, m_UVRect.get_yMax() * scaleY));
        vh.AddVert(Vector3(v.z, v.w, 0.0f), color32, Vector2(m_UVRect.get_xMax() * scaleX, m_UVRect.get_yMax() * scaleY));
        vh.AddVert(Vector3(v.z, v.y, 0.0f), color32, Vector2(m_UVRect.get_xMax() * scaleX, m_UVRect.get_yMin() * scaleY));
        vh.AddTriangle(0, 1, 2);
        vh.AddTriangle(2, 3, 0);
    }

    void RawImage::Bind(mrt::ClassBuilder<RawImage>& c)
    {
        c.Field("m_Texture", &RawImage::m_Texture)
            .Private()
            .Attr<SerializeField>()
            .Attr<Serialization::FormerlySerializedAsAttribute>(mrt::Str("m_Tex"));
        c.Field("m_UVRect", &RawImage::m_UVRect).Private().Attr<SerializeField>();
        c.Method("get_texture", &RawImage::get_texture);
        c.Method("set_texture", &RawImage::set_texture);
        c.Method("get_uvRect", &RawImage::get_uvRect);
        c.Method("set_uvRect", &RawImage::set_uvRect);
    }
}
