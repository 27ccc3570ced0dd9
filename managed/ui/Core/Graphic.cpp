/*
 * Turns property and hierarchy changes into deferred rebuilds of a visible element's mesh and
 * material. A setter or message marks the vertices or the material dirty and queues the graphic,
 * and the canvas update registry later calls Rebuild, which fills the canvas renderer. Geometry
 * passes through a vertex helper and a mesh that all graphics share, so their contents hold only
 * until the next graphic is built. Enabling, disabling and reparenting keep the cached canvas and
 * the graphic's entry in the graphic registry in step. Raycasts and colour fades work apart from
 * the rebuild path.
 */
#include "managed/ui/Core/Graphic.h"

#include "managed/engine/Graphics/Texture2D.h"
#include "managed/engine/Debug.h"
#include "managed/engine/Scripting/AttributeHelperEngine.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/ui/Core/GraphicRegistry.h"
#include "managed/ui/Layout/LayoutRebuilder.h"
#include "managed/ui/Utility/ObjectPool.h"
#include "managed/ui/Utility/SetPropertyUtility.h"

namespace VezozEngine::UI
{
    namespace
    {
        // Shared by every graphic, one after another on the main thread.
        struct SharedState
        {
            mrt::Ref<Material> defaultUI;
            // Set by the first OnEnable of any graphic and null before that. It is the texture
            // that get_mainTexture returns here.
            mrt::Ref<Texture2D> whiteTexture;
            // Refilled by each graphic in turn. SetMesh has to follow the filling at once, before
            // another graphic overwrites it.
            mrt::Ref<Mesh> mesh;
            mrt::Ref<VertexHelper> vertexHelper;
        };
        SharedState& Shared()
        {
            // Allocated once and not deleted, so the references in it are not released by a static
            // destructor at exit.
            static SharedState* s_State = new SharedState();
            return *s_State;
        }

        // Hidden, not saved anywhere, not editable, kept when unused assets unload.
        constexpr int32_t kWorkerMeshHideFlags = 61;

        mrt::Ref<ICanvasElement> AsElement(Graphic* graphic) { return mrt::Ref<ICanvasElement>(graphic); }

        void InvokeIfAny(const mrt::Ref<Graphic::DirtyCallback>& callbacks)
        {
            if (callbacks)
                callbacks->Invoke();
        }
    }

    // The tween runner receives its owning component here, before any cross-fade can start a tween
    // on it.
    Graphic::Graphic() { m_ColorTweenRunner.Init(mrt::Ref<MonoBehaviour>(mrt::RefTo(this))); }

    mrt::Ref<Material> Graphic::get_defaultGraphicMaterial()
    {
        SharedState& shared = Shared();
        // Tests for a live object and not just for null, because the engine can destroy the
        // material while this reference still points to it. The same holds for the worker mesh and
        // the white texture.
        if (!Alive(shared.defaultUI))
            shared.defaultUI = Canvas::GetDefaultCanvasMaterial();
        return shared.defaultUI;
    }

    mrt::Ref<Mesh> Graphic::get_workerMesh()
    {
        SharedState& shared = Shared();
        if (!Alive(shared.mesh))
        {
            shared.mesh = Mesh::New();
            shared.mesh->set_name(mrt::Str("UI Shared Mesh"));
            shared.mesh->set_hideFlags(static_cast<HideFlags>(kWorkerMeshHideFlags));
        }
        return shared.mesh;
    }

    VertexHelper& Graphic::SharedVertexHelper()
    {
        SharedState& shared = Shared();
        if (shared.vertexHelper == nullptr)
            shared.vertexHelper = mrt::New<VertexHelper>();
        return *shared.vertexHelper;
    }

    void Graphic::ResetStaticsForTests()
    {
        SharedState& shared = Shared();
        shared.defaultUI = nullptr;
        shared.whiteTexture = nullptr;
        shared.mesh = nullptr;
        // The helper is emptied but kept, while the engine objects are let go and fetched or
        // created again on demand.
        if (shared.vertexHelper != nullptr)
            shared.vertexHelper->Clear();
    }

