/*
 * Reads the dated news table and accepts it only when it is whole. Read passes the text and the
 * file name to the shared checked reader. Check walks the entries once and returns the first fault
 * as a sentence that starts with the entry, or an empty string when there is none. The Bind
 * functions tie the field names to the members, and both classes have to be registered with the
 * managed runtime.
 */
#include "game/model/messages/DatedNewsTable.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "game/model/data/CheckedTableRead.h"
#include "Platform/ManagedRuntime/Exception.h"

namespace Game
{
    namespace
    {
        // A date text of three whole numbers separated by slashes, each of
        // them within what a week count can hold.
        bool IsDateText(const mrt::Ref<mrt::String>& text)
        {
            if (!text)
                return false;
            const std::string s = text->ToUtf8();
            int32_t parts = 0;
            size_t digits = 0;
            // The loop takes one step past the last character so that the end closes a number just
            // as a slash does: "3/12/2" gives three parts, while "3/12/" fails at the end with no
            // digits counted.
            for (size_t i = 0; i <= s.size(); ++i)
            {
                if (i == s.size() || s[i] == '/')
                {
                    // Six digits keep each number below 1,000,000. Only the form is tested, so
                    // "1/13/9" passes as well.
                    if (digits == 0 || digits > 6)
                        return false;
                    ++parts;
                    digits = 0;
                }
                else if (std::isdigit(static_cast<unsigned char>(s[i])))
                    ++digits;
                else
                    return false;
            }
            return parts == 3;
        }

        bool IsBlank(const mrt::Ref<mrt::String>& text) { return !text || text->Length() == 0; }
    }

    void DatedNewsEntry::Bind(mrt::ClassBuilder<DatedNewsEntry>& c)
    {
        c.Field("number", &DatedNewsEntry::number);
        c.Field("id", &DatedNewsEntry::id);
        c.Field("date", &DatedNewsEntry::date);
        c.Field("secondDate", &DatedNewsEntry::secondDate);
        c.Field("icon", &DatedNewsEntry::icon);
        c.Field("textKey", &DatedNewsEntry::textKey);
    }

    DatedNewsTable::DatedNewsTable() : entries(mrt::New<mrt::List<mrt::Ref<DatedNewsEntry>>>()) {}

    bool DatedNewsTable::TakesDatePhrase(int32_t number)
    {
        // These are entry numbers of the table. Check demands a second date for exactly these and
        // refuses one elsewhere, so this list and the data have to change together.
        constexpr int32_t kPhrased[] = {3, 5, 9, 12, 13, 14, 18, 19, 20, 23, 24, 27, 29, 30, 34, 35, 36, 38, 40, 41, 42, 43, 45, 49, 50};
        return std::find(std::begin(kPhrased), std::end(kPhrased), number) != std::end(kPhrased);
    }

    std::string DatedNewsTable::Check() const
    {
        if (!entries)
            return "no entries";
        std::set<int32_t> numbers;
        std::set<std::u16string> ids;
        for (const mrt::Ref<DatedNewsEntry>& e : *entries)
        {
            if (!e)
                return "an entry is null";
            const std::string name = "entry " + std::to_string(e->number);
            if (e->number < 1 || e->number > kEntryCount)
                return name + ": the number lies outside 1 to " + std::to_string(kEntryCount);
            // The insertion reports false when the number was there before, so one call both tests
            // and records it.
            if (!numbers.insert(e->number).second)
                return name + " is there twice";
            if (IsBlank(e->id))
                return name + " has no id";
            if (!ids.insert(std::u16string(e->id->View())).second)
                return name + ": the id '" + e->id->ToUtf8() + "' is used twice";
            if (IsBlank(e->textKey))
                return name + " has no text key";
            if (!IsDateText(e->date))
                return name + ": the date is not of the form year/month/week";
            if (TakesDatePhrase(e->number) && !IsDateText(e->secondDate))
                return name + ": the second date of its phrase is not of the form year/month/week";
            // The test is for null and not for blank: even an empty second date is refused on an
            // entry without the phrase.
            if (e->secondDate && !TakesDatePhrase(e->number))
                return name + " takes no second date";
        }
        // By now the numbers are unique and within range, so the size alone tells whether one is
        // missing. The loop then only finds the lowest: with 7 and 9 absent it names entry 7.
        if (static_cast<int32_t>(numbers.size()) != kEntryCount)
            for (int32_t n = 1; n <= kEntryCount; ++n)
                if (!numbers.count(n))
                    return "entry " + std::to_string(n) + " is missing";
        return {};
    }

    mrt::Ref<DatedNewsEntry> DatedNewsTable::Find(int32_t number) const
    {
        // Null entries are skipped, so this also works on a table that has not been checked.
        if (entries)
            for (const mrt::Ref<DatedNewsEntry>& e : *entries)
                if (e && e->number == number)
                    return e;
        return nullptr;
    }

    mrt::Ref<DatedNewsTable> DatedNewsTable::Read(std::string_view text, std::string& error)
    {
        return ReadCheckedTable<DatedNewsTable>(text, kFileName, error);
    }

    void DatedNewsTable::Bind(mrt::ClassBuilder<DatedNewsTable>& c) { c.Field("entries", &DatedNewsTable::entries); }

    void RegisterDatedNewsClasses(mrt::Assembly& a)
    {
        a.Register<DatedNewsEntry>("Game", "DatedNewsEntry");
        a.Register<DatedNewsTable>("Game", "DatedNewsTable");
    }
}
