#include "managed/text-mesh/components/MeshText.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "managed/engine/Debug.h"
#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/text-mesh/assets/SettingsData.h"
#include "managed/text-mesh/assets/ShaderProperties.h"
#include "managed/text-mesh/assets/StyleSheet.h"
#include "managed/text-mesh/components/RebuildRegistry.h"
#include "managed/ui/EventSystems/UIBehaviour.h"

namespace VezozEngine::TextMesh
{
    namespace
    {
        using P = MTX_ShaderProperties;
        using UI::Alive;

        bool SameId(const mrt::Ref<Object>& a, const mrt::Ref<Object>& b) { return Alive(a) && Alive(b) && a->GetInstanceID() == b->GetInstanceID(); }

        mrt::Ref<MTX_TextBase> AsText(MTX_MeshText* text) { return mrt::RefTo<MTX_TextBase>(text); }

        void EnsureMaterialArray(mrt::Ref<mrt::Array<mrt::Ref<Material>>>& array, int32_t n)
        {
            if (!array || array->Length() != n)
                array = mrt::Array<mrt::Ref<Material>>::New(n);
        }

        Color ToColor(Color32 c) { return static_cast<Color>(c); }

        void UploadBuffer(const MTX_MeshInfo& buffer, const mrt::Ref<Mesh>& target, int32_t channels)
        {
            if (!Alive(target))
                return;
            if (channels & 1)
                target->set_vertices(buffer.positions);
            if (channels & 2)
                target->set_uv(buffer.texCoords0);
            if (channels & 4)
                target->set_uv2(buffer.texCoords1);
            if (channels & 16)
                target->set_colors32(buffer.vertexColors);
            target->RecalculateBounds();
        }
    }

    MTX_MeshText::MTX_MeshText() : subMeshes(8), rectCorners(mrt::Array<Vector3>::New(4)) {}

    MTX_MeshText::~MTX_MeshText() = default;

    // ---- properties ----

    int32_t MTX_MeshText::get_SortingLayerId() { return meshRenderer->get_sortingLayerID(); }
    void MTX_MeshText::set_SortingLayerId(int32_t value) { meshRenderer->set_sortingLayerID(value); }
    int32_t MTX_MeshText::get_SortingOrder() { return meshRenderer->get_sortingOrder(); }
    void MTX_MeshText::set_SortingOrder(int32_t value) { meshRenderer->set_sortingOrder(value); }

    void MTX_MeshText::set_SizeRectToText(bool value)
    {
        if (componentProperty == value)
            return;
        componentProperty = value;
        if (value)
        {
            MTX_RebuildRegistry::QueueLayoutRebuild(AsText(this));
            SetLayoutDirty();
        }
    }

    void MTX_MeshText::set_MaskMode(int32_t value)
    {
        maskMode = value;
        ApplyMaskMode(value);
    }

    // ---- cached look-ups ----

    const mrt::Ref<Transform>& MTX_MeshText::GetTransform() { return CachedComponent(*this, cachedTransform); }
    const mrt::Ref<Renderer>& MTX_MeshText::GetRenderer() { return CachedComponent(*this, meshRenderer); }
    const mrt::Ref<MeshFilter>& MTX_MeshText::GetMeshFilter() { return CachedComponent(*this, meshFilter); }

    const mrt::Ref<Mesh>& MTX_MeshText::GetMesh()
    {
        if (!Alive(mesh))
        {
            mesh = Mesh::New();
            mesh->set_hideFlags(static_cast<HideFlags>(kMeshHideFlags));
            if (Alive(GetMeshFilter()))
                meshFilter->set_mesh(mesh);
        }
        return mesh;
    }

    // ---- life cycle ----

