// The services' keys of the language table.

#include <string>

#include "game/foundation/core/TextKeys.h"
#include "game/services/social/SocialTexts.h"

namespace Game
{
    void AddServicesTextKeys(TextKeyList& list)
    {
        // The mails after a release.
        list.Add(u"first_game_mail_poor");
        list.Add(u"first_game_mail_average");
        list.Add(u"first_game_mail_good");
        list.Add(u"repeat_combination_mail_header");
        list.Add(u"repeat_combination_mail_text");
        list.Add(u"follow_up_mail_header_extension");
        list.Add(u"follow_up_mail_header_sequel");
        list.AddNumbered(u"follow_up_mail_extension_", 1, 5);
        list.AddNumbered(u"follow_up_mail_sequel_", 1, 5);
        // The recruiting agency's mail after the hiring hint.
        list.Add(u"hiring_agency_mail_header");
        list.Add(u"hiring_agency_mail_text");
        // Each achievement's title and description.
        for (const SocialTexts::AchievementRow& row : SocialTexts::kAchievements)
        {
            const std::string base = std::string(SocialTexts::kTitleKeyPrefix) + row.id;
            for (const char* suffix : {SocialTexts::kTitleKeySuffix, SocialTexts::kDescriptionKeySuffix})
            {
                const std::string key = base + suffix;
                list.Add(std::u16string(key.begin(), key.end()));
            }
        }
    }
}
