/*
 * Carries the framework's localized text to a canvas or world mesh text through one shared
 * template. Awake finds the component, SetText and GetText then pass through the right-to-left
 * setter, and font or alignment requests end in a logged error. The registration gives the managed
 * runtime both adapters.
 */
#include "game/foundation/ui/TextAdapters.h"

#include <type_traits>

#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    using VezozEngine::TextMesh::MTX_CanvasText;
    using VezozEngine::TextMesh::MTX_MeshText;
    using VezozEngine::TextMesh::RtlTextSetter;

    template<class TextComponent> void TextAdapterOf<TextComponent>::Awake()
    {
        // Found before the base set-up runs, so that a text call made from there already has its
        // component.
        textComponent = GetComponent<TextComponent>();
        LocalizedTextBase::Awake();
    }

    template<class TextComponent> void TextAdapterOf<TextComponent>::SetText(const mrt::Ref<mrt::String>& text)
    {
        // Decided at compile time: the branch for the other component type is discarded, so its
        // call need not accept this component.
        if constexpr (std::is_same_v<TextComponent, MTX_CanvasText>)
            RtlTextSetter::SetCanvasText(textComponent, text);
        else
            RtlTextSetter::SetMeshText(textComponent, text);
    }

    template<class TextComponent> mrt::Ref<mrt::String> TextAdapterOf<TextComponent>::GetText()
    {
        if constexpr (std::is_same_v<TextComponent, MTX_CanvasText>)
            return RtlTextSetter::GetCanvasText(textComponent);
        else
            return RtlTextSetter::GetMeshText(textComponent);
    }

    template<class TextComponent> void TextAdapterOf<TextComponent>::SetFont(const mrt::Ref<VezozEngine::Font>&)
    {
        GetLogger()->Error(kAdapterNoFontError);
    }

    template<class TextComponent> void TextAdapterOf<TextComponent>::MirrorAlignment() { GetLogger()->Error(kAdapterNoMirrorError); }

    // The template's bodies are in this source file, so another component type needs its own line
    // here to link.
    template class TextAdapterOf<MTX_CanvasText>;
    template class TextAdapterOf<MTX_MeshText>;

    // The inherited set-up bound as each adapter's own method.
    void CanvasTextAdapter::Bind(mrt::ClassBuilder<CanvasTextAdapter>& c)
    {
        // The address of an inherited method has the template's type; the cast makes it the
        // adapter's own.
        c.Method("Awake", static_cast<void (CanvasTextAdapter::*)()>(&CanvasTextAdapter::Awake));
    }

    void MeshTextAdapter::Bind(mrt::ClassBuilder<MeshTextAdapter>& c)
    {
        c.Method("Awake", static_cast<void (MeshTextAdapter::*)()>(&MeshTextAdapter::Awake));
    }

    void RegisterTextAdapterClasses(mrt::Assembly& a)
    {
        a.Register<CanvasTextAdapter>("Game", "CanvasTextAdapter");
        a.Register<MeshTextAdapter>("Game", "MeshTextAdapter");
    }
}
