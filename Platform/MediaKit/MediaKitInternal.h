#pragma once

// What the kit's objects share with the scripted back end.

#include <memory>
#include <string>
#include <vector>

#include "Platform/MediaKit/MediaKit.h"
#include "Platform/MediaKit/ScriptedClip.h"

namespace mediakit
{
    struct Asset::Content
    {
        ClipScript clip;
        std::vector<AssetTrackRef> tracks;
        CMTime duration;
    };

    // The clip behind a URL: registered, read from a file URL, or through the
    // resource loader for other schemes. Null with the error otherwise.
    std::shared_ptr<Asset::Content> ResolveScriptedContent(const std::string& url, Asset& asset, std::string& error);
    // Counts a "tracks" load of the URL; true while the clip's failures last.
    bool NoteTracksLoad(const std::string& url, int failures);
    void RegisterLivePlayer(const std::shared_ptr<Player>& player);
}
