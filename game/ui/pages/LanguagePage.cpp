/*
 * Lists the configured languages and applies the one tapped. OnPageInit trims the shared language
 * list, OnPageShow fills the page from that same list, and OnLanguageClicked hands the chosen code
 * to the root and to the session's saving area before opening the return page. Dependencies left
 * unset fall back to appRoot and then to RunningGame.
 */
#include "game/ui/pages/LanguagePage.h"

#include <algorithm>

#include "game/flow/SessionParts.h"
#include "game/flow/DirectorSaving.h"
#include "game/model/company/GameProject.h"
#include "game/model/DirectorSeams.h"
#include "game/ui/lists/RunningGame.h"
#include "game/ui/pages/PageTexts.h"
#include "game/ui/widgets/AtlasUnloader.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    namespace VE = VezozEngine;

    // A null entry gives an empty name rather than leaving the text of an earlier binding.
    void LanguageEntryView::OnBind(const mrt::Ref<LanguageEntry>& entry, const mrt::Ref<mrt::Object>&)
    {
        if (VE::Object::op_Implicit(nameText))
            VE::TextMesh::RtlTextSetter::SetCanvasText(nameText, entry ? entry->nativeName : mrt::String::Empty());
    }

    void LanguageEntryView::Bind(mrt::ClassBuilder<LanguageEntryView>& c) { c.Field("nameText", &LanguageEntryView::nameText); }

    LanguagePage::LanguagePage() { titleKey = mrt::Str(PageTexts::kLanguageTitle); }

    mrt::Ref<mrt::String> LanguagePage::get_PageId() { return PageTexts::S(PageTexts::kLanguagePageId); }

    // The page's own config wins, then the root's, then the running game's. The result is not
    // stored, so a later change of root is picked up.
    mrt::Ref<GameConfig> LanguagePage::Config() const { return config ? config : appRoot ? appRoot->Config : RunningGame::RootSettings(); }

    // Null entries are removed too. A null supported list counts as supporting nothing, which
    // empties the languages list.
    void LanguagePage::RemoveUnsupported(mrt::List<mrt::Ref<LanguageEntry>>& languages, const mrt::Ref<mrt::List<int32_t>>& supported)
    {
        const auto isSupported = [&](int32_t id) {
            if (supported)
                for (const int32_t language : *supported)
                    if (language == id)
                        return true;
            return false;
        };
        // Runs from the end because RemoveAt shifts later items down. Removing index 1 of three
        // moves the last item to index 1, and it has already been checked; a forward loop would
        // skip it.
        for (int32_t i = languages.Count() - 1; i >= 0; --i)
            if (!languages[i] || !isSupported(languages[i]->languageId))
                languages.RemoveAt(i);
    }

    void LanguagePage::OnPageInit()
    {
        // Works on the config's own list, not on a copy, so the removal reaches everything that
        // reads that list. Repeating it with the same supported ids removes nothing more.
        if (const mrt::Ref<GameConfig> settings = Config(); settings && settings->Languages)
            RemoveUnsupported(*settings->Languages, appRoot ? appRoot->supportedLanguageIds : RunningGame::SupportedLanguages());
    }

    void LanguagePage::OnPageShow()
    {
        const mrt::Ref<GameConfig> settings = Config();
        if (!settings || !VE::Object::op_Implicit(container) || !VE::Object::op_Implicit(entryPrefab))
            return;
        if (!transitionRunner)
            transitionRunner = mrt::New<Filler>();
        // An existing container is kept; otherwise the root's is used, or a new one when there is
        // none.
        if (!transitionRunner->container)
        {
            const mrt::Ref<injection::Container> games = appRoot ? appRoot->Container : RunningGame::Container();
            transitionRunner->container = games ? games : mrt::New<injection::Container>();
        }
        // The weak reference keeps the callback, given to a filler this page owns, from holding
        // the page alive.
        const mrt::WeakRef<LanguagePage> self(mrt::RefTo(this));
        transitionRunner->Build(entryPrefab, container, settings->Languages, Filler::Selected::FromCallable([self](mrt::Ref<LanguageEntryView> entry) {
                                    if (const mrt::Ref<LanguagePage> page = self.Lock())
                                        page->OnLanguageClicked(entry);
                                }),
                                nullptr, fillInterval);
    }

    void LanguagePage::OnLanguageClicked(const mrt::Ref<LanguageEntryView>& entry)
    {
        const mrt::Ref<LanguageEntry> language = entry ? entry->get_Data() : nullptr;
        if (!language)
            return;
        // The id is turned into a code once, so the root and the saving area receive the same
        // value.
        const mrt::Ref<mrt::String> code = AppRoot::LanguageCodeFor(language->languageId);
        if (appRoot)
            appRoot->SetLanguage(code);
        else
            RunningGame::SetLanguage(code);
        const mrt::Ref<IGameSession> session = gameDirector ? gameDirector : appRoot ? appRoot->Director : RunningGame::Director();
        // Without a saving area the interface language still changes, but the code is not passed
        // on for storing here.
        if (DirectorSaving* saving = SessionParts::AreasOf(session.Get()).saving)
            saving->SetLanguage(code);
        // With no return page set, no page change is requested and the atlases are still unloaded.
        if (returnPage)
            OpenPage(returnPage.Get());
        if (VE::Object::op_Implicit(atlasLoader))
            atlasLoader->UnloadLargeAtlases();
    }

    // Registers the view references, the return page and the fill interval; the session, root and
    // config are left to the fallbacks above.
    void LanguagePage::Bind(mrt::ClassBuilder<LanguagePage>& c)
    {
        c.Field("atlasLoader", &LanguagePage::atlasLoader);
        c.Field("container", &LanguagePage::container);
        c.Field("returnPage", &LanguagePage::returnPage);
        c.Field("entryPrefab", &LanguagePage::entryPrefab);
        c.Field("fillInterval", &LanguagePage::fillInterval);
    }
}