    // Properties ----------------------------------------------------------------

    Color Graphic::get_color() { return m_Color; }

    void Graphic::set_color(Color value)
    {
        // The colour is written into the vertices by OnPopulateMesh, so a change needs new
        // geometry but no new material. When SetColor reports no change, nothing is queued.
        if (SetPropertyUtility::SetColor(m_Color, value))
            SetVerticesDirty();
    }

    bool Graphic::get_raycastTarget() { return m_RaycastTarget; }

    // The flag plays no part in geometry, material or layout, so nothing is marked dirty.
    void Graphic::set_raycastTarget(bool value) { m_RaycastTarget = value; }

    int32_t Graphic::get_depth() { return get_canvasRenderer()->get_absoluteDepth(); }

    mrt::Ref<RectTransform> Graphic::get_rectTransform()
    {
        // A plain reference test: a destroyed component stays cached.
        if (m_RectTransform == nullptr)
            m_RectTransform = GetComponent<RectTransform>();
        return m_RectTransform;
    }

    mrt::Ref<CanvasRenderer> Graphic::get_canvasRenderer()
    {
        if (m_CanvasRenderer == nullptr)
            m_CanvasRenderer = GetComponent<CanvasRenderer>();
        return m_CanvasRenderer;
    }

    mrt::Ref<Canvas> Graphic::get_canvas()
    {
        // While no canvas is found the field stays null, and each call searches the hierarchy
        // again.
        if (!Alive(m_Canvas))
            CacheCanvas();
        return m_Canvas;
    }

    mrt::Ref<Material> Graphic::get_defaultMaterial() { return get_defaultGraphicMaterial(); }

    // A destroyed material counts as none, so the graphic falls back to the default instead of
    // drawing with a dead reference.
    mrt::Ref<Material> Graphic::get_material() { return Alive(m_Material) ? m_Material : get_defaultMaterial(); }

    void Graphic::set_material(const mrt::Ref<Material>& value)
    {
        // Assigning the same material again returns early and costs no rebuild.
        if (SameObject(m_Material, value))
            return;
        m_Material = value;
        SetMaterialDirty();
    }

    // Passes the material through the modifiers on the component's object, each receiving the
    // result of the one before. With modifiers A and B the result is B(A(material)), and with none
    // the material comes back unchanged.
    mrt::Ref<Material> ApplyMaterialModifiers(const mrt::Ref<Component>& component, mrt::Ref<Material> material)
    {
        using ComponentList = mrt::List<mrt::Ref<Component>>;
        // The list is borrowed from a pool and has to be returned on each way out, which is why
        // the catch block releases it before rethrowing.
        const mrt::Ref<ComponentList> components = ListPool<mrt::Ref<Component>>::Get();
        component->GetComponents(mrt::TypeOf<IMaterialModifier>::Get()->GetTypeObject(), components);
        try
        {
            for (int32_t i = 0; i < components->Count(); ++i)
            {
                auto* modifier = dynamic_cast<IMaterialModifier*>((*components)[i].Get());
                // The components were requested by this interface, so a failed cast means the two
                // type systems disagree. Throwing inside the try block still returns the list to
                // the pool.
                if (modifier == nullptr)
                    mrt::ThrowInvalidCast((*components)[i].Get(), typeid(IMaterialModifier));
                material = modifier->GetModifiedMaterial(material);
            }
        }
        catch (...)
        {
            ListPool<mrt::Ref<Component>>::Release(components);
            throw;
        }
        ListPool<mrt::Ref<Component>>::Release(components);
        return material;
    }

    mrt::Ref<Material> Graphic::get_materialForRendering() { return ApplyMaterialModifiers(mrt::RefTo(this), get_material()); }

    mrt::Ref<Texture> Graphic::get_mainTexture() { return Shared().whiteTexture; }

    // Dirtying ------------------------------------------------------------------

    void Graphic::SetAllDirty()
    {
        // Each of the three tests IsActive itself, so on an inactive graphic this does nothing.
        // The changes are not lost, since OnEnable marks everything dirty again.
        SetLayoutDirty();
        SetVerticesDirty();
        SetMaterialDirty();
    }

