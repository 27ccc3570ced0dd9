#pragma once

// The help page: four fixed help entries, then every tutorial hint the
// running company has been shown, in the order shown. A tapped entry opens
// in a detail view under the header, with steps to its neighbours (no
// wrap); the header's back button closes the view again.

#include <cstdint>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/ItemListBuilder.h"
#include "game/foundation/ui/SelectableListItem.h"
#include "game/rules/TutorialController.h"
#include "game/flow/AppRoot.h"
#include "game/ui/pages/PageBase.h"

namespace TallowinCommonCore
{
    class Logger;
}
namespace VezozEngine
{
    class Component;
    class GameObject;
    namespace TextMesh
    {
        class MTX_TextBase;
    }
}

namespace Game
{
    class ButtonWidget;
    class IGameSession;
    class ISoundService;

    // One row of the help list: the entry's title.
    class HintListEntry final : public SelectableListItem<HintRecord>
    {
        MRT_CLASS(HintListEntry, SelectableListItem<HintRecord>)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> titleText;
        static void Bind(mrt::ClassBuilder<HintListEntry>& c);

    protected:
        void OnBind(const mrt::Ref<HintRecord>& record, const mrt::Ref<mrt::Object>&) override;
    };

    class HintsPage final : public PageBase
    {
        MRT_CLASS(HintsPage, PageBase)
    public:
        using Filler = ItemListBuilder<HintListEntry, HintRecord>;
        using Records = mrt::List<mrt::Ref<HintRecord>>;

        HintsPage();

        mrt::Ref<Filler> transitionRunner;
        // Unset, each is the running root's (and its director's).
        mrt::Ref<AppRoot> appRoot;
        mrt::Ref<IGameSession> gameDirector;
        mrt::Ref<TutorialController> tutorial;
        mrt::Ref<ISoundService> sound;
        mrt::Ref<TallowinCommonCore::Logger> logger;
        mrt::Ref<VezozEngine::Transform> container;
        mrt::Ref<HintListEntry> entryPrefab;
        float fillInterval = 0.02f;
        mrt::Ref<VezozEngine::GameObject> detailView;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> bodyText;
        mrt::Ref<VezozEngine::Component> noGameNotice;
        mrt::Ref<ButtonWidget> previousButton;
        mrt::Ref<ButtonWidget> nextButton;
        mrt::Ref<Records> entries;
        mrt::Ref<HintRecord> currentEntry;

        mrt::Ref<mrt::String> get_PageId() override;
        void OnPageInit() override;
        void OnPageShow() override;

        static mrt::Ref<Records> BuildFixedEntries();
        void ShowEntry(const mrt::Ref<HintRecord>& entry);
        void SetDetailShown(bool shown);
        void Step(int32_t delta);
        void ShowNext() { Step(1); }
        void ShowPrevious() { Step(-1); }
        bool get_IsDetailShown();

        static void Bind(mrt::ClassBuilder<HintsPage>& c);

    private:
        mrt::Ref<Company> CurrentCompany();
        void Click();
    };
}
