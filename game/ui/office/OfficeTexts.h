#pragma once

// The office scene's fixed texts: log messages, the celebration's trigger
// and achievement, the room panel's keys and animator parameters.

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
    // pattern's key and the line written when an entry shows.
    extern const char16_t* const kLeftRoomKind;
    extern const char16_t* const kRightRoomKind;
    extern const char16_t* const kLeftRoomTitle;
    extern const char16_t* const kRightRoomTitle;
    extern const char16_t* const kRoomAmountPattern;
    extern const char16_t* const kRoomEntryShown; // {kind}
}
