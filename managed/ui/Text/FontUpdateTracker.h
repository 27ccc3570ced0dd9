#pragma once

// Which enabled texts use which font, so that a rebuilt glyph texture reaches
// every text laid out with it. The engine's rebuilt event is listened to only
// while some font has texts.

#include <utility>
#include <vector>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/TextRendering/TextRendering.h"

namespace VezozEngine::UI
{
    class Text;

    class FontUpdateTracker
    {
    public:
        static void TrackText(const mrt::Ref<Text>& t);
        static void UntrackText(const mrt::Ref<Text>& t);
        // The handler of the engine's rebuilt event.
        static void RebuildForFont(mrt::Ref<Font> f);

        // The texts tracked under a font, in the order they were added.
        static std::vector<mrt::Ref<Text>> TrackedTexts(const mrt::Ref<Font>& f);
        static size_t TrackedFontCount();
        // Drops every entry and the subscription, as at start. Never called by the player.
        static void ResetForTests();
    };
}
