/*
 * Implements the managed side of text rendering over internal calls into the native engine. Font
 * forwards its queries and passes on texture rebuilds, first to static handlers shared by all
 * fonts and then to the font's own callback. TextGenerator owns a native generator and remembers
 * the last text, settings and error, so equal input does not run the layout again. Results are
 * copied into managed lists only when asked for, at most once per generation through the cached
 * getters. The Bind methods and the registration at the end give the runtime the names by which it
 * finds these classes and members.
 */
#include "managed/engine/TextRendering/TextRendering.h"

#include <mutex>

#include "managed/engine/Debug.h"
#include "managed/engine/Math/Mathf.h"

// Selects the internal calls for the slots header included next, so it has to be defined before
// that include.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/TextRenderingModule.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    // Font ---------------------------------------------------------------------

    namespace
    {
        // Guards s_AnyTextureRebuilt. Every read or replacement of that reference below takes this
        // lock.
        std::mutex s_RebuiltMutex;
        mrt::Ref<Font::RebuiltHandler> s_AnyTextureRebuilt;
    }

    // The wrapper has to exist first because the internal call receives it to attach a native
    // font. A plain mrt::New<Font>() skips that call and gives a wrapper that compares equal to
    // null.
    mrt::Ref<Font> Font::New()
    {
        mrt::Ref<Font> font = mrt::New<Font>();
        icall::Font::Internal_CreateFont(font.Get(), nullptr);
        return font;
    }

    // Reading the old list, combining and storing the result happen under one lock. Otherwise two
    // threads could start from the same list, and the later store would drop the other's handler.
    void Font::add_anyTextureRebuilt(const mrt::Ref<RebuiltHandler>& handler)
    {
        std::lock_guard<std::mutex> lock(s_RebuiltMutex);
        s_AnyTextureRebuilt = RebuiltHandler::Combine(s_AnyTextureRebuilt, handler);
    }

    void Font::remove_anyTextureRebuilt(const mrt::Ref<RebuiltHandler>& handler)
    {
        std::lock_guard<std::mutex> lock(s_RebuiltMutex);
        s_AnyTextureRebuilt = RebuiltHandler::Remove(s_AnyTextureRebuilt, handler);
    }

    // An empty event may be a null reference, which counts as zero handlers.
    int32_t Font::AnyTextureRebuiltHandlerCount()
    {
        std::lock_guard<std::mutex> lock(s_RebuiltMutex);
        return s_AnyTextureRebuilt ? static_cast<int32_t>(s_AnyTextureRebuilt->InvocationList().size()) : 0;
    }

    // Tells listeners that a font's texture was rebuilt. The static handlers run first and then
    // the font's own callback, all on the calling thread.
    void Font::InvokeTextureRebuilt_Internal(mrt::Ref<Font> font)
    {
        mrt::Ref<RebuiltHandler> handlers;
        {
            // Only the reference is copied under the lock. The handlers run after it is released,
            // because one that adds or removes a handler takes the same mutex, which is not
            // recursive and would deadlock.
            std::lock_guard<std::mutex> lock(s_RebuiltMutex);
            handlers = s_AnyTextureRebuilt;
        }
        if (handlers)
            handlers->Invoke(font);
        // Comes after the static handlers, so a null font still reaches them before the exception
        // is raised.
        if (!font)
            mrt::Throw<mrt::NullReferenceException>(mrt::Str("Object reference not set to an instance of an object"));
        if (font->textureRebuildCallback)
            font->textureRebuildCallback->Invoke();
    }

    mrt::Ref<Object> Font::get_material() { return mrt::As<Object>(icall::Font::get_material(this)); }
    bool Font::get_dynamic() { return icall::Font::get_dynamic(this); }
    int32_t Font::get_fontSize() { return icall::Font::get_fontSize(this); }
    bool Font::HasCharacter(int32_t c) { return icall::Font::HasCharacter(this, c); }

    void Font::Bind(mrt::ClassBuilder<Font>& c)
    {
        // The registered name differs from the C++ member's name. Code that looks the field up by
        // string depends on the first, so renaming the member must leave the string alone.
        c.Field("m_FontTextureRebuildCallback", &Font::textureRebuildCallback).Private();
        // The engine finds this method by its name to deliver rebuild notifications, so the string
        // must stay in step with the engine's lookup.
        c.Method("InvokeTextureRebuilt_Internal", &Font::InvokeTextureRebuilt_Internal);
        c.Method("get_material", &Font::get_material);
        c.Method("get_dynamic", &Font::get_dynamic);
        c.Method("get_fontSize", &Font::get_fontSize);
    }

    // Records ------------------------------------------------------------------

    void CharacterInfo::Bind(mrt::ClassBuilder<CharacterInfo>& c)
    {
        c.Field("index", &CharacterInfo::index);
        c.Field("uv", &CharacterInfo::uv);
        c.Field("vert", &CharacterInfo::vert);
        c.Field("width", &CharacterInfo::width);
        c.Field("size", &CharacterInfo::size);
        c.Field("style", &CharacterInfo::style);
        c.Field("flipped", &CharacterInfo::flipped);
    }

    Color32 UIVertex::s_DefaultColor(255, 255, 255, 255);
    Vector4 UIVertex::s_DefaultTangent(1.0f, 0.0f, 0.0f, -1.0f);
    // Repeats the default colour and tangent as literals instead of reading the two statics above,
    // so a change to either default has to be made here too.
    UIVertex UIVertex::simpleVert{Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f), Vector4(1.0f, 0.0f, 0.0f, -1.0f),
                                  Color32(255, 255, 255, 255), Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f),
                                  Vector2(0.0f, 0.0f)};

    void UIVertex::Bind(mrt::ClassBuilder<UIVertex>& c)
    {
        c.Field("position", &UIVertex::position);
        c.Field("normal", &UIVertex::normal);
        c.Field("tangent", &UIVertex::tangent);
        c.Field("color", &UIVertex::color);
        c.Field("uv0", &UIVertex::uv0);
        c.Field("uv1", &UIVertex::uv1);
        c.Field("uv2", &UIVertex::uv2);
        c.Field("uv3", &UIVertex::uv3);
    }

    void UICharInfo::Bind(mrt::ClassBuilder<UICharInfo>& c)
    {
        c.Field("cursorPos", &UICharInfo::cursorPos);
        c.Field("charWidth", &UICharInfo::charWidth);
    }

    void UILineInfo::Bind(mrt::ClassBuilder<UILineInfo>& c)
    {
        c.Field("startCharIdx", &UILineInfo::startCharIdx);
        c.Field("height", &UILineInfo::height);
        c.Field("topY", &UILineInfo::topY);
        c.Field("leading", &UILineInfo::leading);
    }

    // Settings -----------------------------------------------------------------

    namespace
    {
        // Compares floats approximately, so that rounding noise in a caller's settings does not
        // force a new layout. The overloads for vectors and colours require every component to be
        // near.
        bool Near(float a, float b) { return Mathf::Approximately(a, b); }
        bool Near(Vector2 a, Vector2 b) { return Near(a.x, b.x) && Near(a.y, b.y); }
        bool Near(Color a, Color b) { return Near(a.r, b.r) && Near(a.g, b.g) && Near(a.b, b.b) && Near(a.a, b.a); }
    }

    // Decides whether a cached layout can be used again. Integers, flags and enums must match
    // exactly, and floats approximately. keepOutOfBoundsLines is left out, so changing only that
    // field keeps the earlier result. Fonts go through op_Equality, so a wrapper without a native
    // object equals null.
    bool TextGenerationSettings::Equals(const TextGenerationSettings& other) const
    {
        return Near(color, other.color) && fontSize == other.fontSize && Near(scaleFactor, other.scaleFactor) &&
               bestFitMinSize == other.bestFitMinSize && bestFitMaxSize == other.bestFitMaxSize &&
               Near(lineSpacing, other.lineSpacing) && fontStyle == other.fontStyle && richText == other.richText &&
               anchor == other.anchor && alignByGeometry == other.alignByGeometry && bestFit == other.bestFit &&
               boundsFromText == other.boundsFromText && horizontalOverflow == other.horizontalOverflow &&
               verticalOverflow == other.verticalOverflow && Near(extents, other.extents) && Near(pivot, other.pivot) &&
               Object::op_Equality(font, other.font);
    }

    // TextGenerator ------------------------------------------------------------

    TextGenerator::TextGenerator(int32_t initialCapacity)
        : nativePtr(icall::TextGenerator::Internal_Create()),
          vertexList(mrt::New<mrt::List<UIVertex>>((initialCapacity + 1) * 4)),
          characterList(mrt::New<mrt::List<UICharInfo>>(initialCapacity + 1)),
          lineList(mrt::New<mrt::List<UILineInfo>>(20))
    {
    }

    // Frees the native generator if Dispose was not called earlier. An exception leaving a
    // destructor would end the program.
    TextGenerator::~TextGenerator()
    {
        // A finalizer lets nothing escape.
        try
        {
            Dispose();
        }
        catch (...)
        {
        }
    }

    // Clearing the pointer makes later calls, including the one from the destructor, do nothing,
    // so the native generator is destroyed once.
    void TextGenerator::Dispose()
    {
        if (nativePtr != nullptr)
        {
            icall::TextGenerator::Internal_Destroy(nativePtr);
            nativePtr = nullptr;
        }
    }

    // True means error code 0. The code may come from the cache, so repeating a failed call with
    // equal input returns false again without another layout.
    bool TextGenerator::Populate(const mrt::Ref<mrt::String>& str, const TextGenerationSettings& settings)
    {
        return PopulateCached(str, settings) == 0;
    }

    // The error is a set of bits: 1 for a refused size, 2 for a refused style. A value of 3 logs
    // both messages. The value 4, for a missing font, logs nothing and only returns false.
    bool TextGenerator::PopulateAndLog(const mrt::Ref<mrt::String>& str, const TextGenerationSettings& settings,
                                       const mrt::Ref<VezozEngine::Object>& context)
    {
        const uint32_t error = PopulateCached(str, settings);
        if (error == 0)
            return true;
        const mrt::Ref<mrt::String> fontName = settings.font ? settings.font->get_name() : mrt::Str("(none)");
        if ((error & 1u) != 0)
            Debug::LogError(mrt::Str("Font '" + fontName->ToUtf8() +
                                     "' is not dynamic, which is required to override its size"),
                            context);
        if ((error & 2u) != 0)
            Debug::LogError(mrt::Str("Font '" + fontName->ToUtf8() +
                                     "' is not dynamic, which is required to override its style"));
        return false;
    }

    uint32_t TextGenerator::PopulateCached(const mrt::Ref<mrt::String>& str, const TextGenerationSettings& settings)
    {
        // hasGenerated is tested first because the remembered text and settings mean nothing
        // before the first generation. The comparison uses the caller's settings as given, before
        // any override is dropped.
        if (hasGenerated && mrt::String::Equals(str, lastText) && settings.Equals(lastSettings))
            return lastError;
        return PopulateNow(str, settings);
    }

    // Returns settings the font can honour and leaves the caller's copy untouched. A dynamic font
    // keeps everything. Otherwise size, style and best fit are reset, with a warning if there is a
    // font to name. Size 20 with best fit on a fixed font gives two warnings; size and style
    // together share one.
    TextGenerationSettings TextGenerator::ValidatedSettings(const TextGenerationSettings& settings)
    {
        const bool fontSet = VezozEngine::Object::op_Inequality(settings.font, nullptr);
        // fontSet must come first, since get_dynamic may only be asked of a font that exists.
        if (fontSet && settings.font->get_dynamic())
            return settings;
        TextGenerationSettings checked = settings;
        if (checked.fontSize != 0 || checked.fontStyle != FontStyle::Normal)
        {
            if (fontSet)
                Debug::LogWarning(mrt::Str("Font size and style overrides are only supported for dynamic fonts. Font '" +
                                           settings.font->get_name()->ToUtf8() + "' is not dynamic."),
                                  settings.font);
            checked.fontSize = 0;
            checked.fontStyle = FontStyle::Normal;
        }
        if (checked.bestFit)
        {
            if (fontSet)
                Debug::LogWarning(mrt::Str("BestFit is only supported for dynamic fonts. Font '" +
                                           settings.font->get_name()->ToUtf8() + "' is not dynamic."),
                                  settings.font);
            checked.bestFit = false;
        }
        return checked;
    }

    // Runs a generation without consulting the cache and records its input and error for
    // PopulateCached.
    uint32_t TextGenerator::PopulateNow(const mrt::Ref<mrt::String>& str, const TextGenerationSettings& settings)
    {
        lastText = str;
        hasGenerated = true;
        // The lists still hold the previous result. Clearing the flags makes each getter fetch
        // again when it is next called.
        verticesCached = charactersCached = linesCached = false;
        // Stores the settings as the caller passed them, not the validated ones. If the validated
        // copy were kept, a fixed font asked for size 20 would be compared with 0 on each call,
        // and would generate and warn every time.
        lastSettings = settings;
        TextGenerationSettings s = ValidatedSettings(settings);
        uint32_t error = 0;
        // Catches a null reference and also a wrapper whose native font is gone. The internal call
        // is skipped, so the native generator keeps its previous layout.
        if (VezozEngine::Object::op_Equality(s.font, nullptr))
            error = 4;
        else
            icall::TextGenerator::Populate_Internal_Injected(
                this, str.Get(), s.font.Get(), &s.color, s.fontSize, s.scaleFactor, s.lineSpacing, static_cast<int32_t>(s.fontStyle),
                s.richText, s.bestFit, s.bestFitMinSize, s.bestFitMaxSize, s.verticalOverflow, s.horizontalOverflow,
                s.boundsFromText, static_cast<int32_t>(s.anchor), s.extents.x, s.extents.y, s.pivot.x, s.pivot.y,
                s.keepOutOfBoundsLines, s.alignByGeometry, &error);
        // Kept so that a cache hit reports the same outcome as the generation it stands for.
        lastError = error;
        return error;
    }

    // Lays the text out with both overflow modes set to 1, so the extents do not wrap it, and
    // returns the resulting width. The generator holds a single layout, so this replaces the
    // current one, and a later Populate with different settings has to generate again.
    float TextGenerator::MeasureWidth(const mrt::Ref<mrt::String>& str, const TextGenerationSettings& settings)
    {
        TextGenerationSettings s = settings;
        s.horizontalOverflow = 1;
        s.verticalOverflow = 1;
        s.boundsFromText = true;
        PopulateCached(str, s);
        return get_rectExtents().m_Width;
    }

    // Leaves horizontalOverflow as the caller set it, because the height depends on where lines
    // wrap. With a width of 22 and characters 5 wide, "aaaa aaaa" wraps into two lines.
    float TextGenerator::MeasureHeight(const mrt::Ref<mrt::String>& str, const TextGenerationSettings& settings)
    {
        TextGenerationSettings s = settings;
        s.verticalOverflow = 1;
        s.boundsFromText = true;
        PopulateCached(str, s);
        return get_rectExtents().m_Height;
    }

    // The native side writes its answer through the pointer, and r starts as the zero rectangle.
    Rect TextGenerator::get_rectExtents()
    {
        Rect r = Rect::get_zero();
        icall::TextGenerator::get_rectExtents_Injected(this, &r);
        return r;
    }
    // The three queries below ask the native generator each time, so they describe its latest
    // layout, including one left by a measurement.
    int32_t TextGenerator::get_characterCount() { return icall::TextGenerator::get_characterCount(this); }
    int32_t TextGenerator::get_lineCount() { return icall::TextGenerator::get_lineCount(this); }
    int32_t TextGenerator::get_fontSizeUsedForBestFit() { return icall::TextGenerator::get_fontSizeUsedForBestFit(this); }

    mrt::Ref<mrt::List<UIVertex>> TextGenerator::get_vertices()
    {
        if (!verticesCached)
        {
            // Filled before the flag is set, so if the copy throws, the next call tries again
            // instead of returning a partly filled list.
            GetVertices(vertexList);
            verticesCached = true;
        }
        return vertexList;
    }
    mrt::Ref<mrt::List<UICharInfo>> TextGenerator::get_characters()
    {
        // Each list has its own flag, so a caller that needs only characters does not pay for
        // copying vertices or lines.
        if (!charactersCached)
        {
            GetCharacters(characterList);
            charactersCached = true;
        }
        return characterList;
    }
    mrt::Ref<mrt::List<UILineInfo>> TextGenerator::get_lines()
    {
        if (!linesCached)
        {
            GetLines(lineList);
            linesCached = true;
        }
        return lineList;
    }
    // Fills a list supplied by the caller and touches neither the cached list nor its flag. A null
    // list is passed on as a null pointer, and the internal call answers it with an
    // ArgumentException.
    void TextGenerator::GetVertices(const mrt::Ref<mrt::List<UIVertex>>& vertices)
    {
        icall::TextGenerator::GetVerticesInternal(this, vertices.Get());
    }
    void TextGenerator::GetCharacters(const mrt::Ref<mrt::List<UICharInfo>>& characters)
    {
        icall::TextGenerator::GetCharactersInternal(this, characters.Get());
    }
    void TextGenerator::GetLines(const mrt::Ref<mrt::List<UILineInfo>>& lines)
    {
        icall::TextGenerator::GetLinesInternal(this, lines.Get());
    }

    void TextGenerator::Bind(mrt::ClassBuilder<TextGenerator>& c)
    {
        // Registered as m_Ptr although the member is called nativePtr; lookups by string need the
        // registered name.
        c.Field("m_Ptr", &TextGenerator::nativePtr).Private();
        c.Method("get_characterCount", &TextGenerator::get_characterCount);
        c.Method("get_lineCount", &TextGenerator::get_lineCount);
        c.Method("get_fontSizeUsedForBestFit", &TextGenerator::get_fontSizeUsedForBestFit);
        c.Method("get_visibleCharacterCount", &TextGenerator::get_visibleCharacterCount);
    }

    // TextMesh -----------------------------------------------------------------

    mrt::Ref<mrt::String> TextMeshComponent::get_text() { return icall::TextMesh::get_text(this); }
    // Passes a raw pointer, while the caller's reference keeps the string alive for the length of
    // the call.
    void TextMeshComponent::set_text(const mrt::Ref<mrt::String>& value) { icall::TextMesh::set_text(this, value.Get()); }

    void TextMeshComponent::Bind(mrt::ClassBuilder<TextMeshComponent>& c)
    {
        c.Method("get_text", &TextMeshComponent::get_text);
        c.Method("set_text", &TextMeshComponent::set_text);
    }

    // Makes the types available for lookup by namespace and name in this assembly, so it must run
    // before anything searches for them.
    void RegisterTextRenderingClasses(mrt::Assembly& textRenderingModule)
    {
        textRenderingModule.Register<CharacterInfo>("VezozEngine", "CharacterInfo");
        textRenderingModule.Register<Font>("VezozEngine", "Font");
        textRenderingModule.Register<UIVertex>("VezozEngine", "UIVertex");
        textRenderingModule.Register<UICharInfo>("VezozEngine", "UICharInfo");
        textRenderingModule.Register<UILineInfo>("VezozEngine", "UILineInfo");
        textRenderingModule.Register<TextGenerator>("VezozEngine", "TextGenerator");
        // The C++ type is TextMeshComponent, but lookups must ask for TextMesh.
        textRenderingModule.Register<TextMeshComponent>("VezozEngine", "TextMesh");
    }
}
