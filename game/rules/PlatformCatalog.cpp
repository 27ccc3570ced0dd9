/*
 * Answers which platforms a company can build for, how many users each has, what market share that
 * gives, and how well each suits a genre or audience. Dates become week numbers through the
 * calendar, those weeks decide which platforms are on the market, and installed bases and shares
 * are worked out from that set. The two platform lists are the shared state, with a record of each
 * platform's starting size beside them so that changed sizes can be put back. Calendar, balancing
 * and genres must be set before the queries that use them. The remaining classes fill a catalogue
 * from data and turn platforms into saved JSON and back.
 */
#include "game/rules/PlatformCatalog.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "game/model/data/RulesSettings.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/data/GameGenres.h"

namespace Game
{
    namespace
    {
        bool Is(const mrt::Ref<mrt::String>& text, const char16_t* fixed) { return text && text->View() == std::u16string_view(fixed); }
        bool IsEmpty(const mrt::Ref<mrt::String>& text) { return !text || text->Length() == 0; }
        // The smallest positive double, so for weights between 0.6 and 1.0 Same is an exact
        // comparison. A weight matches only if it is the very double written in the code; 0.95
        // matches none of the steps in WeightToFactor.
        constexpr double kEpsilon = std::numeric_limits<double>::denorm_min();
        bool Same(double a, double b) { return std::fabs(a - b) <= kEpsilon; }
    }

    PlatformCatalog::PlatformCatalog()
        : Log(TallowinCommonCore::Logger::For<PlatformCatalog>()), PlatformsA(mrt::New<Platforms>()), PlatformsB(mrt::New<Platforms>())
    {
    }

    PlatformCatalog::~PlatformCatalog() = default;

    // Goes through the calendar on each call and never returns null: a calendar that is gone, or
    // one without a director or company, throws instead.
    Company* PlatformCatalog::RunningCompany()
    {
        mrt::Ref<WeeklyProcessor> calendar = Calendar.Lock();
        if (!calendar || !calendar->Director)
            mrt::ThrowNullReference();
        Company* company = calendar->Director->GetCompany().Get();
        if (!company)
            mrt::ThrowNullReference();
        return company;
    }

    double PlatformCatalog::GetWeeksOf(const mrt::Ref<GameDate>& date)
    {
        mrt::Ref<WeeklyProcessor> calendar = Calendar.Lock();
        if (!calendar)
            mrt::ThrowNullReference();
        return calendar->GetWeeksOf(date, false);
    }

    mrt::Ref<PlatformCatalog::Platforms> PlatformCatalog::GetAllPlatforms()
    {
        // A fresh list each time, because GetCompanyPlatforms appends the company's own platforms
        // to it. The platform objects themselves are shared with the catalogue.
        mrt::Ref<Platforms> all = mrt::New<Platforms>();
        for (const mrt::Ref<Platforms>& list : {PlatformsA, PlatformsB})
            if (list)
                for (int32_t i = 0; i < list->Count(); ++i)
                    all->Add((*list)[i]);
        return all;
    }

    double PlatformCatalog::GetReleaseWeek(Platform* p) { return GetWeeksOf(p->ReleaseDate); }

    double PlatformCatalog::GetEndWeek(Platform* p)
    {
        // The end of a custom platform moves along with the current week, so it never arrives by
        // itself; IsOnMarket goes by Discontinued instead.
        if (p->IsCustom)
            return RunningCompany()->week + Balancing->CustomPlatformLifetime;
        // The open end's marker "0/0/0" is the date whose text has each
        // number 0: the date is read as it stands, with no text made for it.
        const GameDate& end = *p->EndDate;
        // An open end also lies 1000 weeks ahead of now, so without market stages the size creeps
        // towards EndSize. 100 weeks after release the span is 1100 weeks, and about 9% of the
        // change has happened.
        if (end.year == 0 && end.month == 0 && end.week == 0)
            return RunningCompany()->week + 1000;
        return GetWeeksOf(p->EndDate);
    }

