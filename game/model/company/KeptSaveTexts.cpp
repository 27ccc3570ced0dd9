#include "game/model/company/KeptSaveTexts.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "game/model/company/EventRecords.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/data/Topic.h"

namespace Game
{
    namespace
    {
        // The stamp is the bytes of what the record is written from. Texts
        // are immutable, so a text's address stands for its characters; an
        // object's own bytes follow its address (its header, which holds no
        // data, left out), so a changed field, a replaced object and an
        // object gone all change the stamp.
        // The values of a stamp; Made gives them to its Raw, and to its Hold
        // every object named by its address.
        template <class Made> class StampValues
        {
        public:
            template <class T> void Value(const T& value) { Self().Raw(&value, sizeof value); }
            template <class T> void Address(const T* object)
            {
                Value(reinterpret_cast<uintptr_t>(object));
                Self().Hold(object);
            }

            // A final class's object: its address and its fields' bytes.
            template <class T> void Object(const T* object, bool hold = true)
            {
                static_assert(std::is_final_v<T>);
                if (hold)
                    Address(object);
                else
                    Value(reinterpret_cast<uintptr_t>(object));
                if (object)
                    Self().Raw(reinterpret_cast<const char*>(object) + sizeof(mrt::Object), sizeof(T) - sizeof(mrt::Object));
            }
            template <class T> void Object(const mrt::Ref<T>& object) { Object(object.Get()); }

            // A list: its address, its count and its entries (addresses for
            // objects; the objects themselves are the caller's to stamp).
            template <class T> void List(const mrt::Ref<mrt::List<T>>& list)
            {
                Address(list.Get());
                if (!list)
                    return;
                const int32_t count = list->Count();
                Value(count);
                if (count > 0)
                    Self().Raw(list->begin(), sizeof(T) * static_cast<size_t>(count));
            }

            template <class K, class V> void Dictionary(const mrt::Ref<mrt::Dictionary<K, V>>& dictionary)
            {
                Address(dictionary.Get());
                if (!dictionary)
                    return;
                Value(dictionary->Count());
                dictionary->ForEach([this](const K& key, const V& value) {
                    Value(key);
                    Value(value);
                });
            }

        private:
            Made& Self() { return static_cast<Made&>(*this); }
        };

        // A stamp written out.
        class StampWriter final : public StampValues<StampWriter>
        {
        public:
            // Held, when given: every object the stamp names by its address,
            // so that none is freed and another made where it stood while the
            // stamp is kept.
            StampWriter(std::string& out, std::vector<mrt::Ref<mrt::Object>>* held) : m_Out(&out), m_Held(held) { m_Out->clear(); }
            void Raw(const void* data, size_t size) { m_Out->append(static_cast<const char*>(data), size); }
            void Hold(const mrt::Object* object)
            {
                if (m_Held && object)
                    HoldNow(object);
            }

        private:
            // Out of line: most of a stamp's values are addresses.
            [[gnu::noinline]] void HoldNow(const mrt::Object* object) { m_Held->emplace_back(const_cast<mrt::Object*>(object)); }

            std::string* m_Out;
            std::vector<mrt::Ref<mrt::Object>>* m_Held;
        };

        // A stamp compared with an earlier one as it is made, instead of
        // written out: most games of a save are met unchanged. It holds nothing.
        class StampComparer final : public StampValues<StampComparer>
        {
        public:
            explicit StampComparer(const std::string& earlier) : m_At(earlier.data()), m_End(earlier.data() + earlier.size()) {}
            void Raw(const void* data, size_t size)
            {
                if (size > static_cast<size_t>(m_End - m_At) || std::memcmp(m_At, data, size) != 0)
                {
                    // Once it differs it stays different: nothing is left to compare.
                    m_Same = false;
                    m_At = m_End;
                    return;
                }
                m_At += size;
            }
            void Hold(const mrt::Object*) {}
            // Whether the stamp made is the earlier one.
            bool IsEarlier() const { return m_Same && m_At == m_End; }

        private:
            const char* m_At;
            const char* m_End;
            bool m_Same = true;
        };

        // A feature's fields, less the two unlock passes the registry marks
        // on its items (never saved, and changed by every unlock pass).
        template <class Stamp> bool StampFeature(Stamp& stamp, const ResearchItem& item)
        {
            // Objects of any class: the stamp cannot follow them.
            if (item.LinkedItem || item.CarryValue)
                return false;
            const char* base = reinterpret_cast<const char*>(&item);
            const char* skipFrom = reinterpret_cast<const char*>(&item.unlockSkipPass);
            const char* skipTo = reinterpret_cast<const char*>(&item.unlockSeenPass) + sizeof item.unlockSeenPass;
            stamp.Address(&item);
            stamp.Raw(base + sizeof(mrt::Object), static_cast<size_t>(skipFrom - base) - sizeof(mrt::Object));
            stamp.Raw(skipTo, sizeof(ResearchItem) - static_cast<size_t>(skipTo - base));
            stamp.List(item.QualityResults);
            stamp.List(item.Tags);
            return true;
        }

        template <class T, class F> void EachOf(const mrt::Ref<mrt::List<mrt::Ref<T>>>& list, F&& each)
        {
            if (list)
                for (const mrt::Ref<T>& entry : *list)
                    each(entry.Get());
        }
    }

