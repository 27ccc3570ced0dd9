/*
 * Builds the six genre objects from the header's id table, finds a genre's index, and turns one or
 * two genres into a factor or a fit. Both computations go through RequireIndex, which throws for a
 * genre outside the six, so its result can index a six-entry array directly. The index is the
 * position in kGenreIds, and the constructor, GetAll and IndexOf all follow that order, so a
 * change in one must be made in the others and in the factors.
 */
#include "game/model/data/GameGenres.h"

#include "Platform/ManagedRuntime/Exception.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/messages/LocalText.h"

namespace Game
{
    mrt::Ref<mrt::String> GameGenreType::get_DisplayName() const
    {
        return StaticHelpers::LocaGetWithNote(nameKey, mrt::Str(std::u16string_view(StaticHelpers::kDefaultNote)));
    }

    LocalText GameGenreType::GetDisplayText() const
    {
        return LocalText::Lookup(nameKey, mrt::Str(std::u16string_view(StaticHelpers::kDefaultNote)));
    }

    void GameGenreType::Bind(mrt::ClassBuilder<GameGenreType>& c)
    {
        c.Field("id", &GameGenreType::id);
        c.Field("nameKey", &GameGenreType::nameKey);
    }

    GameGenres::GameGenres() : logger(TallowinCommonCore::Logger::For<GameGenres>())
    {
        // Holds the addresses of the fields so that the loop can assign them. Position i takes
        // kGenreIds[i], so genre2 gets the id "roleplaying" and the name key "genre_roleplaying".
        mrt::Ref<GameGenreType>* all[] = {&genre0, &genre1, &genre2, &genre3, &genre4, &genre5};
        for (int32_t i = 0; i < 6; ++i)
        {
            const std::u16string id(kGenreIds[i]);
            *all[i] = mrt::New<GameGenreType>(mrt::Str(std::u16string_view(id)), mrt::Str(u"genre_" + id));
        }
    }

    mrt::Ref<mrt::List<mrt::Ref<GameGenreType>>> GameGenres::GetAll() const
    {
        return mrt::List<mrt::Ref<GameGenreType>>::From({genre0, genre1, genre2, genre3, genre4, genre5});
    }

    int32_t GameGenres::IndexOf(const mrt::Ref<GameGenreType>& genre) const
    {
        if (!genre)
            mrt::ThrowNullReference();
        const mrt::Ref<GameGenreType>* all[] = {&genre0, &genre1, &genre2, &genre3, &genre4, &genre5};
        // Matching goes by id and not by object, so another GameGenreType with the id "puzzle"
        // also gives 5.
        for (int32_t i = 0; i < 6; ++i)
            if (*all[i] && mrt::String::Equals((*all[i])->id, genre->id))
                return i;
        return -1;
    }

    int32_t GameGenres::RequireIndex(const mrt::Ref<GameGenreType>& genre) const
    {
        const int32_t i = IndexOf(genre);
        // A null genre has already thrown in IndexOf, so it can be dereferenced for the message
        // here.
        if (i < 0)
            mrt::Throw<mrt::ArgumentException>(std::string(kUnknownGenreError) + genre->ToString()->ToUtf8());
        return i;
    }

    double GameGenres::GetGenreFactor(const mrt::Ref<GameGenreType>& primary, const mrt::Ref<GameGenreType>& second) const
    {
        static constexpr double kFactors[6] = {1.8, 0.4, 0.6, 1.6, 1.4, 0.5};
        const double x = kFactors[RequireIndex(primary)];
        if (!second)
            return x;
        // Action (1.8) with puzzle (0.5) gives (1.8 + 1.8 + 0.5) / 3, about 1.37. Swapped, it is
        // (0.5 + 0.5 + 1.8) / 3, about 0.93, so the argument order matters.
        return (x + x + kFactors[RequireIndex(second)]) / 3.0;
    }

    double GameGenres::GetGenreFit(const mrt::Ref<GenreWeights>& table, const mrt::Ref<GameGenreType>& primary,
                                   const mrt::Ref<GameGenreType>& second) const
    {
        // A missing table is logged and answered with 1.0 before the genres are looked at, so a
        // null or unknown genre does not throw on this path.
        if (!table)
        {
            logger->Error(kNoTableError);
            return 1.0;
        }
        // Both genres are checked before the table is read.
        const int32_t p = RequireIndex(primary);
        if (!second)
            return table->GetWeight(p);
        const int32_t s = RequireIndex(second);
        const double a = table->GetWeight(s);
        // A primary weight of 1.0 and a second weight of 0.7 give (0.7 + 2.0) / 3 = 0.9.
        return (a + table->GetWeight(p) * 2.0) / 3.0;
    }

    void GameGenres::Bind(mrt::ClassBuilder<GameGenres>& c)
    {
        c.Field("logger", &GameGenres::logger);
        c.Field("genre0", &GameGenres::genre0);
        c.Field("genre1", &GameGenres::genre1);
        c.Field("genre2", &GameGenres::genre2);
        c.Field("genre3", &GameGenres::genre3);
        c.Field("genre4", &GameGenres::genre4);
        c.Field("genre5", &GameGenres::genre5);
        c.Method("GetAll", &GameGenres::GetAll);
        c.Method("IndexOf", &GameGenres::IndexOf, {"genre"});
        c.Method("GetGenreFactor", &GameGenres::GetGenreFactor, {"primary", "second"});
        c.Method("GetGenreFit", &GameGenres::GetGenreFit, {"table", "primary", "second"});
    }
}
