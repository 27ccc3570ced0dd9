#pragma once

// The native side of the managed Shader, Material and ComputeShader calls:
// global values and keywords, property ids, material creation and copies,
// keyword lists and kernels by name. The internal-call lists declare the
// bindings; these are the operations they run.

#include <cstdint>
#include <vector>

#include "Runtime/Math/Vector4.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/CoreString.h"

class ComputeShader;
class Material;
class Shader;
class Texture;

namespace ShaderScripting
{
    void EnableKeyword(const core::string& name);
    void DisableKeyword(const core::string& name);
    // Built-in vector ids write the device's built-in value, others the global sheet.
    void SetGlobalVector(int32_t id, const Vector4f& value);
    void SetGlobalTexture(int32_t id, Texture* texture);
}

namespace MaterialScripting
{
    Material* CreateWithShader(Shader* shader);
    Material* CreateWithMaterial(Material& source);
    Material* CreateWithString();
    void CopyPropertiesFrom(Material& material, Material* other);
    std::vector<core::string> GetShaderKeywords(Material& material);
    void SetShaderKeywords(Material& material, const std::vector<core::string>& names);
}

namespace ComputeShaderScripting
{
    // The index of the kernel of that name id; when absent -1, with the
    // ArgumentException to raise.
    int32_t FindKernel(ComputeShader& shader, int32_t nameId, ScriptingExceptionPtr& exception);
}

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Shader.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Material.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/ComputeShader.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
