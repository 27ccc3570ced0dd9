#pragma once

// The end of a career in figures: the company's run as score lines (facts
// about its games, then scored categories) that appear one by one, fly into
// the list and add their points to the total, which is kept as the best
// score of the company. Neither the back key nor a tap outside closes it;
// continue schedules the closing story.

#include <cstdint>
#include <functional>
#include <vector>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "Platform/ManagedRuntime/Function.h"
#include "game/model/root/AchievementService.h"
#include "game/ui/StepSequencer.h"
#include "game/ui/panels/PanelBase.h"
#include "managed/engine/Scripting/GameObject.h"

namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}

namespace Game
{
    class Company;
    class GameGenres;
    class IRunningGame;
    class GameProject;
    class NoticeArgs;
    class SaveManager;

    // One line of the final score: its text (localized and filled) and its
    // points (0 for a fact line).
    struct ScoreLine
    {
        mrt::Ref<mrt::String> text;
        double points = 0;
        // Its place in the fixed table, 1 to 21.
        int32_t number = 0;
    };

    class FinalScorePanel final : public PanelBase
    {
        MRT_CLASS(FinalScorePanel, PanelBase)
    public:
        using Names = mrt::List<mrt::Ref<mrt::String>>;
        // The genre fit of a game (its topic and genres).
        using FitOf = std::function<double(const GameProject&)>;

        static constexpr const char16_t* kLineKeyPrefix = u"final_score_line_";
        static constexpr const char16_t* kContinueKey = u"final_score_continue";
        // Joins the names of lines 4 and 5.
        static constexpr const char16_t* kNameSeparator = u", ";
        // The second line of a score line is set smaller, and so is a quoted
        // name before it.
        static constexpr const char16_t* kBreakMarker = u"\n";
        static constexpr const char16_t* kLeftMarker = u"\u201C";
        static constexpr const char16_t* kRightMarker = u"\u201D";
        // A line's second half and the game it names in the muted colour
        // (smaller, they would fall under a readable size in the list).
        static constexpr const char16_t* kOpenMarkup = u"<color=#A8B4C4>";
        static constexpr const char16_t* kCloseMarkup = u"</color>";
        static constexpr double kCashPointsCap = 5555555;
        // The delay of a line's points, in engine time (the speed factor
        // does not shorten it), and the speed after a tap outside.
        static constexpr float kPointDelay = 0.5f;
        static constexpr float kFastSpeed = 10.0f;
        static constexpr float kFlyingCountSeconds = 0.5f;
        // The score counter's rolls run under this coroutine tag.
        static constexpr const char* kCounterTag = "final_score_counter";

        // Opening the panel reports the career's end, and with the progress
        // record's special entry the press's favour too.
        static constexpr const char16_t* kFirstFixedAchievement = u"hall_of_fame";
        static constexpr const char16_t* kSecondFixedAchievement = u"press_favourite";

        FinalScorePanel();

        mrt::Ref<IRunningGame> runningGame;
        // The root's achievements when none is set.
        mrt::Ref<IAchievementService> achievements;
        // Whether the company's progress record has its special entry; the
        // model keeps none yet, so without this it has none.
        mrt::Function<bool(const Company&)> specialEntryOn;
        // The game's store and genres, which the screen's installer hands over.
        mrt::Ref<SaveManager> saveManager;
        mrt::Ref<GameGenres> genres;
        mrt::Ref<VezozEngine::Component> companyNameText;
        mrt::Ref<ButtonWidget> continueButton;
        mrt::Ref<VezozEngine::Transform> linesParent;
        mrt::Ref<VezozEngine::GameObject> lineTemplate;
        mrt::Ref<VezozEngine::GameObject> flyingLine;
        // The flying line's points part: hidden for a line without points,
        // else counting up from 0 over `kFlyingCountSeconds` of engine time.
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> flyingPoints;
        // The score counter: a `RollingNumber` rolls to the floor of the points
        // counted so far, any other component's text shows it at once.
        mrt::Ref<VezozEngine::Component> scoreCounter;
        float lineGap = 0.2f;
        float lineInterval = 1.0f;
        float counterRollTime = 0.35f;

        // The lines of a company, in their fixed order (see the table in
        // the source); `fitOf` gives the genre fit of a sized game.
        static std::vector<ScoreLine> BuildScoreLines(const Company& company, const FitOf& fitOf);
        // The names that occur most often, in first-appearance order (ties all
        // kept); none when no name occurs twice.
        static mrt::Ref<Names> MostFrequent(const Names& names);
        // The part after the first break marker, and a quoted part before it,
        // in the smaller markup.
        static mrt::Ref<mrt::String> Restyle(const mrt::Ref<mrt::String>& text);
        // What the sequence records: every line's points of at least 1.
        static double CountedTotal(const std::vector<ScoreLine>& lines);
        // The genre fit the lines weigh a sized game by, through the game's genres.
        static double GenreFitOf(const GameGenres* genres, const GameProject& game);
        // The total the panel records for the company.
        static double TotalOf(const Company& company, const GameGenres* genres);

        // The sequence's clocks: `seconds` of engine time, scaled by the
        // speed factor for the sequence's own waits. Update runs it with the
        // frame's unscaled time.
        void Advance(float seconds);
        void Update() override;

        float get_SpeedFactor() const { return speedFactor; }
        double get_CountedPoints() const { return countedPoints; }
        // The total the sequence recorded; none before the last line.
        mrt::Nullable<double> get_RecordedTotal() const { return recordedTotal; }
        int32_t get_ShownLines() const { return shownLines; }
        const std::vector<ScoreLine>& get_Lines() const { return lines; }

        void OnContinue();
        void Finish();

        void OnElementAwake() override;
        void OnShown(const mrt::Ref<mrt::Object>& argument) override;
        void RequestClose() override {}
        void OnBackRequested() override {}
        void OnOutsideTap(int32_t count) override;
        void OnLanguageChanged() override;

        static void Bind(mrt::ClassBuilder<FinalScorePanel>& c);

    private:
        // The sequence's steps, by their index in it.
        enum class Step : int32_t
        {
            FirstGap,
            LineShown,
            LineGap,
            Done,
        };
        struct PendingPoints
        {
            float at;
            double points;
        };
        void ShowLine();
        void AddPoints(double points);
        void PlaceFlyingLine(float t);
        void Record();
        double GenreFit(const GameProject& game) const;

        mrt::Ref<NoticeArgs> request;
        std::vector<ScoreLine> lines;
        std::vector<PendingPoints> pending;
        mrt::Ref<VezozEngine::GameObject> lastRow;
        int32_t shownLines = 0;
        float speedFactor = 1.0f;
        // The steps' waits in scaled time (a long frame ends several), and engine time since the show.
        mrt::Ref<StepSequencer> sequence = StepSequencer::Of(Step::Done);
        float engineTime = 0;
        double flyingTarget = 0;
        void ShowFlyingPoints();
        float lineShownAt = 0;
        double countedPoints = 0;
        mrt::Nullable<double> recordedTotal;
        float flyingStartX = 0, flyingStartY = 0, flyingStartZ = 0;
    };

    void RegisterFinalScorePanelClasses(mrt::Assembly& assembly);
}
