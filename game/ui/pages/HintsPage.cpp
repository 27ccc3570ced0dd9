/*
 * Shows help texts and seen tutorial hints as a list with a detail view. OnPageShow rebuilds the
 * entries and fills the list; a tap or a step leads to ShowEntry, which fills the detail view and
 * sets currentEntry, the point Step counts from. SetDetailShown switches between the two states,
 * including title, back button and frame-rate mode. Services are taken from the page's own fields,
 * then from appRoot, then from RunningGame.
 */
#include "game/ui/pages/HintsPage.h"

#include <algorithm>

#include "game/model/DirectorSeams.h"
#include "game/flow/PanelServices.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/ui/LiveObjects.h"
#include "game/model/company/Company.h"
#include "game/model/root/SoundService.h"
#include "game/ui/lists/RunningGame.h"
#include "game/ui/pages/PageTexts.h"
#include "game/ui/panels/MainMenuPanel.h"
#include "game/ui/widgets/PanelHeader.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    namespace VE = VezozEngine;
    using TallowinCommonCore::LogCategory;
    using namespace PageTexts;


    // The header is looked up as a localization key each time a row is bound; a null record gives
    // an empty title.
    void HintListEntry::OnBind(const mrt::Ref<HintRecord>& record, const mrt::Ref<mrt::Object>&)
    {
        if (IsLive(titleText))
            VE::TextMesh::RtlTextSetter::SetCanvasText(titleText, record ? StaticHelpers::LocaGet(record->Header) : mrt::String::Empty());
    }

    void HintListEntry::Bind(mrt::ClassBuilder<HintListEntry>& c) { c.Field("titleText", &HintListEntry::titleText); }

    HintsPage::HintsPage() : entries(mrt::New<Records>()) { titleKey = mrt::Str(kHintsTitle); }

    mrt::Ref<mrt::String> HintsPage::get_PageId() { return S(kHintsPageId); }

    mrt::Ref<Company> HintsPage::CurrentCompany()
    {
        // The director is kept once found, while the company is asked for anew on each call, so a
        // change of company shows up at the next call.
        if (!gameDirector)
            gameDirector = appRoot ? appRoot->Director : RunningGame::Director();
        return gameDirector ? gameDirector->GetCompany() : nullptr;
    }

    void HintsPage::Click()
    {
        if (const mrt::Ref<ISoundService> s = sound ? sound : appRoot ? appRoot->sound : RunningGame::Sound())
            s->PlayClick();
    }

    void HintsPage::OnPageInit()
    {
        if (!logger)
            logger = TallowinCommonCore::Logger::For<HintsPage>();
        const mrt::WeakRef<HintsPage> self(mrt::RefTo(this));
        // The outer lambda runs at once and may capture self by reference. The click handler
        // outlives this method, so it takes its own copies of the weak reference and the delta.
        const auto bindStep = [&self](const mrt::Ref<ButtonWidget>& button, int32_t delta) {
            if (IsLive(button))
                button->BindClick(ButtonWidget::Handler::FromCallable([self, delta] {
                    if (const mrt::Ref<HintsPage> page = self.Lock())
                        page->Step(delta);
                }));
        };
        bindStep(previousButton, -1);
        bindStep(nextButton, 1);
    }

    // Pairs title i with paragraph group i. Three paragraphs a, b and c become a, separator, b,
    // separator, c, with none at the start or the end. A title beyond the last paragraph group
    // gets the common help text instead.
    mrt::Ref<HintsPage::Records> HintsPage::BuildFixedEntries()
    {
        auto fixed = mrt::New<Records>();
        for (size_t i = 0; i < kHelpTitles.size(); ++i)
        {
            auto record = mrt::New<HintRecord>();
            record->Id = mrt::String::Empty();
            record->Header = Localized(kHelpTitles[i]);
            record->Kind = 0;
            if (i < kHelpParagraphs.size())
            {
                mrt::Ref<mrt::String> body = mrt::String::Empty();
                for (size_t p = 0; p < kHelpParagraphs[i].size(); ++p)
                {
                    if (p > 0)
                        body = body + mrt::Str(kParagraphSeparator);
                    body = body + Localized(kHelpParagraphs[i][p]);
                }
                record->Text = body;
            }
            else
                record->Text = Localized(kHelpText);
            fixed->Add(record);
        }
        return fixed;
    }

    void HintsPage::OnPageShow()
    {
        const mrt::Ref<Company> company = CurrentCompany();
        // Looked up again on each show until a controller is found, then kept.
        if (!tutorial)
            tutorial = TutorialLink::ControllerOf(appRoot ? appRoot->tutorial : RunningGame::Tutorial());
        // A new list on each show takes in hints seen since the last one and avoids adding the
        // same ones twice.
        entries = BuildFixedEntries();
        if (tutorial && company)
        {
            const mrt::Ref<Records> seen = tutorial->GetSeenHints(company.Get());
            for (const mrt::Ref<HintRecord>& hint : *seen)
                entries->Add(hint);
        }
        if (IsLive(container) && IsLive(entryPrefab))
        {
            if (!transitionRunner)
                transitionRunner = mrt::New<Filler>();
            // A container that is already set is kept. Otherwise the root's is used, or a new one
            // if there is none, so the list can be filled without a running game.
            if (!transitionRunner->container)
            {
                const mrt::Ref<injection::Container> games = appRoot ? appRoot->Container : RunningGame::Container();
                transitionRunner->container = games ? games : mrt::New<injection::Container>();
            }
            const mrt::WeakRef<HintsPage> self(mrt::RefTo(this));
            transitionRunner->Build(entryPrefab, container, entries, Filler::Selected::FromCallable([self](mrt::Ref<HintListEntry> entry) {
                                        if (const mrt::Ref<HintsPage> page = self.Lock(); page && entry)
                                            page->ShowEntry(entry->get_Data());
                                    }),
                                    nullptr, fillInterval);
        }
        // The notice shows just when there is no company; the fixed entries are listed either way.
        if (IsLive(noGameNotice))
            noGameNotice->get_gameObject()->SetActive(!company);
        // Closing the detail view also restores the page title, the menu's back button and the
        // list's frame-rate mode, so this call matters even when the view is already hidden.
        SetDetailShown(false);
        // The fixed records were just created anew, so an entry kept from an earlier show might no
        // longer be found in the list.
        currentEntry = nullptr;
    }

    // Both a tap on a row and Step end here. The entry may be null, in which case the detail view
    // opens with empty texts.
    void HintsPage::ShowEntry(const mrt::Ref<HintRecord>& entry)
    {
        Click();
        SetDetailShown(true);
        if (IsLive(bodyText))
        {
            // A missing text becomes the empty string, so that Replace below has an object to work
            // on.
            mrt::Ref<mrt::String> body = entry && entry->Text ? entry->Text : mrt::String::Empty();
            body = body->Replace(kLineBreakToken, kParagraphSeparator);
            VE::TextMesh::RtlTextSetter::SetCanvasText(bodyText, body);
        }
        if (IsLive(header))
            header->SetTextLocalized(entry ? entry->Header : mrt::String::Empty());
        currentEntry = entry;
    }

    bool HintsPage::get_IsDetailShown() { return IsLive(detailView) && detailView->get_activeSelf(); }

    void HintsPage::SetDetailShown(bool shown)
    {
        if (IsLive(detailView))
            detailView->SetActive(shown);
        if (shown)
        {
            // While the detail view is open, the header's back button closes it instead of leaving
            // the page.
            if (IsLive(header) && IsLive(header->get_BackButton()))
            {
                const mrt::WeakRef<HintsPage> self(mrt::RefTo(this));
                header->get_BackButton()->BindClick(ButtonWidget::Handler::FromCallable([self] {
                    if (const mrt::Ref<HintsPage> page = self.Lock())
                    {
                        page->Click();
                        page->SetDetailShown(false);
                    }
                }));
            }
        }
        else
        {
            // ShowEntry put the entry's title into the header, so the page title has to be written
            // back.
            if (IsLive(header))
                header->SetTextLocalized(titleKey);
            // The back button was bound to the detail view, so the main menu panel is asked to
            // bind it again; without this it would go on closing a view that is already hidden.
            if (const mrt::Ref<IPanelHost> panels = appRoot ? appRoot->Panels : RunningGame::Panels())
                if (const mrt::Ref<MainMenuPanel> menu = mrt::As<MainMenuPanel>(panels->FindPanel(mrt::TypeOf<MainMenuPanel>::Get())); IsLive(menu))
                    menu->BindBackButton();
        }
        // The list runs under the first frame-rate setting, the detail view under the second.
        if (appRoot)
            appRoot->ApplyFrameRateMode(shown ? 1 : 0);
        else
            RunningGame::ApplyFrameRateMode(shown ? 1 : 0);
    }

    // Moves by delta from currentEntry and stops at both ends. With six entries and the last one
    // open, i is 5, and a step of 1 clamps 6 back to 5, so the same entry is shown again.
    void HintsPage::Step(int32_t delta)
    {
        // currentEntry is null until an entry has been opened after the page was shown; a step in
        // that state is logged and ignored.
        if (!currentEntry)
        {
            if (logger)
                logger->ErrorMessage(LogCategory::General, mrt::Str(kStepWithoutEntryError));
            return;
        }
        Click();
        // Stays -1 if the current entry is not in the list; a step of 1 or -1 then both clamp to
        // index 0.
        int32_t i = -1;
        for (int32_t k = 0; entries && k < entries->Count(); ++k)
            if ((*entries)[k] == currentEntry)
            {
                i = k;
                break;
            }
        // An empty or missing list gives -1 and must return before std::clamp, whose result is
        // undefined when the upper bound is below the lower.
        const int32_t last = entries ? entries->Count() - 1 : -1;
        if (last < 0)
            return;
        const int32_t j = std::clamp(i + delta, 0, last);
        ShowEntry((*entries)[j]);
    }

    // Registers the view references and the fill interval. The services are not registered here;
    // the code above looks them up when they are unset.
    void HintsPage::Bind(mrt::ClassBuilder<HintsPage>& c)
    {
        c.Field("container", &HintsPage::container);
        c.Field("entryPrefab", &HintsPage::entryPrefab);
        c.Field("fillInterval", &HintsPage::fillInterval);
        c.Field("detailView", &HintsPage::detailView);
        c.Field("bodyText", &HintsPage::bodyText);
        c.Field("noGameNotice", &HintsPage::noGameNotice);
        c.Field("previousButton", &HintsPage::previousButton);
        c.Field("nextButton", &HintsPage::nextButton);
    }
}