    bool PlatformCatalog::IsOnMarket(Platform* p)
    {
        // A custom platform is sold from after its release week until it is discontinued. For the
        // others only the end counts, compared with the whole week: with an end at 120, week 119.9
        // is still on the market and week 120 is not. Their release is not tested here, but
        // GetInstalledBase gives 0 before it.
        const double w = RunningCompany()->week;
        if (p->IsCustom)
            return w > GetReleaseWeek(p) && !p->Discontinued;
        return GetEndWeek(p) > std::floor(w);
    }

    mrt::Ref<PlatformCatalog::Platforms> PlatformCatalog::GetCompanyPlatforms(Company* company, bool allCatalogue)
    {
        // With allCatalogue the company's own platforms are added to the full catalogue, otherwise
        // to the platforms the company holds. Duplicates are not removed.
        mrt::Ref<Platforms> result = allCatalogue ? GetAllPlatforms() : mrt::New<Platforms>();
        if (!allCatalogue && company->availablePlatforms)
            for (const mrt::Ref<Platform>& p : *company->availablePlatforms)
                result->Add(p);
        if (company->ownPlatforms)
            for (const mrt::Ref<Platform>& p : *company->ownPlatforms)
                result->Add(p);
        return result;
    }

    mrt::Ref<PlatformCatalog::Platforms> PlatformCatalog::GetAvailablePlatforms(Company* company)
    {
        mrt::Ref<Platforms> result = mrt::New<Platforms>();
        const mrt::Ref<Platforms> held = GetCompanyPlatforms(company, false);
        // Empty entries are dropped here, which lets the callers use each platform in the result
        // without a null check.
        for (const mrt::Ref<Platform>& p : *held)
            if (p && IsOnMarket(p.Get()))
                result->Add(p);
        return result;
    }

    // Compares the platform's base with the highest among the leading id and the custom platforms
    // on the market. Other catalogue platforms do not raise that mark, and a tie counts as
    // leading.
    bool PlatformCatalog::IsLeadingPlatform(Platform* p, Company* company, double week)
    {
        mrt::Ref<Platforms> available = GetAvailablePlatforms(company);
        Platform* reference = nullptr;
        for (const mrt::Ref<Platform>& x : *available)
            if (Is(x->id, kLeadingPlatformId))
            {
                reference = x.Get();
                break;
            }
        // Before its release, after it has left the market or while the
        // company does not hold it, nothing leads; asking must not fail,
        // since every custom platform's base asks once royalties are on.
        if (!reference)
            return false;
        // The bonus must stay off in these calls: with it on, GetInstalledBase would ask
        // IsLeadingPlatform again and the two would call each other without end.
        double best = GetInstalledBase(reference, company, true, week);
        for (const mrt::Ref<Platform>& x : *available)
            if (x->IsCustom)
                best = std::max(best, GetInstalledBase(x.Get(), company, true, week));
        // Exact equality works because the same call with the same arguments produced the best
        // value.
        return GetInstalledBase(p, company, true, week) == best;
    }

