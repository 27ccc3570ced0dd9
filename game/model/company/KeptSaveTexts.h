#pragma once

// The save texts of released games, kept from one save's write to the next.
// In a late career the released games are nearly all of a save's text, and a
// game whose sales have ended rarely changes again; writing it afresh at every
// autosave cost more than the rest of the save together. A game's text is
// kept with a stamp of everything its record is made of (the bytes of the
// game and of each object its record reads, the counts and entries of its
// lists and dictionaries), and written again as it is only while the game's
// stamp is unchanged: a rename, a follow-up, a new review or any other change
// writes the game afresh.

#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/JsonSerializer/JsonConverter.h"
#include "Platform/ManagedRuntime/Object.h"

namespace Game
{
    class GameProject;
    class GameProjectSaveRecord;

    class KeptSaveTexts
    {
    public:
        // Starts a save's records: forgets what the last one lent.
        void Begin();
        // The record to write for a released game: a stand-in when its kept
        // text still holds (Lend gives the serializer that text), else the
        // game's own record, whose text is kept after the write when the
        // game's sales have ended.
        mrt::Ref<GameProjectSaveRecord> RecordFor(const mrt::Ref<GameProject>& game);
        // The kept texts of this save's stand-ins, and the class whose texts
        // the write is to note.
        void Lend(jsonser::KeptTexts& kept) const;
        // After the write of text: keeps the texts of the games whose records
        // were written afresh and whose sales have ended; the games this save
        // did not meet are forgotten.
        void Keep(const std::string& text, const jsonser::KeptTexts& kept);
        // Each stand-in of this save with its game and kept text, so that a
        // check can write the game's record afresh and compare.
        struct Lent
        {
            const GameProjectSaveRecord* standIn;
            mrt::Ref<GameProject> game;
            const std::string* text;
        };
        std::vector<Lent> LentTexts() const;
        // Forgets every kept text.
        void Clear();
        size_t KeptCount() const { return m_Kept.size(); }

        // The stamp of everything the game's record is written from; empty
        // when the record holds objects the stamp cannot follow (such a game
        // is always written afresh).
        // The objects it names by their addresses go to held when given.
        static std::string StampOf(const GameProject& game, std::vector<mrt::Ref<mrt::Object>>* held = nullptr);
        // Whether StampOf would give this (not empty) stamp for the game.
        static bool StampIs(const GameProject& game, const std::string& stamp);

    private:
        struct Kept
        {
            mrt::WeakRef<GameProject> game;
            std::string stamp;
            std::string text;
            // Every object the stamp names and the text was written from:
            // while held, no new object takes the address of one of them, so
            // a replaced one always changes the stamp.
            std::vector<mrt::Ref<mrt::Object>> held;
        };
        struct Pending
        {
            mrt::Ref<GameProject> game;
            mrt::Ref<GameProjectSaveRecord> record;
            std::string stamp;
            std::vector<mrt::Ref<mrt::Object>> held;
        };
        struct StandIn
        {
            mrt::Ref<GameProjectSaveRecord> record;
            mrt::Ref<GameProject> game;
        };
        std::unordered_map<const GameProject*, Kept> m_Kept;
        std::vector<StandIn> m_StandIns;
        std::vector<Pending> m_Pending;
    };
}
