/*
 * Fills notifications with their texts and effects, splits long ones into linked pages and carries
 * out their effects on a company. A text is held as the string shown and, where it has one, as the
 * making it came from, kept in sources; RebuildTexts runs the makings again and replaces the shown
 * strings, so the setters must change both together. Expand works on copies, gives them their
 * share of the texts, buttons and makings, and chains them through next. The Add methods queue
 * effects by kind, and ApplyEffects later carries them out in list order, passing flags on to
 * SetCompanyFlag.
 */
#include "game/model/messages/Notification.h"

#include <cmath>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "Platform/ManagedRuntime/CoreLibrary.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/root/AchievementService.h"
#include "game/model/root/RootServices.h"
#include "game/model/root/FollowUpNews.h"
#include "game/model/root/TutorialHints.h"
#include "managed/common-framework/Localization/Localization.h"

namespace Game
{
    namespace
    {
        // Compares the characters, not the reference; a null string matches no key.
        bool Is(const mrt::Ref<mrt::String>& s, const char16_t* key) { return s && s->View() == key; }

        // The text made again from its making, or the text as it is.
        mrt::Ref<mrt::String> RebuiltOr(const mrt::Ref<TextSource>& source, const mrt::Ref<mrt::String>& text)
        {
            // A making may build nothing; the stored text then stands in, so a label is not lost.
            mrt::Ref<mrt::String> made = source ? source->Build() : nullptr;
            return made ? made : text;
        }
    }

    // The position of a name is the case number in SetCompanyFlag: "d33_open" stands at 6 and case
    // 6 sets D33Open. A new name therefore belongs at the end, with the array length, the loop
    // bound and the switch changed together.
    const char16_t* const Notification::kFlagNames[12] = {
        u"clear_entry", u"company_flag_1", u"company_flag_2", u"hint_flag",      u"company_flag_4", u"company_flag_5",
        u"d33_open",    u"company_flag_7", u"company_flag_8", u"company_flag_9", u"d44_open",       u"follow_up_news"};

    const mrt::Ref<TallowinCommonCore::Logger>& Notification::Log()
    {
        // Created at the first call and never deleted, so no destructor releases the logger while
        // the program shuts down.
        static const auto* s_Log = new mrt::Ref<TallowinCommonCore::Logger>(TallowinCommonCore::Logger::For<Notification>());
        return *s_Log;
    }

    void Notification::NotificationEffectData::Bind(mrt::ClassBuilder<NotificationEffectData>& c)
    {
        c.Field("name", &NotificationEffectData::name);
        c.Field("enabled", &NotificationEffectData::enabled);
        c.Field("amount", &NotificationEffectData::amount);
        c.Field("label", &NotificationEffectData::label);
        c.Field("labelSource", &NotificationEffectData::labelSource);
        c.Field("achievementId", &NotificationEffectData::achievementId);
    }

    void Notification::NotificationEffect::Bind(mrt::ClassBuilder<NotificationEffect>& c)
    {
        c.Field("kind", &NotificationEffect::kind);
        c.Field("data", &NotificationEffect::data);
    }

    // The empty effects list matters: ApplyEffects throws on a null list, while a notification
    // without effects must pass through it unharmed.
    void Notification::InitDefaults()
    {
        effects = mrt::New<mrt::List<mrt::Ref<NotificationEffect>>>();
        isFirstPage = true;
        type = NotificationType::General;
        caption = mrt::Str("");
    }

    Notification::Notification() { InitDefaults(); }

    Notification::Notification(const LocalText& h) : Notification(h, LocalText(mrt::Str(""))) {}

    // The button gets the key of the default label, not a localized text.
    Notification::Notification(const LocalText& h, const LocalText& t) : Notification(h, t, LocalText(mrt::Str(kDefaultButtonKey)), 0) {}

