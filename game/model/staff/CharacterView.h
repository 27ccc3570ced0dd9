#pragma once

// One staff member in the office: the figure at its desk in one of four
// activity poses, the bubble widget above its head, the point bubbles that
// fly from it to the game's counters, and its skill gains. Points are
// credited when their bubble lands, not when they are made.

#include <array>
#include <memory>
#include <vector>

#include "Platform/Injection/Injectable.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/Function.h"
#include "game/model/staff/FigureFactory.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/PointBubbleSprite.h"
#include "game/foundation/office/SpriteViews.h"
#include "game/model/DirectorSeams.h"
#include "game/model/staff/OfficeSeams.h"
#include "game/model/staff/StaffViews.h"
#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    class GameConfig;
    class TrainingCatalog;

    // The skill gains of a training step and when they were shown.
    class GainSequenceRecord final : public mrt::Object
    {
        MRT_CLASS(GainSequenceRecord, mrt::Object)
    public:
        double time = 0;
        mrt::Ref<mrt::List<mrt::Ref<SkillGain>>> gains;
        static void Bind(mrt::ClassBuilder<GainSequenceRecord>& c);
    };

    // The saved look of a view: each figure's playback, the skill gains of
    // a running training and the symbol shown.
    class CharacterViewFigures final : public mrt::Object
    {
        MRT_CLASS(CharacterViewFigures, mrt::Object)
    public:
        mrt::Ref<ActivityFigureState> workAlt;
        mrt::Ref<ActivityFigureState> foreground;
        mrt::Ref<ActivityFigureState> extra;
        mrt::Ref<ActivityFigureState> desk;
        mrt::Ref<ActivityFigureState> idle;
        mrt::Ref<ActivityFigureState> breakPose;
        mrt::Ref<ActivityFigureState> work;
        // Only while the member researches or trains.
        mrt::Ref<GainSequenceRecord> gainSequence;
        int32_t symbol = 0;
        static void Bind(mrt::ClassBuilder<CharacterViewFigures>& c);
    };

    class CharacterView final : public ICharacterView, public IFigureOwner, public injection::IInitialize
    {
        MRT_CLASS(CharacterView, ICharacterView)
    public:
        // Sprites of the point kinds and the fixed texts and sounds.
        static constexpr const char16_t* kSpriteTech = u"bubble_tech";
        static constexpr const char16_t* kSpriteDesign = u"bubble_design";
        static constexpr const char16_t* kSpriteBug = u"bubble_bug";
        static constexpr const char16_t* kSpriteOther = u"bubble_other";
        static constexpr const char16_t* kSpriteSkill = u"bubble_skill";
        static constexpr const char16_t* kRootPrefix = u"StaffView_";
        static constexpr const char16_t* kBugFixedLandSound = u"bug_fixed_land";
        static constexpr const char* kProgressLog = "CharacterView: showing item progress";
        static constexpr const char* kTrainingDebugLog = "CharacterView: debug training item";
        static constexpr const char* kReshowLog = "CharacterView: showing the training's skill gains again";
        static constexpr const char* kReshowNothingLog = "CharacterView: no skill gains to show again";

        class Factory final : public injection::Factory<CharacterView, mrt::Ref<Character>>
        {
            MRT_CLASS(Factory, injection::FactoryBase)
        };

        explicit CharacterView(mrt::Ref<Character> character);

        // Injected.
        mrt::Ref<FigureFactory> figureFactory;
        mrt::Ref<injection::Container> container;
        mrt::Ref<ISpriteViewFactory> prefabFactory;
        mrt::Ref<AssetRegistry> assets;
        mrt::Ref<IGameSession> director;
        mrt::Ref<TrainingCatalog> trainingCatalog;
        mrt::Ref<IOfficeSound> sound;
        mrt::Ref<IPointsDisplay> pointsDisplay;
        mrt::Ref<GameConfig> settings;
        mrt::Ref<IOfficeLayout> officeLayout;
        mrt::Ref<ISymbolBubbleFactory> bubbleFactory;
        mrt::Ref<IBubbleLayer> bubbleLayer;

        mrt::Ref<TallowinCommonCore::Logger> logger;
        mrt::Ref<Character> model;
        double animationSpeed = 1;
        mrt::Ref<CharacterViewBase> idleFigure;
        mrt::Ref<CharacterViewBase> deskFigure;
        mrt::Ref<CharacterViewBase> workFigure;
        mrt::Ref<CharacterViewBase> breakFigure;
        mrt::Ref<CharacterViewBase> workAltFigure;
        mrt::Ref<CharacterViewBase> foregroundFigure;
        mrt::Ref<CharacterViewBase> extraFigure;
        mrt::Ref<mrt::String> rootName;
        double mergeStamp = 0;
        mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<PointBubbleSprite>>> activeBubbles;
        mrt::Ref<mrt::List<mrt::Ref<GameTimeScheduler>>> pointTweens;
        mrt::Ref<GainSequenceRecord> gainSequence;
        mrt::Ref<ISymbolBubbleWidget> bubble;
        bool logOnce = true;
        mrt::Ref<mrt::List<mrt::Ref<CharacterViewBase>>> ownedFigures;
        // The scene object's place.
        double localX = 0;
        double localY = 0;
        double localZ = 0;
        bool destroyed = false;
        // The two objects the office gives the figures of some desks.
        mrt::Ref<mrt::Object> attachmentA;
        mrt::Ref<mrt::Object> attachmentB;
        // The collider of the figure the office shows for the member.
        mrt::WeakRef<VezozEngine::Collider2D> figureCollider;

        void Initialize() override;
        void AttachFigure(CharacterViewBase* figure) override;

        // The staff model's calls.
        void ShowActivity(const mrt::Ref<mrt::String>& activityKey) override;
        void LeaveActivity(const mrt::Ref<mrt::String>& activityKey) override;
        void ContinueWork() override;
        void ResumeActivity(const mrt::Ref<mrt::String>& activityKey) override;
        void PlayArrival() override;
        void SetBoostMarks(bool on) override;
        double GetIdleFigureOpacity() override;
        void SetIdleFigureOpacity(double opacity) override;
        void ShowPointBubble(int32_t id, const mrt::Ref<mrt::String>& kind, double lifetime, double delay) override;
        void ShowBugFixedBubble(int32_t id, double lifetime, double delay) override;
        void ShowSkillGains(const mrt::Ref<mrt::List<mrt::Ref<SkillGain>>>& gains) override;
        bool IsAlive() override { return !destroyed; }
        mrt::Ref<VezozEngine::Collider2D> GetFigureCollider() override;

        // The activity poses.
        void StopAll();

        // The office scene's calls.
        void Refresh() override;
        void RefreshFigures();
        // The per-tick update of the headless office: Refresh, then RefreshFigures.
        void RefreshAndShowFigures();
        void ShowSpeech(const mrt::Ref<mrt::String>& text, double seconds) override;
        void ShowItemProgress() override;
        void HideItemProgress() override;
        void PlayDevelopmentCue();
        void ReshowTraining();
        // The points and skill gains still in flight, shown again after the view is made.
        void ShowPendingPoints();
        // The pending point of that id a bubble now carries under the stamp.
        void MarkCarried(int32_t id, double stamp);
        void PlaceBubble();
        // The status check of the office's refresh: a warning while the
        // member's item carries its debug mark.
        void CheckState();
        mrt::Ref<CharacterViewFigures> GetFigureState();
        // Null changes nothing; a missing figure state leaves that figure as it is.
        void ApplyFigureState(const mrt::Ref<CharacterViewFigures>& state);
        void SetLocalX(double x) { localX = x; }
        void SetLocalY(double y) { localY = y; }
        void Destroy();

        // Where point bubbles start, in canvas units of the bubbles' canvas:
        // the canvas point of the figure's place, moved towards the head.
        double AnchorX();
        double AnchorY();
        // The bubbles' canvas scale factor; 1 without a bubble layer.
        double CanvasScale();

        static void Bind(mrt::ClassBuilder<CharacterView>& c);

    private:
        mrt::Ref<CharacterViewBase> FigureFor(const mrt::Ref<mrt::String>& activityKey);
        // Plays the clip sequence on the figure; it copies what it plays.
        void PlayOn(CharacterViewBase* figure, const mrt::Ref<ClipNameList>& names);
        void OnFigureClipEvent(const mrt::Ref<mrt::String>& activityKey, const mrt::Ref<mrt::String>& kind, bool complete,
                               const mrt::Ref<ClipNameList>& queue, const mrt::Ref<mrt::String>& clipName);
        void LandPoint(PointBubbleSprite* sprite, double stamp);
        // Whether anything draws the bubbles. Over a layer that draws
        // nothing a bubble gets no path, fade or swell: only the clock of its
        // flight, whose landing carries its points and takes it off the layer
        // as the fade would.
        bool DrawsBubbles();
        // That clock: its wait, then its rise (callbacks are added after it).
        // The running list holds the timer.
        GameTimeScheduler* FlightTimer(const mrt::Ref<PointBubbleSprite>& sprite, double delay, double rise);
        void LandBugFixed(PointBubbleSprite* sprite, int32_t id, double stamp);
        // A point bubble nothing draws, with its clock: once landed it waits
        // here for the next point, made ready again rather than made anew
        // (its clock's callbacks stay). While it flies its callbacks hold
        // what it flies for.
        struct QuietFlight
        {
            // Held by its clock, whose subject it is.
            PointBubbleSprite* sprite = nullptr;
            // Only while it flies: the view (held, as a drawn bubble's
            // callbacks hold theirs), the load it was shown in and its kind.
            mrt::Ref<CharacterView> view;
            double stamp = 0;
            mrt::Ref<mrt::String> kind;
        };
        // The flights landed, each with its clock (held here while it waits;
        // while it flies the running list holds it, and it holds its flight).
        struct LandedFlight
        {
            mrt::Ref<GameTimeScheduler> timer;
            std::shared_ptr<QuietFlight> flight;
        };
        std::vector<LandedFlight> m_LandedFlights;
        // A landed flight whose clock has finished; none when none waits.
        LandedFlight TakeLandedFlight();
        // A landed sprite is reused (made as new again) where one is given.
        mrt::Ref<PointBubbleSprite> NewSprite(const mrt::Ref<mrt::String>& kind, const char16_t* sprite, PointBubbleSprite* reused = nullptr);
        // The figures the per-frame refresh steps (those whose stepping
        // matters), in the order the figures were attached (for their
        // update) and in the figure order with groups as their parts (for
        // showing their frames). Taken again whenever a figure, a part or
        // an attached figure comes or goes; the listeners and the drawing
        // of a figure are settled when it is made.
        struct TakenFigure
        {
            CharacterViewBase* figure = nullptr;
            // The same figure where it is a single part (most are), called
            // without going through the figure's table; null for a group.
            ActivityFigure* part = nullptr;
        };
        std::vector<TakenFigure> m_SteppedFigures;
        std::vector<TakenFigure> m_ShownFigures;
        // Held, so that no figure made later can take the address of one
        // they were taken from.
        std::array<mrt::Ref<mrt::Object>, 8> m_SteppedFrom{};
        // Their addresses, compared every frame.
        std::array<uintptr_t, 8> m_SteppedFromAt{};
        int32_t m_SteppedCount = -1;
        // The groups among the seven figures taken from, in the figure
        // order (held by the above while they are the same figures).
        std::array<CharacterViewGroup*, 7> m_SteppedGroups{};
        uint32_t m_SteppedGroupCount = 0;
        void TakeSteppedFigures();
        // Takes the lists again from the figures given (those of the fields
        // in their order): the part of the above that runs only when they moved.
        void RetakeSteppedFigures(CharacterViewBase* const (&figures)[7], bool same, int32_t count);
        // Lets the figures taken last show their frames.
        void ShowTakenFigures();
        // Every frame for every figure: a template, so the call allocates no function object.
        template <class F> void ForEachFigure(F&& f)
        {
            CharacterViewBase* all[] = {deskFigure.Get(), workFigure.Get(), breakFigure.Get(), workAltFigure.Get(), idleFigure.Get(),
                                        foregroundFigure.Get(), extraFigure.Get()};
            for (CharacterViewBase* fig : all)
                if (fig)
                    f(fig);
        }
    };

    void RegisterCharacterViewClasses(mrt::Assembly& assembly);
}
