/*
 * Keeps a list of fonts, each with the texts that use it, and passes a font's texture rebuild on
 * to those texts. Tracking the first font subscribes to the engine event and untracking the last
 * text unsubscribes. Both look up the font the text holds at that moment, so a text changing fonts
 * must be untracked before the change and tracked again after it.
 */
#include "managed/ui/Text/FontUpdateTracker.h"

#include <algorithm>

#include "managed/ui/EventSystems/UIBehaviour.h"
#include "managed/ui/Text/Text.h"

namespace VezozEngine::UI
{
    namespace
    {
        // One entry per font with a non-empty set; fonts by identity.
        struct Entry
        {
            mrt::Ref<Font> font;
            std::vector<mrt::Ref<Text>> texts;
        };

        std::vector<Entry>& Tracked()
        {
            static std::vector<Entry> s_Tracked;
            return s_Tracked;
        }

        // The same delegate object is added and removed, so the event always
        // holds at most this one entry of ours.
        const mrt::Ref<Font::RebuiltHandler>& Handler()
        {
            static const mrt::Ref<Font::RebuiltHandler> s_Handler = Font::RebuiltHandler::Create(&FontUpdateTracker::RebuildForFont);
            return s_Handler;
        }

        // Gives the end iterator when the font has no entry.
        std::vector<Entry>::iterator Find(const mrt::Ref<Font>& font)
        {
            std::vector<Entry>& tracked = Tracked();
            return std::find_if(tracked.begin(), tracked.end(), [&](const Entry& e) { return e.font.Get() == font.Get(); });
        }
    }

    void FontUpdateTracker::TrackText(const mrt::Ref<Text>& t)
    {
        const mrt::Ref<Font> font = t->get_font();
        if (!Alive(font))
            return;
        auto it = Find(font);
        if (it == Tracked().end())
        {
            // Tested before the entry is added, since only the step from no fonts to one may
            // subscribe.
            if (Tracked().empty())
                Font::add_anyTextureRebuilt(Handler());
            Tracked().push_back(Entry{font, {}});
            // Taken anew because push_back may move the entries and invalidate the old iterator.
            it = Tracked().end() - 1;
        }
        std::vector<mrt::Ref<Text>>& texts = it->texts;
        // Tracking a text twice keeps one entry, so a single untrack removes it.
        if (std::find(texts.begin(), texts.end(), t) == texts.end())
            texts.push_back(t);
    }

    void FontUpdateTracker::UntrackText(const mrt::Ref<Text>& t)
    {
        const mrt::Ref<Font> font = t->get_font();
        if (!Alive(font))
            return;
        const auto it = Find(font);
        if (it == Tracked().end())
            return;
        std::vector<mrt::Ref<Text>>& texts = it->texts;
        texts.erase(std::remove(texts.begin(), texts.end(), t), texts.end());
        if (!texts.empty())
            return;
        // An emptied entry goes at once, so an empty list means no texts remain and the handler
        // can be dropped.
        Tracked().erase(it);
        if (Tracked().empty())
            Font::remove_anyTextureRebuilt(Handler());
    }

    void FontUpdateTracker::RebuildForFont(mrt::Ref<Font> f)
    {
        const auto it = Find(f);
        if (it == Tracked().end())
            return;
        // A copy: a text's reaction must not see the set change under it.
        const std::vector<mrt::Ref<Text>> texts = it->texts;
        // A text untracked by an earlier one's reaction is still called in this pass; one added
        // meanwhile is not.
        for (const mrt::Ref<Text>& text : texts)
            text->FontTextureChanged();
    }

    std::vector<mrt::Ref<Text>> FontUpdateTracker::TrackedTexts(const mrt::Ref<Font>& f)
    {
        const auto it = Find(f);
        return it == Tracked().end() ? std::vector<mrt::Ref<Text>>{} : it->texts;
    }

    size_t FontUpdateTracker::TrackedFontCount() { return Tracked().size(); }

    void FontUpdateTracker::ResetForTests()
    {
        // A non-empty list is the sign that the handler is subscribed, so this check must precede
        // the clear.
        if (!Tracked().empty())
            Font::remove_anyTextureRebuilt(Handler());
        Tracked().clear();
    }
}
