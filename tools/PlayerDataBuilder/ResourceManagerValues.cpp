#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

#include <algorithm>

#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Scripting/TextAsset.h"

namespace PlayerDataBuild
{
    // One container entry per text asset under its lower-case path; text
    // assets depend on nothing, so the dependency list stays empty.
    void SetResourceManager(ResourceManager& manager, const Build& build)
    {
        for (size_t i = 0; i < build.resourceTexts.size(); ++i)
        {
            std::string path = build.content.resources[i].path;
            std::transform(path.begin(), path.end(), path.begin(),
                           [](char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; });
            manager.AddContainerEntry(path.c_str(), build.resourceTexts[i]->GetInstanceID());
        }
    }
}
