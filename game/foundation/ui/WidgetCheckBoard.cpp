/*
 * Wires the widgets once, in Start: the button's clicks raise a counter, and the selectable
 * buttons under the row become one radio group. Either part may be missing without stopping the
 * other.
 */
#include "game/foundation/ui/WidgetCheckBoard.h"

#include "managed/engine/Scripting/GameObject.h"

namespace Game
{
    void WidgetCheckBoard::Start()
    {
        // The handlers capture weak references, so a click binding does not keep the board or an
        // option alive; a click after its target is gone does nothing.
        mrt::WeakRef<WidgetCheckBoard> self{mrt::Ref<WidgetCheckBoard>(this)};
        if (VezozEngine::Object::op_Implicit(button))
            button->BindClick(ButtonWidget::Handler::FromCallable([self] {
                if (const mrt::Ref<WidgetCheckBoard> board = self.Lock())
                    ++board->clicks;
            }));
        if (!VezozEngine::Object::op_Implicit(radioRow))
            return;
        // The options refer to the list weakly, so this member is what keeps the group alive after
        // Start returns.
        m_Options = mrt::New<SelectableButtonWidget::Group>();
        const auto found = radioRow->GetComponentsInChildren<SelectableButtonWidget>(true);
        for (const mrt::Ref<SelectableButtonWidget>& option : *found)
        {
            m_Options->Add(option);
            option->SetGroup(m_Options);
            mrt::WeakRef<SelectableButtonWidget> weak{option};
            option->BindClick(ButtonWidget::Handler::FromCallable([weak] {
                if (const mrt::Ref<SelectableButtonWidget> chosen = weak.Lock())
                    chosen->SetSelected(true);
            }));
        }
        // Done after the loop, so that the call reaches the complete group and also hides the
        // markers of the other options.
        if (m_Options->Count() > 0)
            (*m_Options)[0]->SetSelected(true);
    }

    void WidgetCheckBoard::Bind(mrt::ClassBuilder<WidgetCheckBoard>& c)
    {
        c.Field("button", &WidgetCheckBoard::button);
        c.Field("radioRow", &WidgetCheckBoard::radioRow);
        c.Field("clicks", &WidgetCheckBoard::clicks);
        c.Method("Start", &WidgetCheckBoard::Start);
    }

    void RegisterWidgetCheckBoardClasses(mrt::Assembly& assembly) { assembly.Register<WidgetCheckBoard>("Game", "WidgetCheckBoard"); }
}
