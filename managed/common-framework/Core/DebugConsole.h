#pragma once

// An immediate-mode overlay listing text lines tinted by their type (normal,
// warning, error, critical), over the screen but its lowest 30 pixels. A
// host component feeds it lines and calls Draw from its OnGUI.

#include <cstdint>
#include <utility>
#include <vector>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/IMGUI/GUIStyle.h"
#include "managed/engine/Math/Vector.h"

namespace TallowinCommonCore
{
    class DebugConsole final : public mrt::Object
    {
        MRT_CLASS(DebugConsole, mrt::Object)
    public:
        using Line = std::pair<mrt::Ref<mrt::String>, int32_t>;

        DebugConsole();

        static mrt::Ref<DebugConsole> get_Instance();

        void AddLine(mrt::Ref<mrt::String> text, int32_t type) { lines.emplace_back(std::move(text), type); }
        void SetVisible(bool value);
        void ToggleVisible() { SetVisible(!visible); }
        void Draw();

        mrt::Ref<VezozEngine::GUIStyle> lineStyle;
        VezozEngine::Vector2 scrollPosition;
        bool visible = false;
        std::vector<Line> lines;
    };

    void RegisterDebugConsoleClasses(mrt::Assembly& assembly);
}
