#include "Runtime/Misc/BuildSettings.h"

#include <cstring>

namespace
{
    bool StartsWith(const core::string& text, const char* prefix, size_t length)
    {
        return text.size() >= length && std::memcmp(text.c_str(), prefix, length) == 0;
    }
    bool EndsWith(const core::string& text, const char* suffix, size_t length)
    {
        return text.size() >= length && std::memcmp(text.c_str() + text.size() - length, suffix, length) == 0;
    }

    // "Assets/Levels/Town.vezoz" -> "Town".
    core::string BareSceneName(const core::string& path)
    {
        const size_t slash = path.rfind('/');
        core::string last = slash == core::string::npos ? path : path.substr(slash + 1);
        if (EndsWith(last, ".vezoz", 6))
            last.resize(last.size() - 6);
        return last;
    }
}

core::string NormalizeScenePath(const core::string& name)
{
    core::string path = StartsWith(name, "Assets/", 7) ? name : core::string("Assets/") + name;
    if (!EndsWith(path, ".vezoz", 6))
        path += ".vezoz";
    return path;
}

BuildSettings::BuildSettings() : m_Scenes(kMemManager) {}

int BuildSettings::FindScene(const core::string& name) const
{
    if (name.empty())
        return -1;
    const core::string path = NormalizeScenePath(name);
    for (size_t i = 0; i < m_Scenes.size(); ++i)
        if (m_Scenes[i] == name || m_Scenes[i] == path)
            return (int)i;
    // A bare name (no folder) names the first scene of that file name.
    if (name.find('/') == core::string::npos)
        for (size_t i = 0; i < m_Scenes.size(); ++i)
            if (BareSceneName(m_Scenes[i]) == BareSceneName(name))
                return (int)i;
    return -1;
}

BuildSettings& GetBuildSettings()
{
    static BuildSettings s_BuildSettings;
    return s_BuildSettings;
}
