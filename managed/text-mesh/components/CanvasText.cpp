/*
 * Ties the text component to the canvas rebuild cycle and to the engine's messages. Changes set
 * dirty flags and queue the component; the registry later calls Rebuild, which sizes the rectangle
 * before layout and regenerates mesh and material before rendering. Awake creates what the
 * component needs and sets componentReady, without which RegenerateIfDirty does nothing. OnEnable
 * registers the graphic and marks everything dirty, and OnDisable takes it out again. Sub-mesh
 * parts sit in an array from entry 1 upwards without gaps, and loops over them depend on that.
 */
#include "managed/text-mesh/components/CanvasText.h"

#include <limits>

#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/engine/Object.h"
#include "managed/engine/Scripting/AttributeHelperEngine.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/engine/UI/CanvasUpdates.h"
#include "managed/text-mesh/assets/MaterialRegistry.h"
#include "managed/text-mesh/assets/StyleSheet.h"
#include "managed/text-mesh/components/SubMeshParts.h"
#include "managed/text-mesh/core/TextRecords.h"
#include "managed/ui/Core/CanvasUpdateRegistry.h"
#include "managed/ui/Core/GraphicRegistry.h"
#include "managed/ui/Layout/LayoutRebuilder.h"

namespace VezozEngine::TextMesh
{
    namespace
    {
        constexpr int32_t kHiddenNotSaved = 61;

        // The engine's object test, which treats a destroyed object like a null one.
        template <class T> bool IsLive(const mrt::Ref<T>& object) { return Object::op_Implicit(object); }

        void InvokeIfSet(const mrt::Ref<UI::Graphic::DirtyCallback>& callback)
        {
            if (callback)
                callback->Invoke();
        }

        bool IsEmpty(const mrt::Ref<mrt::String>& s) { return !s || s->Length() == 0; }
    }

    // Eight entries hold up to seven parts, since entry 0 is not used for one;
    // CollectSubMeshObjects enlarges the array when more are found.
    MTX_CanvasText::MTX_CanvasText() : subMeshObjects(SubPartArray::New(8)), rectCorners(mrt::Array<Vector3>::New(4)) {}

    MTX_CanvasText::~MTX_CanvasText() = default;

    mrt::Ref<UI::ICanvasElement> MTX_CanvasText::AsElement() { return mrt::Ref<UI::ICanvasElement>(static_cast<UI::ICanvasElement*>(this)); }

    // ---- accessors ----

    mrt::Ref<CanvasRenderer> MTX_CanvasText::get_CanvasRenderer()
    {
        // Looks the renderer up again if it was destroyed but, unlike Awake, does not add one, so
        // the result may be null.
        if (!IsLive(canvasRenderer))
            canvasRenderer = GetComponent<CanvasRenderer>();
        return canvasRenderer;
    }

    void MTX_CanvasText::set_AutoFitRect(bool value)
    {
        if (componentProperty == value)
            return;
        componentProperty = value;
        if (value)
        {
            // Registered directly because SetLayoutDirty only marks the RectTransform; without
            // this the component itself would not be queued for the Prelayout stage that applies
            // the size. Switching the property off leaves the rectangle as it is.
            UI::CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(AsElement());
            SetLayoutDirty();
        }
    }

    // ---- the rebuild cycle ----

    void MTX_CanvasText::SetVerticesDirty()
    {
        // componentDirtyB means already queued. It is cleared by the PreRender stage and by
        // OnEnable, and until then repeated calls cost nothing and do not invoke the callback
        // again.
        if (componentDirtyB || IsDestroyed() || !IsActive() || UI::CanvasUpdateRegistry::IsRebuildingGraphics())
            return;
        componentDirtyB = true;
        UI::CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(AsElement());
        InvokeIfSet(m_OnDirtyVertsCallback);
    }

    void MTX_CanvasText::SetLayoutDirty()
    {
        // Set ahead of the guards so that an inactive or already queued component still measures
        // its preferred size anew.
        preferredWidthDirty = true;
        preferredHeightDirty = true;
        if (componentDirtyC || IsDestroyed() || !IsActive())
            return;
        componentDirtyC = true;
        UI::LayoutRebuilder::MarkLayoutForRebuild(get_RectTransform());
        // componentDirtyC only guards against marking twice; componentDirtyA is the flag that lets
        // RegenerateIfDirty go on to a new layout.
        componentDirtyA = true;
        InvokeIfSet(m_OnDirtyLayoutCallback);
    }

