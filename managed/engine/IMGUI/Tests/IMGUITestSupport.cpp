/*
 * Replaces the engine calls that GUI tests need to control: text measuring, the platform number
 * and the on-screen keyboard. InstallTestDoubles keeps the engine's functions in pointers and
 * registers fakes under their names; a fake passes the call on to the engine unless a scoped
 * object has switched it on or, for an open keyboard, the record is one of the fakes' own.
 * GUIFixture puts each test inside an open GUI pass and gathers log messages and control calls in
 * its vectors. The switches are plain globals, so scoped objects of one kind must not overlap.
 */
#include "managed/engine/IMGUI/Tests/IMGUITestSupport.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIStyle.h"
#include "Runtime/Input/InputEvent.h"
#include "Platform/ManagedRuntime/InternalCall.h"
#include "Runtime/Logging/LogSystem.h"
#include "managed/engine/Input/TouchScreenKeyboard.h"
#include "testing/EngineAssemblies.h"
#include "testing/EngineTestEnvironment.h"

namespace IMGUITest
{
    namespace
    {
        // The fixture of the running test, null between tests. Observe gets no user pointer and
        // finds its fixture here, whereas Capture is handed one.
        GUIFixture* s_Current = nullptr;

        void FillOptions(EngineStartOptions& options) { AddEngineAssemblies(options); }

        // The fixed-advance font: the style's measuring calls are replaced
        // once the engine has registered them (before any test resolves
        // them), and hand over to the engine's own while no font is lent.
        bool s_FixedFont = false;
        // Both the lookup of the engine's function and its replacement go by these names, so they
        // must match the engine's registrations exactly.
        constexpr const char* kPixelPosition = "VezozEngine.GUIStyle::Internal_GetCursorPixelPosition_Injected";
        constexpr const char* kStringIndex = "VezozEngine.GUIStyle::Internal_GetCursorStringIndex_Injected";
        constexpr const char* kCalcSize = "VezozEngine.GUIStyle::Internal_CalcSize_Injected";
        constexpr const char* kCalcHeight = "VezozEngine.GUIStyle::Internal_CalcHeight";
        constexpr const char* kLineHeight = "VezozEngine.GUIStyle::Internal_GetLineHeight";
        // The engine's own functions, kept before the fakes take their names. Each fake repeats
        // the signature of its pointer, so the two have to be changed together.
        void (*s_PixelPosition)(mrt::Object*, void*, mrt::Object*, int32_t, void*) = nullptr;
        int32_t (*s_StringIndex)(mrt::Object*, void*, mrt::Object*, void*) = nullptr;
        void (*s_CalcSize)(mrt::Object*, mrt::Object*, void*) = nullptr;
        float (*s_CalcHeight)(mrt::Object*, mrt::Object*, float) = nullptr;
        float (*s_LineHeight)(void*) = nullptr;

        using VezozEngine::Rect;
        using VezozEngine::Vector2;
        const ::RectOffset& Padding(mrt::Object* self)
        {
            // The managed style holds its native record as an untyped pointer. The result refers
            // into that record and is valid only while the style lives.
            return static_cast<::GUIStyle*>(static_cast<VezozEngine::GUIStyle*>(self)->m_Ptr)->m_Padding;
        }
        std::u16string_view Text(mrt::Object* content)
        {
            // Null content and content without text both measure as empty text.
            mrt::Ref<mrt::String> text = content ? static_cast<VezozEngine::GUIContent*>(content)->get_text() : nullptr;
            return text ? text->View() : std::u16string_view();
        }
        // Line and column of every index; the widest line and the line count.
        Vector2 Extent(std::u16string_view text)
        {
            // The text "ab\ncde" gives two lines and a widest line of 3, so 3 advances by 2 line
            // heights. A newline takes no column, and empty text still counts as one line of no
            // width.
            int32_t lines = 1, column = 0, widest = 0;
            for (char16_t c : text)
            {
                if (c == u'\n')
                    ++lines, column = 0;
                else
                    widest = std::max(widest, ++column);
            }
            return Vector2(widest * FixedAdvanceFont::kAdvance, lines * FixedAdvanceFont::kLineHeight);
        }

