/*
 * Creates the child parts that draw a text's extra materials and keeps their material, padding and
 * mesh in step with the parent text. The material steps are templates shared by both variants,
 * which pass in their own way of showing the result: the mesh part writes to its renderer, the
 * canvas part goes through SetMaterialDirty. Vertices are never built here; a part that needs new
 * ones marks its text dirty. Fallback and stencil materials are counted uses in
 * MTX_MaterialRegistry, so every path that replaces or drops one has to release it exactly once.
 */
#include "managed/text-mesh/components/SubMeshParts.h"

#include "managed/engine/Debug.h"
#include "managed/engine/Scripting/AttributeHelperEngine.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/text-mesh/assets/MaterialRegistry.h"
#include "managed/text-mesh/assets/MeshInfo.h"
#include "managed/text-mesh/assets/ShaderProperties.h"
#include "managed/text-mesh/components/RebuildRegistry.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/ui/EventSystems/UIBehaviour.h"

namespace VezozEngine::TextMesh
{
    namespace
    {
        using P = MTX_ShaderProperties;

        // False when either material is missing or destroyed, so two nulls do not count as the
        // same and callers go on to do their work.
        bool SameId(const mrt::Ref<Material>& a, const mrt::Ref<Material>& b)
        {
            return UI::Alive(a) && UI::Alive(b) && a->GetInstanceID() == b->GetInstanceID();
        }

        // Wraps the material's name in the variant's prefix and the suffix: a material named Glow
        // gives "MeshText SubMesh [Glow]". Both CreateSubObject methods call this first, so a
        // reference without a material throws before an object has been created.
        mrt::Ref<mrt::String> PartName(const char* prefix, const MaterialReference& reference)
        {
            if (!reference.renderMaterial)
                mrt::ThrowNullReference();
            return mrt::Str(prefix) + reference.renderMaterial->get_name() + mrt::Str(MTX_SubPartNames::kSuffix);
        }

        // The material steps both variants share; Apply is the variant's
        // way of showing a new material.
        template <class Part> float PaddingOf(Part& part)
        {
            // The style flags live in the text, not in the part; once the text is gone, padding is
            // computed with both flags off.
            const mrt::Ref<MTX_TextBase> text = part.ownerText.Lock();
            const bool extra = text && text->padExtra;
            const bool bold = text && text->usesBold;
            return P::ComputePadding(part.sharedMaterial, extra, bold);
        }

        // Gives the part its own copy of a material. A copy is made unless the argument already is
        // the live instance, so asking twice through GetInstanceMaterial returns the same one:
        // after the first call sharedMaterial is the instance itself.
        template <class Part, class Apply> mrt::Ref<Material> InstanceFor(Part& part, const mrt::Ref<Material>& material, Apply apply)
        {
            // GetInstanceMaterial passes sharedMaterial by reference, so material may be the very
            // field assigned below. It has to be read before that assignment.
            if (!UI::Alive(part.instanceMaterial) || !SameId(part.instanceMaterial, material))
                part.instanceMaterial = Part::MakeInstanceMaterial(material);
            part.sharedMaterial = part.instanceMaterial;
            // Depends on the new sharedMaterial, and must be in place before the text rebuilds
            // with it.
            part.padding = part.ComputeMaterialPadding();
            part.MarkVerticesDirty();
            apply();
            return part.sharedMaterial;
        }

        template <class Part, class Apply> void TakeMaterial(Part& part, const mrt::Ref<Material>& material, Apply apply)
        {
            // Kept as the instance too, so a later InstanceFor with this material returns it
            // without copying.
            part.instanceMaterial = material;
            part.sharedMaterial = material;
            part.padding = part.ComputeMaterialPadding();
            part.MarkVerticesDirty();
            apply();
        }

        // Swaps the counted fallback material. Unlike the two steps above, it does not mark the
        // text's vertices dirty, although the padding is recomputed.
        template <class Part, class Apply> void TakeFallback(Part& part, const mrt::Ref<Material>& material, Apply apply)
        {
            // Setting the same fallback again must not retain it a second time, since the part
            // releases it once.
            if (Object::op_Equality(material, part.fallbackMaterial))
                return;
            if (UI::Alive(part.fallbackMaterial))
                MTX_MaterialRegistry::ReleaseFallbackUse(part.fallbackMaterial);
            part.fallbackMaterial = material;
            MTX_MaterialRegistry::RetainFallbackMaterial(material);
            part.sharedMaterial = material;
            part.padding = part.ComputeMaterialPadding();
            apply();
        }

