/*
 * Decides whether a development item is well placed for a game and gives each sales threshold its
 * flag key. KeyFor is the one place where a key is put together: Mark uses it for new marks and
 * UpdateSavedKeys uses it to rewrite saved ones, so both end up under the same text.
 * UpdateSavedKeys goes through ReadShortNumber to get from a short text back to a number. Until it
 * has run over a loaded flag table, a mark saved as "10K" is not found under its number key.
 */
#include "game/model/company/MilestoneConditions.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"

namespace Game
{
    // With a duration of 12, a category factor of 2, a project factor of 1 and a unit amount of 5,
    // the effort is 12 / 2 / 1 / 15 = 0.4, which just passes. The project, processor and
    // configuration must be set before the call.
    bool QualifyingItemTest::Test(ResearchItem* item) const
    {
        // Each step divides only a value the previous one gave.
        mrt::Nullable<double> effort = item->DurationOverride;
        if (effort.HasValue())
            effort = effort.Value() / processor->GetFactorForText(project->categoryText);
        if (effort.HasValue())
            effort = effort.Value() / processor->GetProjectFactor(project.Get());
        if (effort.HasValue())
            effort = effort.Value() / (3.0 * unitAmount);
        return configuration->GetProjectItemFit(item, project.Get()) >= 0.9 && effort.HasValue() && effort.Value() >= 0.4;
    }

    void QualifyingItemTest::Bind(mrt::ClassBuilder<QualifyingItemTest>& c)
    {
        c.Field("project", &QualifyingItemTest::project);
        c.Field("unitAmount", &QualifyingItemTest::unitAmount);
    }

    mrt::Ref<mrt::String> MilestoneMark::KeyFor(double threshold)
    {
        // The thresholds are whole numbers of units.
        // The sales check reads a key for each threshold every week: the
        // text is put together once, not joined from three texts.
        const std::string units = std::to_string(std::llround(threshold));
        std::u16string key(kKeyPrefix);
        // The digits are plain ASCII, so widening them one by one gives the right UTF-16 text.
        key.append(units.begin(), units.end());
        key.append(kKeySuffix);
        return mrt::String::New(key);
    }

    namespace
    {
        // The short number forms of the game's languages: "10K", "1.5M"
        // (English), "10 Tsd.", "1,5 Mio." (German).
        struct ShortUnit
        {
            std::u16string_view text;
            double factor;
        };
        // The empty unit lets a plain number such as "10000" through with factor 1, so keys
        // already in the number form are read as well.
        constexpr ShortUnit kShortUnits[] = {{u"", 1.0}, {u"K", 1e3}, {u"M", 1e6}, {u"Tsd.", 1e3}, {u"Mio.", 1e6}};

        // The threshold a short number text stands for; none for a text of another form.
        std::optional<double> ReadShortNumber(std::u16string_view text)
        {
            std::string number;
            size_t at = 0;
            for (; at < text.size(); ++at)
            {
                const char16_t c = text[at];
                // A comma is stored as a point for strtod, and only one separator is taken: "1,5
                // Mio." gives "1.5" and the unit "Mio.", thus 1500000. In "1.500.000" the second
                // point ends the number, and the rest, ".000", matches no unit.
                if (c >= u'0' && c <= u'9')
                    number += static_cast<char>(c);
                else if ((c == u'.' || c == u',') && !number.empty() && number.find('.') == std::string::npos)
                    number += '.';
                else
                    break;
            }
            if (number.empty() || number.back() == '.')
                return std::nullopt;
            while (at < text.size() && text[at] == u' ')
                ++at;
            const std::u16string_view unit = text.substr(at);
            // A damaged save's run of digits past any threshold the game sets
            // is no milestone: its key is left as it was.
            constexpr double kLargestThreshold = 1e15;
            for (const ShortUnit& u : kShortUnits)
                if (unit == u.text)
                {
                    const double value = std::round(std::strtod(number.c_str(), nullptr) * u.factor);
                    // The limit also keeps the value within what llround in KeyFor can return; an
                    // overflowing run of digits becomes infinity and fails here too.
                    if (!(value <= kLargestThreshold))
                        return std::nullopt;
                    return value;
                }
            return std::nullopt;
        }
    }

    void MilestoneMark::UpdateSavedKeys(TextFlagTable* flags)
    {
        if (!flags || !flags->flags)
            return;
        const std::u16string_view prefix(kKeyPrefix), suffix(kKeySuffix);
        for (const mrt::Ref<mrt::String>& key : flags->flags->Keys())
        {
            if (!key)
                continue;
            const std::u16string_view text = key->View();
            // The length test comes first because prefix and suffix may overlap: "milestone_units"
            // has 15 characters and passes both other tests, but the length 15 - 10 - 6 taken
            // below would wrap around.
            if (text.size() <= prefix.size() + suffix.size() || !text.starts_with(prefix) || !text.ends_with(suffix))
                continue;
            const std::optional<double> threshold = ReadShortNumber(text.substr(prefix.size(), text.size() - prefix.size() - suffix.size()));
            if (!threshold)
                continue;
            const mrt::Ref<mrt::String> current = KeyFor(*threshold);
            if (mrt::String::Equals(current, key))
                continue;
            // Both flags are read before the old key goes. If "10K" and "10 Tsd." are both
            // present, each is merged into the key for 10000, and one set flag is enough to keep
            // it set.
            const bool set = flags->Get(key) || flags->Get(current);
            flags->flags->Remove(key);
            flags->Set(current, set);
        }
    }

    void MilestoneMark::Mark(double threshold) const
    {
        // With marking off the call leaves the flags untouched; with it on, the company and its
        // progress record must exist.
        if (marking)
            company->progress->milestoneFlags->Mark(KeyFor(threshold), true);
    }

    void MilestoneMark::Bind(mrt::ClassBuilder<MilestoneMark>& c)
    {
        c.Field("company", &MilestoneMark::company);
        c.Field("marking", &MilestoneMark::marking);
    }

    void RegisterMilestoneConditionClasses(mrt::Assembly& a)
    {
        a.Register<QualifyingItemTest>("Game", "QualifyingItemTest");
        a.Register<MilestoneMark>("Game", "MilestoneMark");
        a.Register<ReviewScoreMatch>("Game", "ReviewScoreMatch");
    }
}
