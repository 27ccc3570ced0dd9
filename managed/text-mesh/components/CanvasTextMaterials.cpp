// The canvas text's materials: the shared and instance materials and their
// arrays, the per-text property writes, the padding, and the masking side:
// stencil copies under UI masks, the soft mask of its own rectangle and the
// culling opt-out.

#include <algorithm>

#include "managed/engine/Object.h"
#include "managed/text-mesh/assets/MaterialRegistry.h"
#include "managed/text-mesh/assets/ShaderProperties.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/text-mesh/components/CharacterPreparation.h"
#include "managed/text-mesh/components/SubMeshParts.h"

namespace VezozEngine::TextMesh
{
    namespace
    {
        using P = MTX_ShaderProperties;

        // Written by name: the text shaders declare no id for it.
        constexpr const char* kCullModeProperty = "_CullMode";
        // The environment map's entries of the property table.
        constexpr int32_t kEnvironmentMap = 28;
        constexpr int32_t kEnvironmentMatrix = 29;
        constexpr int32_t kEnvironmentRotation = 30;

        // A destroyed engine object counts as not live even while the reference to it is still
        // held, so a plain null test would not do here.
        template <class T> bool IsLive(const mrt::Ref<T>& object) { return Object::op_Implicit(object); }


        // Made when missing, else resized to exactly count entries.
        void SizeMaterialArray(mrt::Ref<mrt::Array<mrt::Ref<Material>>>& materials, int32_t count)
        {
            // An array of the right length is kept as it is, so repeated calls hand out the same
            // array object, not a fresh copy.
            if (materials && materials->Length() == count)
                return;
            detail::ResizeKeeping(materials, count);
        }
    }

    // ---- rendering material and hand-off ----

    mrt::Ref<Material> MTX_CanvasText::get_materialForRendering()
    {
        // Callers have to expect null here; CullingChanged tests the result before writing to it.
        if (!IsLive(sharedMaterial))
            return nullptr;
        return MTX_MaterialRegistry::ApplyMaterialModifiers(mrt::RefTo<Component>(this), sharedMaterial);
    }

    void MTX_CanvasText::UpdateMaterial()
    {
        if (!IsLive(sharedMaterial))
            return;
        const mrt::Ref<CanvasRenderer> renderer = get_CanvasRenderer();
        // The renderer needs a material slot before slot 0 can be filled.
        renderer->set_materialCount(1);
        renderer->SetMaterial(get_materialForRendering(), 0);
    }

    void MTX_CanvasText::PushToRenderer(const mrt::Ref<Material>& material, const mrt::Ref<Material>& textureSource)
    {
        // The material goes out exactly as given, without the modifier pass that UpdateMaterial
        // gets through get_materialForRendering.
        get_CanvasRenderer()->SetMaterial(material, MainTextureOf(textureSource));
    }

    // ---- instance and shared materials ----

    mrt::Ref<Material> MTX_CanvasText::GetInstanceMaterial(const mrt::Ref<Material>& material)
    {
        P::LoadPropertyIds();
        // The existing copy is reused only when the caller passes that very copy. Any other
        // material, even the one the copy was made from, yields a new copy: with an instance of id
        // -20, passing id 14 copies and passing -20 does not.
        if (!IsLive(instanceMaterial) || InstanceIdOf(instanceMaterial) != InstanceIdOf(material))
            instanceMaterial = CopyMaterialWithKeywords(material);
        // Must come before ComputePadding, which reads sharedMaterial.
        sharedMaterial = instanceMaterial;
        materialPadding = ComputePadding();
        // Makes the next GetModifiedMaterial work out the stencil depth again instead of using the
        // cached one.
        m_ShouldRecalculateStencil = true;
        SetVerticesDirty();
        SetMaterialDirty();
        return sharedMaterial;
    }

    void MTX_CanvasText::ApplySharedMaterial(const mrt::Ref<Material>& material)
    {
        sharedMaterial = material;
        materialPadding = ComputePadding();
        SetMaterialDirty();
    }

    // Before the first layout only the component's own material counts, so the material arrays
    // then have one entry.
    int32_t MTX_CanvasText::MaterialCount() const { return layoutInfo ? layoutInfo->numMaterials : 1; }

    mrt::Ref<mrt::Array<mrt::Ref<Material>>> MTX_CanvasText::GetSharedMaterialArray()
    {
        const int32_t count = MaterialCount();
        SizeMaterialArray(materialArray, count);
        if (count > 0)
            (*materialArray)[0] = sharedMaterial;
        // A slot whose sub-mesh object is missing is skipped and keeps what the array already held
        // there.
        for (int32_t i = 1; i < count; ++i)
            if (const mrt::Ref<MTX_CanvasSubPart>& part = SubMeshAt(i))
                (*materialArray)[i] = part->GetSharedMaterial();
        return materialArray;
    }

