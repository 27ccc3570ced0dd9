/*
 * Turns serialized shader data into the objects that draw: sub-programs, one program per stage,
 * and normal or grab passes. CreateNormalPass copies the render state, then has CreateStageProgram
 * build each stage in the pass's mask, which calls CreateSubProgram for every record. A record
 * either carries its own code or points at a binary blob of the owner shader, which is decoded and
 * sent through CreateSubProgram again. Callers have to expect null, for example when the device
 * lacks a required feature. The light mode table comes last, since it stores positions in the
 * finished pass list.
 */
#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Shaders/BinarySubProgram.h"
#include "Runtime/Shaders/BuiltinConstantBuffers.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKit.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    int32_t RealRenderer()
    {
        const GfxDevice* device = GetGfxDevicePtr();
        return device != nullptr ? (int32_t)device->GetRenderer() : (int32_t)kGfxRendererNull;
    }

    core::string OwnerName(const Shader* owner)
    {
        if (owner == nullptr)
            return "<unknown shader>";
        const char* name = owner->NamedObject::GetName();
        if (name != nullptr && name[0] != '\0')
            return name;
        return owner->GetNameString();
    }

    int32_t OwnerId(const Shader* owner) { return owner != nullptr ? owner->GetInstanceID() : 0; }

    // A buffer or structIndex of -1 marks parameters outside any constant buffer or struct.
    // Otherwise they are indexes the layout returned, so the buffer or struct has to be added
    // before its members.
    void AddVectorAndMatrixParameters(ShaderParameterLayout& layout, const std::vector<SerializedSubProgram::MatrixParameter>& matrices,
                                      const std::vector<SerializedSubProgram::VectorParameter>& vectors, int32_t buffer,
                                      int32_t structIndex, dynamic_array<int32_t>& properties)
    {
        for (const SerializedSubProgram::VectorParameter& v : vectors)
            layout.AddVectorParameter(v.m_Name.c_str(), v.m_Index, v.m_ArraySize, v.m_Type, v.m_Dim, buffer, structIndex, &properties);
        for (const SerializedSubProgram::MatrixParameter& m : matrices)
            layout.AddMatrixParameter(m.m_Name.c_str(), m.m_Index, m.m_ArraySize, m.m_Type, m.m_RowCount, 4, buffer, structIndex,
                                      &properties);
    }

    // The stereo and draw-call buffers of the devices that fill them.
    int32_t StereoBufferKind(const core::string& name, int32_t size, const Shader* owner)
    {
        static const BuiltinConstantBuffer kChecked[] = {kCBStereoGlobals, kCBStereoEyeIndex, kCBStereoEyeIndices, kCBDrawCallInfo};
        static const char* const kNames[] = {"VezozStereoGlobals", "VezozStereoEyeIndex", "VezozStereoEyeIndices", "VezozDrawCallInfo"};
        for (size_t i = 0; i < 4; ++i)
        {
            if (name != kNames[i])
                continue;
            // The size passed in is already rounded up to 16 bytes by CreateSubProgram. A mismatch
            // is not fatal: it is logged and the buffer is treated as an ordinary one.
            const int32_t expected = GetBuiltinConstantBuffer(kChecked[i]).size;
            if (expected == size)
                return kGpuProgramBufferSpecial;
            WarningStringWithInstanceID(FormatString("Expected size of %s constant buffer is %i, but found %i in shader '%s'. Stereo "
                                                     "rendering may not work.",
                                                     kNames[i], expected, size, OwnerName(owner).c_str()),
                                        OwnerId(owner));
            return kGpuProgramBufferOrdinary;
        }
        return kGpuProgramBufferOrdinary;
    }
}

bool CheckGpuProgramType(int32_t programType)
{
    return !ShouldSkipGpuProgramType(programType);
}

