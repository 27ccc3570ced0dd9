/*
 * Holds the texts as constant pointers to literals, so they are ready before any constructor of a
 * static object runs. The include is needed for linking as well: a const at namespace scope stays
 * local to its source file unless an extern declaration, here the header's, comes first.
 */
#include "game/ui/widgets/WidgetTexts.h"

namespace Game::WidgetTexts
{
    const char* const kTypewriterNoTextError = "TypewriterText: the object has neither a canvas text nor a mesh text; the text is not set.";
    const char* const kDriverTargetError = "TypewriterProgressDriver: the target is not a frame player; the text will not follow it.";
    const char* const kPassThroughError = "PassThroughLogger: a record of an unexpected kind was passed on unchanged.";
    const char* const kStatsCardNoCompanyError = "StaffStatsCard: there is no running company to show a staff member of.";
    const char* const kFailingProbeError = "FailingProbe: this check always fails.";
    // Ends in a space so that a name can follow directly; kPriceIndexError leaves the same room
    // for an index.
    const char* const kMissingSpriteError = "KindRow: the sprite dictionary has no sprite named ";
    const char* const kNoSalaryCharacterError = "StaffCard: no staff member to show the salary of.";
    const char* const kPriceIndexError = "PriceTag: there is no cost line with index ";
    const char16_t* const kSkillGainPrefix = u"+";
    const char16_t* const kNamelessCharacterId = u"nobody";
    // KeyTriple copies these by position, so their order matters.
    const char16_t* const kKeyTripleKeys[3] = {u"key_first", u"key_second", u"key_third"};

    const char16_t* const kPricePatternKey = u"widget_price";
    const char16_t* const kLevelCaptionKey = u"widget_level_caption";
    const char16_t* const kSalaryPatternKey = u"widget_salary";
}