    mrt::Ref<mrt::Array<mrt::Ref<Material>>> MTX_CanvasText::GetInstanceMaterialArray(const mrt::Ref<mrt::Array<mrt::Ref<Material>>>& unused)
    {
        (void)unused;
        const int32_t count = MaterialCount();
        SizeMaterialArray(instanceMaterialArray, count);
        if (count > 0)
            (*instanceMaterialArray)[0] = get_Material();
        for (int32_t i = 1; i < count; ++i)
            if (const mrt::Ref<MTX_CanvasSubPart>& part = SubMeshAt(i))
                (*instanceMaterialArray)[i] = part->get_material();
        // From here both fields refer to one array, so an entry written through either is seen
        // through the other.
        materialArray = instanceMaterialArray;
        return instanceMaterialArray;
    }

    void MTX_CanvasText::SetMaterialArray(const mrt::Ref<mrt::Array<mrt::Ref<Material>>>& materials)
    {
        // The layout decides how many entries are read, not the length of the argument. With three
        // materials in the layout, entries 0 to 2 must exist and a fourth is ignored.
        const int32_t count = MaterialCount();
        SizeMaterialArray(materialArray, count);
        for (int32_t i = 0; i < count; ++i)
        {
            const mrt::Ref<Material>& material = (*materials)[i];
            // A material for another atlas is never applied.
            if (!IsLive(MainTextureOf(material)))
                continue;
            if (i == 0)
            {
                // The glyph coordinates already in the mesh point into the current atlas, so only
                // a material with the same main texture can take over.
                if (!SameMainTexture(material, sharedMaterial))
                    continue;
                (*materialArray)[0] = material;
                sharedMaterial = material;
                // Follows the assignment above because the mask flag is read from sharedMaterial,
                // not from the argument.
                materialPadding = ComputePaddingFor(material);
            }
            else
            {
                const mrt::Ref<MTX_CanvasSubPart>& part = SubMeshAt(i);
                // Sub-mesh objects not marked as using an asset material keep theirs, as do those
                // on a different atlas.
                if (!part || !part->isAssetMaterial || !SameMainTexture(material, part->GetSharedMaterial()))
                    continue;
                (*materialArray)[i] = material;
                part->AssignSharedMaterial(material);
            }
        }
    }

    // ---- property writes ----

    void MTX_CanvasText::UseInstanceMaterial()
    {
        // Property writes go to a private copy, so other texts drawing with the same shared
        // material keep their look. Later writes reuse that copy.
        if (!IsLive(instanceMaterial))
            instanceMaterial = CopyMaterialWithKeywords(sharedMaterial);
        sharedMaterial = instanceMaterial;
        materialPadding = ComputePadding();
    }

    void MTX_CanvasText::FillColorChanged(Color32 value)
    {
        UseInstanceMaterial();
        sharedMaterial->SetColor(P::Id(P::kFaceColor), static_cast<Color>(value));
    }

    void MTX_CanvasText::EdgeColorChanged(Color32 value)
    {
        UseInstanceMaterial();
        sharedMaterial->SetColor(P::Id(P::kOutlineColor), static_cast<Color>(value));
    }

    void MTX_CanvasText::EdgeWidthChanged(float value)
    {
        if (IsLive(instanceMaterial))
        {
            // When the copy is already in use nothing has to be pushed; the renderer is only given
            // a material if sharedMaterial changes.
            if (InstanceIdOf(instanceMaterial) != InstanceIdOf(sharedMaterial))
            {
                sharedMaterial = instanceMaterial;
                PushToRenderer(sharedMaterial, sharedMaterial);
            }
        }
        else
        {
            instanceMaterial = CopyMaterialWithKeywords(sharedMaterial);
            sharedMaterial = instanceMaterial;
            PushToRenderer(sharedMaterial, sharedMaterial);
        }
        // Widths outside 0 to 1 are cut off, so 1.4 is stored as 1 and -0.2 as 0. The padding is
        // computed after this write so that it reflects the new width.
        sharedMaterial->SetFloat(P::Id(P::kOutlineWidth), std::clamp(value, 0.0f, 1.0f));
        materialPadding = ComputePadding();
    }

    void MTX_CanvasText::OverlayChanged()
    {
        if (!IsLive(canvas) || !IsLive(sharedMaterial))
            return;
        const bool onTop = canvas->get_renderMode() == RenderMode::ScreenSpaceOverlay || drawOnTop;
        // Written straight to the shared material, with no instance copy made first, so other
        // texts using that material see the value too.
        sharedMaterial->SetFloat(P::KeywordText(P::kDepthTestProperty), onTop ? 0.0f : 4.0f);
    }