    void MTX_CanvasText::SetMaterialDirty()
    {
        // No queued-once guard: the registry's queue keeps an element once.
        if (IsDestroyed() || !IsActive() || UI::CanvasUpdateRegistry::IsRebuildingGraphics())
            return;
        componentFlag = true;
        UI::CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(AsElement());
        InvokeIfSet(m_OnDirtyMaterialCallback);
    }

    void MTX_CanvasText::SetAllDirty()
    {
        // Each call has its own guards, so one request that is already queued does not hold back
        // the others.
        SetLayoutDirty();
        SetVerticesDirty();
        SetMaterialDirty();
    }

    void MTX_CanvasText::Rebuild(UI::CanvasUpdate stage)
    {
        if (IsDestroyed())
            return;
        if (stage == UI::CanvasUpdate::Prelayout)
        {
            if (componentProperty)
            {
                // Measured without a limit in either direction, so the rectangle's present size
                // does not constrain the size it is given.
                const float unbounded = std::numeric_limits<float>::infinity();
                get_RectTransform()->set_sizeDelta(MeasurePreferredSize(unbounded, unbounded));
            }
        }
        else if (stage == UI::CanvasUpdate::PreRender)
        {
            // The two queue flags are cleared only after the regeneration, so while they are set a
            // request raised during it does not queue the component again.
            RegenerateIfDirty();
            componentDirtyB = false;
            componentDirtyC = false;
            // Handled apart from the mesh, so a pure material change is applied even when
            // RegenerateIfDirty had nothing to do.
            if (componentFlag)
            {
                UpdateMaterial();
                componentFlag = false;
            }
        }
    }

    void MTX_CanvasText::RegenerateIfDirty()
    {
        // Stays false when Awake found no usable font.
        if (!componentReady)
            return;
        if (!ignoreActiveState && !IsActive())
            return;
        if (!IsLive(canvas))
            canvas = get_canvas();
        // Returning here leaves the dirty flags set, so the text is still regenerated by a later
        // call once there is a canvas.
        if (!IsLive(canvas))
            return;
        layoutPassCount = 0;
        if (!propertiesDirty && !componentDirtyA)
            return;
        RegenerateLayout();
    }

    // Regenerates at once instead of waiting for the queue, but the tests in RegenerateIfDirty
    // still apply: an unready component or one without a canvas draws nothing new.
    void MTX_CanvasText::RebuildNow()
    {
        propertiesDirty = true;
        RegenerateIfDirty();
    }

    void MTX_CanvasText::ForceRegenerateEvenInactive()
    {
        // Lifts only the active test; the component must still be ready and have a canvas.
        ignoreActiveState = true;
        RebuildNow();
    }

    // Lays out another string using the component's own buffers and settings. The result is the
    // component's own layoutInfo, not a copy, so read it before the next regeneration.
    mrt::Ref<TextLayoutInfo> MTX_CanvasText::ComputeTextInfo(const mrt::Ref<mrt::String>& value)
    {
        CopyInputToCharBuffer(value, codePoints);
        PrepareCharacterArrays(codePoints);
        meshUpdateMode = 0;
        // The upload mode comes back however the generator leaves.
        struct Restore
        {
            int32_t& mode;
            // Writes the fixed value 255, not whatever mode was set before the call.
            ~Restore() { mode = 255; }
        } restore{meshUpdateMode};
        // The margins have to be current before the mesh is built against them.
        UpdateMarginRect();
        if (!IsLive(canvas))
            canvas = get_canvas();
        BuildMesh();
        // The code points hold the other string now; the next regeneration
        // parses the component's own text again.
        inputDirty = true;
        return layoutInfo;
    }

