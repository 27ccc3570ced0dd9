// Arbitrary bytes as a stored GUI style, through the binary read or the
// read under the style's own type tree. A damaged record (a string length
// past the end, a short tail) ends in a refusal, never in a read outside the
// bytes or an allocation sized by the bytes.
//
// First byte: bit 0 type-tree read.
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/TextRendering/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/ProgramEngine.h"

namespace
{
    bool Quiet(int, const char*, va_list) { return false; }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    SetLogOutputHook(&Quiet);
    if (size < 1)
        return 0;
    static TypeTree* tree = nullptr;
    if (tree == nullptr)
    {
        GUIStyle shape;
        tree = new TypeTree();
        BuildTypeTreeForValue(shape, "GUIStyle", *tree);
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    GUIStyle style;
    const bool read = (data[0] & 1) != 0 ? ReadValueWithTypeTree(style, "GUIStyle", *tree, bytes)
                                         : ReadObjectFromVector(style, bytes);
    if (read)
    {
        dynamic_array<uint8_t> again(kMemTempAlloc);
        WriteObjectToVector(style, again);
    }
    return 0;
}