    // The defaults come first because the setters build on them. When none of the three texts has
    // a making, sources stays null and RebuildTexts has nothing to do.
    Notification::Notification(const LocalText& h, const LocalText& t, const LocalText& button, double d)
    {
        InitDefaults();
        SetHeader(h);
        SetText(t);
        SetButtons({button});
        delay = d;
    }

    void NotificationTexts::Bind(mrt::ClassBuilder<NotificationTexts>& c)
    {
        c.Field("header", &NotificationTexts::header);
        c.Field("text", &NotificationTexts::text);
        c.Field("buttons", &NotificationTexts::buttons);
        c.Field("choices", &NotificationTexts::choices);
    }

    namespace
    {
        NotificationTexts& TextSourcesOf(Notification& n)
        {
            // Made on first need, so plain notifications carry no empty sources object.
            if (!n.sources)
                n.sources = mrt::New<NotificationTexts>();
            return *n.sources;
        }

        // The shown list and, when any entry has a making, the list of makings.
        void SetShownList(std::initializer_list<LocalText> values, mrt::Ref<Notification::Texts>& shown, mrt::Ref<NotificationTexts::Sources>& sources)
        {
            shown = mrt::New<Notification::Texts>();
            // Takes an entry for every value, null where there is no making, so that both lists
            // share their indices. A plain label followed by one with a making gives {null,
            // making}; two plain labels give no list at all.
            auto made = mrt::New<NotificationTexts::Sources>();
            bool any = false;
            for (const LocalText& v : values)
            {
                shown->Add(v.Shown());
                made->Add(v.Source());
                any = any || v.Source();
            }
            sources = any ? made : nullptr;
        }

        void RebuildShown(const mrt::Ref<TextSource>& source, mrt::Ref<mrt::String>& shown)
        {
            // A missing making, or one that builds null, leaves the shown text untouched.
            if (source)
                if (mrt::Ref<mrt::String> text = source->Build())
                    shown = std::move(text);
        }

        // A list made again only while it still matches its makings entry for entry.
        void RebuildShownList(const mrt::Ref<NotificationTexts::Sources>& sources, mrt::Ref<Notification::Texts>& shown)
        {
            // Makings and texts are paired by index. If the counts differ, the pairing no longer
            // holds and could put one button's words on another, so the shown list stays as it is.
            if (!sources || !shown || sources->Count() != shown->Count())
                return;
            // A new list replaces the old one instead of being changed in place; whoever else
            // holds the old list keeps the old words.
            auto rebuilt = mrt::New<Notification::Texts>();
            for (int32_t i = 0; i < shown->Count(); ++i)
            {
                mrt::Ref<mrt::String> text = (*shown)[i];
                RebuildShown((*sources)[i], text);
                rebuilt->Add(text);
            }
            shown = rebuilt;
        }
    }

    void Notification::SetHeader(const LocalText& value)
    {
        header = value.Shown();
        // The second half of the condition clears a stale making. Without it, a plain header set
        // over a localized one would be overwritten by the old header at the next RebuildTexts.
        if (value.Source() || sources)
            TextSourcesOf(*this).header = value.Source();
    }

    void Notification::SetText(const LocalText& value)
    {
        text = value.Shown();
        if (value.Source() || sources)
            TextSourcesOf(*this).text = value.Source();
    }

    void Notification::SetButtons(std::initializer_list<LocalText> values)
    {
        mrt::Ref<NotificationTexts::Sources> made;
        SetShownList(values, buttonText, made);
        // A null list of makings is stored too when sources exists, for the same reason as in
        // SetHeader: old makings must not outlive the labels they built.
        if (made || sources)
            TextSourcesOf(*this).buttons = made;
    }

    void Notification::SetChoices(std::initializer_list<LocalText> values)
    {
        mrt::Ref<NotificationTexts::Sources> made;
        SetShownList(values, choices, made);
        if (made || sources)
            TextSourcesOf(*this).choices = made;
    }

