/*
 * Carries a page through its life in a paged panel: Init stores the owner's callback and puts the
 * page to sleep, then Show and Hide switch its object and call the hooks of the derived page.
 * Refresh and OpenPage switch nothing themselves; they ask the owner through that callback, and do
 * nothing before Init has supplied one.
 */
#include "game/ui/pages/PageBase.h"

#include "game/foundation/core/StaticHelpers.h"
#include "game/model/root/LanguageChanges.h"
#include "game/ui/lists/RunningGame.h"
#include "game/ui/widgets/PanelHeader.h"
#include "managed/engine/Scripting/GameObject.h"

namespace Game
{
    void PageBase::Init(Opener pageOpener, const mrt::Ref<PanelHeader>& panelHeader)
    {
        opener = std::move(pageOpener);
        // A null header keeps the one already set through the bound field.
        if (panelHeader)
            header = panelHeader;
        get_gameObject()->SetActive(false);
        OnPageInit();
        // Called by hand once, after OnPageInit has prepared the page, because the listener added
        // next hears later changes only.
        OnLanguageChanged();
        ListenToLanguageChanges(RunningGame::LanguageChanged(), languageHandler, this, &PageBase::OnLanguageChanged);
    }

    void PageBase::Show(int32_t pageIndex)
    {
        // Kept before the hook runs, so OnPageShow can read it, and reused by Refresh: a page
        // shown with index 3 is reopened with 3.
        index = pageIndex;
        get_gameObject()->SetActive(true);
        if (!mrt::String::IsNullOrEmpty(titleKey) && VezozEngine::Object::op_Implicit(header))
            header->SetText(StaticHelpers::LocaGet(titleKey));
        OnPageShow();
    }

    void PageBase::Hide()
    {
        get_gameObject()->SetActive(false);
        // The object is already inactive when this hook runs, the reverse of Show, where it is
        // active before OnPageShow.
        OnPageHide();
    }

    void PageBase::Refresh()
    {
        if (opener)
            opener(this, index);
    }

    void PageBase::OpenPage(PageBase* page)
    {
        if (opener && page)
            opener(page, 0);
    }

    void PageBase::Bind(mrt::ClassBuilder<PageBase>& c)
    {
        c.Field("titleKey", &PageBase::titleKey);
        c.Field("header", &PageBase::header);
    }

    void RegisterPageBaseClasses(mrt::Assembly& assembly) { assembly.Register<PageBase>("Game", "PageBase").Abstract(); }
}
