#pragma once

// The two enumerations whose values name sprites of the settings' id lists:
// a research category's glyph and a staff action group's glyph.

#include <cstdint>

namespace Game
{
    enum class ResearchCategory : int32_t
    {
        Graphics = 0,
        Sound = 2,
        GameDesign = 3,
        StoryTelling = 4,
        None = 5,
        EngineTech = 6,
        ArtificialIntelligence = 7,
        PlatformSupport = 9,
        MarketReach = 10,
        HardwareLab = 11,
    };

    // Every research category, in value order.
    inline constexpr ResearchCategory kResearchCategories[] = {
        ResearchCategory::Graphics,     ResearchCategory::Sound,      ResearchCategory::GameDesign,
        ResearchCategory::StoryTelling, ResearchCategory::None,       ResearchCategory::EngineTech,
        ResearchCategory::ArtificialIntelligence, ResearchCategory::PlatformSupport, ResearchCategory::MarketReach,
        ResearchCategory::HardwareLab,
    };

    // The group enumeration whose member names the group keys carry.
    enum class StaffActionGroup : int32_t
    {
        Basics = 0,
        Specialty = 1,
        Lab = 2,
        Research = 3,
        Training = 4,
    };

    // Every staff action group, in value order.
    inline constexpr StaffActionGroup kStaffActionGroups[] = {
        StaffActionGroup::Basics, StaffActionGroup::Specialty, StaffActionGroup::Lab, StaffActionGroup::Research, StaffActionGroup::Training,
    };
}
