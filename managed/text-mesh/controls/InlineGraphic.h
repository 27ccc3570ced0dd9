#pragma once

// The older way of drawing a text's sprites: a manager on the text's object
// keeping a child graphic that draws one sprite sheet through its canvas
// renderer. Texts now draw sprites through their own sub-meshes, so a
// manager removes itself and its child as soon as it wakes; its operations
// stay for code that drives one directly.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Texture.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/TextRendering/TextRendering.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Core/MaskableGraphic.h"

namespace VezozEngine::TextMesh
{
    class MTX_InlineGraphicManager;
    class MTX_SpriteAssetData;
    class MTX_SpriteRecord;
    class MTX_TextBase;

    class MTX_InlineGraphic final : public UI::MaskableGraphic
    {
        MRT_CLASS(MTX_InlineGraphic, UI::MaskableGraphic)
    public:
        mrt::Ref<Texture> get_mainTexture() override;
        void Awake() override;
        // Registers for no canvas rebuild: the manager draws the graphic.
        void OnEnable() override;
        void OnDisable() override;
        void OnTransformParentChanged() override { SyncPivotWithParent(); }
        void SyncPivotWithParent();
        void UpdateMaterial() override;

        mrt::Ref<Texture> texture;
        mrt::Ref<MTX_InlineGraphicManager> manager;

        static void Bind(mrt::ClassBuilder<MTX_InlineGraphic>& c);

    protected:
        // No mesh of its own.
        void UpdateGeometry() override {}
        void OnPopulateMesh(UI::VertexHelper&) override {}

    private:
        mrt::Ref<RectTransform> rectTransform;
        mrt::Ref<RectTransform> parentRectTransform;
    };

    class MTX_InlineGraphicManager final : public MonoBehaviour
    {
        MRT_CLASS(MTX_InlineGraphicManager, MonoBehaviour)
    public:
        using VertexArray = mrt::Array<UIVertex>;

        static constexpr const char* kChildName = "Inline Graphic";
        static constexpr const char* kDefaultSpriteAssetPath = "Sprite Assets/Default Sprite Asset";
        static constexpr const char* kObsoleteWarning = "The inline graphic manager is obsolete and removes itself; text sprites are drawn by "
                                                        "the text component now. Object: ";
        static constexpr const char* kNoSpriteAssetWarning = "The inline graphic manager has no sprite asset.";
        static constexpr const char* kNoSuchSpriteWarning = "The inline graphic manager's sprite asset has no sprite at that index.";

        // Warns and removes the child and itself.
        void Awake();
        void OnEnable();

        const mrt::Ref<MTX_SpriteAssetData>& get_spriteAsset() const { return spriteAsset; }
        void set_spriteAsset(const mrt::Ref<MTX_SpriteAssetData>& value) { SetSpriteAsset(value); }
        void SetSpriteAsset(mrt::Ref<MTX_SpriteAssetData> asset);
        const mrt::Ref<MTX_InlineGraphic>& get_inlineGraphic() const { return inlineGraphic; }
        void set_inlineGraphic(const mrt::Ref<MTX_InlineGraphic>& value);
        const mrt::Ref<CanvasRenderer>& get_canvasRenderer() const { return canvasRenderer; }
        const mrt::Ref<VertexArray>& get_vertexBuffer() const { return vertexBuffer; }
        void set_vertexBuffer(const mrt::Ref<VertexArray>& value) { vertexBuffer = value; }
        void set_isInitialized(bool value) { isInitialized = value; }

        void AddInlineGraphicsChild();
        // Four vertices per sprite, grown to a power of two, never copied.
        mrt::Ref<VertexArray> AllocateVertices(int32_t spriteCount);
        void SetPivot(float x, float y);
        void ClearVertices();
        void DrawSprites(const mrt::Ref<VertexArray>& vertices, int32_t spriteCount);
        mrt::Ref<MTX_SpriteRecord> GetSprite(int32_t index);
        int32_t GetSpriteIndexByHash(int32_t hash);
        int32_t GetSpriteIndexById(int32_t id);

        static void Bind(mrt::ClassBuilder<MTX_InlineGraphicManager>& c);

    private:
        mrt::Ref<MTX_SpriteAssetData> spriteAsset;
        mrt::Ref<MTX_InlineGraphic> inlineGraphic;
        mrt::Ref<CanvasRenderer> canvasRenderer;
        mrt::Ref<VertexArray> vertexBuffer;
        mrt::Ref<RectTransform> graphicRect;
        mrt::Ref<MTX_TextBase> textComponent;
        bool isInitialized = false;
    };

    void RegisterInlineGraphicClasses(mrt::Assembly& textMesh);
}
