#pragma once
// The GI data files of a scene: one file per system or probe set and record
// kind, named by a 128-bit hash, in a folder named by its first two digits,
// under the scene's GI folder; and the readers of every record kind.
#include <cstdint>

#include "Platform/GIKit/EnlightenRecords.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/Hash128.h"

class FileAccessor;
class VezozGeoStream;

inline constexpr uint32_t GIDataMagic = Enlighten::kGIDataMagic;

// "ab/<32 hex digits>.<extension>".
core::string MakeGIDataRelativePath(const Hash128& hash, const core::string& extension);
// The base folder joined with the relative path, made absolute when the base is not.
core::string ResolveGIDataPath(const core::string& baseFolder, const core::string& relativePath);
// Opens the file for reading; inside a bundle archive a file missing from
// the scene's folder is looked for in "Lightmaps" beside it. Logs a missing
// file unless silent.
bool OpenGIDataFile(FileAccessor& accessor, const core::string& baseFolder, const core::string& relativePath, bool silent);

// "ref", "sse", "nil", "nil", "nil", "neo"; -1 is "neo", anything above 5 "nil".
const char* GetSolverTypeName(int32_t solverType);
// By the solver type of the record's main block (index 0 for null).
const char* GetSolverTypeName(const Enlighten::InputWorkspace* record);
const char* GetSolverTypeName(const Enlighten::RadSystemCore* record);
const char* GetSolverTypeName(const Enlighten::RadProbeSetCore* record);

// Each returns a new record owned by the caller (freed through the kit), or
// null: a wrong magic is reported, a wrong version is not (the caller says
// which file failed), damaged data is reported and frees what was read.
Enlighten::InputWorkspace* ReadInputWorkspace(VezozGeoStream& stream, int32_t mask);
Enlighten::RadSystemCore* ReadRadSystemCore(VezozGeoStream& stream, int32_t mask);
Enlighten::RadProbeSetCore* ReadRadProbeSetCore(VezozGeoStream& stream, int32_t mask);
Enlighten::ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(VezozGeoStream& stream);
// The bytes of a "vis" file (freed with GEO_ALIGNED_FREE), or null.
void* ReadVisibilityData(VezozGeoStream& stream, int32_t* outLength = nullptr);
