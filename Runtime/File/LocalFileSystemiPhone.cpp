/*
 * Takes the application folders from the installed PlatformFolders and passes backup attributes on
 * to it.
 */
#include "Runtime/File/LocalFileSystemiPhone.h"

#include "Runtime/File/FileEntryData.h"
#include "Runtime/File/PlatformFolders.h"

bool LocalFileSystemiPhone::SetAttributes(FileEntryData& entry, uint32_t mask, uint32_t value)
{
    bool result = LocalFileSystemPosix::SetAttributes(entry, mask, value);
    const uint32_t backupBits = kFileAttributeExcludeFromBackup | kFileAttributeDoNotBackUp;
    // A mask with kFileAttributeDoNotBackUp sets or clears the exclusion according to value. With
    // only kFileAttributeExcludeFromBackup in the mask, a value of 0 makes no call and the
    // inherited result stands.
    if ((mask & backupBits) && ((mask & kFileAttributeDoNotBackUp) || (value & backupBits)))
        result = GetPlatformFolders().SetExcludeFromBackup(entry.path, (value & backupBits) != 0);
    return result;
}

core::string LocalFileSystemiPhone::GetApplicationPath() { return GetPlatformFolders().GetBundlePath(); }
core::string LocalFileSystemiPhone::GetApplicationContentsPath() { return GetApplicationPath(); }
core::string LocalFileSystemiPhone::GetCachesPath() { return GetPlatformFolders().GetCachesPath(); }
core::string LocalFileSystemiPhone::GetLibraryPath() { return GetPlatformFolders().GetLibraryPath(); }
