/*
 * Connects the managed text classes to native generators, text meshes and fonts. Each call
 * resolves its managed self to the native object, converts the arguments and forwards them. For a
 * generator, scripts create the native object, populate it, copy vertices, characters and lines
 * into managed lists, and finally destroy it. The three list getters share FillManagedList, which
 * writes straight into the list's memory, so native record layouts must match the managed ones.
 */
#include "Modules/TextRendering/TextRenderingBindings.h"

#include <cstring>

#include "Modules/TextRendering/Font.h"
#include "Modules/TextRendering/TextGenerator.h"
#include "Modules/TextRendering/TextMesh.h"
#include "Modules/TextRendering/TextRenderingScriptingClasses.h"
#include "Platform/ManagedRuntime/Array.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

// RegisterTextRenderingBindings names this same list again, so an entry added to it reaches both
// the bindings here and the registration.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/TextRenderingModule.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#include "Runtime/Scripting/InternalCallRegistry.h"

namespace
{
    // A generator is a plain native object reached through a handle, whereas fonts and text meshes
    // below resolve through ScriptingBindingSelf.
    TextGenerator& GeneratorSelf(mrt::Object* self) { return *ScriptingBindingHandleSelf<TextGenerator>(self); }

    // A managed List`1 as its serializers read it: the item array at +16,
    // the count at +24 and the version counter at +28.
    struct ManagedListLayout
    {
        unsigned char header[16];
        mrt::Ref<mrt::ArrayBase> items;
        int32_t size;
        int32_t version;
    };
    // FillManagedList casts a list to this layout and writes through it, so a shifted field would
    // overwrite other managed memory. The version needs no check of its own: it follows the
    // four-byte count, 24 + 4 = 28.
    static_assert(offsetof(ManagedListLayout, items) == 16 && offsetof(ManagedListLayout, size) == 24);

    // Copies count records of elementSize bytes into the list, replacing its
    // array by one of exactly count elements when it is too short.
    void FillManagedList(mrt::Object* list, const char* nullMessage, ScriptingClassPtr elementClass, const void* records,
                         int32_t count, int32_t elementSize)
    {
        if (list == nullptr)
            RaiseScriptingException(CreateArgumentException("%s", nullMessage));
        ManagedListLayout& managed = *reinterpret_cast<ManagedListLayout*>(list);
        // A longer array is reused to avoid an allocation. With 8 slots and count 5 the array
        // stays and the list reports 5 items; with count 12 a new array of exactly 12 replaces it,
        // and the old items need no copying since all are overwritten.
        if (!managed.items || managed.items->Length() < count)
        {
            // Without the element class no array of the right kind can be made.
            if (elementClass == nullptr)
                return;
            managed.items = mrt::ArrayBase::New(elementClass, count);
        }
        // A raw byte copy: the managed element must be a value type of elementSize bytes laid out
        // like the native record. With no records the copy is skipped, as the source pointer may
        // then be null.
        if (count > 0)
            std::memcpy(managed.items->Data(), records, static_cast<size_t>(count) * static_cast<size_t>(elementSize));
        managed.size = count;
        // Managed enumerators compare this counter, so a loop running over the list notices that
        // its contents were replaced.
        ++managed.version;
    }

    TextRendering::Font& FontSelf(mrt::Object* self) { return *ScriptingBindingSelf<TextRendering::Font>(self); }
    TextRenderingPrivate::TextMesh& TextMeshSelf(mrt::Object* self)
    {
        return *ScriptingBindingSelf<TextRenderingPrivate::TextMesh>(self);
    }
}

// The rectangle goes back through a pointer to the caller's storage, which must have room for a
// whole Rectf.
void TextGeneratorBindings::get_rectExtents_Injected(mrt::Object* self, void* rect)
{
    const Rectf extents = GeneratorSelf(self).GetRectExtents();
    std::memcpy(rect, &extents, sizeof(Rectf));
}

int32_t TextGeneratorBindings::get_characterCount(mrt::Object* self) { return GeneratorSelf(self).GetCharacterCount(); }
int32_t TextGeneratorBindings::get_lineCount(mrt::Object* self) { return GeneratorSelf(self).GetLineCount(); }
int32_t TextGeneratorBindings::get_fontSizeUsedForBestFit(mrt::Object* self)
{
    return GeneratorSelf(self).GetFontSizeUsedForBestFit();
}

// The caller owns the returned pointer and has to give it back to Internal_Destroy, which deletes
// it as a TextGenerator; a null pointer there does nothing.
void* TextGeneratorBindings::Internal_Create() { return new TextGenerator(); }

void TextGeneratorBindings::Internal_Destroy(void* generator) { delete static_cast<TextGenerator*>(generator); }