    // Covers this notification's own texts and does not follow next. The labels of cash effects
    // are not touched here; ApplyEffects builds them when the cash is booked.
    void Notification::RebuildTexts()
    {
        if (!sources)
            return;
        RebuildShown(sources->header, header);
        RebuildShown(sources->text, text);
        RebuildShownList(sources->buttons, buttonText);
        RebuildShownList(sources->choices, choices);
    }

    mrt::Ref<mrt::String> Notification::Shown(const mrt::Ref<mrt::String>& text)
    {
        // A text may be a localization key or finished wording. What the localization does not
        // contain is taken as finished and returned unchanged, as are null and empty texts.
        if (mrt::String::IsNullOrEmpty(text) || !TallowinCommonCore::Localization::Contains(text))
            return text;
        return StaticHelpers::LocaGet(text);
    }

    mrt::Ref<mrt::String> Notification::ShownHeader() const { return Shown(header); }

    mrt::Ref<mrt::String> Notification::ShownText() const { return Shown(text); }

    // Bound as the parameterless constructor in Bind; the object it returns already has the values
    // of InitDefaults.
    mrt::Ref<Notification> Notification::CreateForReader() { return mrt::New<Notification>(); }

    void Notification::AddEffect(const char16_t* kind, mrt::Ref<NotificationEffectData> data)
    {
        // The list can be null when the field was set from outside the constructors, so it is made
        // again before the first entry.
        if (!effects)
            effects = mrt::New<mrt::List<mrt::Ref<NotificationEffect>>>();
        auto e = mrt::New<NotificationEffect>();
        e->kind = mrt::Str(kind);
        e->data = std::move(data);
        effects->Add(e);
    }

    void Notification::AddCashEffect(const LocalText& label, double amount)
    {
        auto d = mrt::New<NotificationEffectData>();
        d->amount = amount;
        d->label = label.Shown();
        // Keeps the making beside the shown label, so that ApplyEffects can word the cash entry in
        // the language then in use.
        d->labelSource = label.Source();
        AddEffect(kCashKind, d);
    }

    void Notification::AddProjectBonusEffect(double amount)
    {
        auto d = mrt::New<NotificationEffectData>();
        d->amount = amount;
        AddEffect(kProjectBonusKind, d);
    }

    // The amount is stored as given and rounded to a whole number only when ApplyEffects runs.
    void Notification::AddAudienceEffect(double amount)
    {
        auto d = mrt::New<NotificationEffectData>();
        d->amount = amount;
        AddEffect(kAudienceKind, d);
    }

    // The name is not checked here. One that is missing from kFlagNames shows up when the effect
    // is applied, as a logged error.
    void Notification::AddFlagEffect(const mrt::Ref<mrt::String>& name, bool enabled)
    {
        auto d = mrt::New<NotificationEffectData>();
        d->name = name;
        d->enabled = enabled;
        AddEffect(kFlagKind, d);
    }

    void Notification::AddAchievementEffect(const mrt::Ref<mrt::String>& achievementId)
    {
        auto d = mrt::New<NotificationEffectData>();
        d->achievementId = achievementId;
        AddEffect(kAchievementKind, d);
    }

