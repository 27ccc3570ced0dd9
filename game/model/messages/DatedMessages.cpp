// The message catalogue's dated news: the 51 entries built from the game
// data's news table, each as the kind of notification its number makes.

#include <algorithm>
#include <iterator>

#include "Platform/ManagedRuntime/Exception.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/messages/DatedNewsTable.h"
#include "game/model/messages/MessageCatalog.h"
#include "game/model/messages/Notification.h"
#include "game/model/messages/NotificationType.h"
#include "game/model/staff/Character.h"

namespace Game
{
    namespace
    {
        // Decides how an entry comes into being. The first three kinds get a finished notification
        // while the catalogue is built; the others get a builder that makes it later from the
        // company passed in.
        enum class Kind
        {
            News,          // prepared industry news: type 7, category 1
            SpecialNews,   // prepared, the second header, highlighted (6, 11)
            PlatformNews,  // prepared platform news: type 13
            Phrased,       // built: the text takes the "when" phrase
            Fixed,         // built: one key localized at delivery
            OwnConsole,    // built: the announcements that speak of the company's console
            DevKits,       // built: 44
            Retrospective, // built: two pages, 47
            Anniversary,   // built: the founder's anniversary, 51
        };

        bool In(int32_t n, std::initializer_list<int32_t> list) { return std::find(list.begin(), list.end(), n) != list.end(); }

        // The lists share no number, so the order of the tests does not matter. What no list
        // names, such as 3 or 45, becomes Phrased, so a new number lands there unless it is added
        // to a list.
        Kind KindOf(int32_t n)
        {
            if (In(n, {1, 2, 4, 8, 28, 31}))
                return Kind::News;
            if (In(n, {6, 11}))
                return Kind::SpecialNews;
            if (In(n, {7, 10, 15, 16, 17, 21, 22, 25, 26, 32, 33, 37, 39}))
                return Kind::PlatformNews;
            if (In(n, {42, 43, 49, 50}))
                return Kind::OwnConsole;
            if (n == 44)
                return Kind::DevKits;
            if (n == 47)
                return Kind::Retrospective;
            if (n == 51)
                return Kind::Anniversary;
            if (In(n, {46, 48}))
                return Kind::Fixed;
            return Kind::Phrased;
        }

        // The industry news entries (type 7, category 1); the rest are platform news.
        bool IsIndustryNews(int32_t n) { return In(n, {3, 18, 46, 48}); }

        LocalText Local(const mrt::Ref<mrt::String>& key) { return LocalText::Lookup(key, mrt::String::New(MessageCatalog::kSharedNote)); }
        LocalText Local(const char16_t* key) { return Local(mrt::Str(key)); }
        LocalText Join(const LocalText& a, const char16_t* separator, const LocalText& b) { return LocalText::Join({a, mrt::String::New(separator), b}); }

        void Style(Notification& n, int32_t number, const mrt::Ref<mrt::String>& icon)
        {
            // Entry 1 gets the news type through its kind and entry 3 through the industry list,
            // both with category 1. Entry 5 is in neither, so it becomes platform news and its
            // category is left as it was.
            if (IsIndustryNews(number) || KindOf(number) == Kind::News)
            {
                n.type = NotificationType::News;
                n.category = 1;
            }
            else
                n.type = NotificationType::PlatformNews;
            n.icon = icon;
        }
    }

    bool MessageCatalog::BuildDatedMessages(std::string_view tableText, std::string& error)
    {
        const mrt::Ref<DatedNewsTable> table = DatedNewsTable::Read(tableText, error);
        // Text that can't be read ends here, before the timeline is touched, so the catalogue
        // keeps the messages it had.
        if (!table)
            return false;
        BuildDatedMessages(*table);
        return true;
    }