// Gathers the flat argument list into one inputs record and runs the generator. The results stay
// in the generator, where the list getters read them afterwards.
bool TextGeneratorBindings::Populate_Internal_Injected(mrt::Object* self, mrt::String* text, mrt::Object* font, void* color,
                                                       int32_t fontSize, float scaleFactor, float lineSpacing, int32_t fontStyle,
                                                       bool richText, bool bestFit, int32_t bestFitMinSize,
                                                       int32_t bestFitMaxSize, int32_t verticalOverflow,
                                                       int32_t horizontalOverflow, bool boundsFromText, int32_t anchor,
                                                       float extentsX, float extentsY, float pivotX, float pivotY,
                                                       bool keepOutOfBoundsLines, bool alignByGeometry, void* error)
{
    TextGenerator& generator = GeneratorSelf(self);
    TextGenerationInputs inputs;
    // The color arrives as the address of a ColorRGBAf and is copied by bytes into the inputs.
    std::memcpy(&inputs.color, color, sizeof(ColorRGBAf));
    inputs.fontSize = fontSize;
    inputs.scaleFactor = scaleFactor;
    inputs.lineSpacing = lineSpacing;
    inputs.fontStyle = fontStyle;
    inputs.richText = richText;
    inputs.bestFit = bestFit;
    inputs.bestFitMinSize = bestFitMinSize;
    inputs.bestFitMaxSize = bestFitMaxSize;
    inputs.verticalOverflow = verticalOverflow;
    inputs.horizontalOverflow = horizontalOverflow;
    inputs.boundsFromText = boundsFromText;
    inputs.anchor = anchor;
    inputs.extents = Vector2f(extentsX, extentsY);
    inputs.pivot = Vector2f(pivotX, pivotY);
    inputs.keepOutOfBoundsLines = keepOutOfBoundsLines;
    inputs.alignByGeometry = alignByGeometry;
    // A missing font is passed on as a null implementation, leaving Populate to decide the
    // outcome.
    TextRendering::Font* native = ScriptingBindingArgument<TextRendering::Font>(font);
    // A null string lays out as the empty one.
    static const uint16_t kEmpty = 0;
    const uint16_t* chars = text != nullptr ? reinterpret_cast<const uint16_t*>(ScriptingStringGetChars(text)) : &kEmpty;
    // Counted in UTF-16 code units, so a character outside the basic plane counts as two.
    const int32_t length = text != nullptr ? ScriptingStringGetLength(text) : 0;
    uint32_t word = 0;
    const bool valid = generator.Populate(chars, length, native != nullptr ? &native->GetImpl() : nullptr, inputs, word);
    // Written whether or not the layout succeeded, so the caller reads 0 rather than stale memory
    // when Populate sets no flag.
    std::memcpy(error, &word, sizeof(word));
    return valid;
}

// Replaces the list's contents with the generator's current vertices; the list is a copy and does
// not follow a later Populate.
void TextGeneratorBindings::GetVerticesInternal(mrt::Object* self, mrt::Object* vertices)
{
    const dynamic_array<UIVertex>& records = GeneratorSelf(self).GetVertices();
    FillManagedList(vertices, "The vertices list cannot be null", GetTextRenderingScriptingClasses().uIVertex, records.data(),
                    static_cast<int32_t>(records.size()), sizeof(UIVertex));
}

void TextGeneratorBindings::GetCharactersInternal(mrt::Object* self, mrt::Object* characters)
{
    const dynamic_array<UICharInfo>& records = GeneratorSelf(self).GetCharacters();
    FillManagedList(characters, "The characters list cannot be null", GetTextRenderingScriptingClasses().uICharInfo,
                    records.data(), static_cast<int32_t>(records.size()), sizeof(UICharInfo));
}

void TextGeneratorBindings::GetLinesInternal(mrt::Object* self, mrt::Object* lines)
{
    const dynamic_array<UILineInfo>& records = GeneratorSelf(self).GetLines();
    FillManagedList(lines, "The lines list cannot be null", GetTextRenderingScriptingClasses().uILineInfo, records.data(),
                    static_cast<int32_t>(records.size()), sizeof(UILineInfo));
}

mrt::Ref<mrt::String> TextMeshBindings::get_text(mrt::Object* self)
{
    const core::string& text = TextMeshSelf(self).GetText();
    // The byte length is passed along, so the end of the string does not depend on finding a
    // terminator.
    return ScriptingStringNewWithLength(text.c_str(), text.size());
}

void TextMeshBindings::set_text(mrt::Object* self, mrt::String* text)
{
    TextRenderingPrivate::TextMesh& mesh = TextMeshSelf(self);
    IcallStringArgument converted(text);
    // SetText stores its own copy, so the converted string only has to live until this call
    // returns. Assigning the text already shown causes no rebuild.
    mesh.SetText(converted.ToString());
}

// A font whose default material is missing gives a null reference instead of a wrapper.
mrt::Ref<mrt::Object> FontBindings::get_material(mrt::Object* self)
{
    Material* material = FontSelf(self).m_DefaultMaterial;
    return material != nullptr ? ScriptingWrapperForObject(material) : mrt::Ref<mrt::Object>();
}

bool FontBindings::get_dynamic(mrt::Object* self) { return FontSelf(self).GetImpl().IsDynamic(); }
int32_t FontBindings::get_fontSize(mrt::Object* self) { return FontSelf(self).m_FontSize; }
bool FontBindings::HasCharacter(mrt::Object* self, int32_t code) { return FontSelf(self).HasCharacter(code); }

void FontBindings::Internal_CreateFont(mrt::Object* self, mrt::String* name)
{
    IcallStringArgument converted(name);
    // A null name stays null here rather than turning into an empty string, so the font creation
    // can tell the two apart.
    TextRendering::CreateFontFromScript(ScriptingObjectPtr(self), converted.ToUTF8OrNull());
}

// Has to run before scripts make any of these calls, since it registers the entries of the list
// named at the top.
void RegisterTextRenderingBindings()
{
#define MRT_ICALL_LIST "managed/engine/InternalCalls/TextRenderingModule.inc"
#include "Runtime/Scripting/InternalCallRegistration.h"
}