    // With fewer than two pieces, a null text included, the result holds this very object, so
    // changes to that page change the original. With more, the pages are copies and the original
    // keeps its whole text.
    mrt::Ref<Notification::Pages> Notification::Expand()
    {
        const std::vector<std::u16string> pieces = text ? LocalText::SplitPages(text->View()) : std::vector<std::u16string>();
        auto result = mrt::New<Pages>();
        if (pieces.size() < 2)
        {
            result->Add(mrt::Ref<Notification>(this));
            return result;
        }
        jsonser::JsonSerializer serializer;
        mrt::Ref<Notification> previous;
        for (size_t i = 0; i < pieces.size(); ++i)
        {
            mrt::Ref<Notification> page = mrt::Cast<Notification>(serializer.Copy(mrt::Ref<Notification>(this)));
            page->text = mrt::String::New(pieces[i]);
            const int32_t at = static_cast<int32_t>(i);
            if (page->sources && page->sources->text)
            {
                // The page's making wraps that of the whole text together with the page number. A
                // later RebuildTexts then yields this page's piece, not the full text on every
                // page.
                auto piece = TextSource::Make(TextSource::kPage, nullptr, static_cast<double>(i));
                piece->parts = NotificationTexts::Sources::From({page->sources->text});
                page->sources->text = piece;
            }
            // Page i takes button i. With two pages and one button, the first page takes it and
            // the second keeps the copied list, which holds the same button.
            if (buttonText && buttonText->Count() > at)
            {
                page->buttonText = Texts::From({(*buttonText)[at]});
                if (page->sources)
                {
                    const mrt::Ref<NotificationTexts::Sources> made = page->sources->buttons;
                    // The makings are used only while they match the shown buttons one for one;
                    // otherwise the page drops them and its button keeps its present words.
                    page->sources->buttons = made && made->Count() == buttonText->Count() ? NotificationTexts::Sources::From({(*made)[at]}) : nullptr;
                }
            }
            // The event and the choices belong to the last page, so the player answers after
            // reading everything. Of three pages, the first two lose them.
            if (i + 1 < pieces.size())
            {
                page->eventId = nullptr;
                page->choices = nullptr;
                if (page->sources)
                    page->sources->choices = nullptr;
            }
            page->EnsureButton();
            // Links the page before to this one. The new page's own next is nulled below and
            // filled in the following round, so the last page ends the chain.
            if (previous)
                previous->next = page;
            page->isFirstPage = i == 0;
            page->rightToLeft = rightToLeft;
            page->next = nullptr;
            result->Add(page);
            previous = page;
        }
        return result;
    }

    Notification* Notification::EnsureButton()
    {
        if (!buttonText || buttonText->Count() == 0)
        {
            buttonText = Texts::From({mrt::Str(kDefaultButtonKey)});
            // The default button has no making, and old ones would no longer belong to the list.
            if (sources)
                sources->buttons = nullptr;
        }
        return this;
    }

    mrt::Ref<mrt::String> Notification::GetFirstButtonText() const
    {
        if (!buttonText || buttonText->Count() == 0)
            return nullptr;
        return (*buttonText)[0];
    }

    // Returns 0 both for no choices and for a single one; callers that need the difference must
    // ask HasChoices. Three choices give 2.
    int32_t Notification::GetLastChoiceIndex() const
    {
        if (!choices || choices->Count() == 0)
            return 0;
        return choices->Count() - 1;
    }

    // The first rule that fits decides: a category set by hand, then the presence of choices, then
    // the type. A News notification with choices is thus 7, not 2, and a stored 0 means that none
    // was set.
    int32_t Notification::GetCategory() const
    {
        if (category != 0)
            return category;
        if (HasChoices())
            return 7;
        switch (type)
        {
        case NotificationType::News: return 2;
        case NotificationType::PlatformNews: return 1;
        case NotificationType::GameResult: return 6;
        case NotificationType::Unlocked: return 3;
        default: return 8;
        }
    }

    int32_t Notification::GetStyleIndex(int32_t t)
    {
        // Indexed by the type's number, so the bounds check must keep it within 0 to 22; a type
        // added after kLast needs an entry here as well. Types out of range share style 0 with
        // many in the table.
        static constexpr int32_t kStyles[23] = {0, 1, 0, 1, 0, 0, 0, 0, 6, 2, 0, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 1, 1};
        return t >= NotificationType::OwnButtons && t <= NotificationType::kLast ? kStyles[t] : 0;
    }

