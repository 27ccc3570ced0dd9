#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

#include <algorithm>

#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Scripting/TextAsset.h"

namespace PlayerDataBuild
{
    namespace
    {
        std::string Lower(std::string path)
        {
            std::transform(path.begin(), path.end(), path.begin(),
                           [](char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; });
            return path;
        }
    }

    // One container entry per text asset under its lower-case path, then
    // one per global asset that has a path. The objects those reach load
    // when they are first resolved, so the dependency list stays empty.
    void SetResourceManager(ResourceManager& manager, const Build& build)
    {
        for (size_t i = 0; i < build.resourceTexts.size(); ++i)
            manager.AddContainerEntry(Lower(build.content.resources[i].path).c_str(), build.resourceTexts[i]->GetInstanceID());
        for (const Build::GlobalAsset& asset : build.globalAssets)
            if (!asset.path.empty())
                manager.AddContainerEntry(Lower(asset.path).c_str(), asset.object->GetInstanceID());
    }
}
