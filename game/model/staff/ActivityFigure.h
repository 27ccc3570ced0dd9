#pragma once

// One animated part of the office: wraps a sprite view and plays its named
// clips frame by frame at a rate that follows game time, chains clips,
// reports finished clips and saves and restores its playback. A slow frame
// advances several animation frames at once; stepping allocates nothing.

#include "Platform/Injection/Injectable.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "game/foundation/ui/CharacterViewBase.h"
#include "game/foundation/office/SpriteViews.h"
#include "game/model/DirectorSeams.h"
#include "managed/common-framework/Core/Logger.h"

namespace VezozEngine
{
    class MonoBehaviour;
}

namespace Game
{
    class ClipFrameRates;
    class GameConfig;
    class IGameSession;

    // The saved playback of a figure.
    class ActivityFigureState final : public mrt::Object
    {
        MRT_CLASS(ActivityFigureState, mrt::Object)
    public:
        double viewSpeed = 0;
        mrt::Ref<mrt::String> clipName;
        int32_t clipFrame = 0;
        bool stopped = false;
        mrt::Ref<ClipNameList> queue;
        static void Bind(mrt::ClassBuilder<ActivityFigureState>& c);
    };

    // An on/off record kept per staff figure that carries an extra key.
    class EnabledFlagRecord final : public mrt::Object
    {
        MRT_CLASS(EnabledFlagRecord, mrt::Object)
    public:
        bool enabled = true;
        void Initialize(const mrt::Ref<mrt::Object>&) {}
        static const mrt::Ref<TallowinCommonCore::Logger>& Log();
        static void Bind(mrt::ClassBuilder<EnabledFlagRecord>& c);
    };

    class ActivityFigure final : public CharacterViewBase, public injection::IInitialize
    {
        MRT_CLASS(ActivityFigure, CharacterViewBase)
    public:
        // The clip names the office plays, the hide name and the clip a
        // figure falls back to.
        static constexpr const char16_t* kIntro = u"intro";
        static constexpr const char16_t* kLoop = u"loop";
        static constexpr const char16_t* kOutro = u"outro";
        static constexpr const char16_t* kAfter = u"after";
        static constexpr const char16_t* kHide = u"hide";
        static constexpr const char16_t* kDefaultClip = u"loop";

        class Factory final : public injection::Factory<ActivityFigure, mrt::Ref<ISpriteView>, mrt::Nullable<double>>
        {
            MRT_CLASS(Factory, injection::FactoryBase)
        };

        ActivityFigure(mrt::Ref<ISpriteView> view, mrt::Nullable<double> speed);

        bool doubleRate = false;
        mrt::Ref<mrt::String> currentClipName;
        mrt::Ref<ClipNameList> queue;
        double rateFactor = 1;
        // Injected.
        mrt::Ref<GameConfig> settings;
        mrt::Ref<IGameSession> clock;
        // Runs the delayed creation of the extra-key record; set by the
        // scene. Without one the record is made at once.
        mrt::Ref<VezozEngine::MonoBehaviour> host;
        mrt::Ref<ISpriteView> view;
        mrt::Ref<ClipFrameRates> frameRates;
        mrt::Ref<EnabledFlagRecord> extraKeyRecord;
        int32_t clipFrame = 0;
        mrt::Ref<SpriteViewClip> currentClip;
        mrt::Nullable<double> lastTime;
        int32_t stepCount = 0;
        int32_t frame = -1;

        // Names the sprite view tests against.
        static const mrt::Ref<ClipNameList>& KnownNames();
        static bool IsHideName(const mrt::Ref<mrt::String>& name);

        void Initialize() override;

        void PlayClip(const mrt::Ref<mrt::String>& name) override;
        void Play(const mrt::Ref<mrt::String>& name) override;
        void Prepare(const mrt::Ref<mrt::String>& name) override;
        void PlaySequence(const mrt::Ref<ClipNameList>& names) override;
        void SetSpeed(double x) override;
        void Stop() override { stopped = true; }
        void Resume() override { stopped = false; }
        void SetStopped(bool flag) override { stopped = flag; }
        void ShowFrame(int32_t index) override;
        void SetFrame(int32_t index) override;
        void ShowLastFrame() override;
        void Step() override;
        // Inline: the show pass of every frame calls it for each figure shown.
        void AdvanceAndShow() override
        {
            Advance();
            if (extraKeyRecord && !extraKeyRecord->enabled)
                return;
            if (view)
                view->ShowFrame(frame);
        }
        // Every frame for every stepped figure: a paused figure only takes
        // the time, a playing one steps out of line.
        void Update() override
        {
            const double now = clock ? clock->GetGameTimeMs() : 0;
            if (!stopped && lastTime.HasValue() && currentClip && !StepTo(now))
                return;
            lastTime = now;
        }
        void SetPosition(double x, double y) override;
        void SetTint(float r, float g, float b, float a) override;
        void SetViewValue(double v) override;
        void SetOpacity(double value) override;
        mrt::Ref<ActivityFigureState> GetState() override;
        void SetState(const mrt::Ref<ActivityFigureState>& state) override;
        bool IsGroup() const override { return false; }
        double GetRateFactor() const override { return rateFactor; }
        double GetLocalX() override { return view ? view->GetLocalX() : 0; }
        double GetLocalY() override { return view ? view->GetLocalY() : 0; }
        void Destroy() override;
        mrt::Ref<mrt::String> ToString() const override;

        // Moves the shown frame along the current clip (or the whole frame
        // range without one) and handles a clip's end. Asked for by the show
        // pass of every figure each frame, where the playback has mostly
        // settled: that check is made here, the rest out of line.
        void Advance()
        {
            if (currentClip && currentClip.Get() == m_SettledClip.Get() && clipFrame == m_SettledClipFrame && frame == m_SettledFrame)
                return;
            AdvanceUnsettled();
        }
        // Plays the first queued name: the hide name shows the last frame.
        void HandleFirstQueued();
        // How many clip ends all figures have handled so far. A clip's end
        // is the only step of a figure that reaches code outside it (its
        // queue and its listeners): while the count stands, stepping
        // figures has changed no figure but the stepped ones' playback.
        static uint64_t ClipEnds() { return s_ClipEnds; }

        static void Bind(mrt::ClassBuilder<ActivityFigure>& c);

    private:
        // The clip, clip frame and frame the last in-clip advance left: while
        // they stand, an advance would only write the same frame again (a
        // clip's frames are fixed once its view is made), so the show pass
        // of every frame skips reading the clip's frame list. The clip is
        // held, so its address cannot come back as another clip's.
        mrt::Ref<SpriteViewClip> m_SettledClip;
        int32_t m_SettledClipFrame = -1;
        int32_t m_SettledFrame = -1;
        static inline uint64_t s_ClipEnds = 0;
        // The kind name the rate was last found for and its place among the
        // frame rates' kinds: found again only when the clip's kind name
        // changes (the name is held, so its address cannot come back as
        // another text); the rate itself is read each time.
        mrt::Ref<mrt::String> m_RateKind;
        int32_t m_RateKindIndex = -1;
        void AdvanceUnsettled();
        // Steps the playing figure by the frames due since its last update;
        // false while none is due (the time accumulates).
        bool StepTo(double now);
        void OnClipFinished(const mrt::Ref<mrt::String>& kindName);
        void CreateExtraKeyRecord();
    };

    void RegisterActivityFigureClasses(mrt::Assembly& assembly);
}
