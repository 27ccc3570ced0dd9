#include "Runtime/File/PlayerData.h"

#include "Runtime/File/FileFunctions.h"
#include "Runtime/File/GlobalFileSystem.h"
#include "Runtime/File/PlatformFolders.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
    core::string EnsureFolder(const core::string& folder)
    {
        if (folder.empty())
            return core::string();
        if (IsDirectoryCreated(folder))
            return folder;
        return CreateDirectoryRecursive(folder) ? folder : core::string();
    }
}

core::string GetApplicationDataPath()
{
    GlobalFileSystem* fs = GetFileSystem();
    core::string contents = fs ? fs->GetApplicationContentsPath() : core::string();
    return AppendPathName(contents, "Data");
}

core::string GetPersistentDataPath() { return EnsureFolder(GetPlatformFolders().GetDocumentsPath()); }

core::string GetTemporaryCachePath() { return EnsureFolder(GetPlatformFolders().GetCachesPath()); }

bool MountPlayerDataArchiveIn(const core::string& dataFolder)
{
    GlobalFileSystem* fs = GetFileSystem();
    if (!fs)
        return false;
    core::string archive = AppendPathName(dataFolder, "data.vezoz3d");
    return fs->MountPlayerDataArchive(dataFolder.c_str(), archive.c_str());
}
