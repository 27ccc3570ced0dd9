#pragma once

// A text that opens a web address when the player clicks its first link.
// The address is the behaviour's, not the link's id, so a panel can change
// where the link leads without touching the localized text.

#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "managed/ui/EventSystems/EventInterfaces.h"

namespace VezozEngine::TextMesh
{
    class MTX_CanvasText;
}

namespace Game
{
    class LinkText final : public VezozEngine::MonoBehaviour, public VezozEngine::UI::IPointerClickHandler
    {
        MRT_CLASS(LinkText, VezozEngine::MonoBehaviour)
    public:
        const mrt::Ref<mrt::String>& get_Url() const { return url; }
        void set_Url(const mrt::Ref<mrt::String>& value) { url = value; }

        void Awake();
        // Only link 0 opens the address: the texts carry one link each, and
        // a click beside it or on another one leads nowhere.
        void OnPointerClick(const mrt::Ref<VezozEngine::UI::PointerEventData>& eventData) override;

        static void Bind(mrt::ClassBuilder<LinkText>& c);

    private:
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> text;
        mrt::Ref<mrt::String> url;
    };

    void RegisterLinkTextClasses(mrt::Assembly& assembly);
}