    void MTX_CanvasText::CullingChanged()
    {
        const float mode = cullOffscreen ? 2.0f : 0.0f;
        const mrt::Ref<mrt::String> name = mrt::Str(kCullModeProperty);
        // The write goes to the material that is actually drawn, which under a UI mask is the
        // stencil copy and not sharedMaterial.
        if (const mrt::Ref<Material> own = get_materialForRendering(); IsLive(own))
            own->SetFloat(name, mode);
        // Starts at 1 because index 0 stands for the component itself, and stops at the first
        // empty slot, so the array has to be filled without gaps.
        for (int32_t i = 1; i < subMeshObjects->Length() && (*subMeshObjects)[i]; ++i)
            if (const mrt::Ref<Material> part = (*subMeshObjects)[i]->get_materialForRendering(); IsLive(part))
                part->SetFloat(name, mode);
    }

    void MTX_CanvasText::ApplyPerspectiveFilter()
    {
        if (IsLive(sharedMaterial))
            sharedMaterial->SetFloat(P::Id(P::kPerspectiveFilter), flatProjection ? 0.0f : 0.875f);
    }

    void MTX_CanvasText::RefreshEnvironmentMatrix()
    {
        // Without an environment texture the matrix would have no use, and environmentMatrix keeps
        // its earlier value.
        if (!IsLive(sharedMaterial) || !sharedMaterial->HasProperty(P::Id(kEnvironmentMap)) ||
            !IsLive(sharedMaterial->GetTexture(P::Id(kEnvironmentMap))))
            return;
        const Vector4 euler = sharedMaterial->GetVector(P::Id(kEnvironmentRotation));
        // A pure rotation: no translation, unit scale, and the vector's x, y and z taken as angles
        // in degrees. Its w is ignored.
        environmentMatrix = Matrix4x4::TRS(Vector3(0.0f, 0.0f, 0.0f), Quaternion::Euler(euler.x, euler.y, euler.z), Vector3(1.0f, 1.0f, 1.0f));
        sharedMaterial->SetMatrix(P::Id(kEnvironmentMatrix), environmentMatrix);
    }

    // ---- padding ----

    float MTX_CanvasText::ComputePadding() { return ComputePaddingFor(sharedMaterial); }

    float MTX_CanvasText::ComputePaddingFor(const mrt::Ref<Material>& material)
    {
        P::LoadPropertyIds();
        materialPadding = IsLive(material) ? P::ComputePadding(material, padExtra, usesBold) : 0.0f;
        // Read from sharedMaterial even when another material was passed in, so a caller switching
        // materials has to assign sharedMaterial first.
        softMaskEnabled = P::HasMaskingKeyword(sharedMaterial);
        materialHasFeature = IsLive(material) && material->HasProperty(P::Id(P::kRegularWeight));
        return materialPadding;
    }

    void MTX_CanvasText::RecheckPadding()
    {
        P::LoadPropertyIds();
        materialPadding = IsLive(sharedMaterial) ? P::ComputePadding(sharedMaterial, padExtra, usesBold) : 0.0f;
        softMaskEnabled = P::HasMaskingKeyword(sharedMaterial);
        propertiesDirty = true;
        paddingRecheck = false;
        // Without a layout result there is no material count to walk, so only the component's own
        // padding is refreshed.
        if (!layoutInfo)
            return;
        for (int32_t i = 1; i < layoutInfo->numMaterials; ++i)
            if (const mrt::Ref<MTX_CanvasSubPart>& part = SubMeshAt(i))
                part->UpdatePadding(padExtra, usesBold);
    }

    // ---- masking, clipping and culling ----

    mrt::Ref<Material> MTX_CanvasText::GetModifiedMaterial(const mrt::Ref<Material>& baseMaterial)
    {
        // The depth is cached because finding it means looking at the object's place in the
        // hierarchy. RecalculateMasking and GetInstanceMaterial set the flag that renews it.
        if (m_ShouldRecalculateStencil)
        {
            stencilId = MTX_MaterialRegistry::ComputeStencilMask(get_gameObject());
            m_ShouldRecalculateStencil = false;
        }
        // A depth of 0 means no mask applies, and the material is drawn unchanged. The parameter
        // hides the field of the same name here.
        if (stencilId < 1)
            return baseMaterial;
        return MTX_MaterialRegistry::ReplaceHeldStencilMaterial(baseMaterial, stencilId, m_MaskMaterial);
    }

    void MTX_CanvasText::RecalculateMasking()
    {
        // The flag has to be up before the material is rebuilt, or GetModifiedMaterial would
        // answer with the old depth.
        m_ShouldRecalculateStencil = true;
        SetMaterialDirty();
    }

