/*
 * Gives each point kind a fixed counter position, counts bumps by the kind's text, and registers
 * the widget classes. A bump tries the recently used text objects first and falls back to the map,
 * which holds the counts themselves.
 */
#include "game/ui/headless/HeadlessWidgets.h"

#include <algorithm>

namespace Game
{
    namespace
    {
        // Counters along the top of the screen, one place per kind.
        int32_t CounterSlot(const mrt::Ref<mrt::String>& kind)
        {
            static const char* const kinds[] = {"design", "tech", "research", "bug", "engine", "bug_fixed", "speed"};
            std::string k = mrt::ToUtf8(kind);
            for (int32_t i = 0; i < 7; ++i)
                if (k == kinds[i])
                    return i;
            return 7;
        }
    }

    // "tech" is slot 1 and sits at 220; a kind not in the table shares slot 7, at 940.
    double HeadlessPointsDisplay::GetCounterX(const mrt::Ref<mrt::String>& kind) { return 100.0 + 120.0 * CounterSlot(kind); }
    double HeadlessPointsDisplay::GetCounterY(const mrt::Ref<mrt::String>&) { return 600.0; }

    void HeadlessPointsDisplay::Bump(const mrt::Ref<mrt::String>& kind)
    {
        // Unused recent entries hold a null kind and a null count, so a null kind must not reach
        // this comparison.
        if (kind)
            for (const RecentKind& recent : m_Recent)
                if (recent.kind.Get() == kind.Get())
                {
                    ++*recent.count;
                    return;
                }
        // Else the kind's text is written into the room kept from the last
        // bump, and a new count is made only for a new kind.
        m_Kind.clear();
        for (char16_t c : mrt::ViewOf(kind))
        {
            // ASCII is copied one character to a byte; the first character beyond it has the whole
            // text converted instead, replacing what was copied.
            if (c >= 0x80)
            {
                m_Kind = mrt::ToUtf8(kind);
                break;
            }
            m_Kind.push_back(static_cast<char>(c));
        }
        int32_t* count = nullptr;
        if (const auto counted = m_Bumps.find(m_Kind); counted != m_Bumps.end())
            count = &++counted->second;
        else
            count = &m_Bumps.emplace(m_Kind, 1).first->second;
        // The four entries are reused in turn, so a fifth new text object overwrites the first.
        // Equal texts in different objects take separate entries but point to the same count.
        if (kind)
            m_Recent[m_NextRecent++ % m_Recent.size()] = {kind, count};
    }

    HeadlessBubbleLayer::HeadlessBubbleLayer() : sprites(mrt::New<mrt::List<mrt::Ref<PointBubbleSprite>>>()) {}

    void RegisterHeadlessWidgetClasses(mrt::Assembly& a)
    {
        a.Register<HeadlessSymbolBubble>("Game", "HeadlessSymbolBubble");
        a.Register<HeadlessSymbolBubbleFactory>("Game", "HeadlessSymbolBubbleFactory");
        a.Register<HeadlessPointsDisplay>("Game", "HeadlessPointsDisplay");
        a.Register<HeadlessOfficeLayout>("Game", "HeadlessOfficeLayout");
        a.Register<HeadlessBubbleLayer>("Game", "HeadlessBubbleLayer");
    }
}
