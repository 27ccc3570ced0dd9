#include "game/ui/pages/PageTexts.h"

namespace Game::PageTexts
{
    const char16_t* const kGenrePickPageId = u"page_genre_pick";
    const char16_t* const kPlatformSlotPickPageId = u"page_platform_slot_pick";
    const char16_t* const kResearchTopicPickPageId = u"page_research_topic_pick";
    const char16_t* const kTopicPickPageId = u"page_topic_pick";
}
