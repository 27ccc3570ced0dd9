/*
 * Keeps the one FreeType library of the process, the fallback font names and system font table
 * beside it, and the ITextRendering object that other modules reach through the interface slot.
 * The lifecycle entry brings FreeType up first and then the interface, and takes them down in the
 * opposite order, so the layout cache is emptied before the library goes. The library, the name
 * list and the font table are also created on first use. All of this state sits in plain
 * file-level statics, and a null pointer or a false flag means "not set up", which lets the set-up
 * and clean-up calls be repeated.
 */
#include "Modules/TextRendering/TextRenderingModule.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_MODULE_H

#include "Modules/TextRendering/CachedTextGenerator.h"
#include "Modules/TextRendering/TextRenderingBindings.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/GfxDevice/GfxDeviceResourceCallbacks.h"
#include "Runtime/BaseClasses/ModuleComponentRequirements.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RuntimeInitializeModules.h"
#include "Runtime/serialize/TypeConversions.h"

namespace TextRendering
{
namespace
{
    FT_Library s_Library = nullptr;
    FT_Memory s_Memory = nullptr;
    // Counts the blocks handed out by FontAlloc and not yet given back to FontFree. The memory
    // record itself is allocated outside these callbacks and is not in the count.
    int32_t s_LiveBlocks = 0;
    FT_Bitmap s_ConversionBitmap;
    bool s_ConversionBitmapReady = false;
    std::vector<std::string>* s_DefaultNames = nullptr;
    SystemFontTables* s_SystemTables = nullptr;

    // FreeType aligns nothing itself; 16 bytes serve every type it stores.
    void* FontAlloc(FT_Memory, long size)
    {
        void* p = AllocateWithLabel(static_cast<size_t>(size), kMemFont, 16);
        // A failed allocation is not counted; the null goes back to FreeType, which takes it as
        // out of memory.
        if (p != nullptr)
            ++s_LiveBlocks;
        return p;
    }
    void FontFree(FT_Memory, void* block)
    {
        if (block == nullptr)
            return;
        --s_LiveBlocks;
        FreeWithLabel(block, kMemFont);
    }
    // Resizing leaves s_LiveBlocks alone, since one block stays one block. Only a null block is a
    // new allocation, and FontAlloc counts that one.
    void* FontRealloc(FT_Memory, long, long newSize, void* block)
    {
        if (block == nullptr)
            return FontAlloc(nullptr, newSize);
        return ReallocateWithLabel(block, static_cast<size_t>(newSize), 16, kMemFont);
    }
    void* AllocateRecord(size_t size) { return AllocateWithLabel(size, kMemFont, 16); }

    // Builds the memory record, then the library on top of it. On failure both statics are null
    // again, so a later InitializeFreeType can start over.
    int CreateLibrary(void* (*allocateRecord)(size_t))
    {
        void* record = (allocateRecord != nullptr ? allocateRecord : &AllocateRecord)(sizeof(FT_MemoryRec_));
        if (record == nullptr)
        {
            ErrorString("FT_Init_FreeType: cannot allocate memory manager");
            return 7;
        }
        // The callbacks must be in place before FT_New_Library, which already allocates the
        // library object through them.
        s_Memory = static_cast<FT_Memory>(record);
        s_Memory->user = nullptr;
        s_Memory->alloc = &FontAlloc;
        s_Memory->free = &FontFree;
        s_Memory->realloc = &FontRealloc;
        const FT_Error error = FT_New_Library(s_Memory, &s_Library);
        if (error != 0)
        {
            FreeWithLabel(s_Memory, kMemFont);
            s_Memory = nullptr;
            s_Library = nullptr;
            return error;
        }
        // FT_New_Library gives a bare library; without the default modules it has no font drivers
        // and could open no face.
        FT_Add_Default_Modules(s_Library);
        return 0;
    }