        void FakePixelPosition(mrt::Object* self, void* rect, mrt::Object* content, int32_t index, void* out)
        {
            if (!s_FixedFont)
                return s_PixelPosition(self, rect, content, index, out);
            // Structs pass through these calls by address: the rectangle comes in through a
            // pointer and the result goes out through one.
            const Rect r = *static_cast<Rect*>(rect);
            const std::u16string_view text = Text(content);
            // An index beyond either end moves to that end, which also keeps the loop below inside
            // the text.
            index = std::clamp(index, 0, (int32_t)text.size());
            int32_t line = 0, column = 0;
            for (int32_t i = 0; i < index; ++i)
                text[(size_t)i] == u'\n' ? (++line, column = 0) : ++column;
            *static_cast<Vector2*>(out) = Vector2(r.get_x() + Padding(self).m_Left + column * FixedAdvanceFont::kAdvance,
                                                 r.get_y() + Padding(self).m_Top + line * FixedAdvanceFont::kLineHeight);
        }
        // The inverse of FakePixelPosition: it turns the point into a line and a column, then
        // walks the text until it reaches them.
        int32_t FakeStringIndex(mrt::Object* self, void* rect, mrt::Object* content, void* point)
        {
            if (!s_FixedFont)
                return s_StringIndex(self, rect, content, point);
            const Rect r = *static_cast<Rect*>(rect);
            const Vector2 p = *static_cast<Vector2*>(point);
            const std::u16string_view text = Text(content);
            // Any height within a line belongs to that line, hence floor. The column is rounded to
            // the nearest gap between characters: 1.4 advances give column 1, 1.6 give column 2.
            const int32_t wantedLine = (int32_t)std::floor((p.y - r.get_y() - Padding(self).m_Top) / FixedAdvanceFont::kLineHeight);
            const int32_t wantedColumn = (int32_t)std::lround((p.x - r.get_x() - Padding(self).m_Left) / FixedAdvanceFont::kAdvance);
            int32_t line = 0, column = 0, i = 0;
            for (; i < (int32_t)text.size(); ++i)
            {
                if (line == wantedLine && (column >= wantedColumn || text[(size_t)i] == u'\n'))
                    return i;
                if (line > wantedLine)
                    return i - 1;
                text[(size_t)i] == u'\n' ? (++line, column = 0) : ++column;
            }
            // A point below the text, or past the end of its last line, runs through all
            // characters and gives the text's length.
            return i;
        }
        void FakeCalcSize(mrt::Object* self, mrt::Object* content, void* out)
        {
            if (!s_FixedFont)
                return s_CalcSize(self, content, out);
            const Vector2 e = Extent(Text(content));
            const ::RectOffset& p = Padding(self);
            *static_cast<Vector2*>(out) = Vector2(e.x + p.m_Left + p.m_Right, e.y + p.m_Top + p.m_Bottom);
        }
        float FakeCalcHeight(mrt::Object* self, mrt::Object* content, float width)
        {
            if (!s_FixedFont)
                return s_CalcHeight(self, content, width);
            // The width is not used: this font never wraps, so only newlines add height.
            return Extent(Text(content)).y + Padding(self).m_Top + Padding(self).m_Bottom;
        }
        float FakeLineHeight(void* record) { return s_FixedFont ? FixedAdvanceFont::kLineHeight : s_LineHeight(record); }

        // The calls that EngineDrawingCallsIntact watches. The array below holds their functions
        // at the same indices, so both must keep the same length and order.
        constexpr const char* kDrawingCalls[] = {
            "VezozEngine.Graphics::Internal_DrawTexture(VezozEngine.Internal_DrawTextureArguments&)",
            "VezozEngine.GUI::get_blitMaterial()", "VezozEngine.GUI::get_blendMaterial()", "VezozEngine.GUI::get_roundedRectMaterial()"};
        // An entry that is still null counts as not intact, since there is nothing to compare
        // with.
        mrt::AnyFunction s_EngineDrawing[4] = {};

        // The platform and the on-screen keyboard: the engine's own until a
        // test fakes them.
        int32_t s_Platform = -1;
        int32_t (*s_EnginePlatform)() = nullptr;
        // Zero and above is the number to report; -1 passes the question on to the engine.
        int32_t TestPlatform() { return s_Platform >= 0 ? s_Platform : s_EnginePlatform(); }

