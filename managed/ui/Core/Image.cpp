/*
 * Holds the state, material choice, layout sizes and hit test of a sprite graphic, and the list of
 * images whose sprite has no texture yet. Setters store a value and mark the graphic dirty only
 * when it changed. Readers go through the active sprite, where a living override wins over the
 * plain sprite. An image without a texture joins a static list, and a handler subscribed once to
 * atlas registration dirties and removes the images that the new atlas can serve. The hit test
 * takes a screen point through the rectangle and the sprite's pixels to a texture coordinate and
 * compares the alpha there.
 */
#include "managed/ui/Core/Image.h"

#include "managed/engine/Debug.h"
#include "managed/engine/Graphics/Texture2D.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Core/RawImage.h"
#include "managed/ui/Utility/SetPropertyUtility.h"

namespace VezozEngine::UI
{
    namespace
    {
        constexpr const char16_t* kUnreadablePrefix = u"The alpha hit test of this image needs a readable sprite texture: ";
        constexpr const char16_t* kUnreadableSuffix = u" Make the texture readable or set alphaHitTestMinimumThreshold to 0.";
    }

    mrt::Ref<Material> Image::s_ETC1DefaultUI;
    Vector2 Image::s_VertScratch[4];
    Vector2 Image::s_UVScratch[4];
    Vector3 Image::s_Xy[4];
    Vector3 Image::s_Uv[4];
    mrt::Ref<mrt::List<mrt::Ref<Image>>> Image::m_TrackedTexturelessImages;

    // Made on first use: the class must be registered before a list of it.
    mrt::Ref<mrt::List<mrt::Ref<Image>>> Image::get_trackedTexturelessImages()
    {
        if (!m_TrackedTexturelessImages)
            m_TrackedTexturelessImages = mrt::New<mrt::List<mrt::Ref<Image>>>();
        return m_TrackedTexturelessImages;
    }
    bool Image::s_Initialized = false;

    Image::Image() { set_useLegacyMeshGeneration(false); }

    void Image::set_sprite(mrt::Ref<Sprite> value)
    {
        if (SetPropertyUtility::SetClass(m_Sprite, value))
        {
            // A new sprite can change texture, material and preferred size together, so everything
            // is dirtied, while the shape setters further down dirty the vertices only.
            SetAllDirty();
            TrackSprite();
        }
    }

    void Image::set_overrideSprite(mrt::Ref<Sprite> value)
    {
        if (SetPropertyUtility::SetClass(m_OverrideSprite, value))
        {
            SetAllDirty();
            TrackSprite();
        }
    }

    // A destroyed override falls back to the plain sprite. The result can itself be null or
    // destroyed, so callers check it with Alive before use.
    mrt::Ref<Sprite> Image::get_activeSprite() { return Alive(m_OverrideSprite) ? m_OverrideSprite : m_Sprite; }

    void Image::set_type(Type value)
    {
        if (SetPropertyUtility::SetStruct(m_Type, value))
            SetVerticesDirty();
    }

    void Image::set_preserveAspect(bool value)
    {
        if (SetPropertyUtility::SetStruct(m_PreserveAspect, value))
            SetVerticesDirty();
    }

    void Image::set_fillCenter(bool value)
    {
        if (SetPropertyUtility::SetStruct(m_FillCenter, value))
            SetVerticesDirty();
    }

    void Image::set_fillMethod(FillMethod value)
    {
        if (SetPropertyUtility::SetStruct(m_FillMethod, value))
        {
            SetVerticesDirty();
            // Origins are numbered per fill method: 3 is a valid origin for a radial fill but not
            // for a horizontal one. The field is written directly because the vertices are already
            // marked dirty.
            m_FillOrigin = 0;
        }
    }

    void Image::set_fillAmount(float value)
    {
        // Clamping comes before the comparison, so setting 1.5 on an image already at 1 counts as
        // no change and dirties nothing.
        if (SetPropertyUtility::SetStruct(m_FillAmount, Mathf::Clamp01(value)))
            SetVerticesDirty();
    }

    void Image::set_fillClockwise(bool value)
    {
        if (SetPropertyUtility::SetStruct(m_FillClockwise, value))
            SetVerticesDirty();
    }

    void Image::set_fillOrigin(int32_t value)
    {
        if (SetPropertyUtility::SetStruct(m_FillOrigin, value))
            SetVerticesDirty();
    }

    void Image::set_useSpriteMesh(bool value)
    {
        if (SetPropertyUtility::SetStruct(m_UseSpriteMesh, value))
            SetVerticesDirty();
    }

