#pragma once

// What the side-notification bar shows and holds back, as a save keeps it:
// the entries on screen in order with the game time each was shown at, and
// the notifications still waiting.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/model/messages/Notification.h"

namespace Game
{
    class SideNotificationRecord final : public mrt::Object
    {
        MRT_CLASS(SideNotificationRecord, mrt::Object)
    public:
        mrt::Ref<Notification> notification;
        // Game milliseconds.
        double shownAt = 0;
        static void Bind(mrt::ClassBuilder<SideNotificationRecord>& c);
    };

    class SideNotificationState final : public mrt::Object
    {
        MRT_CLASS(SideNotificationState, mrt::Object)
    public:
        SideNotificationState();
        mrt::Ref<mrt::List<mrt::Ref<SideNotificationRecord>>> entries;
        mrt::Ref<mrt::List<mrt::Ref<Notification>>> queue;
        static void Bind(mrt::ClassBuilder<SideNotificationState>& c);
    };

    // Who shows the side notifications while the game runs: the company's
    // save asks it for its state and hands the saved state back after a
    // load. Only the screen's side bar answers; without it nothing is kept.
    class ISideNotificationStateHolder : public mrt::Object
    {
        MRT_CLASS(ISideNotificationStateHolder, mrt::Object)
    public:
        virtual mrt::Ref<SideNotificationState> CaptureState() = 0;
        // Null clears.
        virtual void RestoreState(const mrt::Ref<SideNotificationState>& state) = 0;
    };

    void RegisterSideNotificationStateClasses(mrt::Assembly& assembly);
}