    void Graphic::SetLayoutDirty()
    {
        if (!IsActive())
            return;
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
        InvokeIfAny(m_OnDirtyLayoutCallback);
    }

    void Graphic::SetVerticesDirty()
    {
        if (!IsActive())
            return;
        // The flag tells Rebuild what to redo, and the queue entry makes sure that Rebuild is
        // called. Setting one without the other would lose the change or queue a rebuild that does
        // nothing.
        m_VertsDirty = true;
        CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(AsElement(this));
        InvokeIfAny(m_OnDirtyVertsCallback);
    }

    void Graphic::SetMaterialDirty()
    {
        if (!IsActive())
            return;
        // Kept apart from the vertex flag, so that a material change alone does not regenerate the
        // mesh.
        m_MaterialDirty = true;
        CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(AsElement(this));
        InvokeIfAny(m_OnDirtyMaterialCallback);
    }

    void Graphic::RegisterDirtyLayoutCallback(const mrt::Ref<DirtyCallback>& action)
    {
        // Combine does not alter the existing delegate but returns the joined one, so the result
        // must be stored. Remove works the same way, and removing the last callback leaves null,
        // which InvokeIfAny accepts.
        m_OnDirtyLayoutCallback = DirtyCallback::Combine(m_OnDirtyLayoutCallback, action);
    }
    void Graphic::UnregisterDirtyLayoutCallback(const mrt::Ref<DirtyCallback>& action)
    {
        m_OnDirtyLayoutCallback = DirtyCallback::Remove(m_OnDirtyLayoutCallback, action);
    }
    void Graphic::RegisterDirtyVerticesCallback(const mrt::Ref<DirtyCallback>& action)
    {
        m_OnDirtyVertsCallback = DirtyCallback::Combine(m_OnDirtyVertsCallback, action);
    }
    void Graphic::UnregisterDirtyVerticesCallback(const mrt::Ref<DirtyCallback>& action)
    {
        m_OnDirtyVertsCallback = DirtyCallback::Remove(m_OnDirtyVertsCallback, action);
    }
    void Graphic::RegisterDirtyMaterialCallback(const mrt::Ref<DirtyCallback>& action)
    {
        m_OnDirtyMaterialCallback = DirtyCallback::Combine(m_OnDirtyMaterialCallback, action);
    }
    void Graphic::UnregisterDirtyMaterialCallback(const mrt::Ref<DirtyCallback>& action)
    {
        m_OnDirtyMaterialCallback = DirtyCallback::Remove(m_OnDirtyMaterialCallback, action);
    }

    // Rebuild -------------------------------------------------------------------

    void Graphic::OnCullingChanged()
    {
        // A rebuild that ran while the graphic was culled returned early and left its flags set.
        // Once visible again, the graphic has to be queued anew, but only if such work is
        // outstanding.
        if (!get_canvasRenderer()->get_cull() && (m_VertsDirty || m_MaterialDirty))
            CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(AsElement(this));
    }

    void Graphic::Rebuild(CanvasUpdate update)
    {
        // A culled graphic keeps its flags until it is drawn again.
        if (get_canvasRenderer()->get_cull())
            return;
        // The work is done in a single stage of the graphic pass. Calls for the other stages,
        // LatePreRender among them, return here.
        if (update != CanvasUpdate::PreRender)
            return;
        if (m_VertsDirty)
        {
            UpdateGeometry();
            // Cleared only after UpdateGeometry has returned, so an exception leaves the vertices
            // marked for a later rebuild. The material flag below follows the same rule.
            m_VertsDirty = false;
        }
        if (m_MaterialDirty)
        {
            UpdateMaterial();
            m_MaterialDirty = false;
        }
    }

    void Graphic::LayoutComplete() {}

    void Graphic::GraphicUpdateComplete() {}