        // Gives back the part's one use of its fallback. Clearing the field makes a second call
        // harmless to the count, which matters because OnDisable and OnDestroy both come here.
        template <class Part> void ReleaseFallback(Part& part)
        {
            if (!UI::Alive(part.fallbackMaterial))
                return;
            MTX_MaterialRegistry::ReleaseFallbackUse(part.fallbackMaterial);
            part.fallbackMaterial = nullptr;
        }

        void MarkOwnerDirty(const mrt::WeakRef<MTX_TextBase>& owner)
        {
            const mrt::Ref<MTX_TextBase> text = owner.Lock();
            if (!UI::Alive(text))
                return;
            // The full dirtying runs once while propertiesDirty stays set, so several parts
            // changing together do not repeat it. The vertex request below is made on every call.
            if (!text->propertiesDirty)
            {
                text->propertiesDirty = true;
                text->inputDirty = true;
                text->SetAllDirty();
            }
            text->SetVerticesDirty();
        }

        mrt::Ref<Mesh> NewPartMesh()
        {
            mrt::Ref<Mesh> mesh = Mesh::New();
            mesh->set_hideFlags(static_cast<HideFlags>(MTX_SubPartNames::kMeshHideFlags));
            return mesh;
        }

        template <class T> mrt::Ref<mrt::Type> TypeObject() { return mrt::TypeOf<T>::Get()->GetTypeObject(); }
    }

    // ---- the mesh variant ----

    mrt::Ref<MTX_MeshSubPart> MTX_MeshSubPart::CreateSubObject(const mrt::Ref<MTX_TextBase>& text, const MaterialReference& reference)
    {
        const mrt::Ref<mrt::String> name = PartName(MTX_SubPartNames::kMeshPrefix, reference);
        // The filter and renderer are created with the object because the part's OnEnable, which
        // can run inside AddComponent, already uses the filter.
        auto types = mrt::Array<mrt::Ref<mrt::Type>>::New(2);
        (*types)[0] = TypeObject<MeshFilter>();
        (*types)[1] = TypeObject<MeshRenderer>();
        const mrt::Ref<GameObject> go = GameObject::New(name, types);
        const mrt::Ref<MTX_MeshSubPart> part = go->AddComponent<MTX_MeshSubPart>();

        const mrt::Ref<Transform> transform = go->get_transform();
        // With false the child does not keep its world placement; the identity values below then
        // make the part's local space equal to the text's, so vertices laid out for the text fit
        // unchanged.
        transform->SetParent(text->get_transform(), false);
        transform->set_localPosition(Vector3(0.0f, 0.0f, 0.0f));
        transform->set_localRotation(Quaternion::get_identity());
        transform->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
        go->set_layer(text->get_gameObject()->get_layer());

        part->meshFilter = go->GetComponent<MeshFilter>();
        // Set before the padding is computed, which reads the bold and extra-padding flags through
        // this reference.
        part->ownerText = text;
        part->fontAsset = reference.fontAsset;
        part->spriteSet = reference.spriteSet;
        part->isAssetMaterial = reference.isAssetMaterial;
        part->sharedMaterial = reference.renderMaterial;
        part->padding = part->ComputeMaterialPadding();
        part->ApplyMaterial();

        // Sorting is copied once, at creation, and keeps the defaults when the text's object has
        // no renderer.
        if (const mrt::Ref<Renderer> textRenderer = text->GetComponent<Renderer>(); UI::Alive(textRenderer))
        {
            part->GetMeshRenderer()->set_sortingLayerID(textRenderer->get_sortingLayerID());
            part->GetMeshRenderer()->set_sortingOrder(textRenderer->get_sortingOrder());
        }
        return part;
    }

    mrt::Ref<Material> MTX_MeshSubPart::MakeInstanceMaterial(const mrt::Ref<Material>& source) { return MTX_TextBase::KeywordCopy(source); }

