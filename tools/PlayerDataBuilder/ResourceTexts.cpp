#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

#include "Runtime/Scripting/TextAsset.h"

namespace PlayerDataBuild
{
    // Named after the last part of the path, as a file of a resource folder is.
    void MakeResourceTexts(Build& build)
    {
        for (const ResourceText& resource : build.content.resources)
        {
            TextAsset* text = build.Make<TextAsset>();
            const size_t slash = resource.path.rfind('/');
            text->SetName(resource.path.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
            text->SetScriptString(core::string(resource.bytes.data(), resource.bytes.size()));
            build.resourceTexts.push_back(text);
        }
    }
}
