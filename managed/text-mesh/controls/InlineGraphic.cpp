/*
 * Draws a text's sprites through a separate child graphic. The manager creates the child, hands it
 * the sprite sheet's texture, keeps a reusable vertex buffer and uploads that buffer to the
 * child's canvas renderer. For direct use the order is AllocateVertices, which also creates a
 * missing child, then filling the returned array, then DrawSprites. The lookups turn a name hash
 * or a code into an index, and an index into a sprite record.
 */
#include "managed/text-mesh/controls/InlineGraphic.h"

#include <string>

#include "managed/engine/Debug.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Scripting/Resources.h"
#include "managed/text-mesh/assets/SettingsData.h"
#include "managed/text-mesh/assets/SpriteAsset.h"
#include "managed/text-mesh/components/TextBase.h"

namespace VezozEngine::TextMesh
{
    using UI::Alive;

    // The sheet's texture wins while it is alive; without one, or after it is destroyed, the base
    // graphic's texture is used.
    mrt::Ref<Texture> MTX_InlineGraphic::get_mainTexture()
    {
        if (Alive(texture))
            return texture;
        return Graphic::get_mainTexture();
    }

    // The manager is looked up once, on waking; moving the object later does not refresh it.
    void MTX_InlineGraphic::Awake() { manager = GetComponentInParent<MTX_InlineGraphicManager>(); }

    void MTX_InlineGraphic::OnEnable()
    {
        if (!rectTransform)
            rectTransform = GetComponent<RectTransform>();
        // Takes over the sheet known at this moment. Later changes arrive from SetSpriteAsset,
        // which writes the texture field directly.
        if (Alive(manager) && Alive(manager->get_spriteAsset()))
            texture = manager->get_spriteAsset()->spriteSheet;
    }

    void MTX_InlineGraphic::OnDisable() { MaskableGraphic::OnDisable(); }

    void MTX_InlineGraphic::SyncPivotWithParent()
    {
        if (!rectTransform)
            rectTransform = GetComponent<RectTransform>();
        if (!parentRectTransform)
            parentRectTransform = get_transform()->get_parent()->GetComponent<RectTransform>();
        // Written only when the pivots differ, so a repeated call does not mark the transform as
        // changed.
        if (rectTransform->get_pivot() != parentRectTransform->get_pivot())
            rectTransform->set_pivot(parentRectTransform->get_pivot());
    }

    // DrawSprites calls this itself after each upload, because no canvas rebuild does it for this
    // graphic.
    void MTX_InlineGraphic::UpdateMaterial() { Graphic::UpdateMaterial(); }

    void MTX_InlineGraphicManager::Awake()
    {
        // The setting silences only the message; the removal below happens either way.
        if (!MTX_SettingsData::get_suppressWarnings())
            Debug::LogWarning(mrt::Str(std::string(kObsoleteWarning) + mrt::ToUtf8(get_gameObject()->get_name())), mrt::RefTo<Object>(this));
        // Without its child it still goes: a half-removed manager would stay
        // in the scene for good.
        if (Alive(inlineGraphic))
        {
            // Destroys the child's whole game object, not just the graphic component, so no empty
            // object is left under the text.
            Object::DestroyImmediate(inlineGraphic->get_gameObject());
            inlineGraphic = nullptr;
        }
        // This has to be the last step, as no member may be used once the component is destroyed.
        Object::DestroyImmediate(mrt::RefTo<Object>(this));
    }

    void MTX_InlineGraphicManager::OnEnable() { set_enabled(false); }

    // Chooses the sheet in three steps: the given asset, else the default from the settings, else
    // the one loaded from the resource path. The result is stored and its texture passed to the
    // child, which therefore has to exist before this is called.
    void MTX_InlineGraphicManager::SetSpriteAsset(mrt::Ref<MTX_SpriteAssetData> asset)
    {
        if (!Alive(asset))
        {
            if (const mrt::Ref<MTX_SpriteAssetData> fallback = MTX_SettingsData::GetDefaultSpriteSheetOrNull(); Alive(fallback))
                asset = fallback;
            else
                asset = mrt::As<MTX_SpriteAssetData>(Resources::Load(mrt::Str(kDefaultSpriteAssetPath)));
        }
        spriteAsset = asset;
        // Null-reference errors for a missing asset or child, as before.
        const mrt::Ref<Texture> sheet = spriteAsset->spriteSheet;
        inlineGraphic->texture = sheet;
        // The text is laid out again only if AddInlineGraphicsChild found one and isInitialized
        // has been set, which is false to begin with.
        if (Alive(textComponent) && isInitialized)
        {
            textComponent->set_ChangedFlag(true);
            textComponent->SetVerticesDirty();
        }
    }