    // Returns the first canvas among the object and its parents that is active and enabled, or
    // null if there is none.
    mrt::Ref<Canvas> MTX_CanvasText::FindActiveCanvas()
    {
        const mrt::Ref<mrt::List<mrt::Ref<Canvas>>> canvases = MTX_PooledLists<mrt::Ref<Canvas>>::Get();
        get_gameObject()->GetComponentsInParent<Canvas>(false, canvases);
        mrt::Ref<Canvas> found;
        for (int32_t i = 0; i < canvases->Count(); ++i)
            if ((*canvases)[i]->get_isActiveAndEnabled())
            {
                // Kept in a local, with a break rather than a return, so that the pooled list is
                // always released after a match.
                found = (*canvases)[i];
                break;
            }
        MTX_PooledLists<mrt::Ref<Canvas>>::Release(canvases);
        return found;
    }

    // ---- engine messages ----

    void MTX_CanvasText::Awake()
    {
        canvas = get_canvas();
        flatProjection = true;

        cachedRectTransform = GetComponent<RectTransform>();
        // Components are added only when missing, so an object set up beforehand keeps its own.
        if (!IsLive(cachedRectTransform))
            cachedRectTransform = get_gameObject()->AddComponent<RectTransform>();
        canvasRenderer = GetComponent<CanvasRenderer>();
        if (!IsLive(canvasRenderer))
            canvasRenderer = get_gameObject()->AddComponent<CanvasRenderer>();

        if (!IsLive(mesh))
        {
            mesh = Mesh::New();
            mesh->set_hideFlags(static_cast<HideFlags>(kHiddenNotSaved));
        }

        ApplyDefaultSettings();
        PrepareFontAsset();
        // The result is dropped; the call is made so that the style sheet is found and indexed
        // before text is parsed.
        MTX_StyleSheetData::EnsureLoaded();

        if (!codePoints)
            codePoints = mrt::Array<int32_t>::New(initialBufferSize);
        activeElement = mrt::New<MTX_GlyphRecord>();
        firstAllocation = true;
        if (!layoutInfo)
            layoutInfo = mrt::New<TextLayoutInfo>(mrt::RefTo<MTX_TextBase>(this));

        // The font preparation has warned, naming the object, once.
        if (!IsLive(fontAsset))
            return;

        CollectSubMeshObjects();

        propertiesDirty = true;
        sizeDirty = true;
        // Reached only with a live font. From here on RegenerateIfDirty does its work, and the
        // dirty flags set around this line make the first run a full one.
        componentReady = true;
        inputDirty = true;
    }

    void MTX_CanvasText::OnEnable()
    {
        eventsRegistered = true;
        // Unlike Awake, this searches the parents for an active canvas, and the graphic is
        // registered under the one found.
        canvas = FindActiveCanvas();
        SetSubMeshesActive(true);
        UI::GraphicRegistry::RegisterGraphicForCanvas(canvas, mrt::RefTo<UI::Graphic>(this));
        UpdateMarginRect();
        // Both must be cleared before SetAllDirty. If the component was disabled while queued,
        // OnDisable took it out of the queue but left these flags set, and the guards would then
        // refuse to queue it again.
        componentDirtyB = false;
        componentDirtyC = false;
        m_ShouldRecalculateStencil = true;
        inputDirty = true;
        SetAllDirty();
        RecalculateClipping();
    }

    void MTX_CanvasText::OnDisable()
    {
        // Each stencil use is released once: clearing the reference keeps OnDestroy from releasing
        // it a second time.
        if (m_MaskMaterial)
        {
            MTX_MaterialRegistry::ReleaseStencilUse(m_MaskMaterial);
            m_MaskMaterial = nullptr;
        }
        UI::GraphicRegistry::UnregisterGraphicForCanvas(canvas, mrt::RefTo<UI::Graphic>(this));
        // Removes a pending rebuild, so the registry does not call a disabled component.
        UI::CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(AsElement());
        // Empties the renderer, as otherwise the last mesh would stay on screen.
        if (IsLive(canvasRenderer))
            canvasRenderer->Clear();
        SetSubMeshesActive(false);
        // Marked directly because SetLayoutDirty ignores an inactive component, while the
        // surrounding layout still has to close the gap.
        UI::LayoutRebuilder::MarkLayoutForRebuild(get_RectTransform());
        RecalculateClipping();
    }

