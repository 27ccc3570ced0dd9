#pragma once

// Small behaviours the screens and lists compose: a block of three lines,
// the generic list's row, a star bar, a labelled checkbox, a plain label, a
// check that always fails, the skill popup of the staff bubbles, an
// installer of three scene objects and two behaviours without logic.

#include "Platform/Injection/Injectable.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/DisplayWidgets.h"
#include "game/foundation/ui/SelectableListItem.h"
#include "game/foundation/ui/ToggleWidgets.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Math/Color.h"

namespace TallowinCommonCore
{
    class Logger;
}
namespace injection
{
    class Container;
}
namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}
namespace VezozEngine::UI
{
    class Graphic;
    class Image;
}

namespace Game
{
    class ThreeLineText : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(ThreeLineText, TallowinCommonCore::CommonBehaviour)
    public:
        using Lines = mrt::List<mrt::Ref<mrt::String>>;

        mrt::Ref<TextIconWidget> lineOne;
        mrt::Ref<TextIconWidget> lineTwo;
        mrt::Ref<TextIconWidget> lineThree;

        // Anything but exactly three lines hides the block.
        void Show(const mrt::Ref<Lines>& lines);
        // The line shows exactly when the text is not empty.
        void SetLine(const mrt::Ref<mrt::String>& text, const mrt::Ref<TextIconWidget>& line);
        void Hide();

        static void Bind(mrt::ClassBuilder<ThreeLineText>& c);
    };

    class ListRow : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(ListRow, TallowinCommonCore::CommonBehaviour)
    public:
        // What ClearExtras leaves as the row's id.
        static constexpr int32_t kClearedId = 5;

        mrt::Ref<VezozEngine::Behaviour> restartable;
        mrt::Ref<SelectableListItemBase> boundItem;
        int32_t itemId = 0;

        void Awake();
        mrt::Ref<VezozEngine::RectTransform> get_Rect() const { return rect; }
        // Found below the row on first use.
        mrt::Ref<SelectableListItemBase> get_ContentView();
        mrt::Ref<SelectableListItemBase> get_BoundItem() const { return boundItem; }
        int32_t get_ItemId() const { return itemId; }
        // Destroys every direct child but the content's object.
        void ClearExtras();
        void SetSelected(bool selected);
        void RestartAnimation();

        static void Bind(mrt::ClassBuilder<ListRow>& c);

    private:
        mrt::Ref<VezozEngine::RectTransform> rect;
        mrt::Ref<SelectableListItemBase> contentView;
    };

    class StarBar : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(StarBar, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<VezozEngine::UI::Graphic> bar;
        float starWidth = 22.0f;

        // 0 to 10 stars; the height stays.
        void SetStars(int32_t count);

        static void Bind(mrt::ClassBuilder<StarBar>& c);
    };

    class LabelledCheckbox : public SwitchButtonWidget
    {
        MRT_CLASS(LabelledCheckbox, SwitchButtonWidget)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> labelText;
        mrt::Ref<VezozEngine::UI::Graphic> graphic;

        void SetLabel(const mrt::Ref<mrt::String>& text);
        void SetGraphicColour(const VezozEngine::Color& colour);

        static void Bind(mrt::ClassBuilder<LabelledCheckbox>& c);
    };

    class PlainLabel : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(PlainLabel, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> text;
        void SetText(const mrt::Ref<mrt::String>& value);
        static void Bind(mrt::ClassBuilder<PlainLabel>& c);
    };

    class FailingProbe : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(FailingProbe, TallowinCommonCore::CommonBehaviour)
    public:
        FailingProbe();
        mrt::Ref<TallowinCommonCore::Logger> logger;
        // Logs one error line and answers 0.
        bool Probe();
        static void Bind(mrt::ClassBuilder<FailingProbe>& c);
    };

    // What a skill popup shows: values as fractions of the full skill.
    class SkillPopupRecord final : public mrt::Object
    {
        MRT_CLASS(SkillPopupRecord, mrt::Object)
    public:
        mrt::Ref<VezozEngine::Sprite> sprite;
        double oldValue = 0;
        double newValue = 0;
        double gain = 0;
        static void Bind(mrt::ClassBuilder<SkillPopupRecord>& c);
    };

    class SkillPopup : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(SkillPopup, TallowinCommonCore::CommonBehaviour)
    public:
        using FinishedHandler = mrt::Action<mrt::Ref<SkillPopup>>;

        SkillPopup();

        float countDuration = 0.5f;
        mrt::Ref<VezozEngine::UI::Image> icon;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> valueText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> gainText;

        void Show(const mrt::Ref<SkillPopupRecord>& record);
        // From the old value to the new one on the coroutine kit.
        void StartCount();
        // Hides the popup and raises Finished once with it.
        void Finish();
        void Hide();
        void add_Finished(const mrt::Ref<FinishedHandler>& handler) { Finished.Add(handler); }
        void remove_Finished(const mrt::Ref<FinishedHandler>& handler) { Finished.Remove(handler); }
        mrt::Ref<SkillPopupRecord> get_Record() const { return record; }

        static void Bind(mrt::ClassBuilder<SkillPopup>& c);

    private:
        mrt::Ref<SkillPopupRecord> record;
        mrt::Event<void(mrt::Ref<SkillPopup>)> Finished;
    };

    // Binds three scene objects, each as the single instance of its own
    // class, in field order.
    class SceneObjectsInstaller : public VezozEngine::MonoBehaviour, public injection::IInstaller
    {
        MRT_CLASS(SceneObjectsInstaller, VezozEngine::MonoBehaviour)
    public:
        mrt::Ref<injection::Container> Container;
        mrt::Ref<VezozEngine::Object> first;
        mrt::Ref<VezozEngine::Object> second;
        mrt::Ref<VezozEngine::Object> third;

        void InstallBindings() override;

        static void Bind(mrt::ClassBuilder<SceneObjectsInstaller>& c);
    };

    // Two behaviours the prefabs carry without logic of their own.
    class MarkerBehaviour final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(MarkerBehaviour, TallowinCommonCore::CommonBehaviour)
    };
    class PlaceholderBehaviour final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(PlaceholderBehaviour, TallowinCommonCore::CommonBehaviour)
    };

    void RegisterListAndPopupWidgetClasses(mrt::Assembly& assembly);
}