    namespace
    {
        // False when the record holds objects the stamp cannot follow.
        template <class Stamp> bool StampGame(Stamp& stamp, const GameProject& game)
        {
            // The game's own fields: every number, flag and text of its record,
            // and the addresses of the objects it reads.
            // The game itself is not held: its entry follows it weakly, and it
            // holds the director that owns the kept texts.
            stamp.Object(&game, false);

            if (const GameProjectDetails* d = game.details.Get())
            {
                stamp.Object(d);
                stamp.Dictionary(d->contributions);
                stamp.Dictionary(d->tags);
                stamp.Object(d->milestoneRecord);
                stamp.List(d->notes);
                stamp.Object(d->milestoneFlags);
                if (d->milestoneFlags)
                    stamp.Dictionary(d->milestoneFlags->flags);
                stamp.Dictionary(d->AreaAssignments);
                stamp.List(d->TopGameStaffIds);
                stamp.List(d->RunningCostHistory);
                stamp.Object(d->Interview);
                if (d->Interview)
                    stamp.Object(d->Interview->Contact);
                stamp.Object(d->GenreQuiz);
                stamp.Object(d->ContractLocks);
                stamp.Object(d->creation);
                if (d->creation)
                    stamp.Object(d->creation->locks);
            }
            stamp.Object(game.creation);
            if (game.creation)
                stamp.Object(game.creation->locks);

            stamp.List(game.features);
            bool followed = true;
            EachOf(game.features, [&](const ResearchItem* item) { followed = followed && (!item || StampFeature(stamp, *item)); });
            if (!followed)
                return false;
            // The valued items are the company's: their value may change while
            // the game stays as it was.
            stamp.List(game.valuedResearch);
            EachOf(game.valuedResearch, [&](const ResearchItem* item) {
                if (item)
                {
                    stamp.Address(item->Id.Get());
                    stamp.Value(item->SavedValue);
                }
            });
            stamp.List(game.reviews);
            EachOf(game.reviews, [&](const GameReview* review) { stamp.Object(review); });
            stamp.List(game.salesHistory);
            stamp.List(game.extras);
            EachOf(game.extras, [&](const ConfigurationItem* extra) { stamp.Address(extra ? extra->id.Get() : nullptr); });
            stamp.List(game.platforms);
            EachOf(game.platforms, [&](const Platform* platform) { stamp.Address(platform ? platform->id.Get() : nullptr); });
            stamp.Address(game.genre ? game.genre->id.Get() : nullptr);
            stamp.Address(game.secondGenre ? game.secondGenre->id.Get() : nullptr);
            stamp.Address(game.topic ? game.topic->id.Get() : nullptr);
            stamp.Value(game.bundle ? game.bundle->number : 0);
            return true;
        }
    }

    std::string KeptSaveTexts::StampOf(const GameProject& game, std::vector<mrt::Ref<mrt::Object>>* held)
    {
        std::string out;
        StampWriter stamp(out, held);
        if (!StampGame(stamp, game))
            return {};
        return out;
    }

    bool KeptSaveTexts::StampIs(const GameProject& game, const std::string& stamp)
    {
        StampComparer now(stamp);
        return !stamp.empty() && StampGame(now, game) && now.IsEarlier();
    }

    void KeptSaveTexts::Begin()
    {
        m_StandIns.clear();
        m_Pending.clear();
    }

    mrt::Ref<GameProjectSaveRecord> KeptSaveTexts::RecordFor(const mrt::Ref<GameProject>& game)
    {
        if (!game)
            mrt::ThrowNullReference();
        if (game->salesEnded)
            if (const auto kept = m_Kept.find(game.Get()); kept != m_Kept.end() && kept->second.game.Lock() == game)
            {
                if (StampIs(*game, kept->second.stamp))
                {
                    auto standIn = mrt::New<GameProjectSaveRecord>();
                    m_StandIns.push_back({standIn, game});
                    return standIn;
                }
            }
        mrt::Ref<GameProjectSaveRecord> record = game->ToSaveData();
        // After the record: making it fills the details' creation.
        if (game->salesEnded)
        {
            std::vector<mrt::Ref<mrt::Object>> held;
            if (std::string stamp = StampOf(*game, &held); !stamp.empty())
                m_Pending.push_back({game, record, std::move(stamp), std::move(held)});
        }
        return record;
    }

    void KeptSaveTexts::Lend(jsonser::KeptTexts& kept) const
    {
        kept.type = mrt::TypeOf<GameProjectSaveRecord>::Get();
        for (const StandIn& s : m_StandIns)
            kept.texts.push_back({s.record.Get(), m_Kept.at(s.game.Get()).text});
        kept.Sort();
    }

    std::vector<KeptSaveTexts::Lent> KeptSaveTexts::LentTexts() const
    {
        std::vector<Lent> lent;
        for (const StandIn& s : m_StandIns)
            lent.push_back({s.record.Get(), s.game, &m_Kept.at(s.game.Get()).text});
        return lent;
    }

    void KeptSaveTexts::Keep(const std::string& text, const jsonser::KeptTexts& kept)
    {
        std::unordered_map<const GameProject*, Kept> next;
        for (const StandIn& s : m_StandIns)
            if (const auto k = m_Kept.find(s.game.Get()); k != m_Kept.end())
                next.emplace(k->first, std::move(k->second));
        if (!m_Pending.empty())
        {
            std::unordered_map<const mrt::Object*, const jsonser::KeptTexts::Written*> places;
            for (const auto& w : kept.written)
                places.emplace(w.object, &w);
            for (Pending& p : m_Pending)
                if (const auto place = places.find(p.record.Get()); place != places.end())
                {
                    // What the stamp names and what the text was written
                    // from stay alive with the kept text.
                    p.held.insert(p.held.end(), place->second->held.begin(), place->second->held.end());
                    next[p.game.Get()] = {p.game, std::move(p.stamp), text.substr(place->second->offset, place->second->length), std::move(p.held)};
                }
        }
        m_Kept = std::move(next);
        m_StandIns.clear();
        m_Pending.clear();
    }

    void KeptSaveTexts::Clear()
    {
        m_Kept.clear();
        m_StandIns.clear();
        m_Pending.clear();
    }
}
