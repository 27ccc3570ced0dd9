// Arbitrary bytes as the local social platform's achievements file. A file
// that is not one the platform writes is kept aside under another name and
// the platform starts empty; one that reads is written again to the same
// completed ids. Nothing crashes, hangs or allocates without bound (a file
// above the cap is damaged without being read).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <unistd.h>

#include "Platform/NativeServices/SocialPlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using nativeservices::LocalSocialPlatform;
    static const std::string s_Folder = std::filesystem::temp_directory_path().string() + "/vz-fuzz-social-" + std::to_string(::getpid());
    std::filesystem::create_directories(s_Folder);
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::set<std::string> ids;
    const bool parsed = LocalSocialPlatform::ParseFile(text, ids);
    if (parsed)
    {
        std::set<std::string> again;
        if (!LocalSocialPlatform::ParseFile(LocalSocialPlatform::WriteFile(ids), again) || again != ids)
        {
            std::fprintf(stderr, "SocialAchievementsRead: a file that reads does not read back alike\n");
            std::abort();
        }
    }

    const std::string file = s_Folder + "/" + LocalSocialPlatform::kFileName;
    std::filesystem::remove(file + LocalSocialPlatform::kDamagedSuffix);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    int logged = 0;
    LocalSocialPlatform platform(s_Folder, {}, true, [&](const std::string&) { ++logged; });
    const bool keptAside = std::filesystem::exists(file + LocalSocialPlatform::kDamagedSuffix);
    if (parsed == keptAside || (keptAside && (logged != 1 || !platform.Completed().empty())))
    {
        std::fprintf(stderr, "SocialAchievementsRead: a damaged file was not kept aside and logged once\n");
        std::abort();
    }
    return 0;
}
