#pragma once

// The least of the build settings that scripts ask about: the list of scenes
// the build holds, in build order, by asset path ("Assets/Levels/Town.vezoz").

#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

class BuildSettings
{
public:
    BuildSettings();

    void SetScenes(const dynamic_array<core::string>& scenePaths) { m_Scenes = scenePaths; }
    const dynamic_array<core::string>& GetScenes() const { return m_Scenes; }
    // The build index of a scene named by its path (with or without the
    // "Assets/" prefix and ".vezoz" extension) or by its bare name; -1 when
    // the build has no such scene.
    int FindScene(const core::string& name) const;
    // Whether the player was built for development; false for a release build.
    bool GetIsDebugBuild() const { return m_IsDebugBuild; }
    void SetIsDebugBuild(bool debug) { m_IsDebugBuild = debug; }

private:
    dynamic_array<core::string> m_Scenes;
    bool m_IsDebugBuild = false;
};

BuildSettings& GetBuildSettings();

// Prefixes "Assets/" and appends ".vezoz" where they are missing.
core::string NormalizeScenePath(const core::string& name);
