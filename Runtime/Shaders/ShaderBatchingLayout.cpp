#include <algorithm>
#include <cstring>

#include "Runtime/Shaders/BuiltinConstantBuffers.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKit.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
    // Codes of this analysis, beside the per-draw check's own.
    enum
    {
        kBatchingPerDrawBuiltinOutside = 8,
        kBatchingShaderPropertyOutside = 9,
        kBatchingBufferIsProperty = 10,
        kBatchingBuiltinTextureStages = 11,
        kBatchingPerMaterialMemberType = 13,
        kBatchingPerMaterialSize = 14,
    };

    const char* const kBuiltinTextures[7] = {"vezoz_DynamicLightmap", "vezoz_DynamicDirectionality", "vezoz_Lightmap",
                                             "vezoz_LightmapInd",     "vezoz_ProbeVolumeSH",         "vezoz_SpecCube0",
                                             "vezoz_SpecCube1"};

    int32_t BuiltinTextureSlot(const char* name)
    {
        for (int32_t i = 0; i < 7; ++i)
            if (std::strcmp(name, kBuiltinTextures[i]) == 0)
                return i;
        return -1;
    }

    bool IsObjectMatrix(const char* name)
    {
        return std::strcmp(name, "vezoz_ObjectToWorld") == 0 || std::strcmp(name, "vezoz_WorldToObject") == 0;
    }

    void SetCode(PerDrawLayoutCheck& check, int32_t code, int32_t name)
    {
        check.errorCode = code;
        check.errorName = FastPropertyName::GetName(name);
    }
}

