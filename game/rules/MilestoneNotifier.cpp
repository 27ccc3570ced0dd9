/*
 * Looks at a company's game for occasions worth a notification: sales thresholds passed, a
 * sponsor's reaction and a top hit. Check selects one by number; each check composes its text,
 * adds the notification to the company's scheduled list and returns a value, or nothing when the
 * occasion does not arise. Flags on the company and on the game's details keep milestones and
 * top-hit notices from repeating. Text choices draw from the company's random numbers, so their
 * order matters.
 */
#include "game/model/company/EventRecords.h"
#include "game/rules/MilestoneNotifier.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Platform/Injection/Container.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/company/MilestoneConditions.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/messages/Notification.h"
#include "game/model/names/NameLists.h"

namespace Game
{
    namespace
    {
        using Texts = std::vector<LocalText>;

        // Builds keys such as "milestone_closing_2" from a prefix and 2. The digits are plain
        // ASCII, so they can be widened one by one.
        std::u16string Numbered(const char16_t* prefix, int32_t n)
        {
            std::u16string key = std::u16string(prefix) + u"_";
            for (char ch : std::to_string(n))
                key.push_back(static_cast<char16_t>(ch));
            return key;
        }
        LocalText LocN(const char16_t* prefix, int32_t n) { return LocalText::Lookup(mrt::Str(Numbered(prefix, n))); }
        LocalText LocText(const char16_t* key) { return LocalText::Lookup(mrt::Str(key)); }
        LocalText LocNote(const char16_t* key) { return LocalText::Lookup(mrt::Str(key), mrt::Str(StaticHelpers::kDefaultNote)); }
        LocalText Cat(const LocalText& a, const LocalText& b) { return a + b; }

        // Takes one draw: 0.6 with four items gives floor(2.4) = 2, the third. The minimum guards
        // the upper end, but an empty list would give index -1, so callers must pass at least one
        // item.
        template <class T> T Pick(const mrt::Ref<Company>& company, const std::vector<T>& items)
        {
            const int32_t count = static_cast<int32_t>(items.size());
            const double r = company->NextRandom();
            return items[static_cast<size_t>(std::min(count - 1, StaticHelpers::FloorToInt(r * count)))];
        }
        // Text numbers start at 1, so count must equal the number of the last existing text. All
        // lines are looked up, but only one random number is spent.
        LocalText PickLine(const mrt::Ref<Company>& company, const char16_t* prefix, int32_t count)
        {
            Texts lines;
            for (int32_t i = 1; i <= count; ++i)
                lines.push_back(LocN(prefix, i));
            return Pick(company, lines);
        }

        void Schedule(const mrt::Ref<Company>& company, const mrt::Ref<Notification>& n)
        {
            // The list is made on demand, so the checks need not care whether the company has one
            // yet.
            if (!company->scheduledNotifications)
                company->scheduledNotifications = mrt::New<Company::Notifications>();
            company->scheduledNotifications->Add(n);
        }

        constexpr const char16_t* kLineBreak = u"\n";
        constexpr const char16_t* kGap = u" ";
        constexpr const char16_t* kReplySeparator = u"\n\n";
        constexpr const char16_t* kSignaturePattern = u"\n\n{0} {1}";
        constexpr const char16_t* kHitJoin = u" ";

        // The development items with remarks of their own.
        constexpr const char16_t* kRemarkItemIds[9] = {u"graphics", u"sound", u"story",   u"dialogues", u"level_design",
                                                       u"ai",       u"world", u"physics", u"interface"};
    }

    // Thresholds and bonuses are paired by index, 50000 with 0.2 for instance, and must stay in
    // ascending order because CheckMilestones searches from the top down.
    const std::array<double, 3> MilestoneNotifier::kSmallThresholds = {10000, 50000, 100000};
    const std::array<double, 3> MilestoneNotifier::kSmallBonus = {0.1, 0.2, 0.3};
    // The same pairing for the large steps: 1000000 goes with 0.5.
    const std::array<double, 6> MilestoneNotifier::kLargeThresholds = {500000, 1000000, 5000000, 10000000, 50000000, 100000000};
    const std::array<double, 6> MilestoneNotifier::kLargeBonus = {0.4, 0.5, 0.6, 0.7, 0.8, 0.9};

    void FanNameEntry::Bind(mrt::ClassBuilder<FanNameEntry>& c)
    {
        c.Field("FirstPart", &FanNameEntry::FirstPart);
        c.Field("SecondPart", &FanNameEntry::SecondPart);
        c.Field("GroupText", &FanNameEntry::GroupText);
    }

