// Start-up and shut-down of the shader vocabulary: the keyword map, the tag
// table, the engine's constant-buffer names and the global shader state,
// after the property-name table (order 0) exists.

#include "Runtime/Shaders/BuiltinConstantBuffers.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

namespace
{
    void InitShaderVocabulary(void*)
    {
        InitShaderKeywords();
        RegisterBuiltinShaderTags();
        InitStereoConstantBufferNames();
        GlobalShaderState::Create();
    }

    void CleanupShaderVocabulary(void*)
    {
        GlobalShaderState::Destroy();
        CleanupShaderTags();
        CleanupShaderKeywords();
    }

    InitCleanupNode s_ShaderVocabularyNode;
    struct RegisterShaderVocabularyNode
    {
        RegisterShaderVocabularyNode() { RegisterInitCleanupNode(&s_ShaderVocabularyNode, InitShaderVocabulary, CleanupShaderVocabulary, kInitOrderDefault + 1, nullptr); }
    } s_RegisterShaderVocabularyNode;
}