    void MTX_CanvasText::OnDestroy()
    {
        UI::GraphicRegistry::UnregisterGraphicForCanvas(canvas, mrt::RefTo<UI::Graphic>(this));
        // Awake created this mesh for the component, so it is destroyed together with it.
        if (IsLive(mesh))
            Object::DestroyImmediate(mesh);
        if (m_MaskMaterial)
        {
            MTX_MaterialRegistry::ReleaseStencilUse(m_MaskMaterial);
            m_MaskMaterial = nullptr;
        }
        eventsRegistered = false;
        // Let go of the listeners, as every graphic does.
        Graphic::OnDestroy();
    }

    void MTX_CanvasText::LateUpdate()
    {
        // The scale's refresh and an animated text's regeneration are for its
        // mesh: a run that lays out no canvas draws none. The rect's change
        // stays marked for the frame that draws again.
        if (CanvasUpdatesSkipped())
            return;
        const mrt::Ref<RectTransform> rect = get_RectTransform();
        if (rect->get_hasChanged())
        {
            const float scaleY = get_transform()->get_lossyScale().y;
            // Only the vertical scale is compared. While a regeneration is pending the refresh is
            // skipped and the remembered scale stays as it was.
            if (!propertiesDirty && scaleY != lastLossyScaleY && !IsEmpty(text))
            {
                RefreshSdfScale(scaleY);
                lastLossyScaleY = scaleY;
            }
            // The engine leaves this flag set until it is reset; without the reset the block would
            // run every frame.
            rect->set_hasChanged(false);
        }
        // Regenerates each drawn frame directly, without going through the rebuild queue.
        if (legacyAnimationPresent)
        {
            propertiesDirty = true;
            RegenerateIfDirty();
        }
    }

    void MTX_CanvasText::OnRectTransformDimensionsChange()
    {
        if (!get_gameObject()->get_activeInHierarchy())
            return;
        // The margins follow the new rectangle first, since the rebuild queued below uses them.
        UpdateMarginRect();
        SyncSubMeshPivots();
        SetVerticesDirty();
        // Needed besides the vertices call: this one sets componentDirtyA, without which
        // RegenerateIfDirty could find nothing to do and return.
        SetLayoutDirty();
    }

    void MTX_CanvasText::OnTransformParentChanged()
    {
        MaskableGraphic::OnTransformParentChanged();
        // A new parent may belong to a different canvas, so the reference is fetched again before
        // the margins are updated.
        canvas = get_canvas();
        UpdateMarginRect();
        propertiesDirty = true;
    }

    void MTX_CanvasText::OnCanvasHierarchyChanged()
    {
        MaskableGraphic::OnCanvasHierarchyChanged();
        canvas = get_canvas();
    }

    void MTX_CanvasText::OnDidApplyAnimationProperties()
    {
        // Animation writes to the fields without passing through setters, so nothing has marked
        // the change yet.
        propertiesDirty = true;
        SetVerticesDirty();
        SetLayoutDirty();
    }

    // ---- sub-mesh objects ----

    void MTX_CanvasText::CollectSubMeshObjects()
    {
        // Parts on inactive children are not collected. The first child goes to entry 1, so ten
        // children need eleven entries and the array grows to 16.
        const mrt::Ref<mrt::Array<mrt::Ref<MTX_CanvasSubPart>>> found = get_gameObject()->GetComponentsInChildren<MTX_CanvasSubPart>(false);
        const int32_t count = found ? found->Length() : 0;
        // Entry 0 is the component's own mesh; more children than the
        // array holds grow it rather than being dropped.
        if (count + 1 > subMeshObjects->Length())
            detail::ResizeKeeping(subMeshObjects, detail::NextPowerOfTwo(count + 1));
        for (int32_t i = 0; i < count; ++i)
            (*subMeshObjects)[i + 1] = (*found)[i];
    }

    // Returns a reference, so an index past the end needs a lasting null to refer to. Negative
    // indexes are not checked.
    const mrt::Ref<MTX_CanvasSubPart>& MTX_CanvasText::SubMeshAt(int32_t index) const
    {
        static const mrt::Ref<MTX_CanvasSubPart> s_None;
        return index < subMeshObjects->Length() ? (*subMeshObjects)[index] : s_None;
    }