    // Items starts with a default object, so it is not null even before injection replaces it.
    MilestoneNotifier::MilestoneNotifier() : Items(mrt::New<NoItemFit>()), Log(TallowinCommonCore::Logger::For<MilestoneNotifier>()) {}

    // The company's flags and the game's flags are both keyed through here, so reading and setting
    // agree on the key.
    mrt::Ref<mrt::String> MilestoneNotifier::MilestoneKey(double threshold)
    {
        return MilestoneMark::KeyFor(threshold);
    }

    // An unknown number gives an empty result. The sponsor's reaction is the one check whose
    // result is never empty, though it can be 0.
    mrt::Nullable<double> MilestoneNotifier::Check(int32_t which, Company* company, GameProject* project)
    {
        mrt::Ref<Company> c(company);
        mrt::Ref<GameProject> g(project);
        switch (which)
        {
        case kMilestones: return CheckMilestones(c, g);
        case kSponsorReaction: return RollSponsorReaction(c, g);
        case kTopHit: return CheckTopHitEvent(c, g);
        case kPerfectScore: return CheckPerfectScoreEvent(c, g);
        default: return {};
        }
    }

    // Small thresholds are remembered on the company and so are celebrated once in its life; large
    // ones are remembered on the game and can come again with the next one. At most one
    // notification goes out per call.
    mrt::Nullable<double> MilestoneNotifier::CheckMilestones(const mrt::Ref<Company>& company, const mrt::Ref<GameProject>& game)
    {
        const mrt::Ref<GameProjectDetails>& rec = game->details;
        // Games with a term value and flops take no part in milestones.
        if (rec->ProjectTermValue.HasValue() || rec->FlopRelease)
            return {};
        const double units = game->salesScore;
        const mrt::Ref<CompanyProgress>& progress = company->progress;

        if (!progress->SkipSmallMilestones)
        {
            // Going from the top down rewards only the highest new step. With 60000 units, 100000
            // is not passed, 50000 is, and the result is 0.2.
            for (int32_t i = static_cast<int32_t>(kSmallThresholds.size()) - 1; i >= 0; --i)
            {
                const double t = kSmallThresholds[static_cast<size_t>(i)];
                // The comparison is strict, so exactly 10000 units do not yet pass the first step.
                if (!(t < units) || progress->milestoneFlags->Get(MilestoneKey(t)))
                    continue;
                // The lower steps are marked as well; otherwise the next call would celebrate
                // 10000 after 50000.
                for (int32_t k = 0; k <= i; ++k)
                    progress->milestoneFlags->Set(MilestoneKey(kSmallThresholds[static_cast<size_t>(k)]), true);
                auto n = mrt::New<Notification>(
                    LocNote(u"milestone_header"),
                    LocalText::Format(LocText(u"milestone_small_text"), {game->name, LocalText::ShortNumber(t), company->name}),
                    LocText(Notification::kDefaultButtonKey));
                n->type = NotificationType::General;
                n->showMarker = true;
                n->tag = mrt::Str(kMilestoneTag);
                n->category = 4;
                Schedule(company, n);
                // Leaving here puts off a large threshold passed at the same time. A first call
                // with 600000 units returns 0.3, and a later one finds the 500000 step.
                return kSmallBonus[static_cast<size_t>(i)];
            }
        }

        int32_t index = -1;
        // Finds the highest large threshold passed: 2000000 units give index 1, the 1000000 step.
        for (int32_t i = static_cast<int32_t>(kLargeThresholds.size()) - 1; i >= 0 && index < 0; --i)
            if (kLargeThresholds[static_cast<size_t>(i)] < units)
                index = i;
        if (index < 0)
            return {};
        const double t = kLargeThresholds[static_cast<size_t>(index)];
        mrt::Ref<mrt::String> key = MilestoneKey(t);
        // Only the highest step is tested and marked. Steps jumped over stay unmarked, but the
        // search does not come down to them unless salesScore falls.
        if (rec->milestoneFlags->Get(key))
            return {};

        LocalText text = LocalText::Format(Cat(LocText(u"milestone_large_text"), LocalText(mrt::Str(kLineBreak))),
                                                               {game->name, company->name, LocalText::ShortNumber(t)});
        // Comparing doubles exactly works here because t is copied straight from the table.
        const char16_t* remarkKey = t == 1000000 ? u"milestone_remark_1m" : t == 500000 ? u"milestone_remark_500k" : t == 10000000 ? u"milestone_remark_10m" : nullptr;
        // The draw is made only for a threshold that has a remark, so the other steps use one
        // random number fewer.
        if (remarkKey && company->NextRandom() > 0.5)
            text = Cat(text, LocalText::Format(LocText(u"milestone_remark_line"), {LocText(remarkKey)}));
        LocalText closing;
        // The 50000000 step has a fixed closing and takes no draw; the 10000000 step chooses among
        // three lines of its own, the others among four shared ones.
        if (t == 50000000)
            closing = LocalText::Format(LocText(u"milestone_founder_line"), {company->FounderNameText()});
        else if (t == 10000000)
            closing = PickLine(company, u"milestone_10m_closing", 3);
        else
            closing = Pick(company, Texts{LocN(u"milestone_closing", 1), LocN(u"milestone_closing", 2), LocN(u"milestone_closing", 3),
                                          LocalText::Format(LocText(u"milestone_company_closing"), {company->name})});
        text = Cat(text, closing);
        auto n = mrt::New<Notification>(LocNote(u"milestone_large_header"), text, LocText(Notification::kDefaultButtonKey));
        n->type = NotificationType::News;
        n->showMarker = true;
        n->tag = mrt::Str(kMilestoneTag);
        n->category = 4;
        Schedule(company, n);
        rec->milestoneFlags->Set(key, true);
        // The bonus shrinks with the game's milestoneCount: the 1000000 step with a count of 1
        // gives 0.5 / 2 = 0.25. Adding 1 keeps the divisor from being zero.
        return kLargeBonus[static_cast<size_t>(index)] / (rec->milestoneCount + 1);
    }

