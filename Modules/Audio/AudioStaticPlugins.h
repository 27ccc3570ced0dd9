#pragma once

// The player's statically linked native audio plugins. Each registered
// plugin answers its effect definitions through one function; the audio
// manager asks every plugin for them when it lists its plugin effects.
// The player links none; a test may register one.

#include "Modules/Audio/Public/AudioPluginInterface.h"

// Fills `definitions` with the plugin's array of definitions and answers
// their number.
typedef int (*AudioPluginGetEffectDefinitions)(AudioEffectDefinition*** definitions);

// Adds a plugin (once; a second registration of the same function is
// ignored) or takes it out again.
void RegisterStaticAudioPlugin(AudioPluginGetEffectDefinitions getDefinitions);
void UnregisterStaticAudioPlugin(AudioPluginGetEffectDefinitions getDefinitions);

int GetStaticPluginCount();
// The number of effect definitions of plugin `index` (0 when it has none or
// the index is out of range), with `definitions` pointing at them.
int GetStaticPluginAudioEffectDefinitions(int index, AudioEffectDefinition*** definitions);
