/*
 * Holds the table of managed classes used by the text code, filled by name lookup on first request
 * and replaced as a whole on each refill. The first request also hands the fill and release
 * functions to the scripting start and clean-up lists.
 */
#include "Modules/TextRendering/TextRenderingScriptingClasses.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingLookup.h"

namespace
{
    const char kTextRenderingAssembly[] = "VezozEngine.TextRenderingModule.dll";
    const char kTextRenderingNamespace[] = "VezozEngine";
    TextRenderingScriptingClasses* s_TextRenderingClasses = nullptr;
}

void FillTextRenderingScriptingClasses()
{
    TextRenderingScriptingClasses* previous = s_TextRenderingClasses;
    auto* table = static_cast<TextRenderingScriptingClasses*>(
        AllocateWithLabel(sizeof(TextRenderingScriptingClasses), kMemScriptManager, 8));
    // Entries read as null until their lookup below has run.
    std::memset(static_cast<void*>(table), 0, sizeof(TextRenderingScriptingClasses));
    // Installed before the lookups, so a request made during them finds this table and does not
    // start another fill.
    s_TextRenderingClasses = table;
    table->characterInfo = FindScriptingClass(kTextRenderingAssembly, kTextRenderingNamespace, "CharacterInfo");
    table->font_InvokeTextureRebuilt_Internal =
        FindScriptingMethodOrReport(kTextRenderingAssembly, kTextRenderingNamespace, "Font", "InvokeTextureRebuilt_Internal");
    table->textGenerator = FindScriptingClass(kTextRenderingAssembly, kTextRenderingNamespace, "TextGenerator");
    table->uICharInfo = FindScriptingClass(kTextRenderingAssembly, kTextRenderingNamespace, "UICharInfo");
    table->uILineInfo = FindScriptingClass(kTextRenderingAssembly, kTextRenderingNamespace, "UILineInfo");
    table->uIVertex = FindScriptingClass(kTextRenderingAssembly, kTextRenderingNamespace, "UIVertex");
    // The old table is freed only after the new one is complete. References from earlier calls end
    // here, so fetch the table anew instead of keeping one.
    if (previous != nullptr)
        FreeWithLabel(previous, kMemScriptManager);
}

void ReleaseTextRenderingScriptingClasses()
{
    if (s_TextRenderingClasses != nullptr)
        FreeWithLabel(s_TextRenderingClasses, kMemScriptManager);
    s_TextRenderingClasses = nullptr;
}

TextRenderingScriptingClasses& GetTextRenderingScriptingClasses()
{
    if (s_TextRenderingClasses == nullptr)
    {
        FillTextRenderingScriptingClasses();
        RegisterScriptingClassesInitCleanup(&FillTextRenderingScriptingClasses, &ReleaseTextRenderingScriptingClasses);
    }
    return *s_TextRenderingClasses;
}
