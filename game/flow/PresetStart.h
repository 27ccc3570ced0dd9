#pragma once

// The start of a preset as the preset picker uses it: a sponsored game or
// a plan the player picked. The director's game creation answers it.

#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    class PresetEntry;

    class IPresetStart : public mrt::Object
    {
        MRT_CLASS(IPresetStart, mrt::Object)
    public:
        virtual void StartFromPreset(const mrt::Ref<PresetEntry>& entry) = 0;
    };
}