// Builds one variant, or returns null. The record is changed on the way (requirement bits, channel
// targets), so it must not be passed in a second time; CreateStageProgram hands over a copy.
ShaderKitSubProgram* CreateSubProgram(SerializedSubProgram& r, dynamic_array<int32_t>& properties, Shader* owner)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // A tier of 0 to 2 has to equal the active one, so a tier 2 record is dropped while tier 1 is
    // active. Values above 2 pass on every tier.
    if (r.m_ShaderHardwareTier <= 2 && r.m_ShaderHardwareTier != caps.activeTier)
        return nullptr;
    // For old-layout records 0x10 becomes 0x08, 0x08 becomes 0x0C and 0x04 is cleared. This has to
    // come before the capability test, which reads the rewritten bits.
    if (r.m_OldChannelLayout)
        r.m_ShaderRequirements = (r.m_ShaderRequirements & ~0x14) | ((r.m_ShaderRequirements >> 1) & 0x0C);
    if (((uint32_t)r.m_ShaderRequirements & ~caps.supportedShaderRequirements) != 0)
        return nullptr;

    // An index of 0xFFFFFFFF means that there is no blob. A blob that is missing or cannot be read
    // falls through to the record's own fields, while one of a rejected type ends the variant.
    if (r.m_BlobIndex != 0xFFFFFFFFu)
    {
        // Type 0 leaves the decision to the type stored in the blob; any other type can be
        // rejected before the blob is looked up.
        if (r.m_GpuProgramType != 0 && !CheckGpuProgramType(r.m_GpuProgramType))
            return nullptr;
        const uint8_t* data = nullptr;
        uint32_t length = 0;
        if (owner != nullptr && owner->GetSubProgramBlob(r.m_BlobIndex, data, length))
        {
            const int32_t type = (int32_t)GetBinarySubProgramType(data, data + length);
            if (type == 0 || !CheckGpuProgramType(type))
                return nullptr;
            uint32_t codeOffset = 0;
            std::unique_ptr<SerializedSubProgram> read = ReadBinarySubProgram(data, data + length, codeOffset);
            if (read != nullptr)
            {
                // The entry is complete in itself; it never points at another.
                read->m_BlobIndex = 0xFFFFFFFFu;
                // The decoded entry takes over the channels and the old-layout flag, so the nested
                // call applies the same rewriting to its requirement bits and channel targets.
                if (r.m_OldChannelLayout)
                {
                    read->m_Channels = r.m_Channels;
                    read->m_OldChannelLayout = true;
                }
                // The nested call repeats the tier, requirement and type checks on the decoded
                // values. It cannot recurse further, because the blob index was reset.
                return CreateSubProgram(*read, properties, owner);
            }
            WarningStringWithInstanceID(
                FormatString("Failed to load GpuProgram from binary shader data in '%s'.", OwnerName(owner).c_str()), OwnerId(owner));
        }
        else if (RealRenderer() != kGfxRendererNull)
        {
            WarningStringWithInstanceID(
                FormatString("Failed to find expected binary shader data in '%s'.", OwnerName(owner).c_str()), OwnerId(owner));
        }
    }
    if (!CheckGpuProgramType(r.m_GpuProgramType))
        return nullptr;

    ShaderKitSubProgram* sub = new ShaderKitSubProgram(owner != nullptr ? owner->GetNameString() : core::string(), r.m_GpuProgramType,
                                                       r.m_Code.data(), r.m_Code.size(), &properties, r.m_KeywordSet);
    ParserBindChannels& channels = r.m_Channels;
    const int32_t type = sub->programType;
    if (type == 23 || type == 24 || type == 25)
    {
        // The lowest target becomes attribute 0. Targets 13, 14 and 16 keep the minimum at 13 and
        // map to 0, 1 and 3; targets 10 and 12 lower it to 10 and map to 0 and 2.
        int32_t minimum = 13;
        for (const ShaderBindChannel& channel : channels.m_Channels)
            if (channel.target < minimum)
            {
                WarningString(FormatString("Encountered vertex attr %d (expecting minimum to be %d). Assuming old AssetBundle and "
                                           "renumbering shader input bindings.",
                                           channel.target, 13));
                minimum = channel.target;
            }
        for (const ShaderBindChannel& channel : channels.m_Channels)
        {
            // In an old-layout record source 2 is pinned to 2, whatever its target. A value
            // outside 0 to 15 leaves the map entry as it was.
            const int32_t value = (r.m_OldChannelLayout && channel.source == 2) ? 2 : channel.target - minimum;
            // The source is a byte from the file: only the map's own channels count.
            if (channel.source >= 0 && channel.source < kShaderKitVertexInputCount && value >= 0 && value <= 15)
                sub->vertexInputMap[channel.source] = value;
        }
    }
    else if (r.m_OldChannelLayout)
    {
        for (ShaderBindChannel& channel : channels.m_Channels)
            if (channel.source == 2)
                channel.target = 2;
    }
    if (sub->inputChannelMask == -1)
    {
        const int32_t renderer = RealRenderer();
        if (renderer == 2 || renderer == 14 || renderer == 18 || renderer == 23)
            sub->inputChannelMask = (int32_t)channels.GetSourceMask();
        else
            sub->inputChannelMask = (int32_t)channels.m_SourceMap;
    }

    ShaderParameterLayout& layout = *sub->parameters;
    AddVectorAndMatrixParameters(layout, r.m_MatrixParams, r.m_VectorParams, -1, -1, properties);
    GfxDevice* device = GetGfxDevicePtr();
    const int32_t renderer = RealRenderer();
    const bool checksStereo = renderer == 2 || renderer == 13 || renderer == 16;
    for (size_t i = 0; i < r.m_ConstantBuffers.size(); ++i)
    {
        const SerializedSubProgram::ConstantBuffer& cb = r.m_ConstantBuffers[i];
        // The first binding with the buffer's name wins; without one the layout is given -1.
        int32_t bindIndex = -1;
        for (const SerializedSubProgram::BufferBinding& binding : r.m_ConstantBufferBindings)
            if (binding.m_Name == cb.m_Name)
            {
                bindIndex = binding.m_Index;
                break;
            }
        // Rounds up to a multiple of 16: 20 becomes (20 + 15) & ~15 = 32, 32 stays 32, and a
        // negative size counts as 0.
        const int32_t size = (int32_t)(((uint32_t)std::max(cb.m_Size, 0) + 15u) & ~15u);
        const int32_t index = layout.AddConstantBuffer(cb.m_Name.c_str(), size, bindIndex, &properties);
        ShaderParameterLayout::ConstantBufferParameter& buffer = layout.constantBuffers[(size_t)index];
        if (buffer.kind != kGpuProgramBufferInstancing)
            buffer.kind = checksStereo ? StereoBufferKind(cb.m_Name, size, owner) : kGpuProgramBufferOrdinary;
        if (device != nullptr)
            device->UpdateConstantBuffer((uint32_t)(((uint64_t)(uint32_t)size << 32 | (uint32_t)buffer.name) & 0xFFFFFFFFu), nullptr, 0);
        AddVectorAndMatrixParameters(layout, cb.m_MatrixParams, cb.m_VectorParams, index, -1, properties);
        for (const SerializedSubProgram::StructParameter& sp : cb.m_StructParams)
        {
            const int32_t structIndex =
                layout.AddStructParameter(index, sp.m_Name.c_str(), sp.m_Index, sp.m_StructSize, sp.m_ArraySize, &properties);
            AddVectorAndMatrixParameters(layout, sp.m_MatrixMembers, sp.m_VectorMembers, index, structIndex, properties);
        }
    }
    for (const SerializedSubProgram::TextureParameter& t : r.m_TextureParams)
        layout.AddTextureParameter(t.m_Name.c_str(), t.m_Index, t.m_SamplerIndex, t.m_Dim, t.m_MultiSampled ? 1 : 0, &properties);
    const core::string shaderName = owner != nullptr ? owner->GetNameString() : core::string("<unknown shader>");
    // Counts what the layout holds after adding, not the record's list. The half-built sub-program
    // has no other holder yet, so it is destroyed here and the caller gets null.
    if ((int32_t)layout.textures.size() > GetGraphicsCaps().maxTexturesPerProgram)
    {
        LogMessageOnce(FormatString("Shader '%s' uses %d texture parameters, more than the %d supported by the current graphics device.",
                                    shaderName.c_str(), (int32_t)layout.textures.size(), GetGraphicsCaps().maxTexturesPerProgram),
                       kLogModeScriptingWarning, OwnerId(owner));
        DestroyShaderKitSubProgram(sub);
        return nullptr;
    }
    for (const SerializedSubProgram::UAVParameter& u : r.m_UAVParams)
        layout.AddRandomWriteTextureParameter(u.m_Name.c_str(), u.m_Index, u.m_OriginalIndex, &properties);
    if ((int32_t)layout.randomWriteTextures.size() > GetGraphicsCaps().maxRandomWritesPerProgram)
    {
        LogMessageOnce(FormatString("Shader '%s' uses %d random write textures, more than the %d supported by the current graphics device.",
                                    shaderName.c_str(), (int32_t)layout.randomWriteTextures.size(),
                                    GetGraphicsCaps().maxRandomWritesPerProgram),
                       kLogModeScriptingWarning, OwnerId(owner));
        DestroyShaderKitSubProgram(sub);
        return nullptr;
    }
    // Drops samplers the layout may already hold, so that only the record's own are added.
    layout.samplers.clear();
    for (const SerializedSubProgram::SamplerParameter& s : r.m_Samplers)
        layout.AddSampler(s.sampler, (uint32_t)s.bindPoint);
    for (const SerializedSubProgram::BufferBinding& b : r.m_BufferParams)
        layout.AddBufferParameter(b.m_Name.c_str(), b.m_Index, 0, 0, &properties);
    // Comes after the last Add call so that it works on the complete layout.
    FinishGpuProgramParameters(layout);
    return sub;
}