    void MTX_MeshText::Awake()
    {
        meshRenderer = GetComponent<Renderer>();
        if (!Alive(meshRenderer))
            meshRenderer = get_gameObject()->AddComponent<MeshRenderer>();

        mrt::Ref<CanvasRenderer> canvasRenderer = get_canvasRenderer();
        if (!Alive(canvasRenderer))
        {
            canvasRenderer = get_gameObject()->AddComponent<CanvasRenderer>();
            m_CanvasRenderer = canvasRenderer;
        }
        canvasRenderer->set_hideFlags(static_cast<HideFlags>(2));

        cachedRectTransform = get_RectTransform();
        GetTransform();

        meshFilter = GetComponent<MeshFilter>();
        if (!Alive(meshFilter))
            meshFilter = get_gameObject()->AddComponent<MeshFilter>();
        if (!Alive(mesh))
        {
            mesh = Mesh::New();
            mesh->set_hideFlags(static_cast<HideFlags>(kMeshHideFlags));
            meshFilter->set_mesh(mesh);
        }
        meshFilter->set_hideFlags(static_cast<HideFlags>(2));

        ApplyDefaultSettings();
        // One warning for a missing font: the font preparation's stands for
        // the wake-up's own.
        const bool warned = PrepareFont();
        MTX_StyleSheetData::EnsureLoaded();

        if (!codePoints)
            codePoints = mrt::Array<int32_t>::New(codePointCapacity);
        activeElement = mrt::New<MTX_GlyphRecord>();
        if (!layoutInfo)
            layoutInfo = mrt::New<TextLayoutInfo>(AsText(this));

        if (!fontAsset)
        {
            if (!warned)
                Debug::LogWarning(mrt::Str("Please assign a font asset to this ") + GetTransform()->get_name() +
                                      mrt::Str(" game object."),
                                  mrt::RefTo<Object>(this));
            return;
        }

        const auto parts = GetComponentsInChildren<MTX_MeshSubPart>();
        const int32_t found = parts ? parts->Length() : 0;
        if (static_cast<int32_t>(subMeshes.size()) < found + 1)
            subMeshes.resize(static_cast<size_t>(found + 1));
        for (int32_t i = 0; i < found; ++i)
            subMeshes[static_cast<size_t>(i + 1)] = (*parts)[i];
        propertiesDirty = true;
        sizeDirty = true;
        componentReady = true;
        inputDirty = true;
    }

    void MTX_MeshText::OnEnable()
    {
        if (!registered)
            registered = true;
        GetMeshFilter()->set_sharedMesh(GetMesh());
        SetSubMeshesActive(true);
        UpdateMarginRect();
        inputDirty = true;
        propertiesDirty = true;
        componentDirtyB = false;
        SetVerticesDirty();
    }

    void MTX_MeshText::OnDisable()
    {
        MTX_RebuildRegistry::DequeueElement(AsText(this));
        if (Alive(GetMeshFilter()))
            meshFilter->set_sharedMesh(nullptr);
        SetSubMeshesActive(false);
    }

    void MTX_MeshText::OnDestroy()
    {
        if (Alive(mesh))
            Object::DestroyImmediate(mesh);
        for (const auto& [key, copy] : overflowCopies)
            if (Alive(copy))
                Object::DestroyImmediate(copy);
        overflowCopies.clear();
        registered = false;
        MTX_RebuildRegistry::DequeueElement(AsText(this));
        // Lets go of the graphic's listeners.
        MaskableGraphic::OnDestroy();
    }

    // ---- dirty notifications ----

    void MTX_MeshText::SetVerticesDirty()
    {
        if (componentDirtyB)
            return;
        if (!IsDestroyed() && IsActive())
        {
            MTX_RebuildRegistry::QueueGraphicRebuild(AsText(this));
            componentDirtyB = true;
        }
    }

    void MTX_MeshText::SetLayoutDirty()
    {
        preferredWidthDirty = true;
        preferredHeightDirty = true;
        if (!componentDirtyC && !IsDestroyed() && IsActive())
        {
            componentDirtyC = true;
            componentDirtyA = true;
        }
    }

    void MTX_MeshText::SetMaterialDirty() { UpdateMaterial(); }

    void MTX_MeshText::SetAllDirty()
    {
        SetLayoutDirty();
        SetVerticesDirty();
        SetMaterialDirty();
    }

    void MTX_MeshText::OnDidApplyAnimationProperties()
    {
        propertiesDirty = true;
        maskRefreshPending = true;
        SetVerticesDirty();
    }

    void MTX_MeshText::OnTransformParentChanged()
    {
        SetVerticesDirty();
        SetLayoutDirty();
    }