    // Effects take hold one by one without rollback: if a later one throws, the earlier ones stay.
    // Nothing here records that the effects ran, so a second call books cash and audience again.
    void Notification::ApplyEffects(const mrt::Ref<Company>& company)
    {
        if (!company)
            mrt::ThrowNullReference();
        if (!effects)
            mrt::ThrowNullReference();
        // The order gives the case numbers of the switch below and must change together with it.
        const char16_t* const kinds[5] = {kCashKind, kAudienceKind, kFlagKind, kProjectBonusKind, kAchievementKind};
        auto kindOf = [&](const mrt::Ref<NotificationEffect>& e) -> int {
            if (!e)
                mrt::ThrowNullReference();
            for (int k = 0; k < 5; ++k)
                if (Is(e->kind, kinds[k]))
                    return k;
            return -1;
        };
        // A damaged or older save may carry a kind nobody knows; in strict
        // mode that refuses the whole answer before anything has changed.
        const mrt::Ref<IRootServices> root = IRootServices::Running();
        const mrt::Ref<TallowinCommonCore::Logger> logger = root->GetLogger();
        // Strict mode follows the logger's debug setting; without a logger it is off.
        const bool strict = logger && logger->DebugEnabled;
        if (strict)
            for (const mrt::Ref<NotificationEffect>& e : *effects)
                if (kindOf(e) < 0)
                    mrt::Throw<mrt::InvalidOperationException>(std::string(kUnknownKindError) + (e->kind ? e->kind->ToUtf8() : std::string("null")));
        for (const mrt::Ref<NotificationEffect>& e : *effects)
        {
            const int k = kindOf(e);
            // Outside strict mode an unknown kind is passed over silently and the remaining
            // effects still apply.
            if (k < 0)
                continue;
            if (!e->data)
                mrt::ThrowNullReference();
            const mrt::Ref<NotificationEffectData>& d = e->data;
            switch (k)
            {
            // The cash log's label in the language of the moment, with its making.
            case 0: company->AdjustCash(d->amount, LocalText(RebuiltOr(d->labelSource, d->label), d->labelSource)); break;
            case 1:
            {
                // Under the default rounding mode, halves go to the even neighbour: 2.5 becomes 2
                // and 3.5 becomes 4.
                const double n = std::nearbyint(d->amount);
                // The bound is two to the power of 63, beyond which the cast below would be
                // undefined. The negated comparison also catches NaN, which fails every
                // comparison.
                if (!(std::fabs(n) < 9223372036854775808.0))
                    mrt::Throw<mrt::OverflowException>("Value was either too large or too small for an Int64.");
                company->AddAudienceChange(static_cast<double>(static_cast<int64_t>(n)));
                break;
            }
            case 2: SetCompanyFlag(company->progress, d->name, d->enabled); break;
            case 3: company->AddProjectBonus(d->amount); break;
            case 4:
                // An unknown achievement is logged and does not stop the effects after it.
                if (!root->GetAchievements()->Report(d->achievementId))
                    Log()->ErrorCategory4096(mrt::Str(std::string(kUnknownAchievementError) +
                                                      (d->achievementId ? d->achievementId->ToUtf8() : std::string()) + kUnknownAchievementSuffix));
                break;
            }
        }
    }