    // The text interface other modules lay out and measure text through.
    class TextRenderingModule : public ITextRendering
    {
    public:
        CachedTextGenerator* GetCachedTextGenerator(const uint16_t* text, int32_t length, Font* font, int32_t anchor,
                                                    int32_t alignment, bool richText, bool pixelCorrect, ColorRGBA32 color,
                                                    int32_t size, float wrapWidth, float tabSize, float lineSpacing,
                                                    float scale, int32_t style, int32_t framesToKeep) override
        {
            // The leading :: picks the global function; without it the name would find this method
            // itself. A null font is passed on as a null implementation, whereas
            // CharacterIndexAtOffset below needs a real font.
            return ::GetCachedTextGenerator(text, length, font != nullptr ? &font->GetImpl() : nullptr, anchor, alignment,
                                            richText, pixelCorrect, color, size, wrapWidth, tabSize, lineSpacing, scale,
                                            style, framesToKeep);
        }
        Vector2f GetCursorPosition(CachedTextGenerator* generator, const Rectf& rect, int32_t index) override
        {
            return generator->GetCursorPosition(rect, index);
        }
        int32_t GetCharacterIndexAtPosition(CachedTextGenerator* generator, const Rectf& rect,
                                            const Vector2f& point) override
        {
            return generator->GetCharacterIndexAtPosition(rect, point);
        }
        void ClearTextGenerators() override { ::ClearTextGenerators(); }
        int32_t CharacterIndexAtOffset(Font* font, const uint16_t* text, int32_t length, int32_t size, int32_t style,
                                       float offset) override
        {
            return font->GetImpl().CharacterIndexAtOffset(text, length, size, style, offset);
        }
    };

    TextRenderingModule* s_Module = nullptr;
    bool s_SceneLoadCallbackInstalled = false;

    // These two wrappers are the exact pointers given to Register and later to Unregister, so both
    // sides must keep naming the same function.
    void DropAllTextGenerators() { ::ClearTextGenerators(); }
    void RebuildFontTextures() { RebuildAllFontTextures(); }