    // A custom platform's base comes from its sales, any other's from a straight line between two
    // dated sizes. The 5% bonus needs royalties enabled and the platform in the lead, and
    // withoutBonus switches it off.
    double PlatformCatalog::GetInstalledBase(Platform* p, Company* company, bool withoutBonus, double week)
    {
        const bool royalty = company->progress && company->progress->PlatformRoyaltyEnabled && !withoutBonus;
        if (p->IsCustom)
        {
            const double start = p->StartSize * kUnitsPerSize;
            if (p->SalesTotal == 0)
                return start;
            const double factor = royalty && IsLeadingPlatform(p, company, week) ? 1.05 : 1.0;
            // A tenth of the sales, rounded down to a multiple of 5 and never below the starting
            // size. Sales of 1234 give 24 * 5 = 120; with the bonus 1295.7 / 50 rounds down to 25,
            // giving 125.
            return std::max(std::floor(factor * p->SalesTotal / 50) * 5, start);
        }
        double g = week - GetReleaseWeek(p);
        if (g < 0)
            return 0;
        double from = GetReleaseWeek(p);
        double to = GetEndWeek(p);
        double s0 = p->StartSize;
        double s1 = p->EndSize;
        if (p->MarketStages)
        {
            // The last stage in the list dated at or before the week becomes the line's start. The
            // stages must be in date order, or an older one could replace a newer one.
            for (const mrt::Ref<MarketStage>& stage : *p->MarketStages)
            {
                const double at = GetWeeksOf(stage->Date);
                if (at <= week)
                {
                    from = at;
                    g = week - from;
                    s0 = stage->Size;
                }
            }
            // Walking backwards leaves the earliest stage at or after the week as the line's end.
            // With size 2 at week 40 and size 3 at week 60, week 45 gives 2 + 1 * 5 / 20 = 2.25.
            // After the last stage the line runs on to EndSize at the end week.
            for (int32_t i = p->MarketStages->Count() - 1; i >= 0; --i)
            {
                const mrt::Ref<MarketStage>& stage = (*p->MarketStages)[i];
                const double at = GetWeeksOf(stage->Date);
                if (at >= week)
                {
                    to = at;
                    s1 = stage->Size;
                }
            }
        }
        const double span = to - from;
        double factor = 1.0;
        if (royalty && Is(p->id, kLeadingPlatformId) && IsLeadingPlatform(p, company, week))
            factor = 1.05;
        // A stage dated exactly in this week is both start and end of the line. Its size is the
        // answer, and the division by zero below is avoided.
        if (span == 0)
            return s0 * kUnitsPerSize;
        // Capping g at the span holds the size at its end value once the end week has passed.
        return (s0 + (s1 - s0) * std::min(g, span) / span) * kUnitsPerSize * factor;
    }

    double PlatformCatalog::GetInstalledBaseNow(Platform* p, Company* company) { return GetInstalledBase(p, company, false, company->week); }

    double PlatformCatalog::GetMarketShare(Platform* p, Company* company) { return GetMarketShares({p}, company)[0]; }

    std::vector<double> PlatformCatalog::GetMarketShares(const std::vector<Platform*>& platforms, Company* company)
    {
        std::vector<double> shares(platforms.size(), 0.0);
        if (platforms.empty())
            return shares;
        // The market is what the running company can get, while the bases are worked out for the
        // company passed in. A platform outside that market still gets a percentage of its total,
        // so shares need not add up to 100.
        Company* running = RunningCompany();
        double total = 0;
        const mrt::Ref<Platforms> available = GetAvailablePlatforms(running);
        for (const mrt::Ref<Platform>& x : *available)
            total += GetInstalledBaseNow(x.Get(), company);
        for (size_t i = 0; i < platforms.size(); ++i)
        {
            // An empty market would divide by zero, so each share stays 0 and the error is logged
            // once per platform asked for.
            if (total == 0)
                Log->ErrorCategory4096(mrt::Str(kNoInstalledBaseError));
            else
                shares[i] = 100 / total * GetInstalledBaseNow(platforms[i], company);
        }
        return shares;
    }

    mrt::Ref<mrt::String> PlatformCatalog::GetIconName(Platform* p, double week)
    {
        // A fixed IconName wins over everything below. Otherwise the name is a prefix for the list
        // the platform is in, its id, and a stage number from the second stage on.
        if (!p)
            return mrt::String::Empty();
        if (!IsEmpty(p->IconName))
            return p->IconName;
        const bool inA = PlatformsA && PlatformsA->IndexOf(mrt::Ref<Platform>(p)) >= 0;
        const mrt::Ref<mrt::String> prefix = mrt::Str(inA ? kIconPrefixA : kIconPrefixB);
        mrt::Ref<mrt::String> name = prefix + p->id;
        mrt::Ref<WeeklyProcessor> calendar = Calendar.Lock();
        // Week 0 asks for the plain icon without a stage.
        if (week != 0 && p->IconStageDates && calendar)
        {
            // There is no break, so the last entry already reached decides. With stages at weeks
            // 10, 50 and 90, week 60 ends on the second entry and the name gets a 2.
            for (int32_t i = 0; i < p->IconStageDates->Count(); ++i)
            {
                if (calendar->ParseDateToWeeks((*p->IconStageDates)[i], false) > week)
                    continue;
                if (i == 0)
                    name = prefix + p->id;
                else
                {
                    // From its second stage on, the leading platform takes prefix B whichever list
                    // holds it.
                    const mrt::Ref<mrt::String> stagePrefix = Is(p->id, kLeadingPlatformId) ? mrt::Str(kIconPrefixB) : prefix;
                    name = stagePrefix + p->id + mrt::Str(kIconStageSeparator) + mrt::ToString(i + 1);
                }
            }
        }
        return name;
    }