void BuildShaderBatchingLayout(Shader& shader, ShaderKitShader& kit)
{
    const ShaderPropertySheet* sheet = kit.GetDefaultProperties();
    std::vector<int32_t> textureNames;
    PerDrawLayoutCheck check;
    for (ShaderKitSubShader* sub : kit.subShaders)
    {
        check.Reset();
        sub->batchingStatus = 1;
        sub->perDrawGroupMask = 0;
        sub->perDrawBufferSize = 0;
        for (int32_t& offset : sub->perDrawOffsets)
            offset = -1;
        int32_t builtinStage = -1;
        for (ShaderKitPass* pass : sub->passes)
        {
            for (int32_t stage = 0; stage < kShaderKitStageCount; ++stage)
            {
                ShaderKitProgram* program = pass->state.GetProgram(stage);
                if (program == nullptr)
                    continue;
                for (int32_t v = 0; v < program->GetVariantCount(); ++v)
                {
                    ShaderKitSubProgram& variant = *program->GetVariant(v);
                    variant.builtinTextureCount = 0;
                    for (int32_t& slot : variant.builtinTextures)
                        slot = -1;
                    variant.perMaterialBufferBind = -1;
                    variant.perDrawBufferBind = -1;
                    variant.ResetMaterialBindings();
                    const ShaderParameterLayout& layout = *variant.parameters;

                    for (const ShaderParameterLayout::TextureParameter& texture : layout.textures)
                    {
                        const int32_t builtin = BuiltinTextureSlot(FastPropertyName::GetName(texture.name));
                        if (builtin >= 0)
                        {
                            variant.builtinTextures[builtin] = (texture.samplerIndex << 16) | (texture.index & 0xFFFF);
                            ++variant.builtinTextureCount;
                            // The built-in textures of a subshader are bound in one stage.
                            if (builtinStage == -1)
                                builtinStage = stage;
                            else if (builtinStage != stage)
                                SetCode(check, kBatchingBuiltinTextureStages, texture.name);
                            continue;
                        }
                        if (sheet == nullptr || sheet->FindTextureIndex(texture.name) < 0)
                            continue;
                        auto found = std::find(textureNames.begin(), textureNames.end(), texture.name);
                        size_t position = (size_t)(found - textureNames.begin());
                        if (found == textureNames.end())
                        {
                            // The table holds 64 textures; later ones are not recorded.
                            if (textureNames.size() >= kShaderPerMaterialTextureCount)
                                continue;
                            textureNames.push_back(texture.name);
                            shader.m_PerMaterialTextures[position][0] = texture.name;
                            shader.m_PerMaterialTextures[position][1] = texture.dimension;
                            shader.m_PerMaterialTextureCount = (int32_t)textureNames.size();
                        }
                        ShaderKitSubProgram::MaterialBinding binding;
                        binding.first = (int32_t)position;
                        binding.second = (texture.index & 0xFFFF) | (texture.samplerIndex << 16);
                        variant.AddMaterialBinding(binding);
                    }

                    for (const ShaderParameterLayout::ConstantBufferParameter& buffer : layout.constantBuffers)
                    {
                        const char* bufferName = FastPropertyName::GetName(buffer.name);
                        const bool perMaterial = std::strcmp(bufferName, "VezozPerMaterial") == 0;
                        const bool perDraw = std::strcmp(bufferName, "VezozPerDraw") == 0;
                        if (!perMaterial)
                        {
                            for (const ShaderParameterLayout::ValueParameter& value : buffer.values)
                                if (sheet != nullptr && sheet->HasProperty(value.name))
                                {
                                    SetCode(check, kBatchingShaderPropertyOutside, value.name);
                                    break;
                                }
                        }
                        else if (shader.m_PerMaterialBufferSize == -1 || shader.m_PerMaterialBufferSize == buffer.size)
                        {
                            shader.m_PerMaterialBufferSize = buffer.size;
                            if (variant.perMaterialBufferBind == -1)
                                variant.perMaterialBufferBind = buffer.bindPoint;
                            for (const ShaderParameterLayout::ValueParameter& value : buffer.values)
                            {
                                const bool known = std::any_of(shader.m_PerMaterialMembers.begin(), shader.m_PerMaterialMembers.end(),
                                                               [&](const PerMaterialBufferMember& m) { return m.name == value.name; });
                                if (known)
                                    continue;
                                if (value.type != 0 && value.type != 1 && value.type != 5)
                                {
                                    SetCode(check, kBatchingPerMaterialMemberType, value.name);
                                    continue;
                                }
                                PerMaterialBufferMember member;
                                member.name = value.name;
                                member.kind = (value.matrixFlag & 1) != 0 ? 2 : value.columns > 1 ? 1 : 0;
                                member.elementCount = value.arraySize > 0 ? value.arraySize * value.rows * 4 : value.rows * value.columns;
                                member.byteOffset = value.index;
                                member.convertToInteger = value.type == 1 || value.type == 5 ? 1 : 0;
                                shader.m_PerMaterialMembers.push_back(member);
                            }
                        }
                        else
                            SetCode(check, kBatchingPerMaterialSize, buffer.name);
                        if (!perDraw)
                        {
                            for (const ShaderParameterLayout::ValueParameter& value : buffer.values)
                            {
                                const char* valueName = FastPropertyName::GetName(value.name);
                                if (IsPerDrawBuiltinName(valueName) || IsObjectMatrix(valueName))
                                    SetCode(check, kBatchingPerDrawBuiltinOutside, value.name);
                            }
                        }
                        else
                        {
                            check.SetBufferSize(buffer.size);
                            for (const ShaderParameterLayout::ValueParameter& value : buffer.values)
                                check.AddParameter(PerDrawParameter{value.name, value.index, value.type, value.rows, value.columns});
                            if (variant.perDrawBufferBind == -1)
                                variant.perDrawBufferBind = buffer.bindPoint;
                        }
                    }
                    // The object matrices outside any buffer.
                    for (const ShaderParameterLayout::ValueParameter& value : layout.values)
                        if (IsObjectMatrix(FastPropertyName::GetName(value.name)))
                            SetCode(check, kBatchingPerDrawBuiltinOutside, value.name);
                    bool bufferIsProperty = false;
                    for (const ShaderParameterLayout::BufferParameter& buffer : layout.buffers)
                        if (!bufferIsProperty && sheet != nullptr && sheet->HasProperty(buffer.name))
                        {
                            SetCode(check, kBatchingBufferIsProperty, buffer.name);
                            bufferIsProperty = true;
                        }
                    for (const ShaderParameterLayout::RandomWriteTextureParameter& uav : layout.randomWriteTextures)
                        if (!bufferIsProperty && sheet != nullptr && sheet->HasProperty(uav.name))
                        {
                            SetCode(check, kBatchingBufferIsProperty, uav.name);
                            bufferIsProperty = true;
                        }
                }
            }
        }
        if (check.errorCode != 0)
        {
            if (sub->batchingStatus == 1)
                sub->batchingStatus = check.errorCode;
            continue;
        }
        int32_t offsets[kPerDrawGroupCount];
        if (check.ComputeGroupOffsets(offsets))
        {
            sub->perDrawGroupMask = check.groupMask;
            sub->perDrawBufferSize = check.bufferSize;
            for (int32_t g = 0; g < kPerDrawGroupCount; ++g)
                sub->perDrawOffsets[g] = offsets[g];
            sub->batchingStatus = 0;
            shader.m_HasCompatibleSubShader = 1;
        }
    }
    std::stable_sort(shader.m_PerMaterialMembers.begin(), shader.m_PerMaterialMembers.end(),
                     [](const PerMaterialBufferMember& a, const PerMaterialBufferMember& b) { return a.byteOffset < b.byteOffset; });
}
