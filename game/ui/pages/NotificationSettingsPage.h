#pragma once

// The notification switches: one per notification category 1 to 8, each a
// flag of the persistent data that the side notifications read. A category
// never stored reads as its default, which is stored with it.

#include <cstdint>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/ui/pages/PageBase.h"

namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}

namespace Game
{
    class ISaveStore;
    class ISoundService;
    class SelectableButtonWidget;

    class NotificationSwitchEntry final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(NotificationSwitchEntry, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> caption;
        mrt::Ref<SelectableButtonWidget> button;

        void SetCaption(const mrt::Ref<mrt::String>& text);
        const mrt::Ref<SelectableButtonWidget>& get_Button() const { return button; }

        static void Bind(mrt::ClassBuilder<NotificationSwitchEntry>& c);
    };

    class NotificationSettingsPage final : public PageBase
    {
        MRT_CLASS(NotificationSettingsPage, PageBase)
    public:
        using Entries = mrt::List<mrt::Ref<NotificationSwitchEntry>>;

        NotificationSettingsPage();

        // Unset, the running root's sound and its director's store.
        mrt::Ref<ISoundService> sound;
        mrt::Ref<ISaveStore> saveManager;
        // Entry k switches category k + 1.
        mrt::Ref<Entries> switchEntries;

        mrt::Ref<mrt::String> get_PageId() override;
        void OnPageInit() override;
        void OnPageShow() override;
        void OnLanguageChanged() override;

        // Categories 1 to 8 have a caption; any other the empty one.
        static mrt::Ref<mrt::String> GetSwitchLabel(int32_t category);
        static void SetSwitch(const mrt::Ref<SelectableButtonWidget>& button, bool on);
        void OnSwitchClicked(const mrt::Ref<NotificationSwitchEntry>& entry, int32_t category);

        static void Bind(mrt::ClassBuilder<NotificationSettingsPage>& c);

    private:
        mrt::Ref<ISaveStore> Saves();
    };
}