    // Padding is recomputed, but the text is not asked for new vertices; SetMaterial does both.
    void MTX_MeshSubPart::AssignSharedMaterial(const mrt::Ref<Material>& material)
    {
        sharedMaterial = material;
        padding = ComputeMaterialPadding();
        ApplyMaterial();
    }

    mrt::Ref<Material> MTX_MeshSubPart::InstanceMaterialFor(const mrt::Ref<Material>& material)
    {
        GetMeshRenderer();
        return InstanceFor(*this, material, [this] { ApplyMaterial(); });
    }

    void MTX_MeshSubPart::SetMaterial(const mrt::Ref<Material>& material)
    {
        // A null argument compares as ID 0. The part must already hold a shared material, as its
        // ID is read first.
        if (sharedMaterial->GetInstanceID() == (material ? material->GetInstanceID() : 0))
            return;
        TakeMaterial(*this, material, [this] { ApplyMaterial(); });
    }

    void MTX_MeshSubPart::SetFallbackMaterial(const mrt::Ref<Material>& material)
    {
        TakeFallback(*this, material, [this] { ApplyMaterial(); });
    }

    float MTX_MeshSubPart::ComputeMaterialPadding() { return PaddingOf(*this); }

    // Takes the flags from the caller instead of reading them from the text, and leaves the
    // vertices as they are.
    void MTX_MeshSubPart::UpdatePadding(bool extraPadding, bool bold) { padding = P::ComputePadding(sharedMaterial, extraPadding, bold); }

    void MTX_MeshSubPart::MarkVerticesDirty()
    {
        if (get_enabled())
            MarkOwnerDirty(ownerText);
    }

    mrt::Ref<Material> MTX_MeshSubPart::CurrentRendererMaterial() { return GetMeshRenderer()->get_sharedMaterial(); }

    const mrt::Ref<Mesh>& MTX_MeshSubPart::GetPartMesh()
    {
        // Also true after the mesh has been destroyed, so callers get a live mesh back, and the
        // filter is pointed at the replacement.
        if (!UI::Alive(partMesh))
        {
            partMesh = NewPartMesh();
            GetMeshFilter()->set_mesh(partMesh);
        }
        return partMesh;
    }

    const mrt::Ref<Renderer>& MTX_MeshSubPart::GetMeshRenderer() { return CachedComponent(*this, meshRenderer); }
    const mrt::Ref<MeshFilter>& MTX_MeshSubPart::GetMeshFilter() { return CachedComponent(*this, meshFilter); }

    // Goes through the shared material property because the renderer's plain material property
    // would make a copy of its own.
    void MTX_MeshSubPart::ApplyMaterial() { GetMeshRenderer()->set_sharedMaterial(sharedMaterial); }

    // Removes the whole child object, not just this component, after a delay of one second.
    void MTX_MeshSubPart::DestroyLater() { Object::Destroy(get_gameObject(), 1.0f); }

    void MTX_MeshSubPart::FitBox(const mrt::Ref<Mesh>& mesh, int32_t vertexCount, Vector3& centre, Vector3& size)
    {
        // The bounds start inverted, so the first vertex replaces both. Vertices (0, 0), (10, 4)
        // and (2, -2) give min (0, -2) and max (10, 4), hence centre (5, 1, 0) and size (10, 6,
        // 0.1).
        Vector2 min = MTX_TextMath::MaxExtent16;
        Vector2 max = MTX_TextMath::MinExtent16;
        const mrt::Ref<mrt::Array<Vector3>> vertices = mesh->get_vertices();
        // The mesh may hold fewer vertices than the caller counts; the smaller number is read.
        const int32_t n = vertices && vertexCount > vertices->Length() ? vertices->Length() : vertexCount;
        for (int32_t i = 0; i < n; ++i)
        {
            const Vector3& v = (*vertices)[i];
            min = Vector2(std::min(min.x, v.x), std::min(min.y, v.y));
            max = Vector2(std::max(max.x, v.x), std::max(max.y, v.y));
        }
        centre = Vector3((min.x + max.x) / 2.0f, (min.y + max.y) / 2.0f, 0.0f);
        size = Vector3(max.x - min.x, max.y - min.y, 0.1f);
    }

