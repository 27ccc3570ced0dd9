#pragma once

// The headless office's widgets: the bubble widget above each staff member,
// the game's point counters, the office furniture and the layer of flying
// bubbles. They keep what a screen would show and draw nothing.

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/List.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/PointBubbleSprite.h"
#include "game/foundation/office/SpriteViews.h"
#include "game/model/staff/OfficeSeams.h"

namespace Game
{
    class HeadlessSymbolBubble final : public ISymbolBubbleWidget
    {
        MRT_CLASS(HeadlessSymbolBubble, ISymbolBubbleWidget)
    public:
        // The colours of the efficiency bar at efficiency 0 and 1.
        static constexpr float kLowColor[4] = {0.9f, 0.2f, 0.2f, 1.0f};
        static constexpr float kHighColor[4] = {0.2f, 0.8f, 0.3f, 1.0f};

        int32_t symbol = 0;
        mrt::Ref<mrt::String> speech;
        double speechSeconds = 0;
        double anchoredX = 0;
        double anchoredY = 0;
        float efficiencyColor[4] = {1, 1, 1, 1};
        std::vector<mrt::Ref<SkillGainEvent>> skillGains;
        double progressOpacity = 0;
        double progressValue = 0;
        double efficiencyOpacity = 0;
        double efficiencyValue = 0;
        bool destroyed = false;

        int32_t GetSymbol() override { return symbol; }
        void SetSymbol(int32_t s) override { symbol = s; }
        void AddSkillGainEvent(const mrt::Ref<SkillGainEvent>& gain) override { skillGains.push_back(gain); }
        void ShowSpeech(const mrt::Ref<mrt::String>& text, double seconds) override
        {
            speech = text;
            speechSeconds = seconds;
        }
        void SetAnchoredPosition(double x, double y) override
        {
            anchoredX = x;
            anchoredY = y;
        }
        void SetEfficiencyColor(double efficiency) override
        {
            const float t = static_cast<float>(std::clamp(efficiency, 0.0, 1.0));
            for (int i = 0; i < 4; ++i)
                efficiencyColor[i] = kLowColor[i] + (kHighColor[i] - kLowColor[i]) * t;
        }
        void SetProgressOpacity(double o) override { progressOpacity = o; }
        double GetProgressOpacity() override { return progressOpacity; }
        void SetProgressValue(double v) override { progressValue = v; }
        void SetEfficiencyOpacity(double o) override { efficiencyOpacity = o; }
        double GetEfficiencyOpacity() override { return efficiencyOpacity; }
        void SetEfficiencyValue(double v) override { efficiencyValue = v; }
        // Every tick for every member: one call instead of three.
        void ShowEfficiency(double efficiency) override
        {
            efficiencyValue = efficiency;
            SetEfficiencyColor(efficiency);
            efficiencyOpacity = efficiency < 1 ? 1 : 0;
        }
        void Destroy() override { destroyed = true; }
    };

    class HeadlessSymbolBubbleFactory final : public ISymbolBubbleFactory
    {
        MRT_CLASS(HeadlessSymbolBubbleFactory, ISymbolBubbleFactory)
    public:
        mrt::Ref<ISymbolBubbleWidget> Create(Character*) override { return mrt::New<HeadlessSymbolBubble>(); }
    };

    // Each point kind's counter sits at a fixed place; bumps and refreshes are counted.
    class HeadlessPointsDisplay final : public IPointsDisplay
    {
        MRT_CLASS(HeadlessPointsDisplay, IPointsDisplay)
    public:
        double GetCounterX(const mrt::Ref<mrt::String>& kind) override;
        double GetCounterY(const mrt::Ref<mrt::String>& kind) override;
        void Bump(const mrt::Ref<mrt::String>& kind) override;
        void Refresh() override { ++refreshes; }
        // The bumps of each kind's text (UTF-8; no kind is ""); a count once
        // made is never taken out.
        const std::map<std::string, int32_t>& Bumps() const { return m_Bumps; }
        int32_t BumpsOf(const std::string& kind) const
        {
            const auto counted = m_Bumps.find(kind);
            return counted != m_Bumps.end() ? counted->second : 0;
        }
        int32_t refreshes = 0;

    private:
        std::map<std::string, int32_t> m_Bumps;
        // The kind's text of the last bump, its room kept for the next.
        std::string m_Kind;
        // The counts of the kind texts bumped last, by the text object (held,
        // so its address cannot come back as another text): the point kinds
        // are made once, and a landing finds its count without writing out
        // and comparing the text. The map keeps its counts in place.
        struct RecentKind
        {
            mrt::Ref<mrt::String> kind;
            int32_t* count = nullptr;
        };
        std::array<RecentKind, 4> m_Recent{};
        uint32_t m_NextRecent = 0;
    };

    // The office furniture: nothing to place without a scene.
    class HeadlessOfficeLayout final : public IOfficeLayout
    {
        MRT_CLASS(HeadlessOfficeLayout, IOfficeLayout)
    public:
        void PlayDevelopmentCue() override { ++cues; }
        int32_t cues = 0;
    };

    // The bubbles on screen; a cleared bubble leaves.
    class HeadlessBubbleLayer final : public IBubbleLayer
    {
        MRT_CLASS(HeadlessBubbleLayer, IBubbleLayer)
    public:
        HeadlessBubbleLayer();
        mrt::Ref<mrt::List<mrt::Ref<PointBubbleSprite>>> sprites;
        void Add(PointBubbleSprite* s) override { sprites->Add(mrt::Ref<PointBubbleSprite>(s)); }
        // The first place that holds the sprite, found by its address without holding it.
        void Remove(PointBubbleSprite* s) override
        {
            for (int32_t i = 0; i < sprites->Count(); ++i)
                if ((*sprites)[i].Get() == s)
                {
                    sprites->RemoveAt(i);
                    return;
                }
        }
        // The headless office draws nothing.
        bool DrawsBubbles() override { return false; }
    };

    void RegisterHeadlessWidgetClasses(mrt::Assembly& assembly);
}