    void MTX_CanvasText::SetSubMeshesActive(bool active)
    {
        // Stops at the first empty entry, so a gap would cut off the parts behind it.
        for (int32_t i = 1; i < subMeshObjects->Length() && (*subMeshObjects)[i]; ++i)
        {
            const mrt::Ref<MTX_CanvasSubPart>& part = (*subMeshObjects)[i];
            // Assigned only on a difference, which avoids needless enable and disable messages.
            if (part->get_enabled() != active)
                part->set_enabled(active);
        }
    }

    void MTX_CanvasText::SyncSubMeshPivots()
    {
        // The dimensions message can arrive before Awake has created the layout info; there is
        // nothing to align then.
        if (!layoutInfo)
            return;
        for (int32_t i = 1; i < subMeshObjects->Length() && (*subMeshObjects)[i]; ++i)
            (*subMeshObjects)[i]->SyncPivot();
    }

    void MTX_CanvasText::CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha)
    {
        // Entry 0 of the materials is the component's own, so a text with three materials fades
        // parts 1 and 2. Before any layout the count is 0 and the loop does not run.
        const int32_t count = layoutInfo ? layoutInfo->numMaterials : 0;
        for (int32_t i = 1; i < count; ++i)
            if (const mrt::Ref<MTX_CanvasSubPart>& part = SubMeshAt(i))
                part->CrossFadeColor(targetColor, duration, ignoreTimeScale, useAlpha);
    }

    void MTX_CanvasText::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale)
    {
        // Counts from layoutInfo rather than the array, so parts left over from a text with more
        // materials are not faded.
        const int32_t count = layoutInfo ? layoutInfo->numMaterials : 0;
        for (int32_t i = 1; i < count; ++i)
            if (const mrt::Ref<MTX_CanvasSubPart>& part = SubMeshAt(i))
                part->CrossFadeAlpha(alpha, duration, ignoreTimeScale);
    }

    // ---- registration ----

    void MTX_CanvasText::Bind(mrt::ClassBuilder<MTX_CanvasText>& c)
    {
        c.Attr<AddComponentMenu>("UI/MeshText - Text (UI)", 11);
        c.Attr<DisallowMultipleComponent>();
        // Awake adds the same two components when they are missing, so keep both places in step.
        c.Attr<RequiredComponentsAttribute>(mrt::TypeOf<RectTransform>::Get()->GetTypeObject());
        c.Attr<RequiredComponentsAttribute>(mrt::TypeOf<CanvasRenderer>::Get()->GetTypeObject());
        c.Field("subMeshObjects", &MTX_CanvasText::subMeshObjects).Private();
        c.Field("lastLossyScaleY", &MTX_CanvasText::lastLossyScaleY).Private();
        c.Field("rectCorners", &MTX_CanvasText::rectCorners).Private();
        c.Field("canvasRenderer", &MTX_CanvasText::canvasRenderer).Private();
        c.Field("canvas", &MTX_CanvasText::canvas).Private();
        c.Field("firstAllocation", &MTX_CanvasText::firstAllocation).Private();
        c.Field("initialBufferSize", &MTX_CanvasText::initialBufferSize).Private();
        c.Field("softMaskEnabled", &MTX_CanvasText::softMaskEnabled).Private();
        c.Field("baseMaterial", &MTX_CanvasText::baseMaterial).Private();
        c.Field("clipRectSet", &MTX_CanvasText::clipRectSet).Private();
        c.Field("stencilId", &MTX_CanvasText::stencilId).Private();
        c.Field("maskOffset", &MTX_CanvasText::maskOffset).Private();
        c.Field("environmentMatrix", &MTX_CanvasText::environmentMatrix).Private();
        c.Field("eventsRegistered", &MTX_CanvasText::eventsRegistered).Private();
        c.Field("layoutPassCount", &MTX_CanvasText::layoutPassCount).Private();
        c.Field("rememberedAlignment", &MTX_CanvasText::rememberedAlignment).Private();
        c.Method("LateUpdate", &MTX_CanvasText::LateUpdate).Attr<VezozEngine::CanvasFrameOnlyAttribute>();
    }

    void RegisterCanvasTextClasses(mrt::Assembly& textMesh)
    {
        // The layout interface is declared here so that the runtime's type information lists it
        // for this class.
        textMesh.Register<MTX_CanvasText>("VezozEngine.TextMesh", "MTX_CanvasText").Implements<UI::ILayoutElement>();
    }
}
