#pragma once

// Progress rows: a title, a fill bar, a value and a "done" object shown once
// the progress is full; one kind with an item's icon, one with a staff
// member's face.

#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace VezozEngine
{
    class GameObject;
    class Sprite;
}
namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}
namespace VezozEngine::UI
{
    class Image;
}

namespace Game
{
    class Character;
    class ISpriteLookup;
    class StaffFaceWidget;
    class VectorImage;

    // What a panel gives a progress row: the item (an entry's icon), its
    // title (a language key for an item, a ready text for a member), the
    // value, the progress in percent and the value shown once done.
    class ProgressRecord final : public mrt::Object
    {
        MRT_CLASS(ProgressRecord, mrt::Object)
    public:
        mrt::Ref<mrt::Object> item;
        mrt::Ref<mrt::String> title;
        double value = 0;
        int32_t percent = 0;
        double doneValue = 0;
        static void Bind(mrt::ClassBuilder<ProgressRecord>& c);
    };

    class ProgressItemBase : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(ProgressItemBase, TallowinCommonCore::CommonBehaviour)
    public:
        static constexpr const char* kValueCaptionKey = "progress_row_value";

        float fadeDuration = 0.2f;
        mrt::Ref<VezozEngine::UI::Image> fill;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> titleText;
        mrt::Ref<VezozEngine::GameObject> doneObject;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> valueText;
        float secondDuration = 0.1f;
        double doneValue = 0;

        // The fill is clamped to 0..1; the done object shows from 1 on, with the done value.
        void SetProgress(double progress);
        void SetTitle(const mrt::Ref<mrt::String>& title);
        // The value caption followed by the floored value.
        void SetValueText(double value);

        static void Bind(mrt::ClassBuilder<ProgressItemBase>& c);
    };

    class ItemProgressEntry final : public ProgressItemBase
    {
        MRT_CLASS(ItemProgressEntry, ProgressItemBase)
    public:
        mrt::Ref<ISpriteLookup> assets;
        mrt::Ref<VectorImage> icon;

        // An item that is no data record keeps the icon of the row's last use.
        void Show(const mrt::Ref<ProgressRecord>& record);
        void SetIcon(const mrt::Ref<VezozEngine::Sprite>& sprite);

        static void Bind(mrt::ClassBuilder<ItemProgressEntry>& c);
    };

    class StaffProgressEntry final : public ProgressItemBase
    {
        MRT_CLASS(StaffProgressEntry, ProgressItemBase)
    public:
        mrt::Ref<StaffFaceWidget> face;

        void Show(const mrt::Ref<ProgressRecord>& record);
        void ShowCharacter(const mrt::Ref<Character>& character);
        const mrt::Ref<StaffFaceWidget>& get_FaceView() const { return face; }

        static void Bind(mrt::ClassBuilder<StaffProgressEntry>& c);
    };

    void RegisterProgressEntryClasses(mrt::Assembly& assembly);
}
