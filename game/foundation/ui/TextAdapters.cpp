#include "game/foundation/ui/TextAdapters.h"

#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    using VezozEngine::TextMesh::RtlTextSetter;

    void CanvasTextAdapter::Awake()
    {
        textComponent = GetComponent<VezozEngine::TextMesh::MTX_CanvasText>();
        LocalizedTextBase::Awake();
    }

    void CanvasTextAdapter::SetText(const mrt::Ref<mrt::String>& text) { RtlTextSetter::SetCanvasText(textComponent, text); }
    mrt::Ref<mrt::String> CanvasTextAdapter::GetText() { return RtlTextSetter::GetCanvasText(textComponent); }
    void CanvasTextAdapter::SetFont(const mrt::Ref<VezozEngine::Font>&) { GetLogger()->Error(kAdapterNoFontError); }
    void CanvasTextAdapter::MirrorAlignment() { GetLogger()->Error(kAdapterNoMirrorError); }

    void CanvasTextAdapter::Bind(mrt::ClassBuilder<CanvasTextAdapter>& c) { c.Method("Awake", &CanvasTextAdapter::Awake); }

    void MeshTextAdapter::Awake()
    {
        textComponent = GetComponent<VezozEngine::TextMesh::MTX_MeshText>();
        LocalizedTextBase::Awake();
    }

    void MeshTextAdapter::SetText(const mrt::Ref<mrt::String>& text) { RtlTextSetter::SetMeshText(textComponent, text); }
    mrt::Ref<mrt::String> MeshTextAdapter::GetText() { return RtlTextSetter::GetMeshText(textComponent); }
    void MeshTextAdapter::SetFont(const mrt::Ref<VezozEngine::Font>&) { GetLogger()->Error(kAdapterNoFontError); }
    void MeshTextAdapter::MirrorAlignment() { GetLogger()->Error(kAdapterNoMirrorError); }

    void MeshTextAdapter::Bind(mrt::ClassBuilder<MeshTextAdapter>& c) { c.Method("Awake", &MeshTextAdapter::Awake); }

    void RegisterTextAdapterClasses(mrt::Assembly& a)
    {
        a.Register<CanvasTextAdapter>("Game", "CanvasTextAdapter");
        a.Register<MeshTextAdapter>("Game", "MeshTextAdapter");
    }
}