    // Nothing is drawn here: the score and the stakes alone decide the value, and high stakes
    // widen the swing in both directions.
    double MilestoneNotifier::RollSponsorReaction(const mrt::Ref<Company>& company, const mrt::Ref<GameProject>& game)
    {
        const mrt::Ref<GameProjectDetails>& rec = game->details;
        const bool hs = rec->SponsorHighStakes;
        const LocalText founder = company->FounderNameText();
        LocalText text = Cat(LocalText::Format(LocText(u"sponsor_intro"), {founder, company->name}),
                                         LocalText::Format(LocText(hs ? u"sponsor_line_high_stakes" : u"sponsor_line"), {game->name}));
        double value;
        LocalText reaction;
        const double score = game->score;
        auto withNote = [](const char16_t* key) { return LocalText::Lookup(mrt::Str(key), mrt::Str(u"sponsor reaction")); };
        // Both limits are strict, so a score of exactly 8 counts as fair and exactly 6 as poor. A
        // score of 7 gives 0.4 normally but -0.2 with high stakes.
        if (score > 8)
        {
            value = hs ? 0.5 : 0.2;
            reaction = withNote(hs ? u"sponsor_reaction_great_high" : u"sponsor_reaction_great");
        }
        else if (score > 6)
        {
            value = hs ? -0.2 : 0.4;
            reaction = withNote(hs ? u"sponsor_reaction_fair_high" : u"sponsor_reaction_fair");
        }
        else
        {
            value = hs ? -0.5 : 0;
            reaction = hs ? withNote(u"sponsor_reaction_poor_high") : LocalText(mrt::Str(""));
        }
        text = Cat(Cat(text, LocalText(mrt::Str(kReplySeparator))), LocalText::Format(LocText(u"sponsor_founder_reply"), {founder, reaction}));
        text = Cat(Cat(text, LocalText(mrt::Str(kLineBreak))), LocText(value > 0 ? u"sponsor_closing_positive" : u"sponsor_closing_other"));
        // The value is 0 only for a poor score without high stakes; the text composed above is
        // then dropped and the sponsor stays silent.
        if (value != 0)
        {
            // The sponsor's name serves as the header, with an empty text in its place when there
            // is none.
            auto n = mrt::New<Notification>(rec->SponsorName ? rec->SponsorName : mrt::Str(""), text);
            n->type = NotificationType::General;
            n->showMarker = true;
            n->tag = mrt::Str(kEventTag);
            Schedule(company, n);
        }
        return value;
    }

