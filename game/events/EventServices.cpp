/*
 * Gives the result panel its fallback behaviour, where the handed action simply runs, and turns a
 * notification into the answers a panel can offer. ForNotification and CloseIndex must agree on
 * numbering, because an answer is reported as a position in the list: for three choices the list
 * holds 0 to 2 and closing answers 2.
 */
#include "game/events/EventServices.h"

#include "Platform/ManagedRuntime/Function.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/messages/Notification.h"

namespace Game
{
    // Nothing is shown here, so the action has finished by the time the call returns.
    // NoGameResultController inherits both methods unchanged.
    void IGameResultController::ShowPanelAndInvoke(mrt::Function<void()> action)
    {
        // An empty function is skipped, so a caller with nothing to run may pass one.
        if (action)
            action();
    }

    void IGameResultController::HidePanelAndInvoke(mrt::Function<void()> action)
    {
        if (action)
            action();
    }

    mrt::Ref<mrt::List<mrt::Ref<NotificationOption>>> NotificationOption::ForNotification(const mrt::Ref<Notification>& notification,
                                                                                          const NotificationAnswerCallback& callback)
    {
        if (!notification)
            mrt::ThrowNullReference();
        auto options = mrt::New<mrt::List<mrt::Ref<NotificationOption>>>();
        auto add = [&](mrt::Ref<mrt::String> text) {
            auto option = mrt::New<NotificationOption>();
            option->set_Text(std::move(text));
            option->set_Callback(callback);
            options->Add(option);
        };
        if (notification->choices && notification->choices->Count() > 0)
        {
            // List order is answer order; sorting or filtering here would make an index mean
            // another choice.
            for (const mrt::Ref<mrt::String>& text : *notification->choices)
                add(text);
            return options;
        }
        mrt::Ref<mrt::String> text = notification->GetFirstButtonText();
        // Only the default key is translated here; other button text goes in as GetFirstButtonText
        // returned it.
        if (mrt::String::Equals(text, mrt::Str(std::u16string_view(Notification::kDefaultButtonKey))))
            text = StaticHelpers::LocaGet(mrt::Str(std::u16string_view(notification->next ? Notification::kNextPageButtonKey : Notification::kDefaultButtonKey)));
        add(text);
        return options;
    }

    int32_t NotificationOption::CloseIndex(const Notification& notification) { return notification.GetLastChoiceIndex(); }

    void NotificationOption::Bind(mrt::ClassBuilder<NotificationOption>& c) { c.Field("Text", &NotificationOption::m_Text); }

    void RegisterEventServicesClasses(mrt::Assembly& a)
    {
        a.Register<IGameResultController>("Game", "IGameResultController");
        a.Register<NoGameResultController>("Game", "NoGameResultController");
        a.Register<NotificationOption>("Game", "NotificationOption");
        a.Register<OfferPayload>("Game", "OfferPayload");
    }
}