    mrt::Ref<Material> Image::get_defaultETC1GraphicMaterial()
    {
        // One material is shared by all images through the static field, and it is fetched again
        // if it has been destroyed.
        if (!Alive(s_ETC1DefaultUI))
            s_ETC1DefaultUI = Canvas::GetETC1SupportedCanvasMaterial();
        return s_ETC1DefaultUI;
    }

    mrt::Ref<Texture> Image::get_mainTexture()
    {
        const mrt::Ref<Sprite> sprite = get_activeSprite();
        if (!Alive(sprite))
        {
            // Goes through the getter rather than the field, so the default material's main
            // texture also counts when no material was assigned.
            const mrt::Ref<Material> material = get_material();
            if (Alive(material))
            {
                const mrt::Ref<Texture> texture = material->get_mainTexture();
                if (Alive(texture))
                    return texture;
            }
            return Graphic::get_mainTexture();
        }
        return sprite->get_texture();
    }

    bool Image::get_hasBorder()
    {
        const mrt::Ref<Sprite> sprite = get_activeSprite();
        // The squared length of the four borders is above zero as soon as one side is non-zero.
        return Alive(sprite) && sprite->get_border().get_sqrMagnitude() > 0.0f;
    }

    float Image::get_pixelsPerUnit()
    {
        // Both values start at 100, so a missing sprite or canvas gives a neutral share. A sprite
        // at 200 on a canvas at 100 gives 2, which makes 64 sprite pixels 32 canvas units wide.
        float spritePixelsPerUnit = 100.0f;
        const mrt::Ref<Sprite> sprite = get_activeSprite();
        if (Alive(sprite))
            spritePixelsPerUnit = sprite->get_pixelsPerUnit();
        float referencePixelsPerUnit = 100.0f;
        const mrt::Ref<Canvas> canvas = get_canvas();
        if (Alive(canvas))
            referencePixelsPerUnit = canvas->get_referencePixelsPerUnit();
        return spritePixelsPerUnit / referencePixelsPerUnit;
    }

    mrt::Ref<Material> Image::get_material()
    {
        // An assigned material wins even when the sprite keeps its alpha in a separate texture;
        // the ETC1 material only replaces the default one.
        if (Alive(m_Material))
            return m_Material;
        const mrt::Ref<Sprite> sprite = get_activeSprite();
        if (Alive(sprite) && Alive(sprite->get_associatedAlphaSplitTexture()))
            return get_defaultETC1GraphicMaterial();
        return get_defaultMaterial();
    }

    void Image::set_material(const mrt::Ref<Material>& value) { MaskableGraphic::set_material(value); }

    void Image::SetNativeSize()
    {
        const mrt::Ref<Sprite> sprite = get_activeSprite();
        if (!Alive(sprite))
            return;
        const Rect spriteRect = sprite->get_rect();
        const float w = spriteRect.get_width() / get_pixelsPerUnit();
        const float h = spriteRect.get_height() / get_pixelsPerUnit();
        const mrt::Ref<RectTransform> rectTransform = get_rectTransform();
        // With both anchors at one point, sizeDelta is the size itself. With stretched anchors it
        // would be added to the span between them, and the image would not get its native size.
        rectTransform->set_anchorMax(rectTransform->get_anchorMin());
        rectTransform->set_sizeDelta(Vector2(w, h));
        SetAllDirty();
    }

    void Image::UpdateMaterial()
    {
        MaskableGraphic::UpdateMaterial();
        const mrt::Ref<Sprite> sprite = get_activeSprite();
        if (!Alive(sprite))
        {
            // Without a sprite, an alpha texture set for an earlier one must not stay on the
            // renderer.
            get_canvasRenderer()->SetAlphaTexture(nullptr);
            return;
        }
        const mrt::Ref<Texture2D> alphaTexture = sprite->get_associatedAlphaSplitTexture();
        if (Alive(alphaTexture))
            get_canvasRenderer()->SetAlphaTexture(alphaTexture);
    }

