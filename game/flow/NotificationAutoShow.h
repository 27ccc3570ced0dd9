#pragma once

// Whether a notification opens by itself rather than wait in the side bar:
// the player's switch for its kind, or a kind the game always opens. The
// director's notification settings answer it.

#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    class Notification;

    class INotificationAutoShow : public mrt::Object
    {
        MRT_CLASS(INotificationAutoShow, mrt::Object)
    public:
        virtual bool AutoShows(const Notification& notification) = 0;
    };
}
