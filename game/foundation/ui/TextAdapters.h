#pragma once

// The framework's localized-text element driving the mesh text: the looked
// up text goes through the right-to-left setter, so mirrored languages are
// shaped. Fonts and alignment stay with the text's own font asset.

#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/common-framework/Localization/LocalizedTextBase.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/text-mesh/components/MeshText.h"

namespace Game
{
    static constexpr const char* kAdapterNoFontError = "Text adapter: a mesh text takes its font from its font asset; the font is not set.";
    static constexpr const char* kAdapterNoMirrorError = "Text adapter: a mesh text mirrors through the right-to-left setter; the alignment is not changed.";

    // What an adapter does, over the mesh text component it drives (the
    // canvas one or the world one). Not a managed class: each adapter names
    // the framework's element as its parent.
    template<class TextComponent>
    class TextAdapterOf : public TallowinCommonCore::LocalizedTextBase
    {
    public:
        TextAdapterOf() { fixAlignment = true; }
        bool get_FixAlignment() const { return fixAlignment; }

        void Awake();
        void SetText(const mrt::Ref<mrt::String>& text) override;
        mrt::Ref<mrt::String> GetText() override;
        void SetFont(const mrt::Ref<VezozEngine::Font>& font) override;
        void MirrorAlignment() override;

        mrt::Ref<TextComponent> textComponent;
    };

    class CanvasTextAdapter : public TextAdapterOf<VezozEngine::TextMesh::MTX_CanvasText>
    {
        MRT_CLASS(CanvasTextAdapter, TallowinCommonCore::LocalizedTextBase)
    public:
        static void Bind(mrt::ClassBuilder<CanvasTextAdapter>& c);
    };

    class MeshTextAdapter : public TextAdapterOf<VezozEngine::TextMesh::MTX_MeshText>
    {
        MRT_CLASS(MeshTextAdapter, TallowinCommonCore::LocalizedTextBase)
    public:
        static void Bind(mrt::ClassBuilder<MeshTextAdapter>& c);
    };

    void RegisterTextAdapterClasses(mrt::Assembly& assembly);
}
