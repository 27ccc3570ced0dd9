#pragma once

// The base of everything the UI draws. A graphic keeps a colour, an optional
// material and a raycast-target flag; it tracks whether its vertices and its
// material are dirty and queues itself in the canvas update registry when
// either becomes so; in the render stage it fills the one shared vertex
// helper, lets the mesh modifiers beside it rewrite the geometry and hands
// mesh, material and texture to its canvas renderer. Main thread only.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Graphics/Material.h"
#include "managed/engine/Graphics/Mesh.h"
#include "managed/engine/Graphics/Texture.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/TextRendering/TextRendering.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Core/CanvasUpdateRegistry.h"
#include "managed/ui/Core/IMeshModifier.h"
#include "managed/ui/Core/VertexHelper.h"
#include "managed/ui/EventSystems/UIBehaviour.h"
#include "managed/ui/Utility/Tweens.h"

namespace VezozEngine::UI
{
    // Components that replace the material a graphic draws with.
    class IMaterialModifier
    {
    public:
        virtual ~IMaterialModifier() = default;
        virtual mrt::Ref<Material> GetModifiedMaterial(const mrt::Ref<Material>& baseMaterial) = 0;
    };

    // The material after every material modifier of the component's object,
    // in component order (disabled ones too: each tests its own state).
    mrt::Ref<Material> ApplyMaterialModifiers(const mrt::Ref<Component>& component, mrt::Ref<Material> material);

    class Graphic : public UIBehaviour, public ICanvasElement
    {
        MRT_CLASS(Graphic, UIBehaviour)
    public:
        using DirtyCallback = mrt::Action<>;

        Graphic();

        // Shared by every graphic.
        static mrt::Ref<Material> get_defaultGraphicMaterial();
        static mrt::Ref<Mesh> get_workerMesh();
        static VertexHelper& SharedVertexHelper();

        bool get_useLegacyMeshGeneration() const { return m_UseLegacyMeshGeneration; }
        void set_useLegacyMeshGeneration(bool value) { m_UseLegacyMeshGeneration = value; }
        int32_t get_depth();
        mrt::Ref<RectTransform> get_rectTransform();
        mrt::Ref<Canvas> get_canvas();
        mrt::Ref<CanvasRenderer> get_canvasRenderer();

        void RegisterDirtyLayoutCallback(const mrt::Ref<DirtyCallback>& action);
        void UnregisterDirtyLayoutCallback(const mrt::Ref<DirtyCallback>& action);
        void RegisterDirtyVerticesCallback(const mrt::Ref<DirtyCallback>& action);
        void UnregisterDirtyVerticesCallback(const mrt::Ref<DirtyCallback>& action);
        void RegisterDirtyMaterialCallback(const mrt::Ref<DirtyCallback>& action);
        void UnregisterDirtyMaterialCallback(const mrt::Ref<DirtyCallback>& action);

        Rect GetPixelAdjustedRect();
        Vector2 PixelAdjustPoint(Vector2 point);

        // ICanvasElement: the component's transform and destroyed state.
        mrt::Ref<Transform> get_transform() override { return Component::get_transform(); }
        bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }
        mrt::Ref<mrt::String> ToString() const override;

        // Overridable operations, in the order subclasses rely on.
        virtual Color get_color();
        virtual void set_color(Color value);
        virtual bool get_raycastTarget();
        virtual void set_raycastTarget(bool value);
        virtual void SetAllDirty();
        virtual void SetLayoutDirty();
        virtual void SetVerticesDirty();
        virtual void SetMaterialDirty();
        virtual mrt::Ref<Material> get_defaultMaterial();
        virtual mrt::Ref<Material> get_material();
        virtual void set_material(const mrt::Ref<Material>& value);
        virtual mrt::Ref<Material> get_materialForRendering();
        virtual mrt::Ref<Texture> get_mainTexture();
        virtual void OnCullingChanged();
        void Rebuild(CanvasUpdate update) override;
        void LayoutComplete() override;
        void GraphicUpdateComplete() override;
        virtual void UpdateMaterial();
        virtual void UpdateGeometry();
        // Obsolete: "Use OnPopulateMesh instead."
        virtual void OnFillVertices(const mrt::Ref<mrt::List<UIVertex>>& vbo);
        // Obsolete: "Use OnPopulateMesh(VertexHelper vh) instead."
        virtual void OnPopulateMesh(const mrt::Ref<Mesh>& m);
        // Fills the helper completely; it is not cleared for the override.
        virtual void OnPopulateMesh(VertexHelper& vh);
        virtual void SetNativeSize();
        virtual bool Raycast(Vector2 sp, const mrt::Ref<Camera>& eventCamera);
        virtual void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha);
        virtual void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB);
        virtual void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);

        // Engine messages.
        void OnEnable() override;
        void OnDisable() override;
        // References are counted here, not traced: a graphic that is gone lets
        // go of its listeners, so a listener it holds cannot keep both alive.
        void OnDestroy() override;
        void OnRectTransformDimensionsChange() override;
        void OnBeforeTransformParentChanged() override;
        void OnTransformParentChanged() override;
        void OnDidApplyAnimationProperties() override;
        void OnCanvasHierarchyChanged() override;

        bool verticesDirty() const { return m_VertsDirty; }
        bool materialDirty() const { return m_MaterialDirty; }

        // Drops the shared material, texture, mesh and helper contents.
        // Never called by the player.
        static void ResetStaticsForTests();

        static void Bind(mrt::ClassBuilder<Graphic>& c);

    protected:
        void CacheCanvas();
        void DoMeshGeneration();
        void DoLegacyMeshGeneration();

        mrt::Ref<Material> m_Material;
        Color m_Color{1.0f, 1.0f, 1.0f, 1.0f};
        bool m_RaycastTarget = true;
        mrt::Ref<RectTransform> m_RectTransform;
        mrt::Ref<CanvasRenderer> m_CanvasRenderer;
        mrt::Ref<Canvas> m_Canvas;
        bool m_VertsDirty = false;
        bool m_MaterialDirty = false;
        mrt::Ref<DirtyCallback> m_OnDirtyLayoutCallback;
        mrt::Ref<DirtyCallback> m_OnDirtyVertsCallback;
        mrt::Ref<DirtyCallback> m_OnDirtyMaterialCallback;
        TweenRunner<ColorTween> m_ColorTweenRunner;

    private:
        void SetRendererColor(Color color);

        bool m_UseLegacyMeshGeneration = true;
    };
}