    void MTX_MeshText::OnRectTransformDimensionsChange()
    {
        UpdateMarginRect();
        SetVerticesDirty();
        SetLayoutDirty();
    }

    void MTX_MeshText::Rebuild(UI::CanvasUpdate update)
    {
        if (IsDestroyed())
            return;
        if (update == UI::CanvasUpdate::PreRender)
        {
            UpdateStep();
            componentDirtyB = false;
            componentDirtyC = false;
            if (componentFlag)
            {
                UpdateMaterial();
                componentFlag = false;
            }
        }
        else if (update == UI::CanvasUpdate::Prelayout && componentProperty)
        {
            // The measured size for an unlimited rectangle.
            get_RectTransform()->set_sizeDelta(Vector2(get_PreferredWidth(), get_PreferredHeight()));
        }
    }

    // ---- the update step ----

    void MTX_MeshText::UpdateStep()
    {
        if (!componentReady)
            return;
        if (!ignoreActiveState && !IsActive())
            return;
        buildPasses = 0;
        if (!propertiesDirty && !componentDirtyA)
            return;
        if (maskRefreshPending)
        {
            RefreshMaskMaterial();
            maskRefreshPending = false;
        }
        RegenerateLayout();
    }

    void MTX_MeshText::RebuildNow()
    {
        propertiesDirty = true;
        UpdateStep();
    }

    void MTX_MeshText::RebuildNowIgnoringActive()
    {
        propertiesDirty = true;
        ignoreActiveState = true;
        UpdateStep();
    }

    mrt::Ref<TextLayoutInfo> MTX_MeshText::ComputeTextInfo(const mrt::Ref<mrt::String>& value)
    {
        CopyInputToCharBuffer(value, codePoints);
        PrepareCharacterArrays(codePoints);
        meshUpdateMode = 0;
        UpdateMarginRect();
        BuildMesh();
        meshUpdateMode = 255;
        // The code points now hold the foreign string: the next update
        // rebuilds them from the component's own text.
        inputDirty = true;
        return layoutInfo;
    }

    void MTX_MeshText::LateUpdate()
    {
        const mrt::Ref<RectTransform> rect = get_RectTransform();
        if (Alive(rect) && rect->get_hasChanged())
        {
            const float y = rect->get_lossyScale().y;
            if (!propertiesDirty && y != lastLossyScaleY && text && text->Length() > 0)
            {
                UpdateScaleData(y);
                lastLossyScaleY = y;
            }
        }
        if (legacyAnimationPresent)
        {
            propertiesDirty = true;
            UpdateStep();
        }
    }

    float MTX_MeshText::ScreenPixelsPerUnit()
    {
        // The distance field's edge is as wide as a screen pixel, so the
        // shader needs screen pixels per atlas pixel: a text of world units
        // seen by an orthographic main camera scales by the camera's pixels
        // per unit. Without one (or through a perspective camera) a unit
        // counts as a pixel.
        const mrt::Ref<Camera> camera = Camera::get_main();
        if (!Alive(camera) || !camera->get_orthographic())
            return 1.0f;
        const float size = camera->get_orthographicSize();
        const float height = static_cast<float>(camera->get_pixelHeight());
        return size > 0.0f && height > 0.0f ? height / (2.0f * size) : 1.0f;
    }

    void MTX_MeshText::UpdateScaleData(float scale)
    {
        if (!layoutInfo)
            return;
        const float pixelsPerUnit = ScreenPixelsPerUnit();
        for (int32_t i = 0; i < layoutInfo->numChars; ++i)
        {
            const MTX_CharacterInfo& c = layoutInfo->characters[static_cast<size_t>(i)];
            if (!c.shown || c.elementKind != TextElementKind::Glyph)
                continue;
            float s = c.glyphScale * scale * pixelsPerUnit * (1.0f - widthSqueeze);
            if (!c.usesAlternateFace && (c.styleBits & StyleBold) != 0)
                s = -s;
            mrt::Array<Vector2>& uv2 = *layoutInfo->meshes[static_cast<size_t>(c.materialSlot)].texCoords1;
            for (int32_t k = 0; k < 4; ++k)
                uv2[c.firstVertex + k].y = s;
        }
        for (size_t k = 0; k < layoutInfo->meshes.size(); ++k)
        {
            const mrt::Ref<Mesh> target = k == 0 ? mesh : (k < subMeshes.size() && Alive(subMeshes[k]) ? subMeshes[k]->GetPartMesh() : nullptr);
            if (Alive(target) && layoutInfo->meshes[k].texCoords1)
                target->set_uv2(layoutInfo->meshes[k].texCoords1);
        }
    }