        // Takes the place of a native keyboard. FakeOpen returns its address, the managed keyboard
        // keeps that in m_Ptr, and the other calls find the record by it. Being destroyed only
        // sets a flag, so a test can still ask about the keyboard afterwards.
        struct KeyboardRecord
        {
            std::u16string text;
            int32_t status = 0;
            bool destroyed = false;
        };
        bool s_FakeKeyboards = false;
        // Records live as long as the program: a keyboard a test left in an
        // editor is destroyed later, through its record.
        std::vector<std::unique_ptr<KeyboardRecord>> s_Keyboards;
        // Where the current test's keyboards begin in the list, which never shrinks. With a value
        // of 3, entry 4 is the test's keyboard 1 and entry 2 is "earlier".
        size_t s_FirstKeyboard = 0;
        std::vector<std::string> s_KeyboardLog;
        constexpr const char* kKeyboardOpen = "VezozEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper";
        constexpr const char* kKeyboardDestroy = "VezozEngine.TouchScreenKeyboard::Internal_Destroy";
        constexpr const char* kKeyboardText = "VezozEngine.TouchScreenKeyboard::get_text";
        constexpr const char* kKeyboardStatus = "VezozEngine.TouchScreenKeyboard::get_status";
        void* (*s_EngineOpen)(void*, mrt::String*, mrt::String*) = nullptr;
        void (*s_EngineDestroy)(void*) = nullptr;
        mrt::Ref<mrt::String> (*s_EngineText)(mrt::Object*) = nullptr;
        int32_t (*s_EngineStatus)(mrt::Object*) = nullptr;

        // Compares addresses and never reads through the pointer, so null or a keyboard of the
        // engine's is simply not found. The records are allocated singly, so their addresses stay
        // the same while the vector grows.
        KeyboardRecord* Find(void* record)
        {
            for (const std::unique_ptr<KeyboardRecord>& k : s_Keyboards)
                if (k.get() == record)
                    return k.get();
            return nullptr;
        }
        std::string Name(const KeyboardRecord* k)
        {
            for (size_t i = 0; i < s_Keyboards.size(); ++i)
                if (s_Keyboards[i].get() == k)
                    // A keyboard an earlier test left is not one of this test's.
                    return i >= s_FirstKeyboard ? std::to_string(i - s_FirstKeyboard) : std::string("earlier");
            return "?";
        }
        void* FakeOpen(void* arguments, mrt::String* text, mrt::String* placeholder)
        {
            // Only opening depends on the switch; the calls for an existing keyboard go by its
            // record.
            if (!s_FakeKeyboards)
                return s_EngineOpen(arguments, text, placeholder);
            s_Keyboards.push_back(std::make_unique<KeyboardRecord>());
            // Null text is stored as empty text; the arguments and the placeholder are not
            // recorded.
            s_Keyboards.back()->text = text ? std::u16string(text->View()) : std::u16string();
            s_KeyboardLog.push_back("open " + Name(s_Keyboards.back().get()));
            return s_Keyboards.back().get();
        }
        void FakeDestroy(void* record)
        {
            KeyboardRecord* k = Find(record);
            // The record decides here and not the switch: an editor may drop a faked keyboard
            // after its test has ended, and the engine must not get a pointer it did not make.
            if (k == nullptr)
                return s_EngineDestroy(record);
            k->destroyed = true;
            s_KeyboardLog.push_back("destroy " + Name(k));
        }
        KeyboardRecord* Receiver(mrt::Object* self) { return Find(static_cast<VezozEngine::TouchScreenKeyboard*>(self)->m_Ptr); }
        mrt::Ref<mrt::String> FakeText(mrt::Object* self)
        {
            KeyboardRecord* k = Receiver(self);
            return k != nullptr ? mrt::Str(std::u16string_view(k->text)) : s_EngineText(self);
        }
        int32_t FakeStatus(mrt::Object* self)
        {
            KeyboardRecord* k = Receiver(self);
            return k != nullptr ? k->status : s_EngineStatus(self);
        }

