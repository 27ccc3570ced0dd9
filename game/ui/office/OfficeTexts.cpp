/*
 * Defines the office scene's message patterns, keys and resource names in one place. Including the
 * header matters here: it declares the constants extern, and without that these const definitions
 * would be private to this source file and would not link elsewhere.
 */
#include "game/ui/office/OfficeTexts.h"

namespace Game::OfficeTexts
{
    // The numbers in braces follow the order of the arguments given to mrt::Format, so a reordered
    // pattern needs its callers changed too.
    const char16_t* const kNoDesk = u"OfficeLayout: there is no desk {0} in the office of level {1}.";
    const char16_t* const kNoRoom = u"OfficeLayout: there is no room {0} in the office of level {1}.";
    const char16_t* const kNoSeat = u"OfficeLayout: there is no seat {0} in room {1} of the office of level {2}.";
    const char16_t* const kLayoutCount = u"OfficeView: the office needs four layouts, one per level, but has {0}.";
    // OfficeView passes the position counted from 0 but the level counted from 1: position 1 is
    // right with level 2 and is reported with level 3.
    const char16_t* const kLayoutOutOfOrder = u"OfficeView: layout '{0}' at position {1} shows level {2}; the layouts go in level order 1 to 4.";
    const char16_t* const kNoLayoutForLevel = u"OfficeView: there is no office layout of level {0}.";
    const char16_t* const kNoCurrentLayout = u"OfficeView: there is no office layout for the company's level {0}.";
    const char16_t* const kObsoleteStep = u"OfficeView: the old seating step is no longer used.";
    const char16_t* const kCelebrationTrigger = u"Celebrate";
    const char16_t* const kCelebrationAchievement = u"office_secret";
    // The kinds are worded to fit into kRoomEntryShown, giving "the left room entry shows".
    const char16_t* const kLeftRoomKind = u"left room";
    const char16_t* const kRightRoomKind = u"right room";
    const char16_t* const kLeftEntryName = u"Left Room Entry";
    const char16_t* const kRightEntryName = u"Right Room Entry";
    const char16_t* const kLeftRoomTitle = u"room_left_title";
    const char16_t* const kRightRoomTitle = u"room_right_title";
    const char16_t* const kRoomAmountPattern = u"room_amount_pattern";
    const char16_t* const kRoomEntryShown = u"RoomPanel: the {0} entry shows.";
    // Order matters, as the symbol number less one is the index: symbol 4 is entry 3,
    // symbol_tired.
    const char16_t* const kSymbolGraphics[7] = {u"symbol_new_hire", u"symbol_working", u"symbol_special_task", u"symbol_tired",
                                                 u"symbol_away", u"symbol_room_busy", u"symbol_signature_task"};
    const char16_t* const kSymbolTrigger = u"SymbolPop";
    // Level 3 reads "Lv 3".
    const char16_t* const kLevelPattern = u"Lv {0}";
    const char16_t* const kLevelColourCount = u"SpeechBubbleWidget: the level bar needs {0} level colours, one per level, but has {1}.";
    const char16_t* const kLevelSound = u"level_ready";
    const char16_t* const kPopupSound = u"skill_popup";
    const char16_t* const kRetiredFillColour = u"LevelBar: SetFillColour is retired; the level colour is no longer drawn.";
    const char16_t* const kRetiredBackColour = u"LevelBar: SetBackColour is retired; the level colour is no longer drawn.";
    const char16_t* const kAttachmentName = u"DeskAttachment";
    const char16_t* const kRegistryMissing = u"ViewRegistry: {0} needs the running company's {1}; nothing was done.";
    const char16_t* const kNoFreeDesk = u"ViewRegistry: every desk of the office of level {0} is taken by its {1} staff members, yet it is not full.";
    const char16_t* const kMoveQueued = u"ViewRegistry: an office move was asked for while one is running; it starts once the running move has rebuilt the office.";
    const char16_t* const kSignHeadProjectId = u"lab_a_engine_rewrite";
    // The length is repeated in the header's declaration, so adding or removing an entry means
    // changing both.
    const char16_t* const kSignExcludedPlatforms[7] = {u"pc", u"mobile_a", u"mobile_b", u"mobile_c", u"ostrand_grid", u"ostrand_grid2", u"korvane_kx"};
}
