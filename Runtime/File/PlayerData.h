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

// What is wrong with the player data archive at the path: empty when it reads
// as a whole archive (its header, its block table and a total size that is
// the file's), else the fault in words ("is cut short", "has a damaged
// header", ...). A missing file is no fault: the player then runs from the
// loose files.
core::string DiagnosePlayerDataArchive(const core::string& archivePath);

// Faults found in the player's own data files, with the file's path and what
// is wrong with it: the player hears of them and ends the run (a reader's log
// line alone would let the game play on broken). Called on loading threads too.
typedef void (*PlayerDataFaultObserver)(const char* path, const char* fault);
// Null stops the reports; returns the previous observer.
PlayerDataFaultObserver SetPlayerDataFaultObserver(PlayerDataFaultObserver observer);
void ReportPlayerDataFault(const char* path, const char* fault);
