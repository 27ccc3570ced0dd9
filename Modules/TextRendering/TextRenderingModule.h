#pragma once

// The text module's process-wide state: the FreeType library (its memory
// under the label "Font"), the default fallback family names, the table of
// the machine's font files and the shared bitmap of gray conversions.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Modules/TextRendering/Font.h"

struct FT_LibraryRec_;
struct ModuleComponentRequirements;

namespace TextRendering
{
// Creates the library with the module's memory callbacks. The memory record
// comes from allocateRecord (the labelled allocator when null); a failure
// logs and answers 7. Any failure logs "Could not initialize FreeType".
int InitializeFreeType(void* (*allocateRecord)(size_t) = nullptr);
void CleanupFreeType();
FT_LibraryRec_* GetFreeTypeLibrary();
// Blocks FreeType holds from the callbacks now.
int32_t GetFreeTypeLiveBlocks();

// A length in a scalable face's units at the face's current pixel size,
// unrounded: units x y-pixels-per-em / units per em. The dynamic fonts' ascent
// and line spacing, and the line height of the mesh text's baked font
// assets, so that both text paths space one face alike.
float FaceUnitsToPixels(const FT_FaceRec_* face, long units);

// "Arial", ..., the platform's names, "LastResort".
const std::vector<std::string>& GetDefaultFontNames();

// The machine's font files: key to (path, face index); -1 a known file whose
// face is not yet known, ("", 0) a remembered miss.
struct SystemFontTables
{
    std::map<FaceKey, std::pair<std::string, int> > map;
    std::set<std::string> scannedFiles;
    bool built = false;
};
SystemFontTables& GetSystemFontTables();
void ClearSystemFontTables();
// Opens the system face of the key into the cache, null when none.
FT_FaceRec_* LoadSystemFace(FaceCache& cache, const FaceKey& key);

// The module's bitmap for gray conversions.
void* GetConversionBitmap();

void RegisterTextRenderingModule();
// Publishes the text interface and installs the hooks that keep the layout
// cache and the font textures in step with scene loads and the device (the
// per-frame eviction is a row of the engine's start-up); a second call does
// nothing. Clean-up undoes the device hooks.
void InitializeTextRenderingModule();
void CleanupTextRenderingModule();
bool IsTextRenderingModuleInitialized();
// The scene-load callback outlives the module's clean-up; the engine's stop
// removes it.
void RemoveTextRenderingHooks();
// The module's component requirements: none.
const ModuleComponentRequirements* GetTextRenderingModuleRequirements();
void RegisterFontType();
}
