#pragma once

// VezozEngine.UI.Image: the sprite-drawing graphic. It shows its active
// sprite (else the material's texture, else the white texture) as a plain
// quad, the sprite's own mesh, a nine-patch, a tiling or a partial fill; it
// reports its sizes to layout, answers the alpha hit test and waits for the
// atlas of a sprite that has no texture yet. The meshes are in ImageMesh.cpp.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Graphics/Material.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Graphics/Texture.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/CoreModulePeers.h"
// Complete for the maskable base's rect-mask reference.
#include "managed/ui/Core/Culling/RectMask2D.h"
#include "managed/ui/Core/MaskableGraphic.h"
#include "managed/ui/Core/VertexHelper.h"
#include "managed/ui/Layout/ILayoutElement.h"

namespace VezozEngine::UI
{
    class Image : public MaskableGraphic, public ISerializationCallbackReceiver, public ILayoutElement, public ICanvasRaycastFilter
    {
        MRT_CLASS(Image, MaskableGraphic)
    public:
        enum class Type : int32_t
        {
            Simple = 0,
            Sliced = 1,
            Tiled = 2,
            Filled = 3,
        };
        enum class FillMethod : int32_t
        {
            Horizontal = 0,
            Vertical = 1,
            Radial90 = 2,
            Radial180 = 3,
            Radial360 = 4,
        };

        Image();

        mrt::Ref<Sprite> get_sprite() { return m_Sprite; }
        void set_sprite(mrt::Ref<Sprite> value);
        // The override while one is set, else the sprite.
        mrt::Ref<Sprite> get_overrideSprite() { return get_activeSprite(); }
        void set_overrideSprite(mrt::Ref<Sprite> value);
        mrt::Ref<Sprite> get_activeSprite();
        Type get_type() { return m_Type; }
        void set_type(Type value);
        bool get_preserveAspect() { return m_PreserveAspect; }
        void set_preserveAspect(bool value);
        bool get_fillCenter() { return m_FillCenter; }
        void set_fillCenter(bool value);
        FillMethod get_fillMethod() { return m_FillMethod; }
        // A new method starts again from origin 0.
        void set_fillMethod(FillMethod value);
        float get_fillAmount() { return m_FillAmount; }
        // Clamped to 0..1.
        void set_fillAmount(float value);
        bool get_fillClockwise() { return m_FillClockwise; }
        void set_fillClockwise(bool value);
        int32_t get_fillOrigin() { return m_FillOrigin; }
        // Not range-checked: the radial fills reduce it into 0..3 themselves.
        void set_fillOrigin(int32_t value);
        float get_alphaHitTestMinimumThreshold() { return m_AlphaHitTestMinimumThreshold; }
        void set_alphaHitTestMinimumThreshold(float value) { m_AlphaHitTestMinimumThreshold = value; }
        [[deprecated("eventAlphaThreshold has been deprecated. Use eventMinimumAlphaThreshold instead (VezozUpgradable) -> "
                     "alphaHitTestMinimumThreshold")]] float
        get_eventAlphaThreshold()
        {
            return 1.0f - m_AlphaHitTestMinimumThreshold;
        }
        [[deprecated("eventAlphaThreshold has been deprecated. Use eventMinimumAlphaThreshold instead (VezozUpgradable) -> "
                     "alphaHitTestMinimumThreshold")]] void
        set_eventAlphaThreshold(float value)
        {
            m_AlphaHitTestMinimumThreshold = 1.0f - value;
        }
        bool get_useSpriteMesh() { return m_UseSpriteMesh; }
        void set_useSpriteMesh(bool value);

        // The ETC1 variant of the default UI material, fetched while missing.
        static mrt::Ref<Material> get_defaultETC1GraphicMaterial();
        mrt::Ref<Texture> get_mainTexture() override;
        bool get_hasBorder();
        // Sprite pixels per canvas unit.
        float get_pixelsPerUnit();
        mrt::Ref<Material> get_material() override;
        void set_material(const mrt::Ref<Material>& value) override;

        void SetNativeSize() override;
        void UpdateMaterial() override;

        void OnBeforeSerialize() override {}
        // Stored fill origins and amounts outside their ranges are corrected.
        void OnAfterDeserialize() override;

