#pragma once

// The parts of a sectioned list: a section's header (title, icon, the
// highlight after a jump), the jump tab of a section and the section view,
// a copy of the panel's section template that holds one category's entries.

#include <cstdint>

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    class ListSectionHeader : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(ListSectionHeader, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> title;
        mrt::Ref<VezozEngine::UI::Image> icon;
        // Shown while the section is highlighted; the player has no
        // animator, so the highlight is this object's visibility.
        mrt::Ref<VezozEngine::GameObject> highlight;

        void SetTitle(const mrt::Ref<mrt::String>& text);
        bool HasIcon();
        void SetIcon(const mrt::Ref<VezozEngine::Sprite>& sprite);
        // Shows the highlight and ends it after the seconds.
        void Highlight(float seconds);
        void EndHighlight();
        bool get_IsHighlighted() const { return highlighted; }

        static void Bind(mrt::ClassBuilder<ListSectionHeader>& c);

    private:
        bool highlighted = false;
        int32_t highlightRun = 0;
    };

    class ListSectionTab : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(ListSectionTab, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<ButtonWidget> button;
        // Shown while the tab's section is the current one.
        mrt::Ref<VezozEngine::GameObject> selectedMarker;
        // The section's icon beside its name; a tab made without one shows the name alone.
        mrt::Ref<VezozEngine::UI::Image> icon;

        mrt::Ref<ButtonWidget> get_Button();
        bool get_IsEnabled() const { return enabled; }
        void set_IsEnabled(bool value) { enabled = value; }
        bool get_IsSelected() const { return selected; }
        void SetSelected(bool value);
        // The image shows the sprite, and is hidden without one.
        void SetIcon(const mrt::Ref<VezozEngine::Sprite>& sprite);

        static void Bind(mrt::ClassBuilder<ListSectionTab>& c);

    private:
        bool enabled = false;
        bool selected = false;
    };

    class ListSectionView : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(ListSectionView, TallowinCommonCore::CommonBehaviour)
    public:
        static constexpr int32_t kNoCategory = 5;

        // Restarted when the section is made (its entrance).
        mrt::Ref<VezozEngine::Behaviour> restartOnCreate;

        mrt::Ref<VezozEngine::RectTransform> get_Rect() { return get_CachedRectTransform(); }
        mrt::Ref<ListSectionHeader> get_Header();
        mrt::Ref<ListSectionTab> get_Tab() const { return tab; }
        void set_Tab(const mrt::Ref<ListSectionTab>& value) { tab = value; }
        int32_t get_CategoryId() const { return categoryId; }
        void set_CategoryId(int32_t value) { categoryId = value; }

        // Where the section's entries go: the child that lays them out, or the
        // section itself when it has none.
        mrt::Ref<VezozEngine::Transform> get_EntryParent();

        // On the template at start: every child but the header and the
        // entries' parent goes (that one is emptied).
        void Prepare();

        static void Bind(mrt::ClassBuilder<ListSectionView>& c);

    private:
        mrt::Ref<ListSectionHeader> header;
        mrt::Ref<VezozEngine::Transform> entries;
        mrt::Ref<ListSectionTab> tab;
        int32_t categoryId = kNoCategory;
    };

    void RegisterListSectionClasses(mrt::Assembly& assembly);
}