    // --- suitability ---

    double PlatformCatalog::BoostWeight(double w)
    {
        // The boost grows in steps: 0.6 becomes 0.65, 0.7 about 0.8, and 0.8 becomes 1.0.
        if (w >= 0.8)
            return w + 0.2;
        if (w >= 0.7)
            return w + 0.1;
        return w + 0.05;
    }

    double PlatformCatalog::WeightToFactor(double w)
    {
        if (Same(w, 1.0))
            return 1.1;
        if (Same(w, 0.9))
            return 1.05;
        if (Same(w, 0.8))
            return 1.0;
        if (Same(w, 0.7))
            return 0.95;
        if (Same(w, 0.6))
            return 0.9;
        // Any weight that is not one of the five steps is neutral, including those below 0.6.
        return 1.0;
    }

    double PlatformCatalog::GetGenreFactor(const mrt::Ref<GenreWeights>& weights, const mrt::Ref<GameGenreType>& primary,
                                           const mrt::Ref<GameGenreType>& secondary)
    {
        if (!weights)
            return 1.0;
        // The primary genre counts double. Factors of 1.1 for the primary and 0.9 for the
        // secondary give (0.9 + 2.2) / 3, about 1.03. The inner calls pass no secondary, so this
        // goes only one level deep.
        if (secondary)
            return (GetGenreFactor(weights, secondary, nullptr) + 2 * GetGenreFactor(weights, primary, nullptr)) / 3;
        if (!primary)
            mrt::Throw<mrt::ArgumentException>(kNoGenreError);
        // The genre's position in Genres is also its position in the weights, so reordering that
        // list would give genres each other's weights.
        const int32_t index = Genres->IndexOf(primary);
        if (index < 0)
            mrt::Throw<mrt::ArgumentException>((mrt::Str(kUnknownGenreError) + primary->id)->ToUtf8());
        return WeightToFactor(weights->GetWeight(index));
    }

    double PlatformCatalog::GetAudienceFactor(const mrt::Ref<GenreWeights>& weights, const mrt::Ref<mrt::String>& audience, bool raw)
    {
        // The two defaults agree: 0.8 is the raw weight that BoostWeight turns into 1.0.
        if (!weights || IsEmpty(audience))
            return raw ? 0.8 : 1.0;
        int32_t index = -1;
        if (Is(audience, kAudience0))
            index = 0;
        else if (Is(audience, kAudience1))
            index = 1;
        else if (Is(audience, kAudience2))
            index = 2;
        else
            mrt::Throw<mrt::ArgumentException>((mrt::Str(kUnknownAudienceError) + audience)->ToUtf8());
        const double w = weights->GetWeight(index);
        return raw ? w : BoostWeight(w);
    }

    // Averages a factor over the platforms with falling weights, so their order matters. Each
    // weight is the one before times the decay, and the last platform takes what remains, which
    // makes the sum 1. A decay of 0.6 with three platforms gives 0.6, 0.36 and 0.04. A single
    // platform counts fully, and an empty list gives 0.
    template <class Factor> double PlatformCatalog::Combine(const mrt::Ref<Platforms>& platforms, Factor factor)
    {
        const double k = Balancing->PlatformWeightDecay;
        double remaining = 1;
        double last = 1;
        double total = 0;
        const int32_t n = platforms->Count();
        for (int32_t i = 0; i < n; ++i)
        {
            double weight = remaining;
            if (i < n - 1)
            {
                weight = last * k;
                remaining -= weight;
                last = weight;
            }
            total += factor(*(*platforms)[i]) * weight;
        }
        return total;
    }