// The returned program carries a reference that the caller has to release. Null results of
// CreateSubProgram are passed to AddSubProgram too.
ShaderKitProgram* CreateStageProgram(const SerializedProgram& serialized, int32_t stage, int32_t gpuProgramID,
                                     dynamic_array<int32_t>& properties, Shader* owner)
{
    ShaderKitProgram* program = new ShaderKitProgram((int32_t)serialized.m_SubPrograms.size(), stage);
    program->gpuProgramID = gpuProgramID;
    for (const SerializedSubProgram& record : serialized.m_SubPrograms)
    {
        // Creation may renumber the record's channels; it works on a copy.
        SerializedSubProgram copy = record;
        program->AddSubProgram(CreateSubProgram(copy, properties, owner));
    }
    return program;
}

ShaderKitPass* CreateNormalPass(const SerializedPass& serialized, Shader* owner)
{
    const SerializedShaderState& st = serialized.m_State;
    const auto lightModeTag = st.m_Tags.tags.find(kShaderTagLightMode);
    const int32_t deferredTag = GetPassLightModeTagID(kLightModeDeferred);
    if (!GetGraphicsCaps().hasDeferredShading && lightModeTag != st.m_Tags.tags.end() && lightModeTag->second == deferredTag)
        return nullptr;
    ShaderKitPass* pass = new ShaderKitPass(kShaderKitPassNormal);
    pass->tags = st.m_Tags.tags;
    // A lit pass without a light mode gets the vertex one; an explicit tag is kept. This precedes
    // the shadow caster test, which reads the tag.
    if (st.lighting && pass->tags.find(kShaderTagLightMode) == pass->tags.end())
        pass->tags[kShaderTagLightMode] = kShaderTagVertex;
    const bool shadowCaster = pass->GetTag(kShaderTagLightMode) == GetPassLightModeTagID(kLightModeShadowCaster);
    pass->state.FillFrom(st, shadowCaster);
    pass->hasInstancingVariant = serialized.m_HasInstancingVariant;
    pass->hasProceduralInstancingVariant = serialized.m_HasProceduralInstancingVariant;
    pass->name = st.m_Name;
    for (int32_t s = 0; s < kShaderKitStageCount; ++s)
    {
        // Bit s stands for stage s, so a mask of 3 creates stages 0 and 1 only.
        if ((serialized.m_ProgramMask & (1u << s)) == 0)
            continue;
        ShaderKitProgram* program = CreateStageProgram(serialized.m_Programs[s], s, st.gpuProgramID, pass->state.stateProperties, owner);
        pass->state.SetProgram(s, program);
        // SetProgram took its own reference, so the one from creation is dropped here. A program
        // it refused as unusable is not held by the pass.
        program->Release();
    }
    // Builds the first device state set from the state copied above, so it cannot move ahead of
    // FillFrom.
    pass->state.FinishProgramSetup();
    pass->EvaluateTags();
    return pass;
}