    void Graphic::UpdateMaterial()
    {
        // Rebuild clears the material flag even when this returns early. That is harmless for a
        // graphic enabled later, because OnEnable sets the flag again.
        if (!IsActive())
            return;
        const mrt::Ref<CanvasRenderer> renderer = get_canvasRenderer();
        // The slot count comes first, so that slot 0 exists when the material is put into it.
        renderer->set_materialCount(1);
        renderer->SetMaterial(get_materialForRendering(), 0);
        renderer->SetTexture(get_mainTexture());
    }

    void Graphic::UpdateGeometry()
    {
        // The legacy path hands modifiers a Mesh, the other one a VertexHelper. The flag therefore
        // also decides which ModifyMesh overload is called.
        if (m_UseLegacyMeshGeneration)
            DoLegacyMeshGeneration();
        else
            DoMeshGeneration();
    }

    namespace
    {
        using ComponentList = mrt::List<mrt::Ref<Component>>;

        // Every mesh modifier of the object, enabled or not, in component order.
        template <class F> void ForEachMeshModifier(Graphic& graphic, F modify)
        {
            // Borrowed from the pool and released on both the normal and the throwing path, as
            // modifiers can throw.
            const mrt::Ref<ComponentList> components = ListPool<mrt::Ref<Component>>::Get();
            try
            {
                graphic.GetComponents(mrt::TypeOf<IMeshModifier>::Get()->GetTypeObject(), components);
                for (int32_t i = 0; i < components->Count(); ++i)
                {
                    auto* modifier = dynamic_cast<IMeshModifier*>((*components)[i].Get());
                    if (modifier == nullptr)
                        mrt::ThrowInvalidCast((*components)[i].Get(), typeid(IMeshModifier));
                    modify(*modifier);
                }
            }
            catch (...)
            {
                ListPool<mrt::Ref<Component>>::Release(components);
                throw;
            }
            ListPool<mrt::Ref<Component>>::Release(components);
        }

        bool DrawableRect(const mrt::Ref<RectTransform>& rect)
        {
            if (!Alive(rect))
                return false;
            const Rect r = rect->get_rect();
            // Zero width or height still passes and only negative sizes fail. A stretched
            // rectangle with insets of 60 on both sides of a parent 100 wide has width -20 and is
            // not populated.
            return r.get_width() >= 0.0f && r.get_height() >= 0.0f;
        }
    }

    // Collects the geometry in the shared helper, lets the modifiers change it, then hands it to
    // the renderer directly or by way of the worker mesh.
    void Graphic::DoMeshGeneration()
    {
        VertexHelper& vh = SharedVertexHelper();
        // When there is nothing to populate, the helper must still be cleared, or it would carry
        // the vertices of the graphic built before. The modifiers run in both cases and may find
        // it empty.
        if (DrawableRect(get_rectTransform()))
            OnPopulateMesh(vh);
        else
            vh.Clear();
        ForEachMeshModifier(*this, [&](IMeshModifier& modifier) { modifier.ModifyMesh(vh); });
        // The renderer takes plain quads in its own vertex layout, leaving the
        // worker mesh as filling it would; the rest goes through the mesh.
        const mrt::Ref<Mesh> mesh = get_workerMesh();
        if (vh.FillCanvasRenderer(get_canvasRenderer(), mesh))
            return;
        vh.FillMesh(mesh);
        get_canvasRenderer()->SetMesh(mesh);
    }

    // Works on the worker mesh throughout: populate or clear it, let the modifiers change it as a
    // Mesh, then give it to the renderer.
    void Graphic::DoLegacyMeshGeneration()
    {
        const mrt::Ref<Mesh> mesh = get_workerMesh();
        if (DrawableRect(get_rectTransform()))
            OnPopulateMesh(mesh);
        else
            mesh->Clear();
        ForEachMeshModifier(*this, [&](IMeshModifier& modifier) { modifier.ModifyMesh(mesh); });
        get_canvasRenderer()->SetMesh(mesh);
    }

    void Graphic::OnFillVertices(const mrt::Ref<mrt::List<UIVertex>>&) {}

