#include "Modules/TextRendering/TextRenderingScriptingClasses.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingLookup.h"

namespace
{
    const char kAssembly[] = "VezozEngine.TextRenderingModule.dll";
    const char kNamespace[] = "VezozEngine";
    TextRenderingScriptingClasses* s_Current = nullptr;
}

void FillTextRenderingScriptingClasses()
{
    TextRenderingScriptingClasses* previous = s_Current;
    auto* table = static_cast<TextRenderingScriptingClasses*>(
        AllocateWithLabel(sizeof(TextRenderingScriptingClasses), kMemScriptManager, 8));
    std::memset(static_cast<void*>(table), 0, sizeof(TextRenderingScriptingClasses));
    s_Current = table;
    table->characterInfo = FindScriptingClass(kAssembly, kNamespace, "CharacterInfo");
    table->font_InvokeTextureRebuilt_Internal =
        FindScriptingMethodOrReport(kAssembly, kNamespace, "Font", "InvokeTextureRebuilt_Internal");
    table->textGenerator = FindScriptingClass(kAssembly, kNamespace, "TextGenerator");
    table->uICharInfo = FindScriptingClass(kAssembly, kNamespace, "UICharInfo");
    table->uILineInfo = FindScriptingClass(kAssembly, kNamespace, "UILineInfo");
    table->uIVertex = FindScriptingClass(kAssembly, kNamespace, "UIVertex");
    if (previous != nullptr)
        FreeWithLabel(previous, kMemScriptManager);
}

void ReleaseTextRenderingScriptingClasses()
{
    if (s_Current != nullptr)
        FreeWithLabel(s_Current, kMemScriptManager);
    s_Current = nullptr;
}

TextRenderingScriptingClasses& GetTextRenderingScriptingClasses()
{
    if (s_Current == nullptr)
    {
        FillTextRenderingScriptingClasses();
        RegisterScriptingClassesInitCleanup(&FillTextRenderingScriptingClasses, &ReleaseTextRenderingScriptingClasses);
    }
    return *s_Current;
}
