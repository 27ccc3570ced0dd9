#pragma once

// The player's application folders: the data folder inside the bundle, and
// the persistent and cache folders, created when missing.

#include "Runtime/Utilities/CoreString.h"

// The bundle path followed by /Data.
core::string GetApplicationDataPath();
// Empty when the folder cannot be had.
core::string GetPersistentDataPath();
core::string GetTemporaryCachePath();

// Mounts "<data folder>/data.vezoz3d" when it exists; the player runs from
// loose files otherwise.
bool MountPlayerDataArchiveIn(const core::string& dataFolder);