    // Adapts the helper version to a mesh, so a graphic that only fills a VertexHelper also works
    // on the legacy path.
    void Graphic::OnPopulateMesh(const mrt::Ref<Mesh>& m)
    {
        VertexHelper& vh = SharedVertexHelper();
        OnPopulateMesh(vh);
        vh.FillMesh(m);
    }

    void Graphic::OnPopulateMesh(VertexHelper& vh)
    {
        const Rect r = GetPixelAdjustedRect();
        // A rectangle with x -50, y -20, width 100 and height 40 gives left -50, bottom -20, right
        // 50 and top 20.
        const float left = r.get_x(), bottom = r.get_y(), right = r.get_x() + r.get_width(), top = r.get_y() + r.get_height();
        const Color32 color32(get_color());
        // The helper is shared and still holds the previous graphic's vertices, and the indices 0
        // to 3 used below count from an empty helper.
        vh.Clear();
        vh.AddVert(Vector3(left, bottom, 0.0f), color32, Vector2(0.0f, 0.0f));
        vh.AddVert(Vector3(left, top, 0.0f), color32, Vector2(0.0f, 1.0f));
        vh.AddVert(Vector3(right, top, 0.0f), color32, Vector2(1.0f, 1.0f));
        vh.AddVert(Vector3(right, bottom, 0.0f), color32, Vector2(1.0f, 0.0f));
        // Vertices run from the bottom left through top left and top right to the bottom right.
        // The two triangles share the diagonal from 0 to 2 and wind the same way.
        vh.AddTriangle(0, 1, 2);
        vh.AddTriangle(2, 3, 0);
    }

    void Graphic::SetNativeSize() {}

    // Pixel adjustment ----------------------------------------------------------

    namespace
    {
        bool AdjustsPixels(const mrt::Ref<Canvas>& canvas)
        {
            // Alive has to come first, since the other terms dereference the canvas. World-space
            // canvases are left out because their units do not correspond to screen pixels.
            return Alive(canvas) && canvas->get_renderMode() != RenderMode::WorldSpace && canvas->get_scaleFactor() != 0.0f &&
                   canvas->get_pixelPerfect();
        }
    }

    Rect Graphic::GetPixelAdjustedRect()
    {
        const mrt::Ref<Canvas> c = get_canvas();
        // Without pixel adjustment, which includes having no canvas at all, the plain local
        // rectangle is used.
        if (!AdjustsPixels(c))
            return get_rectTransform()->get_rect();
        return RectTransformUtility::PixelAdjustRect(get_rectTransform(), c);
    }

    Vector2 Graphic::PixelAdjustPoint(Vector2 point)
    {
        const mrt::Ref<Canvas> c = get_canvas();
        if (!AdjustsPixels(c))
            return point;
        return RectTransformUtility::PixelAdjustPoint(point, get_transform(), c);
    }

    // Raycast -------------------------------------------------------------------

    bool Graphic::Raycast(Vector2 sp, const mrt::Ref<Camera>& eventCamera)
    {
        // A graphic that is not active and enabled cannot be hit. Otherwise the walk below goes
        // from this object up through its parents, and the point counts as a hit unless some
        // filter on the way refuses it.
        if (!get_isActiveAndEnabled())
            return false;
        const mrt::Ref<ComponentList> components = ListPool<mrt::Ref<Component>>::Get();
        bool ignoreParentGroups = false;
        bool continueTraversal = true;
        bool valid = true;
        try
        {
            mrt::Ref<Transform> t = get_transform();
            while (t != nullptr && valid)
            {
                // The same pooled list is refilled for each level of the hierarchy, so its entries
                // are good for the current transform only.
                t->GetComponents<Component>(components);
                for (int32_t i = 0; i < components->Count() && valid; ++i)
                {
                    Component* component = (*components)[i].Get();
                    // A canvas that overrides sorting ends the climb, but the remaining components
                    // of its own object are still asked.
                    if (auto* canvas = dynamic_cast<Canvas*>(component); canvas != nullptr && canvas->get_overrideSorting())
                        continueTraversal = false;
                    auto* filter = dynamic_cast<ICanvasRaycastFilter*>(component);
                    if (filter == nullptr)
                        continue;
                    bool raycastValid = true;
                    if (auto* group = dynamic_cast<CanvasGroup*>(component))
                    {
                        // A group that ignores its parents is still asked itself, and groups met
                        // after it are skipped. With groups A, B and C from the inside out and the
                        // flag set on B, A and B are asked and C is not. Filters that are not
                        // groups are unaffected.
                        if (!ignoreParentGroups)
                        {
                            ignoreParentGroups = group->get_ignoreParentGroups();
                            raycastValid = filter->IsRaycastLocationValid(sp, eventCamera);
                        }
                    }
                    else
                    {
                        raycastValid = filter->IsRaycastLocationValid(sp, eventCamera);
                    }
                    // The first refusal ends both loops, so filters further up are not called.
                    valid = raycastValid;
                }
                // Becomes null above the root or once a sorting canvas was met, and either ends
                // the loop.
                t = continueTraversal ? t->get_parent() : nullptr;
            }
        }
        catch (...)
        {
            ListPool<mrt::Ref<Component>>::Release(components);
            throw;
        }
        ListPool<mrt::Ref<Component>>::Release(components);
        return valid;
    }