    void MTX_MeshSubPart::OnEnable()
    {
        registered = true;
        // OnDisable takes the mesh off the filter but keeps partMesh, so enabling puts the same
        // mesh back without a rebuild.
        GetMeshFilter()->set_sharedMesh(GetPartMesh());
        // Rectangle clipping off; written into the shared material itself.
        if (UI::Alive(sharedMaterial))
            sharedMaterial->SetVector(P::Id(P::kClipRect), Vector4(-32767.0f, -32767.0f, 32767.0f, 32767.0f));
    }

    void MTX_MeshSubPart::OnDisable()
    {
        // GetMeshFilter refreshes the cached field, which is why the next line can use meshFilter
        // directly.
        if (UI::Alive(GetMeshFilter()))
            meshFilter->set_sharedMesh(nullptr);
        ReleaseFallback(*this);
    }

    void MTX_MeshSubPart::OnDestroy()
    {
        // A mesh created from code is not destroyed along with its game object, so the part has to
        // do it.
        if (UI::Alive(partMesh))
            Object::DestroyImmediate(partMesh);
        ReleaseFallback(*this);
        registered = false;
    }

    void MTX_MeshSubPart::Bind(mrt::ClassBuilder<MTX_MeshSubPart>& c)
    {
        c.Attr<RequiredComponentsAttribute>(TypeObject<MeshFilter>(), TypeObject<MeshRenderer>());
        c.Method("OnEnable", &MTX_MeshSubPart::OnEnable);
        c.Method("OnDisable", &MTX_MeshSubPart::OnDisable);
        c.Method("OnDestroy", &MTX_MeshSubPart::OnDestroy);
    }

    // ---- the canvas variant ----

    mrt::Ref<MTX_CanvasSubPart> MTX_CanvasSubPart::CreateSubObject(const mrt::Ref<MTX_TextBase>& text, const MaterialReference& reference)
    {
        const mrt::Ref<mrt::String> name = PartName(MTX_SubPartNames::kCanvasPrefix, reference);
        const mrt::Ref<GameObject> go = GameObject::New(name);
        const mrt::Ref<RectTransform> rect = go->AddComponent<RectTransform>();
        rect->SetParent(text->get_transform(), false);
        go->set_layer(text->get_gameObject()->get_layer());
        // Anchors at the parent's corners with no size difference make the rectangle follow the
        // text's: a 200 by 50 text gives a 200 by 50 part, also after a resize.
        rect->set_anchorMin(Vector2(0.0f, 0.0f));
        rect->set_anchorMax(Vector2(1.0f, 1.0f));
        rect->set_sizeDelta(Vector2(0.0f, 0.0f));
        // Vertices are measured from the pivot. For a 200-wide text with pivot x 0.5 the left edge
        // is at -100; a part with pivot x 0 would draw it 100 units too far left.
        rect->set_pivot(text->get_rectTransform()->get_pivot());

        // Added before the part, whose OnEnable can run inside AddComponent and already pushes a
        // material to this renderer.
        go->AddComponent<CanvasRenderer>();
        const mrt::Ref<MTX_CanvasSubPart> part = go->AddComponent<MTX_CanvasSubPart>();
        part->canvasRenderer = part->get_canvasRenderer();
        part->ownerText = text;
        part->materialIndex = reference.referenceIndex;
        part->fontAsset = reference.fontAsset;
        part->spriteSet = reference.spriteSet;
        part->isAssetMaterial = reference.isAssetMaterial;
        part->sharedMaterial = reference.renderMaterial;
        part->m_Material = reference.renderMaterial;
        part->padding = part->ComputeMaterialPadding();
        // Has to follow the assignments above, since it applies sharedMaterial at once.
        part->SetMaterialDirty();
        return part;
    }

    mrt::Ref<Material> MTX_CanvasSubPart::MakeInstanceMaterial(const mrt::Ref<Material>& source) { return MTX_TextBase::KeywordCopy(source); }

    void MTX_CanvasSubPart::AssignSharedMaterial(const mrt::Ref<Material>& material)
    {
        // The UI base has its own material field, so both are set here to keep them equal.
        sharedMaterial = material;
        m_Material = material;
        padding = ComputeMaterialPadding();
        SetMaterialDirty();
    }

