/*
 * Reveals text by raising the visible character count of a text component that already holds the
 * whole string. The typewriter is driven by time: Start sets and hides the text, Update turns
 * elapsed time into a count, and Finish shows the rest, stops and calls back. The progress driver
 * bypasses that cycle and sets a typewriter's visible count directly, from how far a frame
 * player's counter has moved. Both measure text with LengthOf, so their counts share one unit.
 */
#include "game/ui/widgets/TypewriterText.h"

#include "game/foundation/ui/FramePlayer.h"
#include "game/flow/AppRoot.h"
#include "game/model/root/SoundService.h"
#include "game/ui/widgets/WidgetTexts.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/text-mesh/components/MeshText.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "game/ui/lists/RunningGame.h"

namespace Game
{
    namespace VE = VezozEngine;
    using TallowinCommonCore::Logger;
    using VE::TextMesh::MTX_CanvasText;
    using VE::TextMesh::MTX_MeshText;
    using VE::TextMesh::MTX_TextBase;
    using VE::TextMesh::RtlTextSetter;

    // TypewriterText

    const mrt::Ref<Logger>& TypewriterText::Log()
    {
        // A function-local static is initialised when control first reaches it, so the logger is
        // made on first use and not during program start.
        static const mrt::Ref<Logger> s_Log = Logger::For<TypewriterText>();
        return s_Log;
    }

    // Counts UTF-16 units but skips low surrogates, so a surrogate pair counts once, through its
    // first half. The letter a followed by U+1F600 is three units (0x0061, 0xD83D, 0xDE00) and
    // gives 2.
    int32_t TypewriterText::LengthOf(const mrt::Ref<mrt::String>& text)
    {
        int32_t n = 0;
        for (char16_t c : mrt::ViewOf(text))
            n += (c >= 0xDC00 && c <= 0xDFFF) ? 0 : 1;
        return n;
    }

    // The two component fields are not bound, so they are filled here. This has to happen before
    // Start, whose SetText and SetVisible depend on them.
    void TypewriterText::Awake()
    {
        canvasText = get_gameObject()->GetComponent<MTX_CanvasText>();
        meshText = get_gameObject()->GetComponent<MTX_MeshText>();
    }

    mrt::Ref<MTX_TextBase> TypewriterText::get_TextComponent() const
    {
        if (VE::Object::op_Implicit(canvasText))
            return canvasText;
        if (VE::Object::op_Implicit(meshText))
            return meshText;
        return nullptr;
    }

    // Looked up at each use and not kept. The result can be null, which is why the callers test it
    // before playing or stopping.
    mrt::Ref<ISoundService> TypewriterText::Sound() const { return gameSound ? gameSound : RunningGame::Sound(); }

    void TypewriterText::Start(const mrt::Ref<mrt::String>& text, const mrt::Ref<DoneAction>& done, float seconds)
    {
        // A restart mid-reveal counts the new text from nothing: the old
        // text's length and count would end it early or late.
        revealProgress = 0.0f;
        shownCount = 0;
        cachedText = nullptr;
        secondsPerChar = seconds;
        onDone = done;
        // The text is hidden in the same call that sets it, so it does not appear whole before the
        // reveal. Without a text component SetText merely logs, but SetVisible throws, so neither
        // the sound nor the delayed start is reached.
        SetText(text);
        SetVisible(0);
        if (const mrt::Ref<ISoundService> sound = Sound())
            sound->Play(mrt::Str(kTypingSound), kTypingVolume, 0.0);
        const mrt::WeakRef<TypewriterText> self(mrt::Ref<TypewriterText>(this));
        // From idle, isRunning stays false during these two frames, so SpeedUp, SetSpeed and
        // Finish have no effect yet.
        AppRoot::RunAfterFrames([self] {
            // A typewriter gone in the meantime has nothing to reveal.
            const mrt::Ref<TypewriterText> alive = self.Lock();
            if (alive && VE::Object::op_Implicit(alive))
                alive->isRunning = true;
        }, 2);
    }

