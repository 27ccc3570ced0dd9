#pragma once

// The office scene's fixed texts: log messages, the celebration's trigger
// and achievement, the room panel's keys and animator parameters, and the
// bubbles' graphics, sounds and level text.

namespace Game::OfficeTexts
{
    extern const char16_t* const kNoDesk;           // {desk} {level}
    extern const char16_t* const kNoRoom;           // {room} {level}
    extern const char16_t* const kNoSeat;           // {seat} {room} {level}
    extern const char16_t* const kLayoutCount;      // {count}
    extern const char16_t* const kLayoutOutOfOrder; // {name} {position} {level}
    extern const char16_t* const kNoLayoutForLevel; // {level}
    extern const char16_t* const kNoCurrentLayout;  // {level}
    extern const char16_t* const kObsoleteStep;
    extern const char16_t* const kCelebrationTrigger;
    extern const char16_t* const kCelebrationAchievement;
    // The room panel: the entries' kinds, the rooms' title keys, the amount
    // pattern's key, the line written when an entry shows and the names
    // the entries' copies go by.
    extern const char16_t* const kLeftRoomKind;
    extern const char16_t* const kRightRoomKind;
    extern const char16_t* const kLeftEntryName;
    extern const char16_t* const kRightEntryName;
    extern const char16_t* const kLeftRoomTitle;
    extern const char16_t* const kRightRoomTitle;
    extern const char16_t* const kRoomAmountPattern;
    extern const char16_t* const kRoomEntryShown; // {kind}
    // The bubble above a figure: the seven symbol graphics (symbol i is
    // entry i - 1), the symbol trigger, the level text, its two sounds and
    // the level bar's retired setters.
    extern const char16_t* const kSymbolGraphics[7];
    extern const char16_t* const kSymbolTrigger;
    extern const char16_t* const kLevelPattern;      // {level}
    extern const char16_t* const kLevelColourCount;  // {expected} {count}
    extern const char16_t* const kLevelSound;
    extern const char16_t* const kPopupSound;
    extern const char16_t* const kRetiredFillColour;
    extern const char16_t* const kRetiredBackColour;
    // The view registry: the attachment objects' name and its messages.
    extern const char16_t* const kAttachmentName;
    extern const char16_t* const kRegistryMissing; // {operation} {missing}
    extern const char16_t* const kNoFreeDesk;      // {level} {staff}
    extern const char16_t* const kMoveQueued;
    // The headquarters' sign: the left room's project whose own picture
    // goes on the sign, and the platforms never shown there (the home
    // computer, the handsets, the cloud services and the hybrid).
    extern const char16_t* const kSignHeadProjectId;
    extern const char16_t* const kSignExcludedPlatforms[7];
}
