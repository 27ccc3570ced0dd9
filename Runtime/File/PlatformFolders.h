#pragma once

// The phone OS's application folders and its backup-exclusion mark, as the
// local file system asks for them. The default implementation maps them onto
// the XDG folders of a Linux desktop; a platform layer may install another.

#include "Runtime/Utilities/CoreString.h"

class PlatformFolders
{
public:
    virtual ~PlatformFolders();

    // The folder that holds the application and its "Data" folder.
    virtual core::string GetBundlePath() = 0;
    // Persistent documents, the library folder and the caches folder.
    virtual core::string GetDocumentsPath() = 0;
    virtual core::string GetLibraryPath() = 0;
    virtual core::string GetCachesPath() = 0;
    // Marks or unmarks a path as excluded from the device backup.
    virtual bool SetExcludeFromBackup(const char* path, bool exclude) = 0;
};

// Linux: documents in $XDG_DATA_HOME (or ~/.local/share), the library in
// $XDG_CONFIG_HOME (or ~/.config), caches in $XDG_CACHE_HOME (or ~/.cache),
// each followed by the application's folder name; the bundle is the folder
// of the running executable. Linux keeps no backup mark, so setting one is a
// successful no-op.
class XdgPlatformFolders : public PlatformFolders
{
public:
    explicit XdgPlatformFolders(const char* applicationFolderName = "vezoz3d");

    core::string GetBundlePath() override;
    core::string GetDocumentsPath() override;
    core::string GetLibraryPath() override;
    core::string GetCachesPath() override;
    bool SetExcludeFromBackup(const char* path, bool exclude) override;

private:
    core::string Folder(const char* variable, const char* fallbackBelowHome);

    core::string m_ApplicationFolderName;
};

// The installed implementation; the XDG one until a platform layer installs
// another. Passing null restores the XDG one. The caller keeps ownership.
PlatformFolders& GetPlatformFolders();
void SetPlatformFolders(PlatformFolders* folders);
