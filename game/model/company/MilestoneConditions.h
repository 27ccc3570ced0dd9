#pragma once

// The three conditions the milestone notifier builds over a game: the test
// of a development item that counts as well placed, the mark of a reached
// sales threshold in the company's milestone flags and the match of a
// review by its score. Also the single-component factory.

#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/foundation/core/FlagTable.h"
#include "game/model/company/Company.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/company/ReleaseSeams.h"
#include "game/model/root/PriceFactors.h"
#include "managed/engine/Scripting/GameObject.h"

namespace Game
{
    // Holds the game and what it needs of the notifier: the weekly
    // processor's factors, the development settings' unit amount and the
    // configuration's fit of an item for the game.
    class QualifyingItemTest final : public mrt::Object
    {
        MRT_CLASS(QualifyingItemTest, mrt::Object)
    public:
        mrt::Ref<GameProject> project;
        mrt::Ref<IPriceFactors> processor;
        mrt::Ref<IReleaseRules> configuration;
        int32_t unitAmount = 1;

        // Fit of at least 0.9 and an effort of at least 0.4; an item without
        // an amount has no effort.
        bool Test(ResearchItem* item) const;
        static void Bind(mrt::ClassBuilder<QualifyingItemTest>& c);
    };

    // Holds the company and the notifier's marking switch and key texts.
    class MilestoneMark final : public mrt::Object
    {
        MRT_CLASS(MilestoneMark, mrt::Object)
    public:
        static constexpr const char16_t* kKeyPrefix = u"milestone_";
        static constexpr const char16_t* kKeySuffix = u"_units";

        mrt::Ref<Company> company;
        bool marking = false;

        // The key of a sales threshold, built from its number of units
        // ("milestone_10000_units"): the same key in every language, so a
        // career continued in another language meets no milestone twice.
        static mrt::Ref<mrt::String> KeyFor(double threshold);
        // Saves made before keep keys built from the short number text of
        // their language ("milestone_10K_units", "milestone_1,5 Mio._units"):
        // each such key is written again in the number form, its flag kept
        // (set when either form was set). Other keys stay as they are.
        static void UpdateSavedKeys(TextFlagTable* flags);
        void Mark(double threshold) const;
        static void Bind(mrt::ClassBuilder<MilestoneMark>& c);
    };

    class ReviewScoreMatch final : public mrt::Object
    {
        MRT_CLASS(ReviewScoreMatch, mrt::Object)
    public:
        int32_t score = 0;
        bool Test(GameReview* review) const { return review && review->score == score; }
        static void Bind(mrt::ClassBuilder<ReviewScoreMatch>& c) { c.Field("score", &ReviewScoreMatch::score); }
    };

    // A new game object of that name with the one component, which is returned.
    template <class T> struct SingleComponentFactory
    {
        static mrt::Ref<T> Create(const mrt::Ref<mrt::String>& name)
        {
            // Array::New makes room for the elements; a plain New would not.
            const auto types = mrt::Array<mrt::Ref<mrt::Type>>::New(1);
            (*types)[0] = mrt::TypeOf<T>::Get()->GetTypeObject();
            return VezozEngine::GameObject::New(name, types)->template GetComponent<T>();
        }
    };

    void RegisterMilestoneConditionClasses(mrt::Assembly& assembly);
}
