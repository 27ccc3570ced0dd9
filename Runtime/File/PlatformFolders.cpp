#include "Runtime/File/PlatformFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

PlatformFolders::~PlatformFolders() {}

namespace
{
    core::string HomeFolder()
    {
        const char* home = std::getenv("HOME");
        if (home && *home)
            return core::string(home);
        if (const passwd* pw = getpwuid(getuid()))
        {
            if (pw->pw_dir)
                return core::string(pw->pw_dir);
        }
        return core::string();
    }

    core::string Join(const core::string& a, const char* b)
    {
        core::string result(a);
        if (!result.empty() && result.back() != '/')
            result += '/';
        result += b;
        return result;
    }

    PlatformFolders* g_Installed = nullptr;
}

XdgPlatformFolders::XdgPlatformFolders(const char* applicationFolderName)
    : m_ApplicationFolderName(applicationFolderName ? applicationFolderName : "")
{
}

core::string XdgPlatformFolders::Folder(const char* variable, const char* fallbackBelowHome)
{
    core::string base;
    const char* value = std::getenv(variable);
    // XDG ignores relative values.
    if (value && value[0] == '/')
        base = value;
    else
    {
        core::string home = HomeFolder();
        if (home.empty())
            return core::string();
        base = Join(home, fallbackBelowHome);
    }
    return m_ApplicationFolderName.empty() ? base : Join(base, m_ApplicationFolderName.c_str());
}

core::string XdgPlatformFolders::GetBundlePath()
{
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return core::string();
    buffer[n] = 0;
    core::string path(buffer);
    size_t slash = path.rfind('/');
    if (slash == core::string::npos)
        return core::string();
    return path.substr(0, slash == 0 ? 1 : slash);
}

core::string XdgPlatformFolders::GetDocumentsPath() { return Folder("XDG_DATA_HOME", ".local/share"); }
core::string XdgPlatformFolders::GetLibraryPath() { return Folder("XDG_CONFIG_HOME", ".config"); }
core::string XdgPlatformFolders::GetCachesPath() { return Folder("XDG_CACHE_HOME", ".cache"); }

bool XdgPlatformFolders::SetExcludeFromBackup(const char*, bool) { return true; }

PlatformFolders& GetPlatformFolders()
{
    static XdgPlatformFolders s_Default;
    return g_Installed ? *g_Installed : s_Default;
}

void SetPlatformFolders(PlatformFolders* folders) { g_Installed = folders; }
