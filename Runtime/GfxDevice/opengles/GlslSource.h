#pragma once

// Text work on GLSL program sources, before GL sees them: splitting one
// program text into its stages, writing the instancing array size, the
// clip-distance counts, the preamble and the defines inserted after it, the
// driver patches of the vertex and fragment texts and the scan for vertex
// attributes. Nothing here calls GL.

#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

// Stage slots; 0 is not used.
enum GlslStage
{
    kGlslStageVertex = 1,
    kGlslStageFragment = 2,
    kGlslStageGeometry = 3,
    kGlslStageHull = 4,
    kGlslStageDomain = 5,
    kGlslStageSlots = 6,
};

// The stage name of a slot ("VERTEX" ...), null for slot 0.
const char* GetGlslStageName(int32_t stage);

// The five "#ifdef <STAGE>" sections of the text, each with the text outside
// every section (the shared part) prepended when it is longer than two
// characters (after the section's own "#version" line where it begins with
// one), then trimmed of blanks, tabs and newlines. A stage of only
// whitespace comes back empty.
void SplitGlslStages(const core::string& source, core::string stages[kGlslStageSlots]);

inline constexpr char kGlslInstancingIdentifier[] = "VEZOZ_RUNTIME_INSTANCING_ARRAY_SIZE";
inline constexpr size_t kGlslInstancingIdentifierLength = sizeof(kGlslInstancingIdentifier) - 1;

// Where the identifier stands in the text, past its first two uses (those
// belong to the text's own declarations). Returns the number of uses, all
// of them, so that a text that uses it only twice still counts.
size_t FindInstancingPositions(const core::string& text, dynamic_array<size_t>& positions);
// The size in decimal, blank-padded on the right to the identifier's length.
void FormatInstancingSize(int32_t size, char out[kGlslInstancingIdentifierLength]);
// Writes the formatted size over the identifier at each position.
void WriteInstancingSize(core::string& text, const dynamic_array<size_t>& positions, int32_t size);

// The OR of the numbers after every "GXLScc_ClipDistances_" of the text.
uint32_t ReadClipDistanceMask(const core::string& text);

// Where the preamble (whitespace, preprocessor lines and comments at the
// start) ends.
size_t FindPreambleEnd(const char* text, size_t length);
void SplitPreamble(const core::string& text, core::string& preamble, core::string& rest);
core::string InsertDefineAfterPreamble(const core::string& text, const char* defineLine);

inline constexpr char kGlslAdrenoES3Define[] = "#define VEZOZ_ADRENO_ES3 1\n";
inline constexpr char kGlslStripTransposeDefine[] = "#define VEZOZ_GLSL_STRIP_TRANSPOSE\n";

// The driver patches the capabilities ask for.
struct GlslPatchOptions
{
    bool adrenoES3Define = false;
    bool stripTransposeDefine = false;
    // NVIDIA without vertex textures: the external-image extension line goes.
    bool removeExternalImageExtension = false;
    bool dynamicIndexingES2 = false;
    bool pvrTextureLodWorkaround = false;
};

core::string PatchVertexText(const core::string& text, const GlslPatchOptions& options);
// secondAttempt: the fragment text failed to compile once. Prints the
// PowerVR notice when it rewrites the cube-map lookups.
core::string PatchFragmentText(const core::string& text, bool secondAttempt, bool forceHighPrecision,
                               const GlslPatchOptions& options);

// The vertex attribute names the programs use and the engine vertex
// channel each feeds, in search order.
struct GlslVertexAttributeName
{
    const char* name;
    int32_t channel;
};
inline constexpr int32_t kGlslVertexAttributeNameCount = 30;
const GlslVertexAttributeName& GetGlslVertexAttributeName(int32_t index);

// The attributes a vertex text names, each with its location: its rank
// among the names found. Stops at maxAttributes (overflow set). Returns the
// channel mask of the bound ones.
struct GlslAttributeLocation
{
    int32_t nameIndex;
    int32_t location;
};
uint32_t ScanVertexAttributes(const core::string& text, int32_t maxAttributes,
                              dynamic_array<GlslAttributeLocation>& out, bool& overflow);
