#pragma once

// The managed face of the text rendering module: fonts and their
// texture-rebuilt notifications, the settings and the generator that UI text
// lays itself out with, the text of scene text meshes, and the vertex,
// character and line records the generator hands out.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/GameObject.h"

namespace VezozEngine
{
    enum class FontStyle : int32_t
    {
        Normal = 0,
        Bold = 1,
        Italic = 2,
        BoldAndItalic = 3,
    };

    enum class TextAnchor : int32_t
    {
        UpperLeft = 0,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight,
    };

    class Font final : public Object
    {
        MRT_CLASS(Font, Object)
    public:
        using TextureRebuildCallback = mrt::Action<>;
        using RebuiltHandler = mrt::Action<mrt::Ref<Font>>;

        // A new font of its own native object; the default constructor is the
        // wrapper the engine makes for an existing one.
        static mrt::Ref<Font> New();

        static void add_anyTextureRebuilt(const mrt::Ref<RebuiltHandler>& handler);
        static void remove_anyTextureRebuilt(const mrt::Ref<RebuiltHandler>& handler);
        // Entries of the rebuilt event's invocation list.
        static int32_t AnyTextureRebuiltHandlerCount();
        // Called by the engine after it rebuilt a font's texture.
        static void InvokeTextureRebuilt_Internal(mrt::Ref<Font> font);

        mrt::Ref<Object> get_material();
        bool get_dynamic();
        int32_t get_fontSize();
        bool HasCharacter(int32_t c);
        bool HasCharacter(char16_t c) { return HasCharacter(static_cast<int32_t>(c)); }

        mrt::Ref<TextureRebuildCallback> textureRebuildCallback;

        static void Bind(mrt::ClassBuilder<Font>& c);
    };

    // A glyph of a font as scripts read it.
    struct CharacterInfo
    {
        int32_t index;
        Rect uv;
        Rect vert;
        float width;
        int32_t size;
        int32_t style;
        bool flipped;

        static void Bind(mrt::ClassBuilder<CharacterInfo>& c);
    };

    struct UIVertex
    {
        Vector3 position;
        Vector3 normal;
        Vector4 tangent;
        Color32 color;
        Vector2 uv0;
        Vector2 uv1;
        Vector2 uv2;
        Vector2 uv3;

        static Color32 s_DefaultColor;
        static Vector4 s_DefaultTangent;
        static UIVertex simpleVert;

        static void Bind(mrt::ClassBuilder<UIVertex>& c);
    };
    static_assert(sizeof(UIVertex) == 76, "the engine's vertex record");

    struct UICharInfo
    {
        Vector2 cursorPos;
        float charWidth;

        static void Bind(mrt::ClassBuilder<UICharInfo>& c);
    };

    struct UILineInfo
    {
        int32_t startCharIdx;
        int32_t height;
        float topY;
        float leading;

        static void Bind(mrt::ClassBuilder<UILineInfo>& c);
    };

    struct TextGenerationSettings
    {
        mrt::Ref<Font> font;
        Color color;
        int32_t fontSize = 0;
        float lineSpacing = 0.0f;
        bool richText = false;
        float scaleFactor = 0.0f;
        FontStyle fontStyle = FontStyle::Normal;
        TextAnchor anchor = TextAnchor::UpperLeft;
        bool alignByGeometry = false;
        bool bestFit = false;
        int32_t bestFitMinSize = 0;
        int32_t bestFitMaxSize = 0;
        bool boundsFromText = false;
        int32_t verticalOverflow = 0;
        int32_t horizontalOverflow = 0;
        Vector2 extents;
        Vector2 pivot;
        bool keepOutOfBoundsLines = false;

        // Field by field, floats within Mathf.Approximately; the font by engine
        // object equality. keepOutOfBoundsLines takes no part.
        bool Equals(const TextGenerationSettings& other) const;
    };

    class TextGenerator final : public mrt::Object
    {
        MRT_CLASS(TextGenerator, mrt::Object)
    public:
        TextGenerator() : TextGenerator(50) {}
        explicit TextGenerator(int32_t initialCapacity);
        ~TextGenerator() override;
        void Dispose();

        void Invalidate() { hasGenerated = false; }
        bool Populate(const mrt::Ref<mrt::String>& str, const TextGenerationSettings& settings);
        bool PopulateAndLog(const mrt::Ref<mrt::String>& str, const TextGenerationSettings& settings,
                                const mrt::Ref<VezozEngine::Object>& context);
        float MeasureWidth(const mrt::Ref<mrt::String>& str, const TextGenerationSettings& settings);
        float MeasureHeight(const mrt::Ref<mrt::String>& str, const TextGenerationSettings& settings);

        Rect get_rectExtents();
        int32_t get_characterCount();
        int32_t get_visibleCharacterCount() { return get_characterCount() - 1; }
        int32_t get_lineCount();
        int32_t get_fontSizeUsedForBestFit();

        mrt::Ref<mrt::List<UIVertex>> get_vertices();
        mrt::Ref<mrt::List<UICharInfo>> get_characters();
        mrt::Ref<mrt::List<UILineInfo>> get_lines();
        void GetVertices(const mrt::Ref<mrt::List<UIVertex>>& vertices);
        void GetCharacters(const mrt::Ref<mrt::List<UICharInfo>>& characters);
        void GetLines(const mrt::Ref<mrt::List<UILineInfo>>& lines);

        // The error word of the last generation that ran.
        uint32_t PopulateCached(const mrt::Ref<mrt::String>& str, const TextGenerationSettings& settings);

        // Must stay the first field: the engine reads it as the receiver.
        void* nativePtr = nullptr;

        static void Bind(mrt::ClassBuilder<TextGenerator>& c);

    private:
        uint32_t PopulateNow(const mrt::Ref<mrt::String>& str, const TextGenerationSettings& settings);
        TextGenerationSettings ValidatedSettings(const TextGenerationSettings& settings);

        mrt::Ref<mrt::String> lastText;
        TextGenerationSettings lastSettings;
        bool hasGenerated = false;
        uint32_t lastError = 0;
        mrt::Ref<mrt::List<UIVertex>> vertexList;
        mrt::Ref<mrt::List<UICharInfo>> characterList;
        mrt::Ref<mrt::List<UILineInfo>> lineList;
        bool verticesCached = false;
        bool charactersCached = false;
        bool linesCached = false;
    };

    // VezozEngine.TextMesh (its C++ name keeps clear of the rich-text
    // package's namespace of that name).
    class TextMeshComponent final : public Component
    {
        MRT_CLASS(TextMeshComponent, Component)
    public:
        mrt::Ref<mrt::String> get_text();
        void set_text(const mrt::Ref<mrt::String>& value);

        static void Bind(mrt::ClassBuilder<TextMeshComponent>& c);
    };

    void RegisterTextRenderingClasses(mrt::Assembly& textRenderingModule);
}