    void TypewriterText::StartWithDefaultSpeed(const mrt::Ref<mrt::String>& text, const mrt::Ref<DoneAction>& done)
    {
        Start(text, done, defaultSecondsPerChar);
    }

    void TypewriterText::Update()
    {
        if (!isRunning)
            return;
        // Progress is kept in characters, not seconds, so a change of speed affects what is still
        // to come and does not make the shown part jump. At 0.03 seconds per character, a frame of
        // 0.015 seconds adds 0.5 and one of 0.06 adds 2.
        revealProgress += VE::Time::get_deltaTime() / secondsPerChar;
        const int32_t count = VE::Mathf::FloorToInt(revealProgress);
        // Read back from the component, so the length matches what RtlTextSetter left there, and
        // kept so that it is not fetched again every frame.
        if (!cachedText)
        {
            const mrt::Ref<MTX_TextBase> component = get_TextComponent();
            if (!component)
                mrt::ThrowNullReference();
            cachedText = component->get_Text();
        }
        // Strictly greater, so the last character gets its own share of time: five characters are
        // all visible at count 5, and the reveal finishes at 6. An empty text finishes at count 1,
        // so its callback still comes.
        if (count > LengthOf(cachedText))
        {
            Finish();
            return;
        }
        if (count != shownCount)
        {
            SetVisible(count);
            shownCount = count;
        }
    }

    // Lasts for the current reveal, since Start sets the speed anew. With the default values it is
    // ten times as fast.
    void TypewriterText::SpeedUp()
    {
        if (isRunning)
            secondsPerChar = fastSecondsPerChar;
    }

    void TypewriterText::SetSpeed(float seconds)
    {
        if (isRunning)
            secondsPerChar = seconds;
    }

    void TypewriterText::Finish()
    {
        if (!isRunning)
            return;
        const mrt::Ref<MTX_TextBase> component = get_TextComponent();
        if (!component)
            mrt::ThrowNullReference();
        // Measured from the component because cachedText is still null when Finish is called
        // before the first running Update.
        SetVisible(LengthOf(component->get_Text()));
        // Stopping before the callback lets the callback call Start again; in the other order this
        // Stop would reset the new reveal's progress and silence its sound.
        Stop();
        if (onDone)
        {
            // Taken out of the field before the call: a callback that starts a new reveal stores
            // its own onDone, which clearing afterwards would wipe.
            const mrt::Ref<DoneAction> done = onDone;
            onDone = nullptr;
            done->Invoke();
        }
    }

    void TypewriterText::Stop()
    {
        isRunning = false;
        revealProgress = 0.0f;
        shownCount = 0;
        cachedText = nullptr;
        if (const mrt::Ref<ISoundService> sound = Sound())
            sound->Stop(mrt::Str(kTypingSound));
    }

    // Throws without a text component, whereas SetRightToLeft then does nothing and SetText logs
    // an error.
    void TypewriterText::SetVisible(int32_t count)
    {
        const mrt::Ref<MTX_TextBase> component = get_TextComponent();
        if (!component)
            mrt::ThrowNullReference();
        component->set_VisibleCharacterCount(count);
    }

    void TypewriterText::SetRightToLeft(bool flag)
    {
        if (const mrt::Ref<MTX_TextBase> component = get_TextComponent())
            component->set_RightToLeft(flag);
    }

    // Prefers the canvas text just as get_TextComponent does, so the component written here is the
    // one whose characters are revealed.
    void TypewriterText::SetText(const mrt::Ref<mrt::String>& text)
    {
        if (VE::Object::op_Implicit(canvasText))
            RtlTextSetter::SetCanvasText(canvasText, text);
        else if (VE::Object::op_Implicit(meshText))
            RtlTextSetter::SetMeshText(meshText, text);
        else
            Log()->Error(WidgetTexts::kTypewriterNoTextError);
    }

