// The user-defaults file lives in the user's folder, where anything may have
// changed it: its bytes are parsed, an accepted store must write back to
// bytes that read as the same values, and odd-sized inputs also go through
// the file reader, which keeps a refused file aside.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Platform/AppShell/UserDefaults.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    appshell::UserDefaultsMap values;
    std::string error;
    const bool accepted = appshell::ParseUserDefaults(data, size, values, error);
    if (accepted != error.empty() || (!accepted && !values.empty()))
        std::abort();
    if (accepted)
    {
        // Writing the store back keeps every entry: the same size (entries
        // may come in another order) and the same values when read again.
        const std::string again = appshell::SerializeUserDefaults(values);
        appshell::UserDefaultsMap reread;
        if (again.size() != size || !appshell::ParseUserDefaults(again.data(), again.size(), reread, error) || reread != values)
            std::abort();
    }

    if (size % 2 == 1)
    {
        char folder[] = "/tmp/vz-userdefaults-fuzz-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            return 0;
        const std::string path = std::string(folder) + "/app.prefs";
        if (FILE* file = std::fopen(path.c_str(), "wb"))
        {
            const bool written = std::fwrite(data, 1, size, file) == size;
            std::fclose(file);
            if (written)
            {
                appshell::UserDefaults store(path);
                if (store.GetLoadError().empty() != accepted)
                    std::abort();
                if (accepted)
                    for (const auto& [key, value] : values)
                        if (store.Find(key) != value)
                            std::abort();
            }
        }
        unlink(path.c_str());
        unlink((path + ".damaged").c_str());
        rmdir(folder);
    }
    return 0;
}