    double PlatformCatalog::GetCombinedGenreFactor(const mrt::Ref<Platforms>& platforms, const mrt::Ref<GameGenreType>& primary,
                                                   const mrt::Ref<GameGenreType>& secondary)
    {
        return Combine(platforms, [&](Platform& p) { return GetGenreFactor(p.GenreWeights, primary, secondary); });
    }

    double PlatformCatalog::GetCombinedAudienceFactor(const mrt::Ref<Platforms>& platforms, const mrt::Ref<mrt::String>& audience, bool raw)
    {
        // Without an audience the result is 1.0 even when raw is asked for, so the raw default of
        // 0.8 applies here only to platforms without weights.
        if (IsEmpty(audience))
            return 1.0;
        return Combine(platforms, [&](Platform& p) { return GetAudienceFactor(p.AudienceWeights, audience, raw); });
    }

    double PlatformCatalog::GetAudienceFit(const mrt::Ref<Platforms>& platforms, const mrt::Ref<mrt::String>& audienceText)
    {
        return GetCombinedAudienceFactor(platforms, audienceText, true);
    }

    bool PlatformCatalog::IsSizeAllowed(Platform* platform, const mrt::Ref<mrt::String>& size)
    {
        // The first two sizes fit every platform. Any other size is refused for the ids in
        // kSmallSizesOnlyIds.
        if (Is(size, WeeklyProcessor::kSize1) || Is(size, WeeklyProcessor::kSize2))
            return true;
        for (const char16_t* id : kSmallSizesOnlyIds)
            if (Is(platform->id, id))
                return false;
        return true;
    }

    void PlatformCatalog::CopyDataInto(mrt::Object* target)
    {
        // The target must be a PlatformCatalog, as the cast does not check. It gets the same list
        // objects, not copies, so a platform added to a list later appears in both catalogues.
        auto* held = static_cast<PlatformCatalog*>(target);
        held->PlatformsA = PlatformsA ? PlatformsA : mrt::New<Platforms>();
        held->PlatformsB = PlatformsB ? PlatformsB : mrt::New<Platforms>();
        // Cleared first because KeepDataSizes only adds, and sizes of platforms from the former
        // lists would stay behind.
        held->m_DataSizes.clear();
        held->KeepDataSizes();
    }

    // Records the StartSize of each catalogue platform the first time that object is seen. Later
    // calls leave the record alone, so it has to run before anything changes the size. Custom
    // platforms are left out.
    void PlatformCatalog::KeepDataSizes()
    {
        for (const mrt::Ref<Platforms>& list : {PlatformsA, PlatformsB})
            if (list)
                for (const mrt::Ref<Platform>& p : *list)
                {
                    if (!p || p->IsCustom)
                        continue;
                    bool kept = false;
                    for (const auto& [platform, size] : m_DataSizes)
                        kept = kept || platform.Get() == p.Get();
                    if (!kept)
                        m_DataSizes.emplace_back(p, p->StartSize);
                }
    }

    void PlatformCatalog::RestoreDataSizes()
    {
        // Platforms added since the last call are recorded first with their present size, so the
        // loop leaves them unchanged and resets only the others.
        KeepDataSizes();
        for (const auto& [platform, size] : m_DataSizes)
            platform->StartSize = size;
    }

    void PlatformCatalog::Bind(mrt::ClassBuilder<PlatformCatalog>& c)
    {
        c.Field("Log", &PlatformCatalog::Log);
        c.Field("PlatformsA", &PlatformCatalog::PlatformsA);
        c.Field("PlatformsB", &PlatformCatalog::PlatformsB);
        // Balancing and Genres are used without a null check, so injection must come before the
        // first call that needs them.
        c.Field("Balancing", &PlatformCatalog::Balancing).Attr<injection::InjectAttribute>();
        c.Field("Genres", &PlatformCatalog::Genres).Attr<injection::InjectAttribute>();
    }

    // --- data and saves ---

