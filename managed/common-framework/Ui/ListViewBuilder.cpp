#include "managed/common-framework/Ui/ListViewBuilder.h"

#include "managed/engine/EngineTypes.h"
#include "managed/engine/Object.h"
#include "managed/ui/Layout/GridLayoutGroup.h"

namespace TallowinCommonCore
{
    void ListViewItem::SetData(const mrt::Ref<mrt::Object>&, bool) {}

    ListViewBuilder::ListViewBuilder()
        : logger(Logger::For<ListViewBuilder>()), instances(mrt::New<ItemList>()), data(mrt::New<DataList>())
    {
    }

    void ListViewBuilder::Build()
    {
        template_->get_gameObject()->SetActive(false);
        if (VezozEngine::Object::op_Implicit(header))
            header->SetData(headerData, true);
        for (int32_t i = 0; i < data->Count(); ++i)
        {
            if (maxEntries > 0 && i >= maxEntries)
                break;
            const mrt::Ref<ListViewItem> item = VezozEngine::Object::Instantiate(template_);
            item->get_gameObject()->SetActive(true);
            item->get_transform()->SetParent(content, false);
            item->get_transform()->set_localScale(VezozEngine::Vector3(1.0f, 1.0f, 1.0f));
            item->SetData((*data)[i], true);
            instances->Add(item);
            OnItemCreated(item, (*data)[i]);
        }
        if (const mrt::Ref<VezozEngine::UI::GridLayoutGroup> grid = content->GetComponent<VezozEngine::UI::GridLayoutGroup>();
            VezozEngine::Object::op_Implicit(grid))
        {
            const float height = (grid->get_cellSize().y + grid->get_spacing().y) * static_cast<float>(instances->Count());
            content->set_sizeDelta(VezozEngine::Vector2(content->get_sizeDelta().x, height));
        }
    }

    void ListViewBuilder::Clear()
    {
        data->Clear();
        for (int32_t i = 0; i < instances->Count(); ++i)
            VezozEngine::Object::Destroy((*instances)[i]->get_gameObject());
        instances->Clear();
        OnCleared();
    }

    void ListViewBuilder::OnItemCreated(const mrt::Ref<ListViewItem>&, const mrt::Ref<mrt::Object>&) {}
    void ListViewBuilder::OnCleared() {}

    void ListViewBuilder::Bind(mrt::ClassBuilder<ListViewBuilder>& c)
    {
        c.Field("template", &ListViewBuilder::template_);
        c.Field("header", &ListViewBuilder::header);
        c.Field("content", &ListViewBuilder::content);
        c.Field("maxEntries", &ListViewBuilder::maxEntries).Attr<VezozEngine::TooltipAttribute>(mrt::Str(kMaxEntriesTooltip));
    }
}
