#pragma once

// The game's sound, as the model plays it through the root.

#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class ISoundService : public mrt::Object
    {
        MRT_CLASS(ISoundService, mrt::Object)
    public:
        // The buttons' click.
        static constexpr const char16_t* kClickSound = u"click";
        virtual void Play(const mrt::Ref<mrt::String>& name, double volume, double delay) = 0;
        // Stops every playing instance of the sound.
        virtual void Stop(const mrt::Ref<mrt::String>& name) { (void)name; }
        // Turns the game's sound on after loading.
        virtual void Activate() {}
        // Prepares the sound once the save slot is loaded.
        virtual void Init() {}
    };
}
