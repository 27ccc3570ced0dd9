#pragma once

// An odometer of digits: every digit rolls upward one value at a time to
// its new value (from 7 to 2 through 8, 9, 0 and 1), each step squashing
// the old value out and the new one in along two curves, with a tick sound
// held to one per interval of game time for the whole number. Beside it the
// reporter of wall-clock seconds since it was started, and the two icon
// records of the asset lookup's lists.

#include <memory>
#include <string>

#include "Platform/Coroutines/Coroutine.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/model/root/SoundService.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Events/VezozEvent.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Math/AnimationCurve.h"
#include "managed/text-mesh/components/TextBase.h"

namespace Game
{
    // The base seconds of one digit step, read anew for every step.
    using StepDurationProvider = mrt::Delegate<float()>;

    class RollingDigit : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(RollingDigit, TallowinCommonCore::CommonBehaviour)
    public:
        // A step lasts the provider's seconds times a draw in this range.
        static constexpr float kMinStepFactor = 0.3f;
        static constexpr float kMaxStepFactor = 0.5f;

        mrt::Ref<VezozEngine::AnimationCurve> squashOutCurve;
        mrt::Ref<VezozEngine::AnimationCurve> squashInCurve;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> mainText;
        mrt::Ref<VezozEngine::Component> outgoingOverlay;
        mrt::Ref<VezozEngine::Component> incomingOverlay;
        mrt::Ref<VezozEngine::Component> backOverlay;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> outgoingText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> incomingText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> backText;
        // -1 until a digit is shown.
        int32_t current = -1;
        bool isRolling = false;

        bool get_isRolling() const { return isRolling; }
        void set_isRolling(bool value) { isRolling = value; }

        void Awake();
        void SetDigit(int32_t value);
        void SetDigitIfChanged(int32_t value);
        // The roll to the target (0..9); the caller runs it. onStep hears
        // each value change halfway, when the new value comes in.
        std::shared_ptr<corokit::ICoroutine> RollTo(int32_t target, const mrt::Ref<StepDurationProvider>& stepDuration,
                                                    const mrt::Ref<mrt::Action<>>& onStep);
        // One value change of a roll; also the caller's to run.
        std::shared_ptr<corokit::ICoroutine> Step(int32_t value, float baseDuration, const mrt::Ref<mrt::Action<>>& onStep);

        // The overlays' three states of a step.
        void ShowOutgoing(int32_t oldValue);
        void ShowIncoming(int32_t newValue);
        void HideOverlays();

        static void Bind(mrt::ClassBuilder<RollingDigit>& c);
    };

    class RollingNumber : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(RollingNumber, TallowinCommonCore::CommonBehaviour)
    public:
        static constexpr const char16_t* kTickSound = u"counter_tick";
        static constexpr double kTickVolume = 0.5;
        static constexpr const char* kDigitTagPrefix = "rolling_digit_";

        RollingNumber();

        // The root's sound when not set.
        mrt::Ref<ISoundService> sound;
        int32_t digitCount = 0;
        mrt::Ref<mrt::String> initialText;
        mrt::Ref<RollingDigit> digitPrefab;
        mrt::Ref<VezozEngine::Transform> digitParent;
        float tickInterval = 0.05f;
        mrt::Ref<mrt::List<mrt::Ref<RollingDigit>>> digits;
        float nextTickAt = 0.0f;

        // Makes the digits from the prefab, then shows the initial text.
        void Start();
        // Left-padded with '0' to the digit count; only the first digits of
        // a longer text; null changes nothing. No animation.
        void SetText(const mrt::Ref<mrt::String>& text);
        void SetNumber(int32_t value);
        // The roll of every digit to the value's; the caller runs it (and may
        // wait for it). It ends one frame after the first frame in which no
        // digit rolls.
        std::shared_ptr<corokit::ICoroutine> RollTo(int32_t value, const mrt::Ref<StepDurationProvider>& stepDuration);
        // Rolls stop where they are; a running step finishes by itself.
        void StopRolling();
        // Every digit's step callback.
        void PlayTick();

        // For panels whose counter is a rolling number on screen and may be a
        // plain text elsewhere: nought at once (rolls stopped) ...
        static void ResetOn(const mrt::Ref<VezozEngine::Component>& counter);
        // ... and a roll to the value (clamped to 0..int32 max) under the tag,
        // or the value as the plain text's text at once.
        static void RollOn(const mrt::Ref<VezozEngine::Component>& counter, int64_t value, const mrt::Ref<StepDurationProvider>& pace,
                           const std::string& tag);

        static std::string DigitTag(int32_t index);
        // The decimal text left-padded with '0' to the digit count.
        std::u16string PaddedText(const std::u16string& text) const;
        bool AnyDigitRolling() const;

        static void Bind(mrt::ClassBuilder<RollingNumber>& c);
    };

    class ElapsedTimeReporter : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(ElapsedTimeReporter, TallowinCommonCore::CommonBehaviour)
    public:
        class ElapsedEvent final : public VezozEngine::Events::VezozEvent<float>
        {
            MRT_CLASS(ElapsedEvent, VezozEngine::Events::VezozEvent<float>)
        };

        ElapsedTimeReporter();

        mrt::Ref<ElapsedEvent> onElapsed;
        double startMs = 0;
        bool running = false;

        // From now on the wall clock.
        void Begin();
        void Stop();
        // Seconds since Begin, each frame while running.
        void Update();

        static void Bind(mrt::ClassBuilder<ElapsedTimeReporter>& c);
    };

    void RegisterRollingNumberClasses(mrt::Assembly& assembly);
}
