#pragma once

// A scrolling list filled from data objects: one copy of a template item per
// object (optionally only the first N) under a content rectangle, whose
// height follows a one-column grid layout.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "managed/engine/Scripting/RectTransform.h"

namespace TallowinCommonCore
{
    class ListViewItem : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(ListViewItem, VezozEngine::MonoBehaviour)
    public:
        virtual void SetData(const mrt::Ref<mrt::Object>& data, bool flag);
        void SetData(const mrt::Ref<mrt::Object>& data) { SetData(data, true); }
    };

    class ListViewBuilder : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(ListViewBuilder, VezozEngine::MonoBehaviour)
    public:
        using ItemList = mrt::List<mrt::Ref<ListViewItem>>;
        using DataList = mrt::List<mrt::Ref<mrt::Object>>;

        static constexpr const char* kMaxEntriesTooltip =
            "When set to 0: All entries will be drawn. When set to > 0, only the first N number of entries are drawn";

        ListViewBuilder();

        mrt::Ref<Logger> logger;
        mrt::Ref<ListViewItem> template_;
        mrt::Ref<ListViewItem> header;
        mrt::Ref<VezozEngine::RectTransform> content;
        mrt::Ref<ItemList> instances;
        mrt::Ref<DataList> data;
        mrt::Ref<mrt::Object> headerData;
        int32_t maxEntries = 0;

        mrt::Ref<DataList> get_Data() const { return data; }
        void set_Data(const mrt::Ref<DataList>& value) { data = value; }
        mrt::Ref<mrt::Object> get_HeaderData() const { return headerData; }
        void set_HeaderData(const mrt::Ref<mrt::Object>& value) { headerData = value; }
        mrt::Ref<ListViewItem> get_Header() const { return header; }
        void set_MaxEntries(int32_t value) { maxEntries = value; }

        // Adds a copy per data object; does not clear first.
        void Build();
        // Empties the data; the copies go at the end of the frame.
        void Clear();

        static void Bind(mrt::ClassBuilder<ListViewBuilder>& c);

    protected:
        virtual void OnItemCreated(const mrt::Ref<ListViewItem>& item, const mrt::Ref<mrt::Object>& itemData);
        virtual void OnCleared();
    };
}