    // The company's reviewCounter picks the text for 1, 2 and 3. Any other count leaves the text
    // unset, and a score of 9 or more can then still bring a fan letter.
    mrt::Nullable<double> MilestoneNotifier::CheckTopHitEvent(const mrt::Ref<Company>& company, const mrt::Ref<GameProject>& game)
    {
        const mrt::Ref<GameProjectDetails>& rec = game->details;
        // The flag is set only when a notification goes out, so a call that finds nothing leaves
        // the game open for another try.
        if (rec->TopHitEventShown)
            return {};
        LocalText text;
        double value = 0;
        switch (company->reviewCounter)
        {
        case 3:
            text = LocalText::Format(LocText(u"top_hit_third_1"), {game->name, company->name});
            text = Cat(Cat(text, LocalText(mrt::Str(kLineBreak))), LocalText::Format(LocText(u"top_hit_third_2"), {game->name, company->name}));
            text = Cat(Cat(text, LocalText(mrt::Str(kLineBreak))), LocalText::Format(LocText(u"top_hit_third_3"), {game->name, company->name}));
            value = 0.5;
            break;
        case 2:
        {
            mrt::Ref<GameReview> best;
            if (game->reviews)
                for (const mrt::Ref<GameReview>& r : *game->reviews)
                    if (r && (!best || r->score > best->score))
                        best = r;
            if (!best)
            {
                if (Log)
                    Log->Error(mrt::Str(kNoReviewsError));
                // This is a real value, unlike the empty result for no event. No notification is
                // sent and the game is not marked.
                return -1.0;
            }
            // The cast cuts off the fraction, so a score of 9.7 is quoted as 9.
            text = LocalText::Format(LocText(u"top_hit_quote"), {company->name, best->source, static_cast<int32_t>(best->score), best->text});
            text = Cat(Cat(text, LocalText(mrt::Str(kLineBreak))), LocalText::Format(LocText(u"top_hit_quote_closing"), {company->name}));
            value = 0.3;
            break;
        }
        case 1:
            text = Cat(Cat(LocalText::Format(LocText(u"top_hit_first"), {game->name}), LocalText(mrt::Str(kHitJoin))),
                       LocalText::Format(LocText(u"top_hit_first_company"), {company->name}));
            value = 0.2;
            break;
        default: break;
        }
        if (!text.Shown() && game->score >= 9)
        {
            text = BuildFanLetter(company, game);
            // Drawn only after a letter exists, following the letter's own draws. A draw of 0.5
            // gives 0.2.
            if (text.Shown())
                value = 0.4 * company->NextRandom();
        }
        if (!text.Shown())
            return {};
        rec->TopHitEventShown = true;
        auto n = mrt::New<Notification>(LocNote(u"top_hit_header"), text, LocText(Notification::kDefaultButtonKey));
        n->type = NotificationType::General;
        n->showMarker = true;
        n->tag = mrt::Str(kEventTag);
        n->category = 4;
        Schedule(company, n);
        return value;
    }

    // Composes a letter about one well-made item of the game, or returns a null text when no item
    // qualifies or a service is absent, which the caller takes as no event.
    LocalText MilestoneNotifier::BuildFanLetter(const mrt::Ref<Company>& company, const mrt::Ref<GameProject>& game)
    {
        std::vector<mrt::Ref<ResearchItem>> candidates;
        if (game->features && Items && Rules)
            for (const mrt::Ref<ResearchItem>& item : *game->features)
            {
                // Items without a duration of their own cannot be measured below and are left out.
                if (!item || !item->DurationOverride.HasValue())
                    continue;
                // The duration is freed of both project factors and set against three times
                // PhaseUnits. With factors of 1 and PhaseUnits at 10, a duration of 12 gives 12 /
                // 30 = 0.4, just enough.
                const double effort = item->DurationOverride.Value() / Rules->GetFactorForText(game->categoryText) /
                                      Rules->GetProjectFactor(game.Get()) / (3.0 * PhaseUnits);
                // Both conditions must hold: the item suits the project, and enough work went into
                // it.
                if (Items->GetProjectItemFit(item.Get(), game.Get()) >= 0.9 && effort >= 0.4)
                    candidates.push_back(item);
            }
        if (candidates.empty())
            return nullptr;
        // The draws run in a fixed order: item, opening, remark, closing, fan. Swapping these
        // statements would change the letter a given random sequence produces.
        mrt::Ref<ResearchItem> item = Pick(company, candidates);
        const LocalText opening = PickLine(company, u"fan_letter_opening", 7);
        const LocalText remark = GetItemRemark(company, item);
        const LocalText closing = PickLine(company, u"fan_letter_closing", 8);
        mrt::Ref<mrt::List<mrt::Ref<FanNameEntry>>> fans = GetFanNames(company);
        mrt::Ref<FanNameEntry> fan = Pick(company, std::vector<mrt::Ref<FanNameEntry>>(fans->begin(), fans->end()));
        // The parts are joined before formatting, so each of them may use {0} for the company and
        // {1} for the game. The signature is formatted apart because its {0} and {1} are the fan's
        // names.
        const LocalText body = Cat(Cat(Cat(Cat(opening, LocalText(mrt::Str(kGap))), remark), LocalText(mrt::Str(kGap))), closing);
        return Cat(LocalText::Format(body, {company->name, game->name}),
                   LocalText::Format(LocalText(mrt::Str(kSignaturePattern)), {fan->SecondPart, fan->FirstPart}));
    }

