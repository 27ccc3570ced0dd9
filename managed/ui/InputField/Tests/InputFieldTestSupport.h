#pragma once

// The fixture of the input-field tests: the UI text world with DejaVu Sans
// Mono (every character one width), a settable platform code,
// operating-system family, clipboard and input-method composition, a
// scripted on-screen keyboard, an event system, and a field with its text
// child on a canvas.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/AppShell/Keyboard.h"
#include "Platform/ManagedRuntime/InternalCall.h"
#include "Runtime/Input/GUIEventManager.h"
#include "managed/ui/EventSystems/EventSystem.h"
#include "managed/ui/EventSystems/StandaloneInputModule.h"
#include "managed/ui/InputField/InputField.h"
#include "managed/ui/Text/Tests/TextTestSupport.h"

namespace InputFieldTest
{
    namespace VE = VezozEngine;
    namespace VUI = VezozEngine::UI;
    using Field = VUI::InputField;

    inline const char* const kMonoFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    // A platform without an on-screen keyboard, and the player's own.
    constexpr int32_t kDesktop = 13;
    constexpr int32_t kPhone = 8;

    // The keyboard a test drives: it opens when asked and reports what the
    // test sets.
    class ScriptedKeyboard final : public appshell::Keyboard
    {
    public:
        void Show(const appshell::KeyboardRequest& r) override
        {
            request = r;
            text = r.text;
            active = true;
            status = 0;
            ++shows;
        }
        bool IsActive() const override { return active; }
        void SetActive(bool a) override { active = a; }
        std::string GetText() const override { return text; }
        void SetText(const std::string& t) override
        {
            text = t;
            ++textsSet;
        }
        int32_t GetStatus() const override { return status; }
        void SetCharacterLimit(int32_t limit) override { characterLimit = limit; }
        void SetHideInput(bool hide) override { hideInput = hide; }
        bool GetHideInput() const override { return hideInput; }
        void GetSelection(int32_t& start, int32_t& length) const override
        {
            start = selectionStart;
            length = selectionLength;
        }
        void SetSelection(int32_t start, int32_t length) override
        {
            selectionStart = start;
            selectionLength = length;
        }

        appshell::KeyboardRequest request;
        std::string text;
        bool active = false;
        int32_t status = 0;
        int32_t characterLimit = 0;
        bool hideInput = false;
        int32_t selectionStart = 0, selectionLength = 0;
        int shows = 0;
        int textsSet = 0;
    };

    struct Host
    {
        int32_t platform = kDesktop;
        int32_t osFamily = 3;
        std::u16string clipboard;
        std::u16string composition;
    };
    inline Host& HostState()
    {
        static Host s_Host;
        return s_Host;
    }

    // The host's platform, clipboard and composition as the tests set them.
    // A managed wrapper keeps the function it finds first, so a test program
    // puts these in once the engine is up, before any test asks (a text field
    // drawn by an earlier test would otherwise keep the player's own platform
    // for the whole program); each fixture puts them in again over the
    // engine's own.
    inline void UseHostStandIns()
    {
        mrt::RegisterInternalCall("VezozEngine.Application::get_platform()", +[]() -> int32_t { return HostState().platform; });
        mrt::RegisterInternalCall("VezozEngine.SystemInfo::GetOperatingSystemFamily()", +[]() -> int32_t { return HostState().osFamily; });
        mrt::RegisterInternalCall("VezozEngine.GUIUtility::get_systemCopyBuffer()",
                                  +[]() -> mrt::Ref<mrt::String> { return mrt::String::New(HostState().clipboard); });
        mrt::RegisterInternalCall("VezozEngine.GUIUtility::set_systemCopyBuffer(System.String)",
                                  +[](mrt::String* s) { HostState().clipboard = s ? std::u16string(s->View()) : std::u16string(); });
        mrt::RegisterInternalCall("VezozEngine.Input::get_compositionString()",
                                  +[]() -> mrt::Ref<mrt::String> { return mrt::String::New(HostState().composition); });
    }

    // What one field reported.
    struct Events
    {
        std::vector<std::string> changed, ended;
    };

    class InputFieldFixture : public TextTest::TextFixture
    {
    protected:
        void SetUp() override
        {
            HostState() = Host();
            UseHostStandIns();
            TextFixture::SetUp();
            previousKeyboard = appshell::SetKeyboard(&keyboard);
            GetInputEventQueue().Clear();
            canvas = NewCanvas("Canvas", VE::RenderMode::ScreenSpaceOverlay, 640.0f, 480.0f);
            system = NewGameObject("EventSystem")->AddComponent<VUI::EventSystem>();
        }
        void TearDown() override
        {
            GetInputEventQueue().Clear();
            TextFixture::TearDown();
            appshell::SetKeyboard(previousKeyboard);
            // Later tests of the program read the same stand-ins.
            HostState() = Host();
        }

        // DejaVu Sans Mono as a dynamic font of size 16.
        mrt::Ref<VE::Font> Mono()
        {
            if (!mono)
                mono = DynamicFont(CreateObjectOfType<TextRendering::Font>(kMemFont), kMonoFile, "DejaVu Sans Mono", "DejaVu Sans Mono");
            return mono;
        }