    mrt::Ref<Material> MTX_CanvasSubPart::InstanceMaterialFor(const mrt::Ref<Material>& material)
    {
        return InstanceFor(*this, material, [this] { SetMaterialDirty(); });
    }

    void MTX_CanvasSubPart::SetMaterial(const mrt::Ref<Material>& material)
    {
        // Two nulls are not the same to SameId, so passing null to a part without a material still
        // applies and marks the text dirty.
        if (sharedMaterial && SameId(sharedMaterial, material))
            return;
        TakeMaterial(*this, material, [this] { SetMaterialDirty(); });
    }

    void MTX_CanvasSubPart::SetFallbackMaterial(const mrt::Ref<Material>& material)
    {
        // TakeFallback calls this last, when sharedMaterial already holds the new fallback; for an
        // unchanged fallback it is not called.
        TakeFallback(*this, material, [this] {
            m_Material = sharedMaterial;
            SetMaterialDirty();
        });
    }

    float MTX_CanvasSubPart::ComputeMaterialPadding() { return PaddingOf(*this); }

    void MTX_CanvasSubPart::UpdatePadding(bool extraPadding, bool bold) { padding = P::ComputePadding(sharedMaterial, extraPadding, bold); }

    void MTX_CanvasSubPart::MarkVerticesDirty()
    {
        if (IsActive())
            MarkOwnerDirty(ownerText);
    }

    // Returns what the renderer draws with, which under a mask can be the stencil copy and not
    // sharedMaterial.
    mrt::Ref<Material> MTX_CanvasSubPart::CurrentRendererMaterial() { return get_canvasRenderer()->GetMaterial(0); }

    const mrt::Ref<Mesh>& MTX_CanvasSubPart::GetPartMesh()
    {
        if (!UI::Alive(partMesh))
            partMesh = NewPartMesh();
        return partMesh;
    }

    mrt::Ref<Texture> MTX_CanvasSubPart::get_mainTexture()
    {
        if (!sharedMaterial)
            return nullptr;
        return sharedMaterial->GetTexture(P::Id(P::kMainTexture));
    }

    mrt::Ref<Material> MTX_CanvasSubPart::get_materialForRendering()
    {
        // Starts from sharedMaterial, not m_Material, so the steps that change sharedMaterial
        // alone still show on screen.
        return MTX_MaterialRegistry::ApplyMaterialModifiers(mrt::RefTo<Component>(this), sharedMaterial);
    }

    // Swaps the base material for a stencil copy when the part lies under a mask. The mask value
    // is cached until m_ShouldRecalculateStencil is raised, and m_MaskMaterial stands for one
    // counted use in the registry.
    mrt::Ref<Material> MTX_CanvasSubPart::GetModifiedMaterial(const mrt::Ref<Material>& baseMaterial)
    {
        if (m_ShouldRecalculateStencil)
        {
            m_StencilValue = MTX_MaterialRegistry::ComputeStencilMask(get_gameObject());
            m_ShouldRecalculateStencil = false;
        }
        // Nothing to copy before the part has a material.
        if (m_StencilValue <= 0 || !baseMaterial)
            return baseMaterial;
        // Acquired before the held one is released: the same copy coming
        // back stays alive.
        const mrt::Ref<Material> stencil = MTX_MaterialRegistry::AcquireStencilMaterial(baseMaterial, m_StencilValue);
        if (m_MaskMaterial)
            MTX_MaterialRegistry::ReleaseStencilUse(m_MaskMaterial);
        m_MaskMaterial = stencil;
        return stencil;
    }

    void MTX_CanvasSubPart::SetMaterialDirty()
    {
        // Stays set after the immediate update, so a PreRender Rebuild applies the material once
        // more and then clears it.
        materialDirty = true;
        UpdateMaterial();
        if (m_OnDirtyMaterialCallback)
            m_OnDirtyMaterialCallback->Invoke();
    }

    void MTX_CanvasSubPart::UpdateGeometry() { Debug::Log(mrt::Str("A text sub-object's geometry comes from its parent text.")); }

    void MTX_CanvasSubPart::Rebuild(UI::CanvasUpdate update)
    {
        if (update != UI::CanvasUpdate::PreRender || !materialDirty)
            return;
        UpdateMaterial();
        materialDirty = false;
    }