    // Only the nine listed ids have remarks: "sound" chooses among fan_remark_sound_1 to
    // fan_remark_sound_3. Other items, or one without an id, get an empty remark and spend no
    // draw.
    LocalText MilestoneNotifier::GetItemRemark(const mrt::Ref<Company>& company, const mrt::Ref<ResearchItem>& item)
    {
        for (int32_t i = 0; i < 9; ++i)
            if (item && item->Id && mrt::String::Equals(item->Id, mrt::Str(kRemarkItemIds[i])))
            {
                const std::u16string prefix = u"fan_remark_" + std::u16string(kRemarkItemIds[i]);
                return PickLine(company, prefix.c_str(), 3);
            }
        return mrt::Str("");
    }

    // The pool grows with the company's calendar and nothing drops out: one group up to year 9,
    // two from year 10, three from year 16. The first group is added in every year, whatever the
    // date.
    mrt::Ref<mrt::List<mrt::Ref<FanNameEntry>>> MilestoneNotifier::GetFanNames(const mrt::Ref<Company>& company)
    {
        auto list = mrt::New<mrt::List<mrt::Ref<FanNameEntry>>>();
        // The number passed along is the position in FanGroups, so it must match the name list
        // given with it.
        auto addGroup = [&](std::span<const NamePair> names, size_t group) {
            for (const NamePair& name : names)
                list->Add(mrt::New<FanNameEntry>(mrt::String::New(name.first), mrt::String::New(name.second),
                                                 mrt::String::New(NameLists::FanGroups()[group])));
        };
        const int32_t year = company->get_CurrentDate()->year;
        addGroup(NameLists::FanNamesA(), 0);
        if (year > 9)
            addGroup(NameLists::FanNamesB(), 1);
        if (year > 15)
            addGroup(NameLists::FanNamesC(), 2);
        return list;
    }

    // Follows the same years as the fan names and yields 10, 18 or 23 contacts. It takes no draw;
    // choosing one is left to the caller.
    mrt::Ref<mrt::List<mrt::Ref<MediaContact>>> MilestoneNotifier::GetContacts(Company* company)
    {
        if (!company)
            mrt::ThrowNullReference();
        auto list = mrt::New<mrt::List<mrt::Ref<MediaContact>>>();
        auto addGroup = [&](const char16_t* group, int32_t count) {
            // Name and outlet share a number, so ev_contact_a_name_3 belongs with
            // ev_contact_a_outlet_3. The counts must match the numbered texts that exist.
            for (int32_t i = 1; i <= count; ++i)
                list->Add(mrt::New<MediaContact>(StaticHelpers::LocaGet(mrt::Str(Numbered((std::u16string(group) + u"_name").c_str(), i))),
                                                 StaticHelpers::LocaGet(mrt::Str(Numbered((std::u16string(group) + u"_outlet").c_str(), i)))));
        };
        const int32_t year = company->get_CurrentDate()->year;
        addGroup(u"ev_contact_a", 10);
        if (year > 9)
            addGroup(u"ev_contact_b", 8);
        if (year > 15)
            addGroup(u"ev_contact_c", 5);
        return list;
    }

    // Always gives the empty result, so Check reports no event for this number.
    mrt::Nullable<double> MilestoneNotifier::CheckPerfectScoreEvent(const mrt::Ref<Company>&, const mrt::Ref<GameProject>&) { return {}; }

    void MilestoneNotifier::Bind(mrt::ClassBuilder<MilestoneNotifier>& c)
    {
        c.Field("Log", &MilestoneNotifier::Log);
        // Rules has no default set in the constructor; while it is null, BuildFanLetter returns no
        // letter.
        c.Field("Rules", &MilestoneNotifier::Rules).Attr<injection::InjectAttribute>();
        c.Field("Items", &MilestoneNotifier::Items).Attr<injection::InjectAttribute>();
        c.Field("PhaseUnits", &MilestoneNotifier::PhaseUnits);
    }

    void RegisterMilestoneNotifierClasses(mrt::Assembly& assembly)
    {
        assembly.Register<FanNameEntry>("Game", "FanNameEntry");
        assembly.Register<MilestoneNotifier>("Game", "MilestoneNotifier");
    }
}
