/*
 * Holds fixed tables of per-draw parameters and named constant buffers, and checks a program's
 * parameter layout against the first. A PerDrawLayoutCheck is reset, given the buffer size and
 * then fed parameters; an accepted one claims a 16-byte slot per register, and ComputeGroupOffsets
 * turns the slots into group starts. The size must come first, because parameters are measured
 * against it. Once an error code is set, AddParameter ignores further parameters until Reset. The
 * named buffers read as -1 with size 0 until InitStereoConstantBufferNames has run.
 */
#include "Runtime/Shaders/BuiltinConstantBuffers.h"

#include <cstring>

#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
    struct GroupParameter
    {
        const char* name;
        int32_t registers;
    };

    // Places past count hold a null name, which must not reach a string comparison.
    struct Group
    {
        GroupParameter parameters[7];
        int32_t count;
    };

    // The row number is the group index, used as the bit in groupMask and as the index of the
    // offsets. The order within a row sets each parameter's place: vezoz_LODFade follows two
    // matrices of 4 registers and so starts 128 bytes into its group.
    const Group kGroups[kPerDrawGroupCount] = {
        {{{"vezoz_ObjectToWorld", 4}, {"vezoz_WorldToObject", 4}, {"vezoz_LODFade", 1}, {"vezoz_WorldTransformParams", 1},
          {"vezoz_RenderingLayer", 1}}, 5},
        {{{"vezoz_LightmapST", 1}, {"vezoz_DynamicLightmapST", 1}}, 2},
        {{{"vezoz_SHAr", 1}, {"vezoz_SHAg", 1}, {"vezoz_SHAb", 1}, {"vezoz_SHBr", 1}, {"vezoz_SHBg", 1}, {"vezoz_SHBb", 1},
          {"vezoz_SHC", 1}}, 7},
        {{{"vezoz_ProbeVolumeParams", 1}, {"vezoz_ProbeVolumeWorldToObject", 4}, {"vezoz_ProbeVolumeSizeInv", 1},
          {"vezoz_ProbeVolumeMin", 1}}, 4},
        {{{"vezoz_ProbesOcclusion", 1}}, 1},
        {{{"vezoz_MatrixPreviousM", 4}, {"vezoz_MatrixPreviousMI", 4}, {"vezoz_MotionVectorsParams", 1}}, 3},
        {{{"vezoz_SpecCube0_HDR", 1}}, 1},
        {{{"vezoz_SpecCube1_HDR", 1}}, 1},
        {{{"vezoz_LightIndicesOffsetAndCount", 1}, {"vezoz_4LightIndices0", 1}, {"vezoz_4LightIndices1", 1}}, 3},
    };

    bool EqualsIgnoringAsciiCase(const char* a, const char* b)
    {
        for (;; ++a, ++b)
        {
            // Folding by hand keeps the result independent of the locale.
            unsigned char x = (unsigned char)*a, y = (unsigned char)*b;
            if (x >= 'A' && x <= 'Z')
                x = (unsigned char)(x + 32);
            if (y >= 'A' && y <= 'Z')
                y = (unsigned char)(y + 32);
            if (x != y)
                return false;
            // Both characters are equal here, so a zero means that both strings end together.
            if (x == 0)
                return true;
        }
    }

    struct StereoBuffer
    {
        const char* name;
        int32_t size;
    };
    // Indexed by BuiltinConstantBuffer, so the rows must keep the order of that enum.
    const StereoBuffer kBuffers[kBuiltinConstantBufferCount] = {
        {"VezozStereoGlobals", 1088}, {"VezozStereoGlobals_LeftRight", 1088}, {"VezozStereoEyeIndex", 16},
        {"VezozEyeIndex_Left", 16},   {"VezozEyeIndex_Right", 16},            {"VezozStereoEyeIndices", 32},
        {"VezozStereoEyeIndices_LeftRight", 32}, {"VezozDrawCallInfo", 16},
    };
    BuiltinConstantBufferName s_Buffers[kBuiltinConstantBufferCount] = {
        {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0},
    };
}

bool IsPerDrawBuiltinName(const char* name)
{
    for (const Group& group : kGroups)
    {
        for (int32_t i = 0; i < group.count; ++i)
        {
            if (EqualsIgnoringAsciiCase(name, group.parameters[i].name))
                return true;
        }
    }
    return false;
}

void PerDrawLayoutCheck::Reset()
{
    groupMask = 0;
    errorCode = 0;
    errorName.clear();
    bufferSize = 0;
    for (Slot& slot : slots)
        slot = Slot{-1, -1, -1};
}

