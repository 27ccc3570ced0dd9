#pragma once

// The dated industry news as game data (data/game/tables/MessageCatalog.json):
// per entry, numbered 1 to 51, its id, the date it falls due ("year/month/week"),
// the second date of its "when" phrase (entries that announce something),
// its icon and its text key. The message catalogue builds its timeline from
// it; what kind of notification each number makes is the catalogue's own.

#include <string>
#include <string_view>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class DatedNewsEntry final : public mrt::Object
    {
        MRT_CLASS(DatedNewsEntry, mrt::Object)
    public:
        int32_t number = 0;
        mrt::Ref<mrt::String> id;
        mrt::Ref<mrt::String> date;
        // Null for an entry whose text has no "when" phrase.
        mrt::Ref<mrt::String> secondDate;
        // Null: no icon.
        mrt::Ref<mrt::String> icon;
        mrt::Ref<mrt::String> textKey;
        static void Bind(mrt::ClassBuilder<DatedNewsEntry>& c);
    };

    class DatedNewsTable final : public mrt::Object
    {
        MRT_CLASS(DatedNewsTable, mrt::Object)
    public:
        static constexpr const char* kFileName = "tables/MessageCatalog.json";
        static constexpr int32_t kEntryCount = 51;

        DatedNewsTable();
        mrt::Ref<mrt::List<mrt::Ref<DatedNewsEntry>>> entries;

        // Empty when every number 1 .. 51 is there once with a unique id, a
        // text key and readable dates, and the phrase entries have their
        // second date; otherwise why not, naming the entry.
        std::string Check() const;
        // The entry of the number; null when the table has none.
        mrt::Ref<DatedNewsEntry> Find(int32_t number) const;
        // Whether the entry's text takes the "when" phrase of its two dates.
        static bool TakesDatePhrase(int32_t number);

        // The table read from a text of the file's form and checked; null with
        // the reason (prefixed by the file name) when it does not read or is
        // not whole.
        static mrt::Ref<DatedNewsTable> Read(std::string_view text, std::string& error);

        static void Bind(mrt::ClassBuilder<DatedNewsTable>& c);
    };

    void RegisterDatedNewsClasses(mrt::Assembly& a);
}