    void Notification::SetCompanyFlag(const mrt::Ref<CompanyProgress>& record, const mrt::Ref<mrt::String>& name, bool enabled)
    {
        if (!record)
            mrt::ThrowNullReference();
        int index = -1;
        // Stops at the first match. A null or unknown name leaves the index at -1 and ends in the
        // default case, which logs it and changes nothing.
        for (int i = 0; i < 12 && index < 0; ++i)
            if (Is(name, kFlagNames[i]))
                index = i;
        CompanyProgress& p = *record;
        switch (index)
        {
        // Resets the entry whatever enabled says.
        case 0: p.clearableEntry = 0; break;
        case 1: p.companyFlag1 = enabled; break;
        case 2: p.companyFlag2 = enabled; break;
        case 3:
            p.hintFlag = enabled;
            // The hint appears whenever the flag is switched on, even if it was on before, and
            // never when it is switched off.
            if (enabled)
                IRootServices::Running()->GetTutorial()->ShowHint(mrt::Str(kHintOfFlag3), 0);
            break;
        case 4: p.companyFlag4 = enabled; break;
        case 5: p.companyFlag5 = enabled; break;
        case 6: p.D33Open = enabled; break;
        case 7: p.companyFlag7 = enabled; break;
        case 8: p.companyFlag8 = enabled; break;
        case 9: p.companyFlag9 = enabled; break;
        case 10: p.D44Open = enabled; break;
        case 11:
            // Schedules the news once per company record and ignores enabled. The mark is set
            // after the call, so a call that throws leaves it unset and the news can still be
            // scheduled later.
            if (!p.followUpNewsScheduled)
            {
                IRootServices::Running()->GetFollowUpNews()->ScheduleFollowUpNews();
                p.followUpNewsScheduled = true;
            }
            break;
        default: Log()->Error(mrt::Str(std::string(kUnknownFlagError) + (name ? name->ToUtf8() : std::string()))); break;
        }
    }

    mrt::Ref<mrt::String> Notification::ToString() const
    {
        auto s = [](const mrt::Ref<mrt::String>& v) { return v ? v->ToUtf8() : std::string(); };
        std::string body;
        // At most the first 20 UTF-16 units of the text are shown, to keep log lines short.
        if (text && text->Length() > 0)
            body = mrt::String::New(text->View().substr(0, 20))->ToUtf8();
        return mrt::Str("[Notification tag=" + s(tag) + " header=" + s(header) + " text=" + body + " highlight=" + (highlight ? "True" : "False") +
                        "]");
    }

    // The page link next is not among the bound fields; Expand sets it by hand on its copies.
    void Notification::Bind(mrt::ClassBuilder<Notification>& c)
    {
        c.Field("tag", &Notification::tag);
        c.Field("header", &Notification::header);
        c.Field("text", &Notification::text);
        c.Field("buttonText", &Notification::buttonText);
        c.Field("delay", &Notification::delay);
        c.Field("sound", &Notification::sound);
        c.Field("soundVolume", &Notification::soundVolume);
        c.Field("eventId", &Notification::eventId);
        c.Field("effects", &Notification::effects);
        c.Field("choices", &Notification::choices);
        c.Field("icon", &Notification::icon);
        c.Field("attachment", &Notification::attachment);
        c.Field("highlight", &Notification::highlight);
        c.Field("isFirstPage", &Notification::isFirstPage);
        c.Field("type", &Notification::type);
        c.Field("developmentOnly", &Notification::developmentOnly);
        c.Field("extraFlag", &Notification::extraFlag);
        c.Field("rightToLeft", &Notification::rightToLeft);
        c.Field("showMarker", &Notification::showMarker);
        c.Field("caption", &Notification::caption);
        c.Field("category", &Notification::category);
        c.Field("sideNotification", &Notification::sideNotification);
        c.Field("sources", &Notification::sources);
        c.Method(".ctor", &Notification::CreateForReader).Attr<mrt::ObsoleteAttribute>(kObsoleteConstructor);
        c.Method("GetStyleIndex", &Notification::GetStyleIndex, {"type"});
        c.Method("ApplyEffects", &Notification::ApplyEffects, {"company"});
    }

    void RegisterNotificationClasses(mrt::Assembly& a)
    {
        a.Register<NotificationAttachment>("Game", "NotificationAttachment");
        a.Register<NotificationTexts>("Game", "NotificationTexts");
        a.Register<Notification>("Game", "Notification");
        a.Register<Notification::NotificationEffectData>("Game", "Notification/NotificationEffectData");
        a.Register<Notification::NotificationEffect>("Game", "Notification/NotificationEffect");
    }
}
