/*
 * Accepts the shader and its parsed form, and changes neither.
 */
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKit.h"

void BuildShaderBatchingLayout(Shader& shader, ShaderKitShader& kit)
{
    (void)shader;
    (void)kit;
}
