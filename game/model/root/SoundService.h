#pragma once

// The game's sound, as the model plays it through the root and as the
// screens change its settings.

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

        // The settings the pages show and change; without a sound service
        // both read as on and changes are not kept.
        virtual bool IsSoundOn() { return true; }
        virtual bool IsMusicOn() { return true; }
        virtual void SetSoundOn(bool) {}
        virtual void SetMusicOn(bool) {}
        virtual void SetMusicMuted(bool) {}
        // The audio kit's global mute, while the system's recording preview is in front.
        virtual void SetAllMuted(bool) {}
        // Every button's click.
        virtual void PlayClick() { Play(mrt::Str(kClickSound), 0.5, 0); }
    };
}
