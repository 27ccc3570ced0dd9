#pragma once
// The local file system with the phone OS's application folders.
#include "Runtime/File/LocalFileSystemPosix.h"

// The local file system with the phone OS's application folders and its
// backup exclusion; the folders come from the installed PlatformFolders.
class LocalFileSystemiPhone : public LocalFileSystemPosix
{
public:
    bool SetAttributes(FileEntryData& entry, uint32_t mask, uint32_t value) override;

    core::string GetApplicationPath() override;
    core::string GetApplicationContentsPath() override;
    core::string GetCachesPath() override;
    core::string GetLibraryPath() override;
};
