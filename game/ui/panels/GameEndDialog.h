#pragma once

// The closing story of a career, page by page: an opening page, a page about
// the company (how long it ran, whether it released games) and the pages of
// the end of the game. Each body types itself out; the last page offers to go
// on from the company's checkpoint or to leave to the title.

#include <cstdint>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/ui/panels/PanelBase.h"

namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}

namespace Game
{
    class Company;
    class EventDefinitions;
    class IGameLoading;
    class IRunningGame;
    class Notification;
    class TypewriterText;

    class GameEndDialog final : public PanelBase
    {
        MRT_CLASS(GameEndDialog, PanelBase)
    public:
        using Pages = mrt::List<mrt::Ref<Notification>>;

        static constexpr const char16_t* kOpeningHeaderKey = u"game_end_opening_header";
        static constexpr const char16_t* kOpeningTextKey = u"game_end_opening_text";
        static constexpr const char16_t* kCompanyHeaderKey = u"game_end_company_header";
        static constexpr const char16_t* kCompanyTextKey = u"game_end_company_text";
        static constexpr const char16_t* kReleasedTextKey = u"game_end_released_text";
        // The run's word: up to year 14, after it.
        static constexpr const char16_t* kShortRunKey = u"game_end_word_short";
        static constexpr const char16_t* kLongRunKey = u"game_end_word_long";
        static constexpr int32_t kLongRunAfterYear = 14;
        static constexpr const char16_t* kSentenceSeparator = u" ";
        // Taps this soon after a page shows do not hurry its text.
        static constexpr float kTapGraceSeconds = 0.1f;

        GameEndDialog();

        // The root's running game when not set.
        mrt::Ref<IRunningGame> runningGame;
        // Goes back to the company's checkpoint; handed by the screen's installer.
        mrt::Ref<IGameLoading> gameLoading;
        // Its save-restore question makes the last pages and hears the
        // answer; handed by the screen's installer when the scene sets none.
        mrt::Ref<EventDefinitions> eventDefinitions;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> headerText;
        mrt::Ref<ButtonWidget> primaryButton;
        mrt::Ref<ButtonWidget> secondaryButton;
        mrt::Ref<TypewriterText> bodyTypewriter;

        // The pages of a company, in order; the last ones are the events'
        // save-restore question, or the end of the game's own notice where
        // no events are given.
        static mrt::Ref<Pages> BuildPages(Company& company, EventDefinitions* events = nullptr);
        // The company's checkpoint save: the one its last office move wrote.
        static mrt::Ref<mrt::String> CheckpointKey(const Company& company);

        const mrt::Ref<Pages>& get_Pages() const { return pages; }
        int32_t get_PageIndex() const { return pageIndex; }

        void ShowPage();
        void UpdateButtons(bool shown);
        void NextPage();
        void ContinueFromCheckpoint();
        void LeaveToTitle();

        void OnElementAwake() override;
        void OnShown(const mrt::Ref<mrt::Object>& argument) override;
        void OnHidden() override;
        void OnOutsideTap(int32_t count) override;
        void RequestClose() override {}
        void Update() override;

        static void Bind(mrt::ClassBuilder<GameEndDialog>& c);

    private:
        mrt::Ref<Pages> pages;
        int32_t pageIndex = 0;
        float pageTime = 0;
    };

    void RegisterGameEndDialogClasses(mrt::Assembly& assembly);
}