    void Initialize()
    {
        InitializeFreeType(nullptr);
        InitializeTextRenderingModule();
    }
    void Cleanup()
    {
        CleanupTextRenderingModule();
        CleanupFreeType();
    }
    void NoComponents() {}
    ModuleComponentRequirements s_Requirements = {nullptr, 0};
}

// Returns 0 at once when the library exists. After a failure s_Library is still null, so the next
// call tries again; the fallback names and the field rename are set up whatever the result.
int InitializeFreeType(void* (*allocateRecord)(size_t))
{
    if (s_Library != nullptr)
        return 0;
    if (s_DefaultNames == nullptr)
        GetDefaultFontNames();
    const int result = CreateLibrary(allocateRecord);
    if (result != 0)
        ErrorString("Could not initialize FreeType");
    // Files written before the glyph advance had its own name stored it as "width".
    RegisterFieldRename("CharacterInfo", "width", "advance");
    return result;
}

void CleanupFreeType()
{
    // The order matters: the conversion bitmap's buffer is freed through the library, and the
    // library frees its own blocks through s_Memory, so the memory record has to go last.
    if (s_Library != nullptr)
    {
        if (s_ConversionBitmapReady)
            FT_Bitmap_Done(s_Library, &s_ConversionBitmap);
        s_ConversionBitmapReady = false;
        FT_Done_Library(s_Library);
        s_Library = nullptr;
    }
    if (s_Memory != nullptr)
    {
        FreeWithLabel(s_Memory, kMemFont);
        s_Memory = nullptr;
    }
    // Runs even when no library was ever created, because the font table and the names can be
    // filled without one.
    ClearSystemFontTables();
    delete s_DefaultNames;
    s_DefaultNames = nullptr;
}

// Creates the library on demand. The result is still null when creation failed, so callers have to
// check it.
FT_LibraryRec_* GetFreeTypeLibrary()
{
    if (s_Library == nullptr)
        InitializeFreeType(nullptr);
    return s_Library;
}

int32_t GetFreeTypeLiveBlocks() { return s_LiveBlocks; }

// With 2048 units per em and a pixel size of 16, 1900 units give 1900 x 16 / 2048 = 14.84 pixels.
// The face needs an active size and a units_per_EM other than zero, which holds for scalable
// faces.
float FaceUnitsToPixels(const FT_FaceRec_* face, long units)
{
    const float ppem = static_cast<float>(face->size->metrics.y_ppem);
    return static_cast<float>(units) * ppem / static_cast<float>(face->units_per_EM);
}

// The reference is good until CleanupFreeType deletes the list; a call after that builds a new
// one.
const std::vector<std::string>& GetDefaultFontNames()
{
    if (s_DefaultNames == nullptr)
    {
        // The platform adds no names of its own on Linux; the machine's fonts
        // are reached through the system font source instead.
        s_DefaultNames = new std::vector<std::string>{"Arial",        "Arial Unicode MS", "Helvetica Neue",
                                                      "Microsoft Sans Serif", "Microsoft YaHei", "Malgun Gothic",
                                                      "Gulim",        "MS Gothic",        "Nirmala UI",
                                                      "LastResort"};
    }
    return *s_DefaultNames;
}

// The reference ends with ClearSystemFontTables. The next call then makes an empty table whose
// built flag is false again.
SystemFontTables& GetSystemFontTables()
{
    if (s_SystemTables == nullptr)
        s_SystemTables = new SystemFontTables();
    return *s_SystemTables;
}

void ClearSystemFontTables()
{
    delete s_SystemTables;
    s_SystemTables = nullptr;
}

// Initialising the bitmap needs no library, but the ready flag tells CleanupFreeType that there is
// a bitmap to release through it.
void* GetConversionBitmap()
{
    if (!s_ConversionBitmapReady)
    {
        FT_Bitmap_Init(&s_ConversionBitmap);
        s_ConversionBitmapReady = true;
    }
    return &s_ConversionBitmap;
}

void InitializeTextRenderingModule()
{
    if (s_Module != nullptr)
        return;
    RegisterTextRenderingBindings();
    s_Module = new TextRenderingModule();
    SetTextRenderingModule(s_Module);
    // This callback survives CleanupTextRenderingModule, so the flag keeps a second start of the
    // module from registering it twice.
    if (!s_SceneLoadCallbackInstalled)
    {
        GetGlobalCallbacks().Get<kGlobalCallbackLevelLoaded>().Register(&DropAllTextGenerators);
        s_SceneLoadCallbackInstalled = true;
    }
    // Both device lists get the same pair of callbacks, and CleanupTextRenderingModule must walk
    // the same lists with the same pair.
    for (GfxDeviceResourceCallbacks* list :
         {&GetGfxDeviceResourcesRecreatedCallbacks(), &GetGfxDeviceResourcesReleasingCallbacks()})
    {
        list->Register(&RebuildFontTextures);
        list->Register(&DropAllTextGenerators);
    }
}

void CleanupTextRenderingModule()
{
    if (s_Module == nullptr)
        return;
    for (GfxDeviceResourceCallbacks* list :
         {&GetGfxDeviceResourcesRecreatedCallbacks(), &GetGfxDeviceResourcesReleasingCallbacks()})
    {
        list->Unregister(&RebuildFontTextures);
        list->Unregister(&DropAllTextGenerators);
    }
    // The slot is emptied before the object is deleted, so nobody can fetch a dangling interface
    // from it.
    SetTextRenderingModule(nullptr);
    delete s_Module;
    s_Module = nullptr;
    // The per-frame eviction and the scene-load callback stay: they only touch the emptied cache.
    ::ClearTextGenerators();
}

bool IsTextRenderingModuleInitialized() { return s_Module != nullptr; }

// Clears the flag too, so a later start of the module installs the callback again. While the
// module is still up, InitializeTextRenderingModule returns early and does not put it back.
void RemoveTextRenderingHooks()
{
    if (s_SceneLoadCallbackInstalled)
    {
        GetGlobalCallbacks().Get<kGlobalCallbackLevelLoaded>().Unregister(&DropAllTextGenerators);
        s_SceneLoadCallbackInstalled = false;
    }
}

void RegisterTextRenderingModule()
{
    RegisterModuleLifecycle(GetTextRenderingModuleRequirements(), &NoComponents, &Initialize, &Cleanup);
}

const ModuleComponentRequirements* GetTextRenderingModuleRequirements() { return &s_Requirements; }
}