        // Each engine function has to be resolved before its fake is registered under the same
        // name. The other way round, the pointer would lead to the fake, which would call itself
        // without end.
        void InstallTestDoubles()
        {
            s_EnginePlatform = mrt::ResolveInternalCall<decltype(s_EnginePlatform)>("VezozEngine.Application::get_platform()");
            mrt::RegisterInternalCall("VezozEngine.Application::get_platform()", &TestPlatform);
            s_EngineOpen = mrt::ResolveInternalCall<decltype(s_EngineOpen)>(kKeyboardOpen);
            s_EngineDestroy = mrt::ResolveInternalCall<decltype(s_EngineDestroy)>(kKeyboardDestroy);
            s_EngineText = mrt::ResolveInternalCall<decltype(s_EngineText)>(kKeyboardText);
            s_EngineStatus = mrt::ResolveInternalCall<decltype(s_EngineStatus)>(kKeyboardStatus);
            mrt::RegisterInternalCall(kKeyboardOpen, &FakeOpen);
            mrt::RegisterInternalCall(kKeyboardDestroy, &FakeDestroy);
            mrt::RegisterInternalCall(kKeyboardText, &FakeText);
            mrt::RegisterInternalCall(kKeyboardStatus, &FakeStatus);
            // These calls are only remembered and not replaced, so that a later replacement by
            // another test can be noticed.
            for (size_t i = 0; i < 4; ++i)
                s_EngineDrawing[i] = mrt::FindInternalCall(kDrawingCalls[i]);
            s_PixelPosition = mrt::ResolveInternalCall<decltype(s_PixelPosition)>(kPixelPosition);
            s_StringIndex = mrt::ResolveInternalCall<decltype(s_StringIndex)>(kStringIndex);
            s_CalcSize = mrt::ResolveInternalCall<decltype(s_CalcSize)>(kCalcSize);
            s_CalcHeight = mrt::ResolveInternalCall<decltype(s_CalcHeight)>(kCalcHeight);
            s_LineHeight = mrt::ResolveInternalCall<decltype(s_LineHeight)>(kLineHeight);
            mrt::RegisterInternalCall(kPixelPosition, &FakePixelPosition);
            mrt::RegisterInternalCall(kStringIndex, &FakeStringIndex);
            mrt::RegisterInternalCall(kCalcSize, &FakeCalcSize);
            mrt::RegisterInternalCall(kCalcHeight, &FakeCalcHeight);
            mrt::RegisterInternalCall(kLineHeight, &FakeLineHeight);
        }
        // A static object, so both functions are handed over before main runs any test.
        const EngineTestSetup s_Setup(&FillOptions, &InstallTestDoubles);

        void Capture(void* user, const LogEntry& entry, LogType, bool)
        {
            // Messages of every log type are kept, and a null one becomes an empty string, so
            // log.size() counts each call.
            static_cast<GUIFixture*>(user)->log.push_back(entry.message ? entry.message : "");
        }

        void Observe(const VezozEngine::GUI::SeamCall& call)
        {
            if (s_Current != nullptr)
                s_Current->seams.push_back(Seam{call.control, call.position, call.text ? call.text->ToUtf8() : std::string()});
        }
    }

    // There is one value and no stack: the destructor returns to the engine's platform and not to
    // that of an outer object, so these must not be nested.
    FakePlatform::FakePlatform(int32_t platform) { s_Platform = platform; }
    FakePlatform::~FakePlatform() { s_Platform = -1; }

    FakeKeyboards::FakeKeyboards()
    {
        s_FakeKeyboards = true;
        // Records of earlier tests stay in the list, so this object's count and indices start
        // after them.
        s_FirstKeyboard = s_Keyboards.size();
        s_KeyboardLog.clear();
    }
    FakeKeyboards::~FakeKeyboards()
    {
        s_FakeKeyboards = false;
        s_KeyboardLog.clear();
    }
    const std::vector<std::string>& FakeKeyboards::Log() const { return s_KeyboardLog; }
    size_t FakeKeyboards::Count() const { return s_Keyboards.size() - s_FirstKeyboard; }
    // The index counts from this object's first keyboard. Asking for one that has not been opened
    // throws std::out_of_range from at().
    void FakeKeyboards::SetStatus(size_t index, int32_t status) { s_Keyboards.at(s_FirstKeyboard + index)->status = status; }
    void FakeKeyboards::SetText(size_t index, std::u16string text) { s_Keyboards.at(s_FirstKeyboard + index)->text = std::move(text); }
    bool FakeKeyboards::Destroyed(size_t index) const { return s_Keyboards.at(s_FirstKeyboard + index)->destroyed; }

    FixedAdvanceFont::FixedAdvanceFont() { s_FixedFont = true; }
    FixedAdvanceFont::~FixedAdvanceFont() { s_FixedFont = false; }