    void MessageCatalog::BuildDatedMessages(const DatedNewsTable& table)
    {
        // One slot more than there are entries, so a number is its own index; slot 0 stays null.
        std::vector<mrt::Ref<DatedMessage>> byNumber(DatedNewsTable::kEntryCount + 1);
        for (int32_t number = 1; number <= DatedNewsTable::kEntryCount; ++number)
        {
            const mrt::Ref<DatedNewsEntry> e = table.Find(number);
            // A gap in the table throws while the messages are still being gathered in byNumber,
            // so the old timeline survives.
            if (!e)
                mrt::Throw<mrt::ArgumentException>("The news table has no entry " + std::to_string(number));
            auto m = mrt::New<DatedMessage>();
            m->id = e->id;
            m->date = GameDate::Parse(e->date);
            // True for entry 11 alone.
            m->fixedDate = number == 11;
            // Taken out of the entry so that the builders below capture these strings and not the
            // table, which need not live as long as they do.
            const mrt::Ref<mrt::String> icon = e->icon;
            const mrt::Ref<mrt::String> textKey = e->textKey;
            const Kind kind = KindOf(number);
            // The prepared kinds start with empty texts. The keys go into m->texts first, because
            // LocalizePrepared fills the notification from them.
            if (kind == Kind::News || kind == Kind::SpecialNews || kind == Kind::PlatformNews)
            {
                m->texts.textKey = textKey;
                if (kind == Kind::SpecialNews)
                    m->texts.headerKey = mrt::Str(kSpecialNewsHeaderKey);
                // Only entry 17 gets a button and a delay; it is also the message kept as followUp
                // at the end.
                if (number == 17)
                    m->notification = mrt::New<Notification>(mrt::String::Empty(), mrt::String::Empty(), Local(Notification::kDefaultButtonKey),
                                                             kFollowUpDelay);
                else
                    m->notification = mrt::New<Notification>(mrt::String::Empty(), mrt::String::Empty());
                LocalizePrepared(*m->notification, m->texts);
                Notification& n = *m->notification;
                // Both special entries bypass Style, so type and highlight are set here and the
                // table's icon is not applied. Category 1 goes to entry 6 only; entry 11 keeps the
                // default.
                if (kind == Kind::SpecialNews)
                {
                    n.type = NotificationType::News;
                    if (number == 6)
                        n.category = 1;
                    n.highlight = true;
                }
                else
                    Style(n, number, icon);
                // The 11 is a position in kFlagNames, not an entry number.
                if (number == 16)
                    n.AddFlagEffect(mrt::Str(Notification::kFlagNames[11]), true);
            }
            else
            {
                const mrt::Ref<mrt::String> second = e->secondDate;
                const mrt::Ref<mrt::String> date = e->date;
                // The builders read the catalogue's time scale when they run.
                MessageCatalog* self = this;
                switch (kind)
                {
                case Kind::Phrased:
                    // The phrase for the two dates fills the placeholder of the entry's text. The
                    // builder holds the catalogue by plain pointer, so it must not run once the
                    // catalogue is gone.
                    m->builder = [self, number, date, second, icon, textKey](Company*) {
                        auto n = mrt::New<Notification>(GetNewsHeader(), LocalText::Format(Local(textKey), {self->GetRelativeDatePhraseFromTexts(date, second)}));
                        Style(*n, number, icon);
                        return n;
                    };
                    break;
                case Kind::Fixed:
                    // There is no date phrase in this text, so neither the catalogue nor the dates
                    // are captured.
                    m->builder = [number, icon, textKey](Company*) {
                        auto n = mrt::New<Notification>(GetNewsHeader(), Local(textKey));
                        Style(*n, number, icon);
                        return n;
                    };
                    break;
                case Kind::OwnConsole:
                    m->builder = [self, number, date, second, icon, textKey](Company* c) {
                        LocalText text = LocalText::Format(Local(textKey), {self->GetRelativeDatePhraseFromTexts(date, second)});
                        // Asked when the builder runs, so the text follows the company's state at
                        // that moment and not at the time the catalogue was built. A null result
                        // means no match.
                        const mrt::Ref<Platform> own = c->AnyPlatformMatches();
                        // Entry 42 with an own console reads: announcement, rival sentence, race
                        // sentence. Without one the rival sentence is left out. Entries 43, 49 and
                        // 50 have exactly two parts, the second chosen by whether there is a
                        // console to name.
                        if (number == 42)
                        {
                            if (own)
                                text = Join(text, kSentenceJoiner, LocalText::Format(Local(kOwnConsoleRivalKey), {c->name, own->name}));
                            text = Join(text, kSentenceJoiner, Local(kRaceOpenKey));
                        }
                        else
                            text = Join(text, kSentenceJoiner,
                                        own ? LocalText::Format(Local(kOwnConsoleCompetesKey), {own->name}) : Local(kNoOwnConsoleKey));
                        auto n = mrt::New<Notification>(GetNewsHeader(), text);
                        Style(*n, number, icon);
                        return n;
                    };
                    break;
                case Kind::DevKits:
                    m->builder = [number, icon, textKey](Company* c) {
                        // The chosen sentence goes into the placeholder of the entry's text,
                        // unlike the own-console announcements, which append theirs.
                        const LocalText sentence =
                            c->AnyPlatformMatches() ? LocalText::Format(Local(kDevKitsOwnConsoleKey), {c->name}) : Local(kDevKitsEveryoneKey);
                        auto n = mrt::New<Notification>(GetNewsHeader(), LocalText::Format(Local(textKey), {sentence}));
                        Style(*n, number, icon);
                        return n;
                    };
                    break;
                case Kind::Retrospective:
                    m->builder = [number, icon, textKey](Company*) {
                        // Both pages travel as one text, divided by the page separator.
                        auto n = mrt::New<Notification>(GetNewsHeader(), Join(Local(textKey), Notification::kPageSeparator, Local(kRetrospectiveSecondPageKey)));
                        Style(*n, number, icon);
                        // Attached inside the builder, so each notification it makes carries its
                        // own flag effect. The 6 is again a position in kFlagNames.
                        n->AddFlagEffect(mrt::Str(Notification::kFlagNames[6]), true);
                        return n;
                    };
                    break;
                case Kind::Anniversary:
                    m->builder = [icon, textKey](Company* c) {
                        // The text names the first staff member, so a missing or empty list must
                        // throw before index 0 is read.
                        if (!c->staff || c->staff->Count() == 0)
                            mrt::Throw<mrt::IndexOutOfRangeException>("The company has no staff to name");
                        auto n = mrt::New<Notification>(Local(kAnniversaryHeaderKey), LocalText::Format(Local(textKey), {(*c->staff)[0]->NameText()}));
                        // Type, highlight and icon are set directly, because Style would turn
                        // entry 51 into platform news.
                        n->type = NotificationType::CatalogueNews;
                        n->highlight = true;
                        n->icon = icon;
                        return n;
                    };
                    break;
                // The prepared kinds never get here; the branch above has already dealt with them.
                default:
                    break;
                }
            }
            byNumber[number] = m;
        }
        // From here on the old timeline is replaced. Clearing it first keeps a second build from
        // doubling the entries, and the new order comes from kTimelineOrder, not from the numbers.
        timeline->Clear();
        for (const int32_t number : kTimelineOrder)
            timeline->Add(byNumber[number]);
        // An index made from the earlier timeline would no longer fit its entries, so it is
        // dropped once the list is refilled.
        InvalidateWeekIndex();
        // This is the same object as the one in slot 17, so a change made through followUp shows
        // wherever else that message is held.
        followUp = byNumber[17];
    }
}