    void Image::OnAfterDeserialize()
    {
        // Horizontal and vertical fills have the two origins 0 and 1, radial fills have 0 to 3. A
        // stored origin outside its range goes back to 0 rather than to the nearest valid one: 3
        // becomes 0 for a vertical fill but stays 3 for Radial90.
        if (m_FillOrigin < 0)
            m_FillOrigin = 0;
        else if (m_FillMethod == FillMethod::Horizontal && m_FillOrigin > 1)
            m_FillOrigin = 0;
        else if (m_FillMethod == FillMethod::Vertical && m_FillOrigin > 1)
            m_FillOrigin = 0;
        else if (m_FillOrigin > 3)
            m_FillOrigin = 0;
        m_FillAmount = Mathf::Clamp(m_FillAmount, 0.0f, 1.0f);
    }

    float Image::get_preferredWidth()
    {
        const mrt::Ref<Sprite> sprite = get_activeSprite();
        if (!Alive(sprite))
            return 0.0f;
        // Sliced and tiled images can give up their whole centre, so only the borders count. Left
        // and right borders of 10 and 14 pixels at 2 pixels per unit ask for 12 units.
        if (m_Type == Type::Sliced || m_Type == Type::Tiled)
        {
            const Vector4 border = sprite->get_border();
            return (border.x + border.z) / get_pixelsPerUnit();
        }
        return sprite->get_rect().get_width() / get_pixelsPerUnit();
    }

    float Image::get_preferredHeight()
    {
        const mrt::Ref<Sprite> sprite = get_activeSprite();
        if (!Alive(sprite))
            return 0.0f;
        if (m_Type == Type::Sliced || m_Type == Type::Tiled)
        {
            // In the border vector y is the bottom side and w the top side.
            const Vector4 border = sprite->get_border();
            return (border.y + border.w) / get_pixelsPerUnit();
        }
        return sprite->get_rect().get_height() / get_pixelsPerUnit();
    }

    bool Image::IsRaycastLocationValid(Vector2 screenPoint, const mrt::Ref<Camera>& eventCamera)
    {
        const float threshold = m_AlphaHitTestMinimumThreshold;
        // At the default threshold of 0 the whole rectangle counts as hit, and the texture is
        // never read.
        if (threshold <= 0.0f)
            return true;
        // Alpha does not exceed 1, so a higher threshold can never be met.
        if (threshold > 1.0f)
            return false;
        const mrt::Ref<Sprite> sprite = get_activeSprite();
        if (!Alive(sprite))
            return true;

        const mrt::Ref<RectTransform> rectTransform = get_rectTransform();
        Vector2 local;
        if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(rectTransform, screenPoint, eventCamera, &local))
            return false;

        const Rect rect = GetPixelAdjustedRect();
        const Vector2 pivot = rectTransform->get_pivot();
        // The local point is measured from the pivot; this moves its origin to the lower-left
        // corner, as MapCoordinate expects. In a rectangle 100 wide with pivot 0.5, a local x of
        // -20 becomes 30.
        local.x += pivot.x * rect.get_width();
        local.y += pivot.y * rect.get_height();
        local = MapCoordinate(local, rect);

