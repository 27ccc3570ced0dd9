#pragma once

// What the events ask of subsystems that arrive later, each with a default
// that keeps the game going without them; and the option records through
// which the notification panel offers a notification's answers.

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/flow/PanelServices.h"

namespace Game
{
    class Notification;

    // The result panel that hides the office while it is rebuilt.
    class IGameResultController : public mrt::Object
    {
        MRT_CLASS(IGameResultController, mrt::Object)
    public:
        // Shows the panel, then runs the action.
        virtual void ShowPanelAndInvoke(mrt::Function<void()> action);
        // Hides the panel, then runs the action.
        virtual void HidePanelAndInvoke(mrt::Function<void()> action);
    };

    // Runs each action at once: there is no panel to show.
    class NoGameResultController final : public IGameResultController
    {
        MRT_CLASS(NoGameResultController, IGameResultController)
    };

    // The notification panel's answer callback: the notification, the context
    // given to the panel (its completion) and the chosen option index.
    using NotificationAnswerCallback = INotificationDialog::Answer;

    // One answer the notification panel offers.
    class NotificationOption final : public mrt::Object
    {
        MRT_CLASS(NotificationOption, mrt::Object)
    public:
        const mrt::Ref<mrt::String>& get_Text() const { return m_Text; }
        void set_Text(mrt::Ref<mrt::String> text) { m_Text = std::move(text); }
        const NotificationAnswerCallback& get_Callback() const { return m_Callback; }
        void set_Callback(NotificationAnswerCallback callback) { m_Callback = std::move(callback); }

        // One entry per option text, in order, each with the callback; without
        // options one entry with the first button text, where the default
        // button key reads as the next-page text when a page follows and as
        // the localized default text otherwise.
        static mrt::Ref<mrt::List<mrt::Ref<NotificationOption>>> ForNotification(const mrt::Ref<Notification>& notification,
                                                                                 const NotificationAnswerCallback& callback);
        // The index the panel's close path answers with: the last option's, 0 without options.
        static int32_t CloseIndex(const Notification& notification);

        static void Bind(mrt::ClassBuilder<NotificationOption>& c);

    private:
        mrt::Ref<mrt::String> m_Text;
        NotificationAnswerCallback m_Callback;
    };

    // What a delayed offer notice carries for the screen that takes it up.
    class OfferPayload final : public mrt::Object
    {
        MRT_CLASS(OfferPayload, mrt::Object)
    public:
        mrt::Nullable<bool> Value;
        static void Bind(mrt::ClassBuilder<OfferPayload>& c) { c.Field("Value", &OfferPayload::Value); }
    };

    void RegisterEventServicesClasses(mrt::Assembly& a);
}
