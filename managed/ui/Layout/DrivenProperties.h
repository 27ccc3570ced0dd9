#pragma once

// How the layout components tell the driven-properties tracker what they
// drive. The tracker keeps no record in the player; tests watch the calls.

#include <cstdint>

#include "managed/engine/Scripting/EngineAttributes.h"

namespace VezozEngine::UI
{
    struct DrivenPropertiesWatch
    {
        using Hook = void (*)(mrt::Object* driver, mrt::Object* rectTransform, int32_t drivenProperties);
        // Set by tests only.
        static inline Hook s_ForTests = nullptr;
    };

    inline void Drive(DrivenRectTransformTracker& tracker, const mrt::Ref<mrt::Object>& driver, const mrt::Ref<mrt::Object>& rectTransform,
                      int32_t drivenProperties)
    {
        if (DrivenPropertiesWatch::s_ForTests != nullptr)
            DrivenPropertiesWatch::s_ForTests(driver.Get(), rectTransform.Get(), drivenProperties);
        tracker.Add(driver, rectTransform, drivenProperties);
    }
}