    void MTX_CanvasSubPart::UpdateMaterial()
    {
        const mrt::Ref<CanvasRenderer> renderer = get_canvasRenderer();
        // Leaving here also skips get_materialForRendering, which can acquire a stencil copy.
        if (disabling || !UI::Alive(renderer))
            return;
        // The slot count comes first because a canvas renderer accepts a material only at an index
        // below its count.
        renderer->set_materialCount(1);
        renderer->SetMaterial(get_materialForRendering(), 0);
        renderer->SetTexture(get_mainTexture());
    }

    void MTX_CanvasSubPart::ApplyMaterialNow() { UpdateMaterial(); }

    void MTX_CanvasSubPart::SyncPivot()
    {
        const mrt::Ref<MTX_TextBase> text = ownerText.Lock();
        if (IsActive() && UI::Alive(text))
            get_rectTransform()->set_pivot(text->get_rectTransform()->get_pivot());
    }

    void MTX_CanvasSubPart::Cull(Rect clipRect, bool validRect)
    {
        const mrt::Ref<MTX_TextBase> text = ownerText.Lock();
        // Returning early leaves the renderer's culling state as it was. Without a live text the
        // ordinary clipping test applies.
        if (UI::Alive(text) && text->skipRectClipCull)
            return;
        MaskableGraphic::Cull(clipRect, validRect);
    }

    void MTX_CanvasSubPart::RecalculateMasking()
    {
        // Raised before the update, because SetMaterialDirty acts at once and would otherwise work
        // with the old mask value.
        m_ShouldRecalculateStencil = true;
        SetMaterialDirty();
    }

    void MTX_CanvasSubPart::OnEnable()
    {
        // The UI base's own enable step is not run: the parent text owns
        // the geometry and the rebuilds.
        registered = true;
        m_ShouldRecalculateStencil = true;
        RecalculateClipping();
        // Besides the mask value, this pushes the material again, so a part that gave up its
        // stencil copy in OnDisable can get a new one.
        RecalculateMasking();
    }

    void MTX_CanvasSubPart::OnDisable()
    {
        MTX_CanvasRebuildRegistry::DequeueElement(mrt::Ref<UI::ICanvasElement>(static_cast<UI::ICanvasElement*>(this)));
        // Cleared after the release so that OnDestroy, which usually follows, does not release the
        // same use twice.
        if (m_MaskMaterial)
        {
            MTX_MaterialRegistry::ReleaseStencilUse(m_MaskMaterial);
            m_MaskMaterial = nullptr;
        }
        ReleaseFallback(*this);
        // The base's disable step marks the material dirty and then forgets
        // its mask material: a material update inside it would acquire a
        // stencil copy that nothing ever releases.
        disabling = true;
        MaskableGraphic::OnDisable();
        disabling = false;
    }

    void MTX_CanvasSubPart::OnDestroy()
    {
        if (UI::Alive(partMesh))
            Object::DestroyImmediate(partMesh);
        // Covers a stencil copy acquired since the last OnDisable, or held without one.
        if (m_MaskMaterial)
            MTX_MaterialRegistry::ReleaseStencilUse(m_MaskMaterial);
        ReleaseFallback(*this);
        registered = false;
        RecalculateClipping();
        // Lets go of the graphic's listeners.
        MaskableGraphic::OnDestroy();
    }

    void MTX_CanvasSubPart::OnTransformParentChanged()
    {
        // An inactive part can skip this, since OnEnable does the same work. For an active one the
        // new ancestors may bring different masks and clipping.
        if (!IsActive())
            return;
        m_ShouldRecalculateStencil = true;
        RecalculateClipping();
        RecalculateMasking();
    }

    // Binds no methods, unlike the mesh variant: the lifecycle methods here are overrides of the
    // UI graphic's virtual ones.
    void MTX_CanvasSubPart::Bind(mrt::ClassBuilder<MTX_CanvasSubPart>& c) { (void)c; }

    void RegisterSubMeshPartClasses(mrt::Assembly& textMesh)
    {
        textMesh.Register<MTX_MeshSubPart>("VezozEngine.TextMesh", "MTX_MeshSubPart");
        textMesh.Register<MTX_CanvasSubPart>("VezozEngine.TextMesh", "MTX_CanvasSubPart");
    }
}
