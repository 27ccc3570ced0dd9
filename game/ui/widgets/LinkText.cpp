/*
 * Turns a pointer click on a canvas text into an opened web page: Awake finds the text component
 * on the same object, and the click handler asks which of its links lies under the pointer.
 */
#include "game/ui/widgets/LinkText.h"

#include "managed/engine/Application/Application.h"
#include "managed/engine/Input/Input.h"
#include "managed/ui/EventSystems/EventData.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/text-mesh/components/TextGeometry.h"

namespace Game
{
    void LinkText::Awake() { text = get_gameObject()->GetComponent<VezozEngine::TextMesh::MTX_CanvasText>(); }

    void LinkText::OnPointerClick(const mrt::Ref<VezozEngine::UI::PointerEventData>&)
    {
        // The event's own data goes unread; the hit test takes the mouse position at the moment
        // the handler runs.
        const int32_t link = VezozEngine::TextMesh::MTX_TextGeometry::LinkAt(text, VezozEngine::Input::get_mousePosition(), nullptr);
        if (link == 0)
            VezozEngine::Application::OpenURL(url);
    }

    void LinkText::Bind(mrt::ClassBuilder<LinkText>& c)
    {
        c.Field("url", &LinkText::url);
        c.Method("Awake", &LinkText::Awake);
        c.Method("OnPointerClick", &LinkText::OnPointerClick, {"eventData"});
    }

    void RegisterLinkTextClasses(mrt::Assembly& a) { a.Register<LinkText>("Game", "LinkText"); }
}
