#pragma once

// A page of a paged panel (the main menu's sub-pages): the panel hands it
// the way to open another page and its header once (Init), then shows and
// hides it as the player moves between pages. A page re-reads its texts on
// every language change, hidden or not.

#include <cstdint>

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/ui/widgets/PanelHeader.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace Game
{
    class PageBase : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(PageBase, TallowinCommonCore::CommonBehaviour)
    public:
        // The owning panel's page switch: open this page with that index.
        using Opener = mrt::Function<void(PageBase* page, int32_t index)>;

        // Localized into the header on Show when not empty.
        mrt::Ref<mrt::String> titleKey;
        mrt::Ref<PanelHeader> header;
        int32_t index = 0;

        // Once, by the owner: the page sleeps until shown.
        void Init(Opener opener, const mrt::Ref<PanelHeader>& panelHeader);
        void Show(int32_t pageIndex);
        void Hide();
        // The owner opens the current page again.
        void Refresh();
        // The owner opens that page with index 0.
        void OpenPage(PageBase* page);
        bool get_IsInitialised() const { return static_cast<bool>(languageHandler); }
        void SetHeader(const mrt::Ref<PanelHeader>& panelHeader) { header = panelHeader; }

        virtual mrt::Ref<mrt::String> get_PageId() { return mrt::String::Empty(); }
        virtual void OnPageInit() {}
        virtual void OnPageShow() {}
        virtual void OnPageHide() {}
        virtual void OnLanguageChanged() {}

        static void Bind(mrt::ClassBuilder<PageBase>& c);

    private:
        Opener opener;
        mrt::Ref<mrt::Action<>> languageHandler;
    };

    void RegisterPageBaseClasses(mrt::Assembly& assembly);
}
