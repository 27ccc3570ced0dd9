#pragma once

// The page on which the player adds features to the game in preparation:
// the entries the company has for the project, one of the special kind on a
// toggle of its own and the others in the list. Every change is announced
// through `changed`; the confirm button wakes with the first pick.

#include <functional>

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/ItemListBuilder.h"
#include "game/ui/lists/ResearchRows.h"
#include "game/ui/widgets/ViewSwitcher.h"

namespace VezozEngine
{
    class Transform;
}

namespace Game
{
    class ButtonWidget;
    class IGameSession;
    class ResearchItem;
    class SelectableButtonWidget;

    // The entries available to the company for its project, those the filter
    // keeps; and the names of entries already in use.
    class EntryListBuilder : public mrt::Object
    {
        MRT_CLASS(EntryListBuilder, mrt::Object)
    public:
        using Entries = mrt::List<mrt::Ref<ResearchItem>>;
        using Filter = std::function<bool(const ResearchItem&)>;
        // With `withOptional` the optional items come after the others.
        virtual mrt::Ref<Entries> Build(const Filter& keep, bool withOptional) = 0;
        virtual mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> NamesInUse() = 0;
    };

    // The running game's: the items always offered, then the company's
    // development items (and the optional ones), each once; in use are the
    // features the director last had chosen.
    class CompanyEntryList final : public EntryListBuilder
    {
        MRT_CLASS(CompanyEntryList, EntryListBuilder)
    public:
        mrt::Ref<IGameSession> director;
        mrt::Ref<Entries> Build(const Filter& keep, bool withOptional) override;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> NamesInUse() override;
    };

    class EntryPickPage final : public SwitchableView
    {
        MRT_CLASS(EntryPickPage, SwitchableView)
    public:
        using Filler = ItemListBuilder<ProjectFeatureEntryView, ResearchItem>;
        using Entries = EntryListBuilder::Entries;

        static const char16_t* const kPageId;
        // The entry of this kind is offered on the toggle, not in the list.
        static const char16_t* const kSpecialKind;

        mrt::Ref<ProjectFeatureEntryView> itemPrefab;
        mrt::Ref<VezozEngine::Transform> listParent;
        float staggerDelay = 0.02f;
        mrt::Ref<ButtonWidget> confirmButton;
        mrt::Ref<SelectableButtonWidget> specialToggle;
        // The running game's entries when not set.
        mrt::Ref<EntryListBuilder> entryBuilder;
        // The chosen entries: the root's selected features when not set.
        mrt::Ref<Entries> chosen;
        mrt::Ref<ResearchItem> specialEntry;
        // What the list shows since the page was last shown.
        mrt::Ref<Entries> listed;
        mrt::Event<void()> changed;

        void add_changed(const mrt::Ref<mrt::Action<>>& handler) { changed.Add(handler); }
        void remove_changed(const mrt::Ref<mrt::Action<>>& handler) { changed.Remove(handler); }

        mrt::Ref<mrt::String> get_PageId() const;
        // The list the picks go into (null without one).
        mrt::Ref<Entries> Chosen() const;

        void OnInit() override;
        void OnSelected() override;
        // Whether the entry was chosen (it is no longer); raises nothing.
        bool OnItemDeselected(const mrt::Ref<ProjectFeatureEntryView>& item);
        void OnItemChosen(const mrt::Ref<ProjectFeatureEntryView>& item);
        void ToggleSpecial();

        static void Bind(mrt::ClassBuilder<EntryPickPage>& c);

    private:
        mrt::Ref<Filler> m_Filler;
    };
}
