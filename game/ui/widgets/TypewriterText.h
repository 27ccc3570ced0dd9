#pragma once

// Reveals a mesh text (canvas or world) one code point at a time while a
// typing sound plays, and calls back once when all of it shows. Lengths and
// counts are code points, as the text component counts visible characters.
// The progress driver shows a share of a typewriter's text in step with a
// frame player's advance.

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/FramePlayer.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace TallowinCommonCore
{
    class Logger;
}
namespace VezozEngine::TextMesh
{
    class MTX_CanvasText;
    class MTX_MeshText;
    class MTX_TextBase;
}

namespace Game
{
    class AppRoot;
    class ISoundService;

    class TypewriterText : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(TypewriterText, TallowinCommonCore::CommonBehaviour)
    public:
        using DoneAction = mrt::Action<>;

        static constexpr const char16_t* kTypingSound = u"typing";
        static constexpr double kTypingVolume = 0.12;

        // Unset: the root's sound.
        mrt::Ref<ISoundService> gameSound;
        mrt::Ref<AppRoot> appRoot;
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> canvasText;
        mrt::Ref<VezozEngine::TextMesh::MTX_MeshText> meshText;
        float defaultSecondsPerChar = 0.03f;
        float fastSecondsPerChar = 0.003f;

        void Awake();
        // A running reveal keeps running with the new text, speed and
        // callback (the old callback is dropped uncalled); from idle the
        // reveal begins two frames later.
        void Start(const mrt::Ref<mrt::String>& text, const mrt::Ref<DoneAction>& done, float secondsPerChar);
        void StartWithDefaultSpeed(const mrt::Ref<mrt::String>& text, const mrt::Ref<DoneAction>& done);
        void Update();
        void SpeedUp();
        void SetSpeed(float secondsPerChar);
        // Shows all, stops, then calls back once; nothing when not running.
        void Finish();
        // Ends without calling back; what shows stays shown.
        void Stop();
        bool IsRunning() const { return isRunning; }
        void SetVisible(int32_t count);
        void SetRightToLeft(bool flag);
        void SetText(const mrt::Ref<mrt::String>& text);
        // The canvas text when alive, else the mesh text when alive, else none.
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> get_TextComponent() const;

        float get_SecondsPerChar() const { return secondsPerChar; }

        static const mrt::Ref<TallowinCommonCore::Logger>& Log();
        // The length a typewriter reveals: code points.
        static int32_t LengthOf(const mrt::Ref<mrt::String>& text);

        static void Bind(mrt::ClassBuilder<TypewriterText>& c);

    private:
        mrt::Ref<ISoundService> Sound() const;

        mrt::Ref<DoneAction> onDone;
        bool isRunning = false;
        float secondsPerChar = 0.0f;
        float revealProgress = 0.0f;
        int32_t shownCount = 0;
        mrt::Ref<mrt::String> cachedText;
    };

    class TypewriterProgressDriver : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(TypewriterProgressDriver, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<TypewriterText> typewriter;

        mrt::Ref<FramePlayer> get_Target() const { return target; }
        void set_Target(const mrt::Ref<FramePlayer>& value) { target = value; }

        // Only a frame player drives it; anything else is logged and leaves
        // the driver without a target.
        void Attach(const mrt::Ref<mrt::Object>& target, const mrt::Ref<VezozEngine::Transform>& parent);
        void Begin();
        void Step();
        void Start() { Begin(); }
        void Update() { Step(); }
        // Above 1 shows the whole text.
        void Reveal(float fraction);

        int32_t get_Total() const { return total; }
        int32_t get_Accumulated() const { return accumulated; }

        static const mrt::Ref<TallowinCommonCore::Logger>& Log();
        static void Bind(mrt::ClassBuilder<TypewriterProgressDriver>& c);

    private:
        mrt::Ref<mrt::String> text;
        mrt::Ref<FramePlayer> target;
        int32_t lastCounter = 0;
        int32_t accumulated = 0;
        int32_t total = 1;
    };

    void RegisterTypewriterClasses(mrt::Assembly& assembly);
}
