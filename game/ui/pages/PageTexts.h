#pragma once

// The pick pages' fixed texts (PageTexts.cpp).

namespace Game::PageTexts
{
    extern const char16_t* const kGenrePickPageId;
    extern const char16_t* const kPlatformSlotPickPageId;
    extern const char16_t* const kResearchTopicPickPageId;
    extern const char16_t* const kTopicPickPageId;
}