ShaderKitPass* CreateGrabPass(const SerializedPass& serialized)
{
    ShaderKitPass* pass = new ShaderKitPass(kShaderKitPassGrab);
    pass->name = serialized.m_Name;
    pass->tags = serialized.m_Tags.tags;
    // An empty name leaves grabTextureName as the pass constructor set it.
    if (!serialized.m_TextureName.empty())
        FastPropertyName::Init(pass->grabTextureName, serialized.m_TextureName.c_str());
    pass->EvaluateTags();
    return pass;
}

void AddPassToSubShader(ShaderKitSubShader& subShader, ShaderKitPass* pass)
{
    subShader.passes.push_back(pass);
}

// Maps a light mode value to the first pass that has it, at entry value - 1, with -1 for none.
// Passes with values 3, 1 and 3 give [1, -1, 0]. Build it again whenever the pass list changes.
void BuildLightModePassTable(ShaderKitSubShader& subShader)
{
    subShader.lightModePassTable.clear();
    const int32_t unlit = GetPassLightModeTagID(kLightModeSRPDefaultUnlit);
    // GetTag returns 0 for a pass without the tag; such a pass is listed under the default unlit
    // value.
    auto valueOf = [&](const ShaderKitPass* pass) {
        const int32_t value = pass->GetTag(kShaderTagLightMode);
        return value != 0 ? value : unlit;
    };
    int32_t largest = 0;
    for (const ShaderKitPass* pass : subShader.passes)
        largest = std::max(largest, valueOf(pass));
    if (largest <= 0)
        return;
    subShader.lightModePassTable.assign((size_t)largest, (int16_t)-1);
    // Walks backwards so that the earliest pass overwrites later ones with the same light mode.
    for (size_t i = subShader.passes.size(); i-- > 0;)
        subShader.lightModePassTable[(size_t)valueOf(subShader.passes[i]) - 1] = (int16_t)i;
}
