/*
 * Builds numbered test entries for a sectioned list and decides when that list appears. Update
 * works as a small state machine: while the stage is inactive it waits for a press in the corner,
 * and on a later call it shows the panel a single time.
 */
#include "game/ui/lists/ListCheckStage.h"

#include <string>

#include "game/flow/DirectorState.h"
#include "game/foundation/ui/ItemListBuilder.h"
#include "game/model/data/GameDataRegistry.h"
#include "managed/engine/Input/Input.h"
#include "managed/engine/Application/Screen.h"
#include "managed/engine/Scripting/GameObject.h"

namespace Game
{
    namespace VE = VezozEngine;

    void ListCheckPanel::BuildSections()
    {
        // Runs on across the sections: the first gets Entry 1 to Entry 12, the second 13 to 20,
        // and the third an empty list that is still passed to CreateSection.
        int32_t entry = 0;
        for (int32_t index = 0; index < 3; ++index)
        {
            mrt::Ref<DataList> data = mrt::New<DataList>();
            for (int32_t i = 0; i < kSectionSizes[index]; ++i)
                data->Add(mrt::Str("Entry " + std::to_string(++entry)));
            CreateSection(data, index, mrt::Str(kSectionTitles[index]), nullptr);
        }
        OnListBuilt();
    }

    void ListCheckPanel::Bind(mrt::ClassBuilder<ListCheckPanel>& c)
    {
        // The generic base has no binding of its own.
        c.Field("entryPrefab", &ListCheckPanel::entryPrefab);
    }

    void ListCheckStage::Update()
    {
        if (!stage)
            return;
        if (!stage->get_activeSelf())
        {
            // Mouse y grows upward, so the top right corner has the high values: on a 1920 by 1080
            // screen a press counts from x 1908 and y 1068.
            const VE::Vector3 at = VE::Input::get_mousePosition();
            if (VE::Input::GetMouseButtonDown(0) && at.x >= static_cast<float>(VE::Screen::get_width()) - kCornerPixels &&
                at.y >= static_cast<float>(VE::Screen::get_height()) - kCornerPixels)
                stage->SetActive(true);
            return;
        }
        if (shown || !panel)
            return;
        // Not reset in this class, so hiding and reopening the stage does not call OnShown again.
        shown = true;
        panel->OnShown(nullptr);
    }

    void ListCheckStage::Bind(mrt::ClassBuilder<ListCheckStage>& c)
    {
        c.Field("stage", &ListCheckStage::stage);
        c.Field("panel", &ListCheckStage::panel);
        c.Method("Update", &ListCheckStage::Update);
    }

    void RegisterListCheckStageClasses(mrt::Assembly& a)
    {
        RegisterItemListBuilder<LabelEntryView, mrt::Object>(a);
        a.Register<SectionedListPanel<LabelEntryView, mrt::Object>>("Game", "SectionedListPanel`2");
        a.Register<ListCheckPanel>("Game", "ListCheckPanel");
        a.Register<ListCheckStage>("Game", "ListCheckStage");
    }
}