    void MTX_MeshText::PrepareLayoutWidth()
    {
        if (!get_gameObject()->get_activeInHierarchy())
            return;
        savedAutoFit = autoFit;
        if (!sizeDirty && !get_RectTransform()->get_hasChanged())
            return;
        layoutFlexibleWidth = 0.0f;
        layoutMinWidth = 0.0f;
        if (autoFit)
            fontSize = autoFitMax;
        marginRectWidth = LargePositiveFloat;
        marginRectHeight = LargePositiveFloat;
        if (inputDirty || isTruncated)
            RebuildCodePoints();
        BuildMesh();
        meshUpdateMode = 255;
        UpdateMarginRect();
        componentDirtyA = true;
    }

    void MTX_MeshText::PrepareLayoutHeight()
    {
        if (!get_gameObject()->get_activeInHierarchy())
            return;
        if (!sizeDirty && !get_RectTransform()->get_hasChanged())
        {
            sizeDirty = false;
            return;
        }
        layoutMinHeight = 0.0f;
        layoutFlexibleHeight = 0.0f;
        if (autoFit)
        {
            savedAutoFit = true;
            autoFit = false;
        }
        marginRectHeight = LargePositiveFloat;
        BuildMesh();
        autoFit = savedAutoFit;
        meshUpdateMode = 255;
        UpdateMarginRect();
        componentDirtyA = true;
        sizeDirty = false;
    }

    void MTX_MeshText::UpdateMarginRect()
    {
        const mrt::Ref<RectTransform> rect = get_RectTransform();
        if (!Alive(rect))
            return;
        const Rect r = rect->get_rect();
        marginRectWidth = r.get_width() - margins.x - margins.z;
        marginRectHeight = r.get_height() - margins.y - margins.w;
        rectCorners = GetRectCorners();
    }

    mrt::Ref<mrt::Array<Vector3>> MTX_MeshText::GetRectCorners()
    {
        const mrt::Ref<RectTransform> rect = get_RectTransform();
        rect->GetLocalCorners(rectCorners);
        return rectCorners;
    }

    // ---- the font and its material ----

    void MTX_MeshText::PrepareFontAsset()
    {
        // A font set before wake-up (a text made asleep, as a scene's loading
        // has it) waits for it: wake-up adds the renderer and prepares the font.
        if (!Alive(GetRenderer()))
            return;
        PrepareFont();
    }

    bool MTX_MeshText::PrepareFont()
    {
        P::LoadPropertyIds();
        const mrt::Ref<Renderer>& renderer = GetRenderer();
        const mrt::Ref<mrt::String>& depthTest = P::KeywordText(P::kDepthTestProperty);
        if (fontAsset)
        {
            if (!fontAsset->glyphDictionary)
                fontAsset->BuildGlyphDictionary();
            const mrt::Ref<Material> current = renderer->get_sharedMaterial();
            const bool keeps = Alive(current) && current->HasProperty(P::Id(P::kMainTexture)) &&
                               SameId(current->GetTexture(P::Id(P::kMainTexture)), fontAsset->atlasTexture);
            if (keeps)
                sharedMaterial = current;
            else
            {
                renderer->set_sharedMaterial(fontAsset->material);
                sharedMaterial = fontAsset->material;
            }
            sharedMaterial->SetFloat(depthTest, 4.0f);
            if (sharedMaterial->get_passCount() == 1)
            {
                renderer->set_receiveShadows(false);
                renderer->set_shadowCastingMode(Rendering::ShadowCastingMode::Off);
            }
        }
        else
        {
            fontAsset = MTX_SettingsData::get_defaultFont();
            if (!fontAsset)
                fontAsset = MTX_FontAssetData::get_DefaultFont();
            if (!fontAsset)
            {
                Debug::LogWarning(mrt::Str("No font asset is assigned to ") + get_gameObject()->get_name() +
                                      mrt::Str(", and no default font was found: the text is not drawn."),
                                  mrt::RefTo<Object>(this));
                return true;
            }
            if (!fontAsset->glyphDictionary)
                Debug::Log(mrt::Str("The default font asset has no glyph dictionary yet."));
            renderer->set_sharedMaterial(fontAsset->material);
            sharedMaterial = fontAsset->material;
            sharedMaterial->SetFloat(mrt::Str(kCullModeProperty), 0.0f);
            sharedMaterial->SetFloat(depthTest, 4.0f);
            renderer->set_receiveShadows(false);
            renderer->set_shadowCastingMode(Rendering::ShadowCastingMode::Off);
        }
        materialPadding = ComputePadding();
        maskingActive = P::HasMaskingKeyword(sharedMaterial);
        CacheSpecialGlyphs(fontAsset);
        return false;
    }