        const Rect textureRect = sprite->get_textureRect();
        const mrt::Ref<Texture2D> texture = sprite->get_texture();
        // Turns sprite pixels into a 0..1 coordinate of the whole texture, which may be an atlas.
        // With a texture rectangle starting at 64 and 32 wide in a texture of 256, a local x of 8
        // is a quarter of the way, which gives pixel 72 and u 0.28125.
        const float u = Mathf::Lerp(textureRect.get_x(), textureRect.get_xMax(), local.x / textureRect.get_width()) / texture->get_width();
        const float v = Mathf::Lerp(textureRect.get_y(), textureRect.get_yMax(), local.y / textureRect.get_height()) / texture->get_height();
        try
        {
            return texture->GetPixelBilinear(u, v).a >= threshold;
        }
        catch (const mrt::Thrown<VezozException>& e)
        {
            Debug::LogError(mrt::String::Concat(mrt::String::Concat(mrt::Str(kUnreadablePrefix), e.Get()->GetMessage()), mrt::Str(kUnreadableSuffix)),
                            mrt::Ref<Object>(this));
            // When the pixel cannot be read the image still counts as hit, so it keeps receiving
            // pointers while the log names the cause.
            return true;
        }
    }

    Vector2 Image::MapCoordinate(Vector2 local, Rect rect)
    {
        const Rect spriteRect = get_activeSprite()->get_rect();
        // These types stretch the whole sprite, so one linear scale is enough: x 100 in a
        // rectangle 200 wide maps to 25 in a sprite 50 wide.
        if (m_Type == Type::Simple || m_Type == Type::Filled)
            return Vector2(local.x * spriteRect.get_width() / rect.get_width(), local.y * spriteRect.get_height() / rect.get_height());

        const Vector4 border = get_activeSprite()->get_border();
        // Two border sets are in use from here: adjustedBorder, in canvas units, decides which
        // zone the point is in, while border, in sprite pixels, gives the position in the sprite.
        const Vector4 adjustedBorder = GetAdjustedBorders(border / get_pixelsPerUnit(), rect);
        const Vector2 rectSize = rect.get_size();
        const Vector2 spriteSize = spriteRect.get_size();
        // Index i is the left or bottom side and i + 2 the opposite one, so the same steps serve
        // both axes.
        for (int32_t i = 0; i < 2; ++i)
        {
            if (local[i] <= adjustedBorder[i])
                continue;
            if (rectSize[i] - local[i] <= adjustedBorder[i + 2])
            {
                // Keeps the distance to the far edge. With a rectangle of 200 and a sprite of 50,
                // a point at 195 becomes 45, in both cases 5 from the edge.
                local[i] -= rectSize[i] - spriteSize[i];
                continue;
            }
            if (m_Type == Type::Sliced)
            {
                // The centre is stretched between the borders. With the same sizes and borders of
                // 10, a point at 100 is halfway and maps to 25.
                const float lerp = Mathf::InverseLerp(adjustedBorder[i], rectSize[i] - adjustedBorder[i + 2], local[i]);
                local[i] = Mathf::Lerp(border[i], spriteSize[i] - border[i + 2], lerp);
            }
            else
            {
                local[i] -= adjustedBorder[i];
                // The centre repeats with the period of the sprite's own centre, here 50 - 10 - 10
                // = 30. A point at 115 lies 105 past the border, wraps to 15 and ends at 25.
                local[i] = Mathf::Repeat(local[i], spriteSize[i] - border[i] - border[i + 2]);
                local[i] += border[i];
            }
        }
        return local;
    }

    Vector4 Image::GetAdjustedBorders(Vector4 border, Rect adjustedRect)
    {
        const Rect originalRect = get_rectTransform()->get_rect();
        for (int32_t axis = 0; axis <= 1; ++axis)
        {
            const float originalSize = originalRect.get_size()[axis];
            // A rectangle collapsed on this axis has no ratio to scale by, and dividing by its
            // size would spoil the borders.
            if (originalSize != 0.0f)
            {
                const float borderScaleRatio = adjustedRect.get_size()[axis] / originalSize;
                border[axis] *= borderScaleRatio;
                border[axis + 2] *= borderScaleRatio;
            }
            const float combinedBorders = border[axis] + border[axis + 2];
            // Runs on the already scaled borders. Borders of 30 and 10 in a width of 20 are halved
            // to 15 and 5, so they meet exactly and keep their proportion.
            if (adjustedRect.get_size()[axis] < combinedBorders && combinedBorders != 0.0f)
            {
                const float borderScaleRatio = adjustedRect.get_size()[axis] / combinedBorders;
                border[axis] *= borderScaleRatio;
                border[axis + 2] *= borderScaleRatio;
            }
        }
        return border;
    }

    void Image::TrackSprite()
    {
        const mrt::Ref<Sprite> sprite = get_activeSprite();
        // A living sprite without a texture is the sign that its atlas has not arrived; an image
        // with no sprite at all has nothing to wait for.
        if (Alive(sprite) && !Alive(sprite->get_texture()))
        {
            TrackImage(mrt::Ref<Image>(this));
            m_Tracked = true;
        }
    }

    void Image::TrackImage(mrt::Ref<Image> image)
    {
        // The handler is static and serves the whole list, so one subscription is enough. A second
        // one would run the rebuild twice for each atlas.
        if (!s_Initialized)
        {
            U2D::SpriteAtlasManager::add_onAtlasRegistered(U2D::SpriteAtlasManager::RegisteredHandler::Create(&Image::RebuildImage));
            s_Initialized = true;
        }
        get_trackedTexturelessImages()->Add(image);
    }

    void Image::UnTrackImage(mrt::Ref<Image> image) { get_trackedTexturelessImages()->Remove(image); }

    void Image::RebuildImage(mrt::Ref<U2D::SpriteAtlas> spriteAtlas)
    {
        const mrt::Ref<mrt::List<mrt::Ref<Image>>> tracked = get_trackedTexturelessImages();
        // Walks backwards because RemoveAt shifts the later elements down; a forward walk would
        // skip the image after each removed one.
        for (int32_t i = tracked->Count() - 1; i >= 0; --i)
        {
            const mrt::Ref<Image> image = (*tracked)[i];
            // Images this atlas cannot serve stay listed for a later one.
            if (spriteAtlas->CanBindTo(image->get_activeSprite()))
            {
                image->SetAllDirty();
                tracked->RemoveAt(i);
            }
        }
    }

    void Image::OnEnable()
    {
        MaskableGraphic::OnEnable();
        // OnDisable takes the image off the waiting list, so an image that still lacks its texture
        // must join again here.
        TrackSprite();
    }

    void Image::OnDisable()
    {
        MaskableGraphic::OnDisable();
        // The flag spares images that never waited a search through the list. It stays set after
        // RebuildImage has dropped the image, and then the removal simply finds nothing.
        if (m_Tracked)
            UnTrackImage(mrt::Ref<Image>(this));
    }

    void Image::ResetForTests() { get_trackedTexturelessImages()->Clear(); }

    void Image::Bind(mrt::ClassBuilder<Image>& c)
    {
        c.Implements<ISerializationCallbackReceiver>().Implements<ILayoutElement>().Implements<ICanvasRaycastFilter>();
        // The former name lets data stored under m_Frame still load into the sprite, so it must
        // stay with the field.
        c.Field("m_Sprite", &Image::m_Sprite)
            .Private()
            .Attr<SerializeField>()
            .Attr<Serialization::FormerlySerializedAsAttribute>(mrt::Str("m_Frame"));
        // Bound without the SerializeField that the stored settings carry, as are the alpha
        // threshold and the tracked flag below.
        c.Field("m_OverrideSprite", &Image::m_OverrideSprite).Private();
        c.Field("m_Type", &Image::m_Type).Private().Attr<SerializeField>();
        c.Field("m_PreserveAspect", &Image::m_PreserveAspect).Private().Attr<SerializeField>();
        c.Field("m_FillCenter", &Image::m_FillCenter).Private().Attr<SerializeField>();
        c.Field("m_FillMethod", &Image::m_FillMethod).Private().Attr<SerializeField>();
        c.Field("m_FillAmount", &Image::m_FillAmount).Private().Attr<SerializeField>();
        c.Field("m_FillClockwise", &Image::m_FillClockwise).Private().Attr<SerializeField>();
        c.Field("m_FillOrigin", &Image::m_FillOrigin).Private().Attr<SerializeField>();
        c.Field("m_AlphaHitTestMinimumThreshold", &Image::m_AlphaHitTestMinimumThreshold).Private();
        c.Field("m_Tracked", &Image::m_Tracked).Private();
        c.Field("m_UseSpriteMesh", &Image::m_UseSpriteMesh).Private().Attr<SerializeField>();

        c.Method("get_sprite", &Image::get_sprite);
        c.Method("set_sprite", &Image::set_sprite);
        c.Method("get_overrideSprite", &Image::get_overrideSprite);
        c.Method("set_overrideSprite", &Image::set_overrideSprite);
        c.Method("get_type", &Image::get_type);
        c.Method("set_type", &Image::set_type);
        c.Method("get_fillAmount", &Image::get_fillAmount);
        c.Method("set_fillAmount", &Image::set_fillAmount);
        c.Method("OnBeforeSerialize", &Image::OnBeforeSerialize);
        c.Method("OnAfterDeserialize", &Image::OnAfterDeserialize);
    }

    void RegisterImageClasses(mrt::Assembly& uiAssembly)
    {
        constexpr const char* kNamespace = "VezozEngine.UI";
        uiAssembly.Register<Image>(kNamespace, "Image");
        // Nested types are registered under the outer class's name and a slash. The enumerators
        // are listed by hand, so a new one needs its own entry here.
        uiAssembly.Register<Image::Type>(kNamespace, "Image/Type")
            .Value("Simple", Image::Type::Simple)
            .Value("Sliced", Image::Type::Sliced)
            .Value("Tiled", Image::Type::Tiled)
            .Value("Filled", Image::Type::Filled);
        uiAssembly.Register<Image::FillMethod>(kNamespace, "Image/FillMethod")
            .Value("Horizontal", Image::FillMethod::Horizontal)
            .Value("Vertical", Image::FillMethod::Vertical)
            .Value("Radial90", Image::FillMethod::Radial90)
            .Value("Radial180", Image::FillMethod::Radial180)
            .Value("Radial360", Image::FillMethod::Radial360);
        uiAssembly.Register<RawImage>(kNamespace, "RawImage");
    }
}