    PlatformCatalogData::PlatformCatalogData() : PlatformsA(mrt::New<PlatformCatalog::Platforms>()), PlatformsB(mrt::New<PlatformCatalog::Platforms>())
    {
    }

    void PlatformCatalogData::ApplyTo(PlatformCatalog* catalogue) const
    {
        // The catalogue gets its own lists, so adding to them leaves this data as it was. The
        // platforms inside are shared, and a changed StartSize shows in both.
        auto copy = [](const mrt::Ref<PlatformCatalog::Platforms>& from) {
            auto list = mrt::New<PlatformCatalog::Platforms>();
            if (from)
                for (const mrt::Ref<Platform>& p : *from)
                    list->Add(p);
            return list;
        };
        catalogue->PlatformsA = copy(PlatformsA);
        catalogue->PlatformsB = copy(PlatformsB);
        catalogue->m_DataSizes.clear();
        catalogue->KeepDataSizes();
    }

    void PlatformCatalogData::ReadFrom(PlatformCatalog*) { mrt::Throw<mrt::NotImplementedException>("The platform data is only read into a catalogue."); }

    void PlatformCatalogData::Bind(mrt::ClassBuilder<PlatformCatalogData>& c)
    {
        c.Field("PlatformsA", &PlatformCatalogData::PlatformsA);
        c.Field("PlatformsB", &PlatformCatalogData::PlatformsB);
    }

    // Undoes WriteJson. A custom platform is rebuilt from its saved fields; for any other only the
    // id counts, and the catalogue's own object is returned so that it is shared rather than
    // doubled. Catalog must therefore be filled before a save is read. An id it does not have
    // gives null.
    mrt::Ref<mrt::Object> PlatformJsonConverter::ReadJson(jsonser::JsonReader& reader, mrt::ClassInfo*, const mrt::Ref<mrt::Object>&,
                                                          jsonser::JsonSerializer& serializer)
    {
        const jsonser::JsonToken token = reader.LoadToken();
        if (token.is_null())
            return nullptr;
        if (!token.is_object())
            jsonser::Fail("A saved platform is not an object at '" + reader.Path() + "'");
        auto read = mrt::New<Platform>();
        serializer.Populate(token, read);
        if (read->IsCustom)
            return read;
        if (Catalog)
        {
            const mrt::Ref<PlatformCatalog::Platforms> all = Catalog->GetAllPlatforms();
            for (const mrt::Ref<Platform>& p : *all)
                if (p && mrt::String::Equals(p->id, read->id))
                    return p;
        }
        return nullptr;
    }

    void PlatformJsonConverter::WriteJson(jsonser::JsonWriter& writer, const mrt::Ref<mrt::Object>& value, jsonser::JsonSerializer& serializer)
    {
        mrt::Ref<Platform> platform = mrt::As<Platform>(value);
        if (!platform)
            mrt::Throw<mrt::InvalidCastException>("Only platforms are written as platforms.");
        if (platform->IsCustom)
        {
            // Plainly, field by field: this converter would claim the platform again.
            jsonser::JsonSerializer plain;
            writer.WriteToken(plain.ToToken(platform));
            return;
        }
        // The id is enough for a catalogue platform, since ReadJson looks it up again. Changes to
        // its other fields are not saved here.
        writer.WriteStartObject();
        JsonWriting::WriteNamedValue(&writer, &serializer, kIdKey, platform->id);
        writer.WriteEndObject();
    }

    void PlatformJsonConverter::Bind(mrt::ClassBuilder<PlatformJsonConverter>& c) { c.Field("Catalog", &PlatformJsonConverter::Catalog); }

    void RegisterPlatformCatalogClasses(mrt::Assembly& a)
    {
        a.Register<PlatformCatalog>("Game", "PlatformCatalog");
        a.Register<PlatformCatalogData>("Game", "PlatformCatalogData");
        a.Register<TypedJsonConverter<Platform>>("Game", "TypedJsonConverter`1").GenericArguments<Platform>().Abstract();
        a.Register<PlatformJsonConverter>("Game", "PlatformJsonConverter");
    }
}
