/*
 * Keeps one ordered list of plugin entry points and answers their effect definitions by position.
 * Registering and unregistering edit the same list that the count and the lookup read, so an index
 * holds only until the list next changes.
 */
#include "Modules/Audio/AudioStaticPlugins.h"

#include <algorithm>
#include <vector>

namespace
{
    // Main thread only, like the manager's plugin list that reads it.
    std::vector<AudioPluginGetEffectDefinitions>& StaticPlugins()
    {
        static std::vector<AudioPluginGetEffectDefinitions> plugins;
        return plugins;
    }
}

void RegisterStaticAudioPlugin(AudioPluginGetEffectDefinitions getDefinitions)
{
    auto& plugins = StaticPlugins();
    if (getDefinitions != nullptr && std::find(plugins.begin(), plugins.end(), getDefinitions) == plugins.end())
        plugins.push_back(getDefinitions);
}

void UnregisterStaticAudioPlugin(AudioPluginGetEffectDefinitions getDefinitions)
{
    auto& plugins = StaticPlugins();
    plugins.erase(std::remove(plugins.begin(), plugins.end(), getDefinitions), plugins.end());
}

int GetStaticPluginCount()
{
    return int(StaticPlugins().size());
}

int GetStaticPluginAudioEffectDefinitions(int index, AudioEffectDefinition*** definitions)
{
    *definitions = nullptr;
    if (index < 0 || index >= GetStaticPluginCount())
        return 0;
    const int count = StaticPlugins()[size_t(index)](definitions);
    // A count without an array, or an array without a count, reads as no effects, so a caller that
    // gets 0 also gets a null array.
    if (count <= 0 || *definitions == nullptr)
    {
        *definitions = nullptr;
        return 0;
    }
    return count;
}
