// Arbitrary text as a GLSL program source, through the text work a program
// does before GL sees it: the stage split, the instancing-size writing, the
// clip-distance counts, the preamble split and the define insertion, the
// vertex and fragment patches and the attribute scan. The first byte picks
// the patch options and the instancing size. Stages come back trimmed and
// no longer than the source twice over, writing the size keeps every
// length, the preamble and the rest rebuild the text, an inserted define
// adds exactly its own length and attribute locations run 0, 1, 2...
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/GfxDevice/opengles/GlslSource.h"
#include "Runtime/Logging/LogSystem.h"

static bool Quiet(int, const char*, va_list) { return false; }

static void Check(bool condition)
{
    if (!condition)
        std::abort();
}

static bool IsBlank(char c) { return c == ' ' || c == '\n' || c == '\t'; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetLogOutputHook(&Quiet);
    const uint8_t flags = size > 0 ? data[0] : 0;
    const core::string source(size > 0 ? reinterpret_cast<const char*>(data) + 1 : "", size > 0 ? size - 1 : 0);

    core::string stages[kGlslStageSlots];
    SplitGlslStages(source, stages);
    for (int32_t s = kGlslStageVertex; s < kGlslStageSlots; ++s)
    {
        const core::string& stage = stages[s];
        Check(stage.size() <= 2 * source.size());
        if (!stage.empty())
            Check(!IsBlank(stage[0]) && !IsBlank(stage[stage.size() - 1]));

        dynamic_array<size_t> positions;
        const size_t hits = FindInstancingPositions(stage, positions);
        Check(positions.size() == (hits > 2 ? hits - 2 : 0));
        core::string written = stage;
        WriteInstancingSize(written, positions, (int32_t)(flags * 1000003u) - 7);
        Check(written.size() == stage.size());
    }
    (void)ReadClipDistanceMask(stages[kGlslStageVertex]);

    core::string preamble, rest;
    SplitPreamble(source, preamble, rest);
    Check(preamble.size() + rest.size() == source.size());
    Check(std::memcmp(preamble.c_str(), source.c_str(), preamble.size()) == 0);
    const core::string defined = InsertDefineAfterPreamble(source, kGlslStripTransposeDefine);
    Check(defined.size() == source.size() + sizeof(kGlslStripTransposeDefine) - 1);

    GlslPatchOptions options;
    options.adrenoES3Define = (flags & 1) != 0;
    options.stripTransposeDefine = (flags & 2) != 0;
    options.removeExternalImageExtension = (flags & 4) != 0;
    options.dynamicIndexingES2 = (flags & 8) != 0;
    options.pvrTextureLodWorkaround = (flags & 16) != 0;
    const core::string vertex = PatchVertexText(source, options);
    Check(vertex.size() <= source.size() + sizeof(kGlslAdrenoES3Define) + sizeof(kGlslStripTransposeDefine));
    const size_t defines = (options.adrenoES3Define ? sizeof(kGlslAdrenoES3Define) - 1 : 0) +
                           (options.stripTransposeDefine ? sizeof(kGlslStripTransposeDefine) - 1 : 0);
    const core::string fragment = PatchFragmentText(source, (flags & 32) != 0, (flags & 64) != 0, options);
    Check(fragment.size() == source.size() + defines);

    dynamic_array<GlslAttributeLocation> found;
    bool overflow = false;
    const int32_t maximum = (flags >> 4) & 15;
    const uint32_t mask = ScanVertexAttributes(source, maximum, found, overflow);
    Check((int32_t)found.size() <= maximum);
    uint32_t seen = 0;
    for (size_t i = 0; i < found.size(); ++i)
    {
        Check(found[i].location == (int32_t)i);
        seen |= 1u << GetGlslVertexAttributeName(found[i].nameIndex).channel;
    }
    Check(seen == mask);
    SetLogOutputHook(nullptr);
    return 0;
}