        // A field of the given size with a text child of the same size in
        // the mono font at size 16, its events recorded into the returned
        // record.
        mrt::Ref<Field> NewField(float width = 300.0f, float height = 30.0f, Field::ContentType type = Field::ContentType::Standard)
        {
            const mrt::Ref<VE::RectTransform> rect = NewRect("Field", canvas->get_transform(), width, height);
            rect->get_gameObject()->AddComponent<VE::CanvasRenderer>();
            const mrt::Ref<VUI::Text> text = NewGraphic<VUI::Text>("Text", rect, width, height);
            text->set_font(Mono());
            text->set_fontSize(16);
            text->set_supportRichText(false);
            const mrt::Ref<Field> field = rect->get_gameObject()->AddComponent<Field>();
            field->set_textComponent(text);
            field->set_contentType(type);
            events.changed.clear();
            events.ended.clear();
            Events* record = &events;
            field->get_onValueChanged()->AddListener(
                VE::Events::VezozEvent<mrt::Ref<mrt::String>>::Callback::FromCallable([record](mrt::Ref<mrt::String> s) { record->changed.push_back(mrt::ToUtf8(s)); }));
            field->get_onEndEdit()->AddListener(
                VE::Events::VezozEvent<mrt::Ref<mrt::String>>::Callback::FromCallable([record](mrt::Ref<mrt::String> s) { record->ended.push_back(mrt::ToUtf8(s)); }));
            return field;
        }

        // Focuses the field as a tap would: requested, then the late update.
        void Focus(const mrt::Ref<Field>& field)
        {
            field->ActivateInputField();
            field->LateUpdate();
        }

        static void QueueKey(int32_t keyCode, char16_t character = 0, int32_t modifiers = 0)
        {
            InputEvent e(0);
            e.type = InputEvent::kKeyDown;
            e.keycode = static_cast<uint16_t>(keyCode);
            e.character = character;
            e.modifiers = modifiers;
            GetInputEventQueue().QueueEvent(e);
        }
        static void QueueCommand(const char* name)
        {
            InputEvent e(0);
            e.type = 14;
            e.SetCommandName(name);
            GetInputEventQueue().QueueEvent(e);
        }
        // The queued events delivered to the focused field.
        void Deliver(const mrt::Ref<Field>& field) { field->OnUpdateSelected(mrt::New<VUI::BaseEventData>(system)); }
        // Each character typed as one key press.
        void Type(const mrt::Ref<Field>& field, std::u16string_view chars)
        {
            for (char16_t c : chars)
                QueueKey(0, c);
            Deliver(field);
        }
        void Press(const mrt::Ref<Field>& field, int32_t keyCode, int32_t modifiers = 0)
        {
            QueueKey(keyCode, 0, modifiers);
            Deliver(field);
        }

        static std::string TextOf(const mrt::Ref<Field>& field) { return mrt::ToUtf8(field->get_text()); }
        static std::string LabelOf(const mrt::Ref<Field>& field) { return mrt::ToUtf8(field->get_textComponent()->get_text()); }
        static void Select(const mrt::Ref<Field>& field, int32_t anchor, int32_t focus)
        {
            field->set_selectionAnchorPosition(anchor);
            field->set_selectionFocusPosition(focus);
        }

        // Starts the engine as the test programs do and sets a world of
        // this family up on it, for programs without a test runner.
        template <class World> static World* StartProgramWorld()
        {
            EngineStartOptions options;
            AddEngineAssemblies(options);
            options.managedAssemblies.push_back(EngineManagedAssembly{"Game.dll", nullptr});
            StartProgramEngine(options);
            World* world = new World();
            static_cast<InputFieldFixture*>(world)->SetUp();
            return world;
        }

        ScriptedKeyboard keyboard;
        appshell::Keyboard* previousKeyboard = nullptr;
        mrt::Ref<VE::Canvas> canvas;
        mrt::Ref<VUI::EventSystem> system;
        mrt::Ref<VE::Font> mono;
        Events events;
    };

    // The same world for programs without a test runner (fuzz targets,
    // benchmarks): started as the test programs start the engine, set up
    // once and kept for the whole run.
    class ProgramInputFieldWorld : public InputFieldFixture
    {
    public:
        static ProgramInputFieldWorld& Get()
        {
            static ProgramInputFieldWorld* s_World = [] {
                ProgramInputFieldWorld* world = StartProgramWorld<ProgramInputFieldWorld>();
                world->Mono();
                return world;
            }();
            return *s_World;
        }
        void TestBody() override {}
        using InputFieldFixture::Deliver;
        using InputFieldFixture::DestroyNow;
        using InputFieldFixture::Focus;
        using InputFieldFixture::NewField;
        using InputFieldFixture::NewText;
        using InputFieldFixture::PumpFrame;
        using InputFieldFixture::QueueKey;
        using InputFieldFixture::TakeLog;
        using InputFieldFixture::canvas;
        using InputFieldFixture::events;
        using InputFieldFixture::keyboard;
        using InputFieldFixture::system;
    };
}
