/*
 * Shows a character's name, assignment icon and tag position from the state it has at the moment
 * of the call. Awake finds the text that Show depends on; the icon and the moved object are
 * optional. Nothing here watches the character, so Show has to be called again after a change of
 * assignment or busy state. HideIcon acts on the icon alone.
 */
#include "game/ui/widgets/CharacterTagView.h"

#include <string>

#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/staff/Character.h"
#include "game/ui/lists/RunningGame.h"
#include "game/ui/widgets/WidgetTexts.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/text-mesh/components/TextBase.h"

namespace Game
{
    namespace VE = VezozEngine;

    CharacterTagView::CharacterTagView() { logger = TallowinCommonCore::Logger::For<CharacterTagView>(); }

    void CharacterTagView::Awake()
    {
        ownRect = get_gameObject()->GetComponent<VE::RectTransform>();
        nameText = get_gameObject()->GetComponentInChildren<VE::TextMesh::MTX_TextBase>(true);
    }

    // Needs nameText even when there is no character, because hiding the tag goes through the
    // text's object.
    void CharacterTagView::Show(const mrt::Ref<Character>& c)
    {
        if (!nameText)
            mrt::ThrowNullReference();
        if (!c)
        {
            nameText->get_gameObject()->SetActive(false);
            return;
        }
        // A set id that equals the nameless id gives an empty name; a null id falls through to the
        // display name.
        const mrt::Ref<mrt::String> name =
            mrt::ViewOf(c->id) == WidgetTexts::kNamelessCharacterId && c->id ? mrt::String::Empty() : c->get_DisplayName();
        const mrt::Ref<mrt::String> type = c->assignedItem ? c->assignedItem->Category : nullptr;
        const bool hasType = !mrt::String::IsNullOrEmpty(type);
        if (icon)
        {
            icon->get_gameObject()->SetActive(hasType);
            if (hasType)
            {
                // The registry is needed only to parse a category, so a character without an
                // assignment can be shown without one.
                if (!registry)
                    mrt::ThrowNullReference();
                icon->set_sprite(RunningGame::CategoryIcon(static_cast<int32_t>(registry->ParseCategory(type))));
            }
        }
        nameText->set_Text(name);
        if (moved)
        {
            // Once moved is set, the anchor for the current state must be set too, or this throws.
            // The local position is copied, so moved meets the anchor only if both share the same
            // parent space.
            const mrt::Ref<VE::Transform> anchor = c->IsBusy() ? busyAnchor : normalAnchor;
            if (!anchor)
                mrt::ThrowNullReference();
            moved->set_localPosition(anchor->get_localPosition());
        }
    }

    void CharacterTagView::HideIcon()
    {
        if (icon)
            icon->get_gameObject()->SetActive(false);
    }

    void CharacterTagView::Bind(mrt::ClassBuilder<CharacterTagView>& c)
    {
        c.Field("icon", &CharacterTagView::icon);
        c.Field("normalAnchor", &CharacterTagView::normalAnchor);
        c.Field("busyAnchor", &CharacterTagView::busyAnchor);
        c.Field("moved", &CharacterTagView::moved);
        c.Method("Awake", &CharacterTagView::Awake);
    }

    void RegisterCharacterTagViewClasses(mrt::Assembly& a) { a.Register<CharacterTagView>("Game", "CharacterTagView"); }
}
