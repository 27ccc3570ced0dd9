#pragma once

// The prefabs of the game-time displays, one tree each: the sales board
// with its three card templates (a drawer panel, its collapsed and expanded
// references, the chart parent with its bar and marker, the drag handle,
// "ActionA" and "ActionB"), the platform chart (two guide lines, the gauge,
// the column and bar templates), the three focus sliders "Focus0" to
// "Focus2" over their share bar, the review card with exactly five stars
// ("Half" and "Full" children each) and the cash log row.

#include <string>
#include <vector>

#include "tools/PlayerDataBuilder/SceneAuthoring.h"

namespace PlayerDataBuild::Charts
{
    inline constexpr const char* kSalesBoardPath = "Charts/Sales Board";
    inline constexpr const char* kPlatformChartPath = "Charts/Platform Chart";
    inline constexpr const char* kFocusSlidersPath = "Charts/Focus Sliders";
    inline constexpr const char* kReviewCardPath = "Charts/Review Card";
    inline constexpr const char* kCashLogRowPath = "Charts/Cash Log Row";
    // The focus sliders' own size; their rows do not stretch.
    inline constexpr float kFocusSlidersWidth = 560.0f;
    inline constexpr float kFocusSlidersHeight = 232.0f;
    // The three focus areas' colours: their icons, tracks and share segments.
    inline const VezozEngine::Color kFocusColours[3] = {{0.93f, 0.45f, 0.30f, 1.0f}, {0.35f, 0.70f, 0.95f, 1.0f}, {0.55f, 0.85f, 0.45f, 1.0f}};

    // Each under the parent (none for a prefab's root), laid out there.
    GameObject* SalesBoard(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Sales Board");
    // One card template of a kind (1: a service game, 2: another released
    // game, 3: a platform) with the buttons that kind offers: the first
    // (the withdrawal) for kinds 1 and 3, the second (the analysis) for
    // kinds 1 and 2; kind 3 carries a platform chart.
    GameObject* SalesCard(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name, int kind);
    // The same tree; its card component.
    MonoBehaviour* SalesCardWidget(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name, int kind);
    GameObject* PlatformChart(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Platform Chart");
    GameObject* FocusSliders(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Focus Sliders");
    GameObject* ReviewCard(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Review Card");
    GameObject* CashLogRow(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout, const char* name = "Cash Log Row");
    // A review card's row of five stars ("Stars"), laid out under the
    // parent; their star components, first to last.
    std::vector<Object*> ReviewStars(SceneAuthoring& scene, GameObject* parent, const RectLayout& layout);

    // The five prefabs, each at its path.
    bool PlanChartPrefabs(Build& build, std::string& error);
}
