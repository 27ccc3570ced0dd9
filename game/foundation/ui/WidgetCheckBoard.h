#pragma once

// The owner of the widget-check screen's widgets, standing where a panel
// stands on the game's screens: it binds its button to a click counter and
// makes its radio row one group whose first option starts selected. The
// screen checks read the count.

#include <cstdint>

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/ToggleWidgets.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace Game
{
    class WidgetCheckBoard final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(WidgetCheckBoard, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<ButtonWidget> button;
        // The options are the selectable buttons below it.
        mrt::Ref<VezozEngine::GameObject> radioRow;
        int32_t clicks = 0;

        // At start, when every widget has woken.
        void Start();

        static void Bind(mrt::ClassBuilder<WidgetCheckBoard>& c);

    private:
        mrt::Ref<SelectableButtonWidget::Group> m_Options;
    };

    void RegisterWidgetCheckBoardClasses(mrt::Assembly& assembly);
}