    // Cross-fades ---------------------------------------------------------------

    void Graphic::SetRendererColor(Color color) { get_canvasRenderer()->SetColor(color); }

    void Graphic::CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha)
    {
        CrossFadeColor(targetColor, duration, ignoreTimeScale, useAlpha, true);
    }

    void Graphic::CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB)
    {
        const mrt::Ref<CanvasRenderer> renderer = get_canvasRenderer();
        // With neither colour nor alpha to fade, or without a live renderer, a running tween is
        // left alone.
        if (!Alive(renderer) || (!useRGB && !useAlpha))
            return;
        const Color current = renderer->GetColor();
        // The channels are compared exactly and all four count, whichever of them the fade would
        // change.
        if (current.r == targetColor.r && current.g == targetColor.g && current.b == targetColor.b && current.a == targetColor.a)
        {
            // The renderer already shows the target, but a tween still running would move it away
            // again.
            m_ColorTweenRunner.StopTween();
            return;
        }
        // Both switches on give All, useRGB alone gives RGB, and the remaining case is Alpha,
        // since both off has already returned.
        const ColorTweenMode mode = (useRGB && useAlpha) ? ColorTweenMode::All : (useRGB ? ColorTweenMode::RGB : ColorTweenMode::Alpha);
        ColorTween colorTween;
        colorTween.set_duration(duration);
        colorTween.set_startColor(renderer->GetColor());
        colorTween.set_targetColor(targetColor);
        // The tween writes to the renderer's colour and leaves m_Color alone, so a fade neither
        // changes the serialized colour nor triggers a mesh rebuild.
        colorTween.AddOnChangedCallback(mrt::Action<Color>::Create(mrt::RefTo(this), &Graphic::SetRendererColor));
        colorTween.set_ignoreTimeScale(ignoreTimeScale);
        colorTween.set_tweenMode(mode);
        m_ColorTweenRunner.StartTween(colorTween);
    }

    void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale)
    {
        // The black is only a filler: with useRGB false the tween runs in Alpha mode and changes
        // alpha alone.
        CrossFadeColor(Color(0.0f, 0.0f, 0.0f, alpha), duration, ignoreTimeScale, true, false);
    }

    // Canvas membership and messages --------------------------------------------

    void Graphic::CacheCanvas()
    {
        const mrt::Ref<mrt::List<mrt::Ref<Canvas>>> list = ListPool<mrt::Ref<Canvas>>::Get();
        // Passing false skips inactive objects. The list starts at this object and goes outwards,
        // so the first usable entry is the nearest canvas.
        get_gameObject()->GetComponentsInParent(false, list);
        if (list->Count() == 0)
        {
            m_Canvas = nullptr;
        }
        else
        {
            // None active and enabled: the previous canvas stays.
            for (int32_t i = 0; i < list->Count(); ++i)
            {
                if ((*list)[i]->get_isActiveAndEnabled())
                {
                    m_Canvas = (*list)[i];
                    break;
                }
            }
        }
        ListPool<mrt::Ref<Canvas>>::Release(list);
    }

    void Graphic::OnEnable()
    {
        UIBehaviour::OnEnable();
        // The canvas is looked up afresh before registration, because the hierarchy may have
        // changed while the graphic was disabled.
        CacheCanvas();
        GraphicRegistry::RegisterGraphicForCanvas(get_canvas(), mrt::RefTo(this));
        SharedState& shared = Shared();
        if (!Alive(shared.whiteTexture))
            shared.whiteTexture = Texture2D::get_whiteTexture();
        // Changes made while inactive were dropped by the setters, so layout, vertices and
        // material are all marked here.
        SetAllDirty();
    }

    void Graphic::OnDisable()
    {
        // Unregistering needs the canvas under which the graphic was registered, so it comes
        // before anything that could change the cache.
        GraphicRegistry::UnregisterGraphicForCanvas(get_canvas(), mrt::RefTo(this));
        // Takes the graphic out of the rebuild queues, so that the registry does not call Rebuild
        // on a disabled element.
        CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(AsElement(this));
        // The renderer keeps its last mesh until it is cleared, so the graphic would otherwise
        // stay on screen. During destruction the renderer may already be gone, hence the test.
        if (const mrt::Ref<CanvasRenderer> renderer = get_canvasRenderer(); Alive(renderer))
            renderer->Clear();
        // Calls the rebuilder directly because SetLayoutDirty returns early on an inactive
        // graphic, and the surrounding layout still has to close the gap.
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
        UIBehaviour::OnDisable();
    }

    void Graphic::OnDestroy()
    {
        // Lets go of the subscribers, which the callbacks would otherwise keep referenced for as
        // long as this object is.
        m_OnDirtyLayoutCallback = nullptr;
        m_OnDirtyVertsCallback = nullptr;
        m_OnDirtyMaterialCallback = nullptr;
        UIBehaviour::OnDestroy();
    }

    void Graphic::OnRectTransformDimensionsChange()
    {
        if (!get_gameObject()->get_activeInHierarchy())
            return;
        // Layout itself changed the size: only the geometry follows.
        if (CanvasUpdateRegistry::IsRebuildingLayout())
        {
            SetVerticesDirty();
        }
        else
        {
            SetVerticesDirty();
            SetLayoutDirty();
        }
    }

    void Graphic::OnBeforeTransformParentChanged()
    {
        // Runs before the move, while the cached canvas is still the old one, so the graphic is
        // taken off the right list. OnTransformParentChanged registers it again.
        GraphicRegistry::UnregisterGraphicForCanvas(get_canvas(), mrt::RefTo(this));
        // Marks the layout while the graphic is still under its old parent, which has to adjust to
        // losing it.
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    }

    void Graphic::OnTransformParentChanged()
    {
        UIBehaviour::OnTransformParentChanged();
        // Must be reset before CacheCanvas, which keeps the previous canvas when it finds only
        // disabled ones. An inactive graphic stops after this and registers in OnEnable.
        m_Canvas = nullptr;
        if (!IsActive())
            return;
        CacheCanvas();
        GraphicRegistry::RegisterGraphicForCanvas(get_canvas(), mrt::RefTo(this));
        SetAllDirty();
    }

    // Animation writes the serialized fields without going through the setters, so it is unknown
    // what changed and everything is marked.
    void Graphic::OnDidApplyAnimationProperties() { SetAllDirty(); }

    void Graphic::OnCanvasHierarchyChanged()
    {
        // The old canvas is remembered because the field is reset next, and the graphic has to be
        // unregistered from the old one. If it is inactive, the field stays null and no new
        // registration follows.
        const mrt::Ref<Canvas> currentCanvas = m_Canvas;
        m_Canvas = nullptr;
        if (IsActive())
            CacheCanvas();
        // An unchanged canvas needs no work, so the registry is touched only when the graphic
        // really belongs to another one.
        if (!SameObject(currentCanvas, m_Canvas))
        {
            GraphicRegistry::UnregisterGraphicForCanvas(currentCanvas, mrt::RefTo(this));
            if (IsActive())
                GraphicRegistry::RegisterGraphicForCanvas(get_canvas(), mrt::RefTo(this));
        }
    }

    mrt::Ref<mrt::String> Graphic::ToString() const { return UIBehaviour::ToString(); }

    // Describes the class to the scripting runtime: its interface, its attributes, the serialized
    // fields and the methods that can be found by name. The strings are what lookups and saved
    // data use, so changing one breaks them even though the C++ code still builds.
    void Graphic::Bind(mrt::ClassBuilder<Graphic>& c)
    {
        c.Implements<ICanvasElement>();
        c.Attr<DisallowMultipleComponent>();
        // Requiring the renderer and the rect transform on the same object is what lets the cached
        // getters rely on GetComponent to find them.
        c.Attr<RequiredComponentsAttribute>(mrt::TypeOf<CanvasRenderer>::Get()->GetTypeObject());
        c.Attr<RequiredComponentsAttribute>(mrt::TypeOf<RectTransform>::Get()->GetTypeObject());
        // Data saved under the older name m_Mat is still loaded into this field, so the attribute
        // has to stay while such data exists.
        c.Field("m_Material", &Graphic::m_Material)
            .Protected()
            .Attr<SerializeField>()
            .Attr<Serialization::FormerlySerializedAsAttribute>(mrt::Str("m_Mat"));
        c.Field("m_Color", &Graphic::m_Color).Private().Attr<SerializeField>();
        c.Field("m_RaycastTarget", &Graphic::m_RaycastTarget).Private().Attr<SerializeField>();
        c.Method("get_color", &Graphic::get_color);
        c.Method("set_color", &Graphic::set_color);
        c.Method("get_raycastTarget", &Graphic::get_raycastTarget);
        c.Method("set_raycastTarget", &Graphic::set_raycastTarget);
        c.Method("SetAllDirty", &Graphic::SetAllDirty);
        c.Method("SetLayoutDirty", &Graphic::SetLayoutDirty);
        c.Method("SetVerticesDirty", &Graphic::SetVerticesDirty);
        c.Method("SetMaterialDirty", &Graphic::SetMaterialDirty);
        c.Method("get_defaultMaterial", &Graphic::get_defaultMaterial);
        c.Method("get_material", &Graphic::get_material);
        c.Method("set_material", &Graphic::set_material);
        c.Method("get_materialForRendering", &Graphic::get_materialForRendering);
        c.Method("get_mainTexture", &Graphic::get_mainTexture);
        c.Method("OnCullingChanged", &Graphic::OnCullingChanged);
        c.Method("UpdateMaterial", &Graphic::UpdateMaterial);
        c.Method("UpdateGeometry", &Graphic::UpdateGeometry);
        // The second argument turns use of the method into a compile error for scripts, while the
        // Mesh version of OnPopulateMesh below only gives a warning.
        c.Method("OnFillVertices", &Graphic::OnFillVertices).Attr<mrt::ObsoleteAttribute>("Use OnPopulateMesh instead.", true);
        // OnPopulateMesh is overloaded, so the cast selects the Mesh version for this entry and
        // its obsolete mark.
        c.Method("OnPopulateMesh", static_cast<void (Graphic::*)(const mrt::Ref<Mesh>&)>(&Graphic::OnPopulateMesh))
            .Attr<mrt::ObsoleteAttribute>("Use OnPopulateMesh(VertexHelper vh) instead.");
        c.Method("SetNativeSize", &Graphic::SetNativeSize);
        c.Method("CrossFadeAlpha", &Graphic::CrossFadeAlpha);
        c.Method("get_depth", &Graphic::get_depth);
        c.Method("get_canvas", &Graphic::get_canvas);
        c.Method("get_rectTransform", &Graphic::get_rectTransform);
        c.Method("get_canvasRenderer", &Graphic::get_canvasRenderer);
    }
}
