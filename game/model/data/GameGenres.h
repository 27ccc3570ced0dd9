#pragma once

// The six genres in their fixed order (the index order of every per-genre
// table) and the two genre computations: the built-in factor and the fit in
// a weight table. With a second genre the primary weighs two thirds.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/foundation/core/GenreWeights.h"
#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    class LocalText;

    class GameGenreType final : public mrt::Object
    {
        MRT_CLASS(GameGenreType, mrt::Object)
    public:
        GameGenreType() = default;
        GameGenreType(mrt::Ref<mrt::String> id, mrt::Ref<mrt::String> nameKey) : id(std::move(id)), nameKey(std::move(nameKey)) {}

        mrt::Ref<mrt::String> id;
        mrt::Ref<mrt::String> nameKey;

        mrt::Ref<mrt::String> get_DisplayName() const;
        // The name with what it is made of, for texts that follow the language.
        LocalText GetDisplayText() const;
        static void Bind(mrt::ClassBuilder<GameGenreType>& c);
    };

    class GameGenres final : public mrt::Object
    {
        MRT_CLASS(GameGenres, mrt::Object)
    public:
        static constexpr const char* kNoTableError = "GameGenres: no weight table to fit the genre in";
        static constexpr const char* kUnknownGenreError = "Unknown genre: ";

        // The six genres in their fixed order; each name key is "genre_" and the id.
        static constexpr const char16_t* kGenreIds[6] = {u"action", u"adventure", u"roleplaying", u"simulation", u"strategy", u"puzzle"};

        // Made with the six genres.
        GameGenres();

        mrt::Ref<TallowinCommonCore::Logger> logger;
        mrt::Ref<GameGenreType> genre0;
        mrt::Ref<GameGenreType> genre1;
        mrt::Ref<GameGenreType> genre2;
        mrt::Ref<GameGenreType> genre3;
        mrt::Ref<GameGenreType> genre4;
        mrt::Ref<GameGenreType> genre5;

        mrt::Ref<mrt::List<mrt::Ref<GameGenreType>>> GetAll() const;
        // -1 when no genre has the argument's id.
        int32_t IndexOf(const mrt::Ref<GameGenreType>& genre) const;
        double GetGenreFactor(const mrt::Ref<GameGenreType>& primary, const mrt::Ref<GameGenreType>& second) const;
        double GetGenreFit(const mrt::Ref<GenreWeights>& table, const mrt::Ref<GameGenreType>& primary,
                           const mrt::Ref<GameGenreType>& second) const;

        static void Bind(mrt::ClassBuilder<GameGenres>& c);

    private:
        // The index of the genre; ArgumentException for one that is none of the six.
        int32_t RequireIndex(const mrt::Ref<GameGenreType>& genre) const;
    };
}