        void CalculateLayoutInputHorizontal() override {}
        void CalculateLayoutInputVertical() override {}
        float get_minWidth() override { return 0.0f; }
        float get_preferredWidth() override;
        float get_flexibleWidth() override { return -1.0f; }
        float get_minHeight() override { return 0.0f; }
        float get_preferredHeight() override;
        float get_flexibleHeight() override { return -1.0f; }
        int32_t get_layoutPriority() override { return 0; }

        bool IsRaycastLocationValid(Vector2 screenPoint, const mrt::Ref<Camera>& eventCamera) override;

        // Borders (left, bottom, right, top, canvas units) fitted to the
        // pixel-adjusted rectangle: scaled by its size over the plain one and
        // shrunk in proportion where they would overlap.
        Vector4 GetAdjustedBorders(Vector4 border, Rect adjustedRect);
        // A point of the rectangle (origin at its lower-left corner) to the
        // matching point in the sprite's pixel rectangle.
        Vector2 MapCoordinate(Vector2 local, Rect rect);

        // The images waiting for their sprite's atlas, oldest first.
        static mrt::Ref<mrt::List<mrt::Ref<Image>>> get_trackedTexturelessImages();
        // Empties the waiting list; the atlas subscription stays for the
        // process.
        static void ResetForTests();

        static void Bind(mrt::ClassBuilder<Image>& c);

        void OnEnable() override;
        void OnDisable() override;
        using MaskableGraphic::OnPopulateMesh;
        void OnPopulateMesh(VertexHelper& toFill) override;

    private:
        void TrackSprite();
        static void TrackImage(mrt::Ref<Image> image);
        static void UnTrackImage(mrt::Ref<Image> image);
        static void RebuildImage(mrt::Ref<U2D::SpriteAtlas> spriteAtlas);

        // ImageMesh.cpp
        Vector4 GetDrawingDimensions(bool shouldPreserveAspect);
        void PreserveSpriteAspectRatio(Rect& rect, Vector2 spriteSize);
        void GenerateSimpleSprite(VertexHelper& vh, bool lPreserveAspect);
        void GenerateSprite(VertexHelper& vh, bool lPreserveAspect);
        void GenerateSlicedSprite(VertexHelper& toFill);
        void GenerateTiledSprite(VertexHelper& toFill);
        void GenerateFilledSprite(VertexHelper& toFill, bool preserveAspect);

    public:
        static void AddQuad(VertexHelper& vertexHelper, const Vector3 quadPositions[4], Color32 color,
                            const Vector3 quadUVs[4]);
        static void AddQuad(VertexHelper& vertexHelper, Vector2 posMin, Vector2 posMax, Color32 color, Vector2 uvMin,
                            Vector2 uvMax);
        // Cuts the quad to the wedge of the given fill around one corner;
        // false when nothing of it is drawn.
        static bool RadialCut(Vector3 xy[4], Vector3 uv[4], float fill, bool invert, int32_t corner);
        static void RadialCut(Vector3 xy[4], float cos, float sin, bool invert, int32_t corner);

    private:
        mrt::Ref<Sprite> m_Sprite;
        mrt::Ref<Sprite> m_OverrideSprite;
        Type m_Type = Type::Simple;
        bool m_PreserveAspect = false;
        bool m_FillCenter = true;
        FillMethod m_FillMethod = FillMethod::Radial360;
        float m_FillAmount = 1.0f;
        bool m_FillClockwise = true;
        int32_t m_FillOrigin = 0;
        float m_AlphaHitTestMinimumThreshold = 0.0f;
        bool m_Tracked = false;
        bool m_UseSpriteMesh = false;

        static mrt::Ref<Material> s_ETC1DefaultUI;
        // Scratch of the mesh generation: main thread only, not re-entrant.
        static Vector2 s_VertScratch[4];
        static Vector2 s_UVScratch[4];
        static Vector3 s_Xy[4];
        static Vector3 s_Uv[4];
        static mrt::Ref<mrt::List<mrt::Ref<Image>>> m_TrackedTexturelessImages;
        static bool s_Initialized;
    };

    // The engine's atlas registration tells the waiting images.
    void RegisterImageClasses(mrt::Assembly& uiAssembly);
}