    void MTX_MeshText::UpdateMaterial()
    {
        if (!sharedMaterial)
            return;
        const mrt::Ref<Renderer>& renderer = GetRenderer();
        // Setters may mark the material before wake-up has found the renderer.
        if (!Alive(renderer))
            return;
        if (!SameId(renderer->get_sharedMaterial(), sharedMaterial))
            renderer->set_sharedMaterial(sharedMaterial);
    }

    void MTX_MeshText::ApplySharedMaterial(const mrt::Ref<Material>& material)
    {
        sharedMaterial = material;
        materialPadding = ComputePadding();
        SetMaterialDirty();
    }

    mrt::Ref<Material> MTX_MeshText::GetInstanceMaterial(const mrt::Ref<Material>& material)
    {
        if (!Alive(instanceMaterial) || !SameId(instanceMaterial, material))
            instanceMaterial = CopyMaterialWithKeywords(material);
        sharedMaterial = instanceMaterial;
        materialPadding = ComputePadding();
        SetVerticesDirty();
        SetMaterialDirty();
        return sharedMaterial;
    }

    mrt::Ref<mrt::Array<mrt::Ref<Material>>> MTX_MeshText::GetSharedMaterialArray()
    {
        const int32_t n = layoutInfo->numMaterials;
        EnsureMaterialArray(materialArray, n);
        for (int32_t k = 0; k < n; ++k)
            (*materialArray)[k] = k == 0 ? sharedMaterial : subMeshes[static_cast<size_t>(k)]->GetSharedMaterial();
        return materialArray;
    }

    mrt::Ref<mrt::Array<mrt::Ref<Material>>> MTX_MeshText::GetInstanceMaterialArray(const mrt::Ref<mrt::Array<mrt::Ref<Material>>>& materials)
    {
        (void)materials;
        const int32_t n = layoutInfo->numMaterials;
        EnsureMaterialArray(instanceMaterialArray, n);
        for (int32_t k = 0; k < n; ++k)
            (*instanceMaterialArray)[k] = k == 0 ? get_Material() : subMeshes[static_cast<size_t>(k)]->GetInstanceMaterial();
        materialArray = instanceMaterialArray;
        return instanceMaterialArray;
    }

    void MTX_MeshText::SetMaterialArray(const mrt::Ref<mrt::Array<mrt::Ref<Material>>>& materials)
    {
        const int32_t n = layoutInfo->numMaterials;
        EnsureMaterialArray(materialArray, n);
        const int32_t mainTexture = P::Id(P::kMainTexture);
        for (int32_t k = 0; k < n; ++k)
        {
            const mrt::Ref<Material> m = (*materials)[k];
            if (!Alive(m))
                continue;
            const mrt::Ref<Texture> texture = m->GetTexture(mainTexture);
            if (!Alive(texture))
                continue;
            if (k == 0)
            {
                if (!SameId(texture, sharedMaterial->GetTexture(mainTexture)))
                    continue;
                (*materialArray)[0] = m;
                sharedMaterial = m;
                materialPadding = ComputePaddingFor(m);
                continue;
            }
            const mrt::Ref<MTX_MeshSubPart>& part = subMeshes[static_cast<size_t>(k)];
            if (!SameId(texture, part->GetSharedMaterial()->GetTexture(mainTexture)) || !part->isAssetMaterial)
                continue;
            (*materialArray)[k] = m;
            part->AssignSharedMaterial(m);
        }
    }

