#pragma once

// The companions of the application root's start-up: the default save-slot
// loader, the headless office's scene component and the panel registry.

#include <vector>

#include "Platform/ManagedRuntime/Function.h"
#include "game/model/data/SaveStore.h"
#include "game/flow/AppRoot.h"
#include "game/flow/PanelServices.h"
#include "managed/common-framework/Localization/Localization.h"
#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    // Loads the default slot through the save store and calls back once the
    // slot has been handled, whether it held anything or not.
    class SaveSlotLoader final : public ISaveSlotLoader
    {
        MRT_CLASS(SaveSlotLoader, ISaveSlotLoader)
    public:
        static constexpr const char16_t* kDefaultSlot = u"settings";
        mrt::Ref<ISaveStore> Store;
        // The default slot's text after loading, empty when it held none.
        mrt::Ref<mrt::String> LoadedText;
        void LoadDefaultSlot(mrt::Function<void()> done) override;
        static void Bind(mrt::ClassBuilder<SaveSlotLoader>& c);
    };

    // The root's registry of the scene's panels: each panel with the types it
    // is found under. Flow states go to the root's screen-state machine.
    class RootPanelHost final : public IPanelHost
    {
        MRT_CLASS(RootPanelHost, IPanelHost)
    public:
        struct Entry
        {
            mrt::Ref<mrt::Object> panel;
            std::vector<mrt::ClassInfo*> types;
        };
        std::vector<Entry> panels;

        void Register(const mrt::Ref<mrt::Object>& panel, mrt::ClassInfo* type);
        // Appends the type to the type list of every registered panel.
        void AddTypeToAll(mrt::ClassInfo* type);
        // One log line per panel, and an error for each type registered twice.
        void LogPanels(TallowinCommonCore::Logger& log) const;

        // The first panel registered under the type (or whose class is one), else null.
        mrt::Ref<mrt::Object> FindPanel(mrt::ClassInfo* type) override;
        void EnterState(const mrt::Ref<mrt::String>& stateName, const mrt::Ref<mrt::Object>& argument) override;
        // Hears every flow state entered, after the flow's machine (the
        // screen's UI states follow the flow through it); none headless.
        mrt::Function<void(const mrt::Ref<mrt::String>& stateName, const mrt::Ref<mrt::Object>& argument)> StateEntered;
        void StartRoutine(const mrt::Ref<mrt::IEnumerator>& routine) override;
        bool AnyModalShown(bool blockingOnly) override;
        bool AnyModalShownExceptSaveSlots() override;
        static void Bind(mrt::ClassBuilder<RootPanelHost>&) {}

    private:
        // FindPanel's answers by type (an index into the panels, -1 for none)
        // while the registry stays as it was: the screens ask for the same
        // few panels many times a game week.
        std::vector<std::pair<mrt::ClassInfo*, int32_t>> m_Found;
        size_t m_FoundAmong = 0;
        void ForgetFound();
    };

    // Hands the localisation the game's serializer of the language table
    // (once; a table read before with another serializer is read again). The
    // root does it on waking; the scene's composition does it before its
    // initializers ask for their first texts.
    void UseGameTextSerializer();

    void RegisterAppRootStartupClasses(mrt::Assembly& assembly);
}