    void GUIFixture::SetUp()
    {
        s_Current = this;
        RegisterLogCallback(&Capture, this);
        // The event must be current before the clip state begins with it below; SetType changes
        // the current event too.
        VezozEngine::Event::Internal_MakeMasterEventCurrent(0);
        // At depth 1 the guard against calls outside a pass accepts what a test body calls
        // directly.
        GetGUIState().m_OnGUIDepth = 1;
        // An unclipped pass: pointer events reach the code under test.
        GetGUIState().m_CanvasGUIState.m_GUIClipState.Begin(
            *static_cast<InputEvent*>(VezozEngine::Event::get_current()->m_NativeEvent));
        VezozEngine::GUI::s_SeamObserver = &Observe;
    }

    void GUIFixture::TearDown()
    {
        VezozEngine::GUI::s_SeamObserver = nullptr;
        GetGUIState().m_OnGUIDepth = 0;
        GetGUIState().m_CanvasGUIState.m_GUIClipState.Clear();
        // The log system holds the raw address of this fixture, so the same pair of function and
        // pointer must be removed before the fixture is destroyed.
        UnregisterLogCallback(&Capture, this);
        s_Current = nullptr;
    }

    void GUIFixture::SetType(VezozEngine::EventType type) { VezozEngine::Event::get_current()->set_type(type); }

    // Writes straight into the native record. The margin and padding apply to all four sides, the
    // height never stretches, and fields not named here keep the values of a new style.
    mrt::Ref<VezozEngine::GUIStyle> GUIFixture::Style(int margin, int padding, bool stretchWidth)
    {
        mrt::Ref<VezozEngine::GUIStyle> style = mrt::New<VezozEngine::GUIStyle>();
        ::GUIStyle& record = *static_cast<::GUIStyle*>(style->m_Ptr);
        record.m_Margin = RectOffset(margin, margin, margin, margin);
        record.m_Padding = RectOffset(padding, padding, padding, padding);
        record.m_StretchWidth = stretchWidth;
        record.m_StretchHeight = false;
        return style;
    }

    void GUIFixture::SetFixedWidth(const mrt::Ref<VezozEngine::GUIStyle>& style, float width)
    {
        static_cast<::GUIStyle*>(style->m_Ptr)->m_FixedWidth = width;
    }

    void GUIFixture::SetSpacing(const mrt::Ref<VezozEngine::GUIStyle>& style, int margin, int padding)
    {
        ::GUIStyle& record = *static_cast<::GUIStyle*>(style->m_Ptr);
        record.m_Margin = RectOffset(margin, margin, margin, margin);
        record.m_Padding = RectOffset(padding, padding, padding, padding);
    }

    // Two neighbours of the same style in a row stand apart by the larger of the touching margins
    // and not by their sum: 4 and 6 give 6.
    int LargerSideMargin(const mrt::Ref<VezozEngine::GUIStyle>& style)
    {
        const ::GUIStyle& record = *static_cast<::GUIStyle*>(style->m_Ptr);
        return std::max(record.m_Margin.m_Left, record.m_Margin.m_Right);
    }

    // Returns the id and not the texture; the caller looks the object up in the registry and
    // checks its type.
    int32_t NormalBackgroundID(const mrt::Ref<VezozEngine::GUIStyle>& style)
    {
        return static_cast<::GUIStyle*>(style->m_Ptr)->m_Normal.m_Background.GetInstanceID();
    }

    bool EngineDrawingCallsIntact()
    {
        // Each call must have been found at installation and must still lead to the same function;
        // one replaced call is enough to answer false.
        for (size_t i = 0; i < 4; ++i)
            if (s_EngineDrawing[i] == nullptr || mrt::FindInternalCall(kDrawingCalls[i]) != s_EngineDrawing[i])
                return false;
        return true;
    }

    void GUIFixture::SetLayoutFields(const mrt::Ref<VezozEngine::GUIStyle>& style, float fixedHeight, int32_t imagePosition)
    {
        ::GUIStyle& record = *static_cast<::GUIStyle*>(style->m_Ptr);
        // A height of 0 leaves the style without a fixed height.
        record.m_FixedHeight = fixedHeight;
        record.m_ImagePosition = imagePosition;
    }

    int GUIFixture::Logged(const std::string& fragment) const
    {
        int n = 0;
        // Counts messages and not occurrences: one that holds the fragment twice adds 1, and an
        // empty fragment matches every message.
        for (const std::string& m : log)
            n += m.find(fragment) != std::string::npos ? 1 : 0;
        return n;
    }
}
