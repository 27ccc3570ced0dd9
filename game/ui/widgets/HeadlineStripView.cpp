/*
 * Puts one headline entry on the strip: set_Entry stores it, writes its text and picks the icon
 * from kindIcons by the entry's kind. The entry is stored first, so the getter returns it even
 * when the text or icon widget is missing.
 */
#include "game/ui/widgets/HeadlineStripView.h"

#include "game/model/company/CompanyProgress.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    void HeadlineStripView::set_Entry(const mrt::Ref<HeadlineEntry>& value)
    {
        entry = value;
        if (VezozEngine::Object::op_Implicit(text))
            VezozEngine::TextMesh::RtlTextSetter::SetCanvasText(text, value && value->text ? value->text : mrt::String::Empty());
        if (!VezozEngine::Object::op_Implicit(icon))
            return;
        // No entry becomes kind -1, which fails the range test below, so clearing the strip takes
        // the same path as an unknown kind. With three icons set, kinds 0 to 2 can show and kind 3
        // switches the icon's object off.
        const int32_t kind = value ? value->kind : -1;
        const bool known = kindIcons && kind >= 0 && kind < kindIcons->Count() && VezozEngine::Object::op_Implicit((*kindIcons)[kind]);
        if (known)
            icon->set_sprite((*kindIcons)[kind]);
        icon->get_gameObject()->SetActive(known);
    }

    void HeadlineStripView::Bind(mrt::ClassBuilder<HeadlineStripView>& c)
    {
        c.Field("text", &HeadlineStripView::text);
        c.Field("icon", &HeadlineStripView::icon);
        c.Field("kindIcons", &HeadlineStripView::kindIcons);
        c.Method("set_Entry", &HeadlineStripView::set_Entry);
    }

    void RegisterHeadlineStripViewClasses(mrt::Assembly& a) { a.Register<HeadlineStripView>("Game", "HeadlineStripView"); }
}
