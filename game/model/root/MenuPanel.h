#pragma once

// The main menu's panel as the sound asks for it: the menu music plays at
// start-up while it is shown.

#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    class IMenuPanel : public mrt::Object
    {
        MRT_CLASS(IMenuPanel, mrt::Object)
    public:
        virtual bool get_IsVisible() = 0;
    };
}