    void TypewriterText::Bind(mrt::ClassBuilder<TypewriterText>& c)
    {
        c.Field("defaultSecondsPerChar", &TypewriterText::defaultSecondsPerChar);
        c.Field("fastSecondsPerChar", &TypewriterText::fastSecondsPerChar);
        c.Method("Awake", &TypewriterText::Awake);
        c.Method("Update", &TypewriterText::Update);
        c.Method("SpeedUp", &TypewriterText::SpeedUp);
        c.Method("Finish", &TypewriterText::Finish);
        c.Method("Stop", &TypewriterText::Stop);
        c.Method("SetVisible", &TypewriterText::SetVisible, {"count"});
        c.Method("SetText", &TypewriterText::SetText, {"text"});
    }

    // TypewriterProgressDriver

    const mrt::Ref<Logger>& TypewriterProgressDriver::Log()
    {
        static const mrt::Ref<Logger> s_Log = Logger::For<TypewriterProgressDriver>();
        return s_Log;
    }

    // The move to the new parent happens even when the candidate is rejected. The local z is
    // cleared after SetParent because it is measured relative to the parent.
    void TypewriterProgressDriver::Attach(const mrt::Ref<mrt::Object>& candidate, const mrt::Ref<VE::Transform>& parent)
    {
        target = mrt::As<FramePlayer>(candidate);
        if (!target)
            Log()->Error(WidgetTexts::kDriverTargetError);
        const mrt::Ref<VE::Transform> t = get_transform();
        t->SetParent(parent, true);
        VE::Vector3 local = t->get_localPosition();
        local.z = 0.0f;
        t->set_localPosition(local);
    }

    // Needs the typewriter and, through Attach or set_Target, a target beforehand. The text is
    // captured here, so a later change to it does not alter the length used by Reveal until Begin
    // runs again.
    void TypewriterProgressDriver::Begin()
    {
        if (!typewriter)
            mrt::ThrowNullReference();
        const mrt::Ref<MTX_TextBase> component = typewriter->get_TextComponent();
        if (!component)
            mrt::ThrowNullReference();
        text = component->get_Text();
        Reveal(0.0f);
        if (!target)
            mrt::ThrowNullReference();
        // The whole text takes twice the player's frame count: 12 frames give a total of 24
        // counter steps.
        total = 2 * target->CountFrames(nullptr);
    }

    void TypewriterProgressDriver::Step()
    {
        if (!target)
            return;
        // Restarts the reveal one step after passing the end. With a total of 24, reaching 25
        // still shows the full text, and the next step counts from 0 again.
        if (accumulated > total)
            accumulated = 0;
        // A counter that went back, say from 11 to 0, gives -11 and adds nothing. lastCounter
        // still takes the new value, so the following move to 1 counts as 1.
        const int32_t advance = target->frameCounter - lastCounter;
        if (advance >= 0)
            accumulated += advance;
        Reveal(static_cast<float>(accumulated) / static_cast<float>(total));
        lastCounter = target->frameCounter;
    }

    // Rounds down, so a character appears when its share is complete: ten characters at 0.25 show
    // 2.
    void TypewriterProgressDriver::Reveal(float fraction)
    {
        if (!typewriter)
            mrt::ThrowNullReference();
        typewriter->SetVisible(VE::Mathf::FloorToInt(static_cast<float>(TypewriterText::LengthOf(text)) * fraction));
    }

    void TypewriterProgressDriver::Bind(mrt::ClassBuilder<TypewriterProgressDriver>& c)
    {
        c.Field("typewriter", &TypewriterProgressDriver::typewriter);
        c.Method("Start", &TypewriterProgressDriver::Start);
        c.Method("Update", &TypewriterProgressDriver::Update);
    }

    void RegisterTypewriterClasses(mrt::Assembly& a)
    {
        a.Register<TypewriterText>("Game", "TypewriterText");
        a.Register<TypewriterProgressDriver>("Game", "TypewriterProgressDriver");
    }
}