    void MTX_CanvasText::RecalculateClipping() { MaskableGraphic::RecalculateClipping(); }

    void MTX_CanvasText::Cull(Rect clipRect, bool validRect)
    {
        // Opting out leaves the renderer's cull state untouched, whatever the clip rectangle says.
        if (skipRectClipCull)
            return;
        MaskableGraphic::Cull(clipRect, validRect);
    }

    void MTX_CanvasText::EnableSoftMask()
    {
        if (!IsLive(instanceMaterial))
        {
            instanceMaterial = CopyMaterialWithKeywords(sharedMaterial);
            // The new copy reaches the renderer at once, with the main texture of the material it
            // was copied from.
            PushToRenderer(instanceMaterial, sharedMaterial);
        }
        sharedMaterial = instanceMaterial;
        // A shader without a clip rectangle gets no keywords, yet the text still counts as soft
        // masked below. Where it has one, the three mask keywords exclude each other, so the other
        // two are switched off.
        if (sharedMaterial->HasProperty(P::Id(P::kClipRect)))
        {
            sharedMaterial->EnableKeyword(P::KeywordText(P::kMaskSoftKeyword));
            sharedMaterial->DisableKeyword(P::KeywordText(P::kMaskHardKeyword));
            sharedMaterial->DisableKeyword(P::KeywordText(P::kMaskTextureKeyword));
            // Writes into sharedMaterial, which by now is the instance copy; called earlier it
            // would change the material shared with other texts.
            RefreshClipRect();
        }
        softMaskEnabled = true;
    }

    void MTX_CanvasText::DisableSoftMask()
    {
        if (IsLive(instanceMaterial))
        {
            // Under a UI mask drawing continues with the held stencil copy, so the text stays
            // masked.
            if (stencilId > 0)
                sharedMaterial = m_MaskMaterial;
            else
                // The instance material goes below; drawing goes back to
                // the material the text had before it.
                sharedMaterial = IsLive(m_TakenOverMaterial) ? m_TakenOverMaterial : (fontAsset ? fontAsset->material : nullptr);
            // The replacement is pushed before the instance is destroyed, so the renderer is not
            // left holding a destroyed material.
            if (IsLive(sharedMaterial))
                PushToRenderer(sharedMaterial, sharedMaterial);
            Object::DestroyImmediate(instanceMaterial);
            instanceMaterial = nullptr;
        }
        softMaskEnabled = false;
    }

    void MTX_CanvasText::RefreshClipRect()
    {
        const mrt::Ref<RectTransform> rect = get_RectTransform();
        if (!IsLive(rect))
            return;
        P::LoadPropertyIds();
        clipRectSet = true;
        const Vector4 m = margins;
        // The softness may not exceed the margin on either side, nor fall below 0. Margins of 10
        // and 4 with a softness of 6 give 4; a negative margin gives 0.
        const float softX = std::max(0.0f, std::min({m.x, m.z, sharedMaterial->GetFloat(P::Id(P::kMaskSoftnessX))}));
        const float softY = std::max(0.0f, std::min({m.y, m.w, sharedMaterial->GetFloat(P::Id(P::kMaskSoftnessY))}));
        // Negative margins count as 0 here, so the clip area never grows past the rectangle
        // through them.
        const float left = std::max(0.0f, m.x), top = std::max(0.0f, m.y), right = std::max(0.0f, m.z), bottom = std::max(0.0f, m.w);
        const Rect r = rect->get_rect();
        const Vector2 pivot = rect->get_pivot();
        const Vector3 position = rect->get_localPosition();
        const float width = r.get_width() - left - right;
        const float height = r.get_height() - top - bottom;
        // Centre of the area inside the margins, in the parent's space. With position 0, pivot 0,
        // width 200, left 20 and right 10 it is 100 + 5 = 105. The y axis points up, hence bottom
        // minus top in the next line.
        const float centreX = position.x + (0.5f - pivot.x) * r.get_width() + (left - right) * 0.5f;
        const float centreY = position.y + (0.5f - pivot.y) * r.get_height() + (bottom - top) * 0.5f;
        // The last two components are half sizes widened by the softness. In the same example the
        // inner width is 170, so a softness of 4 gives 85 + 4 = 89.
        sharedMaterial->SetVector(P::Id(P::kClipRect), Vector4(centreX, centreY, width / 2.0f + softX, height / 2.0f + softY));
    }

    void MTX_CanvasText::set_MaskOffset(Vector4 value)
    {
        maskOffset = value;
        RefreshClipRect();
        propertiesDirty = true;
    }
}