    void MTX_InlineGraphicManager::set_inlineGraphic(const mrt::Ref<MTX_InlineGraphic>& value)
    {
        if (Object::op_Inequality(inlineGraphic, value))
            inlineGraphic = value;
    }

    // Does nothing while a child is alive, so it can be called repeatedly without creating a
    // second one.
    void MTX_InlineGraphicManager::AddInlineGraphicsChild()
    {
        if (Alive(inlineGraphic))
            return;
        const mrt::Ref<GameObject> child = GameObject::New(mrt::Str(kChildName));
        inlineGraphic = child->AddComponent<MTX_InlineGraphic>();
        // Neither component is added explicitly: a graphic brings its own rect transform and
        // canvas renderer, so the graphic must be added before these two lookups.
        graphicRect = child->GetComponent<RectTransform>();
        canvasRenderer = child->GetComponent<CanvasRenderer>();
        // False keeps the local values instead of preserving the world position, so the child
        // follows the parent's scale and placement.
        graphicRect->SetParent(get_transform(), false);
        graphicRect->set_localPosition(Vector3(0.0f, 0.0f, 0.0f));
        graphicRect->set_anchoredPosition3D(Vector3(0.0f, 0.0f, 0.0f));
        // A zero size delta together with the anchors at 0 and 1 makes the child cover exactly the
        // parent's rect.
        graphicRect->set_sizeDelta(Vector2(0.0f, 0.0f));
        graphicRect->set_anchorMin(Vector2(0.0f, 0.0f));
        graphicRect->set_anchorMax(Vector2(1.0f, 1.0f));
        // Looked up on the manager's own object, not on the child. If there is no text, it stays
        // null and SetSpriteAsset skips the refresh.
        textComponent = GetComponent<MTX_TextBase>();
    }

    // Returns the shared buffer with room for at least four vertices per sprite. It may be longer
    // than asked and may still hold earlier vertices, so callers must go by their sprite count and
    // not by its length.
    mrt::Ref<MTX_InlineGraphicManager::VertexArray> MTX_InlineGraphicManager::AllocateVertices(int32_t spriteCount)
    {
        if (!Alive(inlineGraphic))
        {
            // The child comes first, since SetSpriteAsset writes the texture into it.
            AddInlineGraphicsChild();
            SetSpriteAsset(spriteAsset);
        }
        if (!vertexBuffer)
            vertexBuffer = VertexArray::New(4);
        const int32_t needed = spriteCount * 4;
        if (vertexBuffer->Length() >= needed)
            return vertexBuffer;
        // 5 sprites need 20 vertices and get 32, so a sixth needs no new array. An array returned
        // earlier is no longer the manager's buffer after this.
        vertexBuffer = VertexArray::New(Mathf::NextPowerOfTwo(needed));
        return vertexBuffer;
    }

    // Moves the child's pivot, not that of the manager's own object. The rect is looked up once
    // and then kept.
    void MTX_InlineGraphicManager::SetPivot(float x, float y)
    {
        if (!graphicRect)
            graphicRect = inlineGraphic->GetComponent<RectTransform>();
        graphicRect->set_pivot(Vector2(x, y));
    }

    void MTX_InlineGraphicManager::ClearVertices()
    {
        if (!vertexBuffer || vertexBuffer->Length() == 0)
            return;
        // Vertices are reset in place, so the array keeps its length for reuse; the renderer is
        // cleared separately because it would otherwise go on showing what was last uploaded.
        for (int32_t i = 0; i < vertexBuffer->Length(); ++i)
            (*vertexBuffer)[i] = UIVertex();
        canvasRenderer->Clear();
    }

    void MTX_InlineGraphicManager::DrawSprites(const mrt::Ref<VertexArray>& vertices, int32_t spriteCount)
    {
        if (!canvasRenderer)
            canvasRenderer = inlineGraphic->GetComponent<CanvasRenderer>();
        // The count is passed explicitly because the array is often longer than its used part: 5
        // sprites send 20 of 32 vertices.
        canvasRenderer->SetVerticesFromArray(vertices, spriteCount * 4);
        inlineGraphic->UpdateMaterial();
    }

