#pragma once

// A row of the short pick lists (candidates, jobs, boosts, presets): a name,
// a line of detail and the marker that shows while the row is the pick. The
// lists fill one row at a time through their panel's list builder.

#include <functional>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/ItemListBuilder.h"
#include "game/foundation/ui/SelectableListItem.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    template <class TData> class PickRow : public SelectableListItem<TData>
    {
        MRT_CLASS(PickRow, SelectableListItem<TData>)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> nameText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> detailText;
        mrt::Ref<VezozEngine::GameObject> pickMarker;

        static void Bind(mrt::ClassBuilder<PickRow>& c)
        {
            c.Field("nameText", &PickRow::nameText);
            c.Field("detailText", &PickRow::detailText);
            c.Field("pickMarker", &PickRow::pickMarker);
        }

    protected:
        // A missing text shows as empty.
        void ShowTexts(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& detail)
        {
            if (VezozEngine::Object::op_Implicit(nameText))
                VezozEngine::TextMesh::RtlTextSetter::SetCanvasText(nameText, name ? name : mrt::String::Empty());
            if (VezozEngine::Object::op_Implicit(detailText))
                VezozEngine::TextMesh::RtlTextSetter::SetCanvasText(detailText, detail ? detail : mrt::String::Empty());
        }
        void OnSelectionChanged(bool selected) override
        {
            if (VezozEngine::Object::op_Implicit(pickMarker))
                pickMarker->SetActive(selected);
        }
    };

    // Registers the row with its closed bases (each once) and the list builder that fills it.
    template <class TRow> mrt::ClassBuilder<TRow> RegisterPickRowClass(mrt::Assembly& assembly, std::string_view name)
    {
        using Data = typename TRow::DataType;
        if (mrt::ClassSlot<SelectableListItem<Data>>::info.LoadAcquire() == nullptr)
            assembly.Register<SelectableListItem<Data>>("Game", "SelectableListItem`1");
        if (mrt::ClassSlot<PickRow<Data>>::info.LoadAcquire() == nullptr)
            assembly.Register<PickRow<Data>>("Game", "PickRow`1");
        auto row = assembly.Register<TRow>("Game", name);
        RegisterItemListBuilder<TRow, Data>(assembly);
        return row;
    }

    // The rows of the elements under the parent, one every interval seconds,
    // after the parent's earlier rows are released; a tapped row hands its
    // element to onPicked. Without a prefab or a parent nothing is built.
    template <class TRow>
    void FillPickList(mrt::Ref<ItemListBuilder<TRow, typename TRow::DataType>>& filler, const mrt::Ref<TRow>& prefab,
                      const mrt::Ref<VezozEngine::Transform>& parent, const mrt::Ref<mrt::List<mrt::Ref<typename TRow::DataType>>>& elements,
                      std::function<void(const mrt::Ref<typename TRow::DataType>&)> onPicked, float interval,
                      const mrt::Ref<TallowinCommonCore::Logger>& logger, const mrt::Ref<injection::Container>& container)
    {
        if (!VezozEngine::Object::op_Implicit(prefab) || !VezozEngine::Object::op_Implicit(parent))
            return;
        EnsureListBuilder(filler, logger, container);
        filler->Clear(parent);
        using Builder = ItemListBuilder<TRow, typename TRow::DataType>;
        filler->Build(prefab, parent, elements ? elements : mrt::New<mrt::List<mrt::Ref<typename TRow::DataType>>>(),
                      Builder::Selected::FromCallable([onPicked](mrt::Ref<TRow> row) {
                          if (row && onPicked)
                              onPicked(row->get_Data());
                      }),
                      mrt::New<ListBuildOptions>(nullptr, ListBuildFlags{.stopRunning = false, .clearFirst = false}), interval);
    }
}
