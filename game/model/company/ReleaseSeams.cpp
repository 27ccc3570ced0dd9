/*
 * Chooses and builds the mails that follow a release, mostly by the project's score. The
 * first-game text and the repeat-combination mail are handed back to the caller, while the
 * follow-up and agency mails go straight into the company's scheduled list with a delay. From
 * there NotificationCollection moves them to the queue once that delay has run out.
 */
#include "game/model/company/ReleaseSeams.h"

#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/messages/Notification.h"

namespace Game
{
    namespace
    {
        LocalText Loca(const char* key) { return LocalText::Lookup(mrt::Str(key)); }
        LocalText Header(const char* key) { return LocalText::Lookup(mrt::Str(key), mrt::Str(StaticHelpers::kDefaultNote)); }
        constexpr const char16_t* kMailCaption = u"mail_caption";
    }

    LocalText IReviewMail::GetFirstGameMailText(Company*, GameProject* project)
    {
        // A missing project counts as score 0 and gets the poor text. The upper bounds are
        // inclusive: 3 is still poor and 5.6 still average.
        const double score = project ? project->score : 0.0;
        if (score <= 3)
            return Loca("first_game_mail_poor");
        if (score <= 5.6)
            return Loca("first_game_mail_average");
        return Loca("first_game_mail_good");
    }

    mrt::Ref<Notification> IReviewMail::GetRepeatCombinationMail(Company*, GameProject* project)
    {
        if (!project || project->score >= 7)
            return nullptr;
        mrt::Ref<Notification> mail = mrt::New<Notification>(Header("repeat_combination_mail_header"),
                                                              Loca("repeat_combination_mail_text"), Loca("button_ok"));
        mail->type = NotificationType::News;
        mail->showMarker = true;
        mail->caption = mrt::String::New(kMailCaption);
        return mail;
    }

    void IReviewMail::ScheduleFollowUpMail(Company* company, GameProject* project, bool extension)
    {
        if (!company || !project)
            return;
        const double score = project->score;
        // The bounds are exclusive here: a score of 9 falls in band 4 and 9.1 in band 5. A sequel
        // with a score of 8 therefore uses the text key "follow_up_mail_sequel_4", so every kind
        // needs texts for bands 1 to 5.
        const char* band = score > 9 ? "5" : score > 7 ? "4" : score > 5 ? "3" : score > 3 ? "2" : "1";
        const std::string kind = extension ? "extension" : "sequel";
        // The last argument is the delay; a random draw of 0.5 makes it 2 + 2 * 0.5 = 3.
        mrt::Ref<Notification> mail = mrt::New<Notification>(Header(("follow_up_mail_header_" + kind).c_str()),
                                                              Loca(("follow_up_mail_" + kind + "_" + band).c_str()), Loca("button_ok"),
                                                              2 + 2 * company->NextRandom());
        mail->type = NotificationType::News;
        mail->showMarker = true;
        mail->caption = mrt::String::New(kMailCaption);
        company->scheduledNotifications->Add(mail);
    }

    void IReviewMail::ScheduleHint4FollowUp(Company* company, double hintDelay)
    {
        // Without a scheduled list the mail is dropped silently; no list is created here.
        if (!company || !company->scheduledNotifications)
            return;
        mrt::Ref<Notification> mail = mrt::New<Notification>(Header("hiring_agency_mail_header"), Loca("hiring_agency_mail_text"), Loca("button_ok"),
                                                              hintDelay + 0.5);
        mail->type = NotificationType::News;
        mail->showMarker = true;
        mail->caption = mrt::String::New(kMailCaption);
        company->scheduledNotifications->Add(mail);
    }
}