    float MTX_MeshText::ComputePadding()
    {
        P::LoadPropertyIds();
        if (!sharedMaterial)
            return 0.0f;
        materialPadding = P::ComputePadding(sharedMaterial, padExtra, usesBold);
        maskingActive = P::HasMaskingKeyword(sharedMaterial);
        materialHasFeature = sharedMaterial->HasProperty(P::Id(P::kRegularWeight));
        return materialPadding;
    }

    float MTX_MeshText::ComputePaddingFor(const mrt::Ref<Material>& material)
    {
        materialPadding = P::ComputePadding(material, padExtra, usesBold);
        maskingActive = P::HasMaskingKeyword(sharedMaterial);
        materialHasFeature = material->HasProperty(P::Id(P::kRegularWeight));
        return materialPadding;
    }

    void MTX_MeshText::RecheckPadding()
    {
        materialPadding = P::ComputePadding(sharedMaterial, padExtra, usesBold);
        maskingActive = P::HasMaskingKeyword(sharedMaterial);
        propertiesDirty = true;
        paddingRecheck = false;
        const int32_t n = layoutInfo ? layoutInfo->numMaterials : 0;
        for (int32_t k = 1; k < n && static_cast<size_t>(k) < subMeshes.size(); ++k)
            if (Alive(subMeshes[static_cast<size_t>(k)]))
                subMeshes[static_cast<size_t>(k)]->UpdatePadding(padExtra, usesBold);
    }

    // ---- material hooks: on the renderer's own material ----

    void MTX_MeshText::FillColorChanged(Color32 value)
    {
        GetRenderer()->get_material()->SetColor(P::Id(P::kFaceColor), ToColor(value));
        if (!Alive(instanceMaterial))
            instanceMaterial = meshRenderer->get_material();
        sharedMaterial = instanceMaterial;
    }

    void MTX_MeshText::EdgeColorChanged(Color32 value)
    {
        GetRenderer()->get_material()->SetColor(P::Id(P::kOutlineColor), ToColor(value));
        if (!Alive(instanceMaterial))
            instanceMaterial = meshRenderer->get_material();
        sharedMaterial = instanceMaterial;
    }

    void MTX_MeshText::EdgeWidthChanged(float value)
    {
        const mrt::Ref<Material> own = GetRenderer()->get_material();
        own->SetFloat(P::Id(P::kOutlineWidth), std::clamp(value, 0.0f, 1.0f));
        instanceMaterial = own;
        sharedMaterial = own;
        materialPadding = ComputePadding();
    }

    void MTX_MeshText::OverlayChanged()
    {
        const mrt::Ref<mrt::String>& depthTest = P::KeywordText(P::kDepthTestProperty);
        sharedMaterial->SetFloat(depthTest, drawOnTop ? 0.0f : 4.0f);
        GetRenderer()->get_material()->set_renderQueue(drawOnTop ? 4000 : -1);
        sharedMaterial = meshRenderer->get_material();
    }

    void MTX_MeshText::CullingChanged()
    {
        const float mode = cullOffscreen ? 2.0f : 0.0f;
        GetRenderer()->get_material()->SetFloat(mrt::Str(kCullModeProperty), mode);
        for (size_t k = 1; LivePart(k); ++k)
            if (const mrt::Ref<Renderer>& renderer = subMeshes[k]->GetMeshRenderer(); Alive(renderer))
                renderer->get_material()->SetFloat(P::KeywordText(9), mode);
    }

    void MTX_MeshText::ApplyPerspectiveFilter()
    {
        sharedMaterial->SetFloat(P::Id(P::kPerspectiveFilter), flatProjection ? 0.0f : 0.875f);
    }

