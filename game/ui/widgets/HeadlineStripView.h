#pragma once

// The status HUD's headline strip: the company's current headline, its text
// and an icon by its kind.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace VezozEngine
{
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
    class HeadlineEntry;

    class HeadlineStripView : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(HeadlineStripView, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> text;
        mrt::Ref<VezozEngine::UI::Image> icon;
        // One icon per headline kind, from kind 0; a kind without one hides the icon.
        mrt::Ref<mrt::List<mrt::Ref<VezozEngine::Sprite>>> kindIcons;

        const mrt::Ref<HeadlineEntry>& get_Entry() const { return entry; }
        // Shows the entry's text and its kind's icon; none empties the text.
        void set_Entry(const mrt::Ref<HeadlineEntry>& value);

        static void Bind(mrt::ClassBuilder<HeadlineStripView>& c);

    private:
        mrt::Ref<HeadlineEntry> entry;
    };

    void RegisterHeadlineStripViewClasses(mrt::Assembly& assembly);
}