void PerDrawLayoutCheck::SetBufferSize(int32_t bytes)
{
    // Zero means no size has been given yet. A different size later is error 7, with no name, and
    // replaces an earlier error.
    if (bufferSize == 0)
        bufferSize = bytes;
    else if (bufferSize != bytes)
    {
        errorCode = 7;
        errorName.clear();
    }
}

void PerDrawLayoutCheck::Fail(int32_t code, int32_t name)
{
    errorCode = code;
    errorName = FastPropertyName::GetName(name);
}

void PerDrawLayoutCheck::AddParameter(const PerDrawParameter& parameter)
{
    if (errorCode != 0)
        return;
    // This test also covers names the tables don't hold. Types 1 and 5 pass here but fail with
    // code 2 below when the name is a per-draw one.
    if (parameter.type != 0 && parameter.type != 1 && parameter.type != 5)
    {
        Fail(12, parameter.name);
        return;
    }
    const char* name = FastPropertyName::GetName(parameter.name);
    int32_t groupIndex = -1, index = -1, registersBefore = 0;
    for (int32_t g = 0; g < kPerDrawGroupCount && groupIndex < 0; ++g)
    {
        int32_t before = 0;
        for (int32_t i = 0; i < kGroups[g].count; ++i)
        {
            // This match is case-sensitive, unlike IsPerDrawBuiltinName: a name that differs only
            // in case counts as unknown and is skipped.
            if (std::strcmp(name, kGroups[g].parameters[i].name) == 0)
            {
                groupIndex = g;
                index = i;
                registersBefore = before;
                break;
            }
            before += kGroups[g].parameters[i].registers;
        }
    }
    if (groupIndex < 0)
        return;
    int32_t registers = kGroups[groupIndex].parameters[index].registers;
    if (parameter.type != 0)
    {
        Fail(2, parameter.name);
        return;
    }
    if ((parameter.columnCount != 3 && parameter.columnCount != 4) || parameter.rowCount != registers)
    {
        Fail(3, parameter.name);
        return;
    }
    if (parameter.offset % 16 != 0)
    {
        Fail(4, parameter.name);
        return;
    }
    // A matrix of 4 registers at offset 64 ends at 128, so a buffer of 128 bytes holds it and one
    // of 112 fails.
    if (parameter.offset + 16 * registers > bufferSize)
    {
        Fail(5, parameter.name);
        return;
    }
    int32_t first = parameter.offset / 16;
    // A parameter that would reach slot 63 or beyond is passed over without an error.
    if (first + registers - 1 >= kPerDrawSlotCount - 1)
        return;
    for (int32_t r = first; r < first + registers; ++r)
    {
        // The register's distance from the group start: the second register of vezoz_WorldToObject
        // gives 16 * 4 + 16 * 1 = 80.
        int32_t inGroup = 16 * registersBefore + 16 * (r - first);
        Slot& slot = slots[r];
        // A free slot is claimed. A repeat of the same parameter at the same place passes, and
        // anything else is an overlap, error 6.
        if (slot.index == -1)
        {
            slot = Slot{groupIndex, index, inGroup};
            groupMask |= 1u << groupIndex;
        }
        else if (slot.group != groupIndex || slot.index != index || slot.offset != inGroup)
        {
            Fail(6, parameter.name);
            return;
        }
    }
}

bool PerDrawLayoutCheck::ComputeGroupOffsets(int32_t out[kPerDrawGroupCount]) const
{
    for (int32_t g = 0; g < kPerDrawGroupCount; ++g)
        out[g] = -1;
    for (int32_t r = 0; r < kPerDrawSlotCount; ++r)
    {
        const Slot& slot = slots[r];
        if (slot.index == -1)
            continue;
        // Where the group must start for this register to land here: slot 7 with offset 80 gives
        // 112 - 80 = 32. A negative start would lie before the buffer.
        int32_t base = 16 * r - slot.offset;
        if (base < 0)
            return false;
        if (out[slot.group] == -1)
            out[slot.group] = base;
        else if (out[slot.group] != base)
            return false;
    }
    return true;
}

void ResetPerDrawLayoutResult(PerDrawLayoutResult& result)
{
    result.status = 0;
    for (int32_t& offset : result.offsets)
        offset = -1;
}

void InitStereoConstantBufferNames()
{
    for (int32_t i = 0; i < kBuiltinConstantBufferCount; ++i)
    {
        s_Buffers[i].size = kBuffers[i].size;
        FastPropertyName::Init(s_Buffers[i].name, kBuffers[i].name);
    }
}

const BuiltinConstantBufferName& GetBuiltinConstantBuffer(BuiltinConstantBuffer which) { return s_Buffers[which]; }