    void MTX_MeshText::ApplyEnvMapRotation()
    {
        constexpr int32_t kEnvironmentMap = 28;
        constexpr int32_t kEnvironmentMatrix = 29;
        constexpr int32_t kEnvironmentRotation = 30;
        if (!sharedMaterial->HasProperty(P::Id(kEnvironmentMap)) || !Alive(sharedMaterial->GetTexture(P::Id(kEnvironmentMap))))
            return;
        const Vector4 euler = sharedMaterial->GetVector(P::Id(kEnvironmentRotation));
        envRotation = Matrix4x4::TRS(Vector3(0.0f, 0.0f, 0.0f), Quaternion::Euler(euler.x, euler.y, euler.z), Vector3(1.0f, 1.0f, 1.0f));
        sharedMaterial->SetMatrix(P::Id(kEnvironmentMatrix), envRotation);
    }

    // ---- masking ----

    void MTX_MeshText::ApplyMaskMode(int32_t mode)
    {
        const mrt::Ref<mrt::String>& soft = P::KeywordText(P::kMaskSoftKeyword);
        const mrt::Ref<mrt::String>& hard = P::KeywordText(P::kMaskHardKeyword);
        const mrt::Ref<mrt::String>& texture = P::KeywordText(P::kMaskTextureKeyword);
        switch (mode)
        {
        case 0:
            sharedMaterial->DisableKeyword(soft);
            sharedMaterial->DisableKeyword(hard);
            sharedMaterial->DisableKeyword(texture);
            break;
        case 1:
            sharedMaterial->EnableKeyword(hard);
            sharedMaterial->DisableKeyword(soft);
            sharedMaterial->DisableKeyword(texture);
            break;
        case 2:
            sharedMaterial->EnableKeyword(soft);
            sharedMaterial->DisableKeyword(hard);
            sharedMaterial->DisableKeyword(texture);
            break;
        default:
            break;
        }
    }

    void MTX_MeshText::ApplyMaskMode(int32_t mode, Vector4 clipRect)
    {
        ApplyMaskMode(mode);
        SetMaskRect(clipRect);
    }

    void MTX_MeshText::ApplyMaskMode(int32_t mode, Vector4 clipRect, float softnessX, float softnessY)
    {
        ApplyMaskMode(mode);
        SetMaskRect(clipRect, softnessX, softnessY);
    }

    void MTX_MeshText::SetMaskRect(Vector4 clipRect) { sharedMaterial->SetVector(P::Id(P::kClipRect), clipRect); }

    void MTX_MeshText::SetMaskRect(Vector4 clipRect, float softnessX, float softnessY)
    {
        SetMaskRect(clipRect);
        sharedMaterial->SetFloat(P::Id(P::kMaskSoftnessX), softnessX);
        sharedMaterial->SetFloat(P::Id(P::kMaskSoftnessY), softnessY);
    }

    void MTX_MeshText::SwitchMaskingOn() { SwitchMasking(true); }
    void MTX_MeshText::SwitchMaskingOff() { SwitchMasking(false); }

    void MTX_MeshText::SwitchMasking(bool on)
    {
        if (!sharedMaterial || !sharedMaterial->HasProperty(P::Id(P::kClipRect)))
            return;
        // On: soft masking (mode 2); off: no masking keyword (mode 0).
        ApplyMaskMode(on ? 2 : 0);
        maskingActive = on;
        RefreshMaskMaterial();
    }

    void MTX_MeshText::RefreshMaskMaterial()
    {
        if (!sharedMaterial || !maskingActive || Alive(instanceMaterial))
            return;
        instanceMaterial = Material::New(sharedMaterial);
        instanceMaterial->set_shaderKeywords(sharedMaterial->get_shaderKeywords());
        instanceMaterial->set_name(instanceMaterial->get_name() + mrt::Str(kMaskInstanceSuffix));
    }

    // ---- mesh data ----

    void MTX_MeshText::PushMeshData()
    {
        const int32_t n = layoutInfo->numMaterials;
        for (int32_t k = 0; k < n; ++k)
        {
            MTX_MeshInfo& buffer = layoutInfo->meshes[static_cast<size_t>(k)];
            if (k > 0)
                buffer.ZeroUnusedPositions();
            UploadBuffer(buffer, k == 0 ? mesh : subMeshes[static_cast<size_t>(k)]->GetPartMesh(), 1 | 2 | 4 | 16);
        }
    }