    mrt::Ref<MTX_SpriteRecord> MTX_InlineGraphicManager::GetSprite(int32_t index)
    {
        if (!spriteAsset)
        {
            Debug::LogWarning(mrt::Str(kNoSpriteAssetWarning), mrt::RefTo<Object>(this));
            return nullptr;
        }
        const mrt::Ref<MTX_SpriteAssetData::RecordList>& records = spriteAsset->spriteRecords;
        // With 10 records, index 9 is the last that returns one; 10 gives the warning and null,
        // and so does an asset without a record list.
        if (records && index <= records->Count() - 1)
            return (*records)[index];
        Debug::LogWarning(mrt::Str(kNoSuchSpriteWarning), mrt::RefTo<Object>(this));
        return nullptr;
    }

    // Walks the records in order and returns the position of the first match, so with duplicate
    // hashes the earliest wins. The position suits GetSprite. A missing asset or list warns and
    // gives -1, whereas a hash that is simply not found gives -1 silently.
    int32_t MTX_InlineGraphicManager::GetSpriteIndexByHash(int32_t hash)
    {
        if (!Alive(spriteAsset) || !spriteAsset->spriteRecords)
        {
            Debug::LogWarning(mrt::Str(kNoSpriteAssetWarning), mrt::RefTo<Object>(this));
            return -1;
        }
        const mrt::Ref<MTX_SpriteAssetData::RecordList>& records = spriteAsset->spriteRecords;
        for (int32_t i = 0; i < records->Count(); ++i)
            if ((*records)[i]->spriteNameHash == hash)
                return i;
        return -1;
    }

    // The same search as GetSpriteIndexByHash, but compared with the record's code. The id is
    // therefore not an index, and the two can differ for the same sprite.
    int32_t MTX_InlineGraphicManager::GetSpriteIndexById(int32_t id)
    {
        if (!Alive(spriteAsset) || !spriteAsset->spriteRecords)
        {
            Debug::LogWarning(mrt::Str(kNoSpriteAssetWarning), mrt::RefTo<Object>(this));
            return -1;
        }
        const mrt::Ref<MTX_SpriteAssetData::RecordList>& records = spriteAsset->spriteRecords;
        for (int32_t i = 0; i < records->Count(); ++i)
            if ((*records)[i]->code == id)
                return i;
        return -1;
    }

    void MTX_InlineGraphic::Bind(mrt::ClassBuilder<MTX_InlineGraphic>& c)
    {
        c.Field("texture", &MTX_InlineGraphic::texture).Attr<SerializeField>();
        c.Field("manager", &MTX_InlineGraphic::manager);
        c.Field("rectTransform", &MTX_InlineGraphic::rectTransform).Private();
        c.Field("parentRectTransform", &MTX_InlineGraphic::parentRectTransform).Private();
    }

    void MTX_InlineGraphicManager::Bind(mrt::ClassBuilder<MTX_InlineGraphicManager>& c)
    {
        // The fields marked SerializeField are saved with the component. The vertex buffer, text
        // component and initialized flag are private without that mark, so they are set up again
        // at run time.
        c.Field("spriteAsset", &MTX_InlineGraphicManager::spriteAsset).Private().Attr<SerializeField>();
        c.Field("inlineGraphic", &MTX_InlineGraphicManager::inlineGraphic).Private().Attr<SerializeField>();
        c.Field("canvasRenderer", &MTX_InlineGraphicManager::canvasRenderer).Private().Attr<SerializeField>();
        c.Field("vertexBuffer", &MTX_InlineGraphicManager::vertexBuffer).Private();
        c.Field("graphicRect", &MTX_InlineGraphicManager::graphicRect).Private().Attr<SerializeField>();
        c.Field("textComponent", &MTX_InlineGraphicManager::textComponent).Private();
        c.Field("isInitialized", &MTX_InlineGraphicManager::isInitialized).Private();
        // Both are ordinary methods, not overrides, so they are bound under the names by which the
        // engine calls them.
        c.Method("Awake", &MTX_InlineGraphicManager::Awake);
        c.Method("OnEnable", &MTX_InlineGraphicManager::OnEnable);
    }

    void RegisterInlineGraphicClasses(mrt::Assembly& textMesh)
    {
        textMesh.Register<MTX_InlineGraphic>("VezozEngine.TextMesh", "MTX_InlineGraphic");
        textMesh.Register<MTX_InlineGraphicManager>("VezozEngine.TextMesh", "MTX_InlineGraphicManager");
    }
}
