// Arbitrary bytes as the social kit's completed-achievements file (the file
// the local social platform writes). A file that does not read is kept
// aside under another name with one log line and the kit starts with no
// achievements; one that reads gives the kit exactly its completed ids.
// Nothing crashes, hangs or allocates without bound (a file above the cap
// is damaged without being read).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <unistd.h>

#include "Platform/NativeServices/SocialKit/SocialKit.h"
#include "Platform/NativeServices/SocialPlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using nativeservices::LocalSocialPlatform;
    static const std::string s_Folder = std::filesystem::temp_directory_path().string() + "/vz-fuzz-socialkit-" + std::to_string(::getpid());
    std::filesystem::create_directories(s_Folder);
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string file = s_Folder + "/" + socialkit::Kit::kFileName;
    std::filesystem::remove(file + LocalSocialPlatform::kDamagedSuffix);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    std::set<std::string> expected;
    const bool parsed = size <= LocalSocialPlatform::kMaxFileBytes && LocalSocialPlatform::ParseFile(text, expected);

    int logged = 0;
    socialkit::Options options;
    options.dataFolder = s_Folder;
    options.log = [&](const std::string&) { ++logged; };
    socialkit::Kit kit(options);
    const bool keptAside = std::filesystem::exists(file + LocalSocialPlatform::kDamagedSuffix);
    if (parsed == keptAside || (keptAside && (logged != 1 || !kit.Completed().empty())) || (parsed && kit.Completed() != expected))
    {
        std::fprintf(stderr, "SocialKitStoreFuzz: the store was not read, or a damaged one not kept aside and logged once\n");
        std::abort();
    }
    return 0;
}