    void MTX_MeshText::PushMeshChannels(int32_t channels)
    {
        const int32_t n = layoutInfo->numMaterials;
        for (int32_t k = 0; k < n; ++k)
            UploadBuffer(layoutInfo->meshes[static_cast<size_t>(k)], k == 0 ? mesh : subMeshes[static_cast<size_t>(k)]->GetPartMesh(),
                         channels);
    }

    void MTX_MeshText::PushSingleMesh(const mrt::Ref<Mesh>& target, int32_t materialIndex)
    {
        (void)materialIndex;
        target->RecalculateBounds();
    }

    void MTX_MeshText::ClearMeshGeometry(bool uploadMesh)
    {
        if (!Alive(layoutInfo->meshes[0].mesh))
            layoutInfo->meshes[0].mesh = mesh;
        layoutInfo->ZeroMeshPositions(uploadMesh);
    }

    void MTX_MeshText::ShiftLineGeometry(int32_t firstElement, int32_t lastElement, float offset)
    {
        for (int32_t i = firstElement; i <= lastElement; ++i)
        {
            MTX_CharacterInfo& c = layoutInfo->characters[static_cast<size_t>(i)];
            for (Vector3* corner : {&c.topLeftCorner, &c.bottomLeftCorner, &c.topRightCorner, &c.bottomRightCorner})
                corner->y -= offset;
            c.ascent -= offset;
            c.baselineY -= offset;
            c.descent -= offset;
            if (!c.shown)
                continue;
            mrt::Array<Vector3>& positions = *layoutInfo->meshes[static_cast<size_t>(c.materialSlot)].positions;
            for (int32_t k = 0; k < 4; ++k)
                positions[c.firstVertex + k].y -= offset;
        }
    }

    Bounds MTX_MeshText::GetCombinedBounds()
    {
        const Bounds main = mesh->get_bounds();
        Vector3 min = main.get_min();
        Vector3 max = main.get_max();
        for (size_t k = 1; LivePart(k); ++k)
        {
            const Bounds b = subMeshes[k]->GetPartMesh()->get_bounds();
            min.x = std::min(min.x, b.get_min().x);
            min.y = std::min(min.y, b.get_min().y);
            max.x = std::max(max.x, b.get_max().x);
            max.y = std::max(max.y, b.get_max().y);
        }
        const Vector3 centre((min.x + max.x) / 2.0f, (min.y + max.y) / 2.0f, (main.get_min().z + main.get_max().z) / 2.0f);
        return Bounds(centre, Vector3(max.x - min.x, max.y - min.y, 0.0f));
    }

    // ---- sub-mesh parts ----

    bool MTX_MeshText::LivePart(size_t k) const { return k < subMeshes.size() && Alive(subMeshes[k]); }

    void MTX_MeshText::SetSubMeshesActive(bool active)
    {
        for (size_t k = 1; LivePart(k); ++k)
            if (subMeshes[k]->get_enabled() != active)
                subMeshes[k]->set_enabled(active);
    }

    void MTX_MeshText::SetMeshFiltersVisible(bool state)
    {
        if (Alive(GetMeshFilter()))
            meshFilter->set_sharedMesh(state ? mesh : nullptr);
        for (size_t k = 1; LivePart(k); ++k)
            if (const mrt::Ref<MeshFilter>& filter = subMeshes[k]->GetMeshFilter(); Alive(filter))
                filter->set_sharedMesh(state ? subMeshes[k]->GetPartMesh() : nullptr);
    }

    void MTX_MeshText::RemoveSubParts()
    {
        for (size_t k = 1; LivePart(k); ++k)
        {
            Debug::Log(mrt::Str("Destroying sub-mesh part ") + mrt::Str(std::to_string(k)) + mrt::Str(" of the text."));
            Object::DestroyImmediate(subMeshes[k]);
        }
    }

    void MTX_MeshText::Bind(mrt::ClassBuilder<MTX_MeshText>& c)
    {
        c.Attr<AddComponentMenu>(mrt::Str(kMenuName));
        c.Method("LateUpdate", &MTX_MeshText::LateUpdate);
    }

    void RegisterMeshTextClasses(mrt::Assembly& textMesh) { textMesh.Register<MTX_MeshText>("VezozEngine.TextMesh", "MTX_MeshText").Implements<UI::ILayoutElement>(); }
}
