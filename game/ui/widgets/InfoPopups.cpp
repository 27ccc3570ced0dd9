/*
 * Runs two popups that explain things in the current language and close from either of two
 * buttons. On enable each one subscribes its Localize to language changes and binds its close
 * buttons; closing plays a click and deactivates the popup. InfoPopup fills three fixed captions
 * from SharedTexts, while OptionInfoPopup picks one of two messages by a flag of the running
 * company. The app root, director and sound set on a popup come first, with RunningGame as the
 * fallback.
 */
#include "game/ui/widgets/InfoPopups.h"

#include "game/model/DirectorSeams.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/ui/LiveObjects.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/root/LanguageChanges.h"
#include "game/flow/AppRoot.h"
#include "game/model/root/SoundService.h"
#include "game/ui/pages/PageTexts.h"
#include "managed/engine/Scripting/GameObject.h"
#include "game/ui/lists/RunningGame.h"

namespace Game
{
    namespace VE = VezozEngine;
    using namespace PageTexts;

    namespace
    {

        // Both close buttons run the popup's close.
        template <class T> void BindClose(T* popup, const mrt::Ref<ButtonWidget>& first, const mrt::Ref<ButtonWidget>& second)
        {
            // The handlers hold the popup weakly, so its buttons do not keep it alive, and a click
            // after it is gone does nothing. One button may be missing; the other is still bound.
            const mrt::WeakRef<T> self(mrt::RefTo(popup));
            for (const mrt::Ref<ButtonWidget>& button : {first, second})
                if (IsLive(button))
                    button->BindClick(ButtonWidget::Handler::FromCallable([self] {
                        if (const mrt::Ref<T> p = self.Lock())
                            p->Close();
                    }));
        }

        void CloseWithClick(TallowinCommonCore::CommonBehaviour& popup, const mrt::Ref<ISoundService>& sound)
        {
            // The popup's own sound service wins over the running game's. With neither, the popup
            // still closes, only without the click.
            if (const mrt::Ref<ISoundService> s = sound ? sound : RunningGame::Sound())
                s->PlayClick();
            // Deactivates the popup and does not destroy it, so it can be shown again and then
            // passes through OnEnable once more.
            TallowinCommonCore::CommonBehaviour::SetActiveIfChanged(mrt::RefTo(&popup), false);
        }
    }

    mrt::Ref<mrt::String> SharedTexts::Get(int32_t index)
    {
        // The sign is tested before the cast to size_t, where -1 would turn into a huge index. An
        // index outside the table gives an empty text, not an error.
        if (index < 0 || index >= static_cast<int32_t>(kInfoCaptions.size()))
            return mrt::String::Empty();
        return StaticHelpers::LocaGet(mrt::Str(kInfoCaptions[static_cast<size_t>(index)]));
    }

    void InfoPopup::OnEnable()
    {
        ListenToLanguageChanges(appRoot ? appRoot->LanguageChanged : RunningGame::LanguageChanged(), languageHandler, this, &InfoPopup::Localize);
        // The subscription reports changes of language; this call fills the captions for the
        // language already in use when the popup opens.
        Localize();
        BindClose(this, closeButton, closeButton2);
    }

    void InfoPopup::Localize()
    {
        // The position here is the index into the shared texts, so caption1 shows text 1. A
        // missing caption is skipped without shifting the others.
        const mrt::Ref<LabelWidget> captions[] = {caption0, caption1, caption2};
        for (int32_t k = 0; k < 3; ++k)
            if (IsLive(captions[k]))
                captions[k]->SetText(SharedTexts::Get(k));
    }

    void InfoPopup::Close() { CloseWithClick(*this, sound); }

    void InfoPopup::Bind(mrt::ClassBuilder<InfoPopup>& c)
    {
        c.Field("caption0", &InfoPopup::caption0);
        c.Field("caption1", &InfoPopup::caption1);
        c.Field("caption2", &InfoPopup::caption2);
        c.Field("closeButton", &InfoPopup::closeButton);
        c.Field("closeButton2", &InfoPopup::closeButton2);
        c.Method("OnEnable", &InfoPopup::OnEnable);
    }

    void OptionInfoPopup::OnEnable()
    {
        ListenToLanguageChanges(appRoot ? appRoot->LanguageChanged : RunningGame::LanguageChanged(), languageHandler, this, &OptionInfoPopup::Localize);
        BindClose(this, closeButton, closeButton2);
    }

    void OptionInfoPopup::Localize()
    {
        const mrt::Ref<IGameSession> running = gameDirector ? gameDirector : RunningGame::Director();
        const mrt::Ref<Company> company = running ? running->GetCompany() : nullptr;
        // Each link may be missing: without a director, a company or its progress the option
        // counts as off. The flag is read when this method runs, so the message shows its state at
        // that moment.
        const bool on = company && company->progress && company->progress->extraCommandOn;
        if (IsLive(message))
            message->SetText(StaticHelpers::LocaGet(mrt::Str(on ? kOptionInfoOn : kOptionInfoOff)));
    }

    void OptionInfoPopup::Close() { CloseWithClick(*this, sound); }

    void OptionInfoPopup::Bind(mrt::ClassBuilder<OptionInfoPopup>& c)
    {
        c.Field("message", &OptionInfoPopup::message);
        c.Field("closeButton", &OptionInfoPopup::closeButton);
        c.Field("closeButton2", &OptionInfoPopup::closeButton2);
        c.Method("OnEnable", &OptionInfoPopup::OnEnable);
        c.Method("Start", &OptionInfoPopup::Start);
    }

    void RegisterInfoPopupClasses(mrt::Assembly& a)
    {
        a.Register<InfoPopup>("Game", "InfoPopup");
        a.Register<OptionInfoPopup>("Game", "OptionInfoPopup");
        a.Register<SharedTexts>("Game", "SharedTexts");
    }
}
