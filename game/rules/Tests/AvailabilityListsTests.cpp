/*
 * Checks the lists of choices a company is offered (development items, genres, topics, research
 * offers and lab projects), along with the audience weights and the text keys for sizes and
 * audiences. Most tests build their own RulesWorld, fill its model data, company or director, and
 * then query the rules, so no state passes from one test to the next. Expected lists are compared
 * with their order, which makes the order of insertion part of the set-up.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/rules/Tests/RulesTestSupport.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ModelRecords.h"

// This file's own names: its test program compiles as one unit.
namespace AvailabilityListsTestsFile
{

using FlowTest::RulesWorld;
using FlowTest::S;

namespace
{
    // Ids turns a topic list into plain strings, so that two orders can be compared by value and
    // not by object.
    class AvailabilityListsTest : public EngineTest::EngineFixture
    {
    protected:
        // A research item that can be developed: a level gives it a work amount and a value.
        static mrt::Ref<Game::ResearchItem> Developable(const char* id) { return RulesWorld::Item(id, u"research", 1); }

        static std::vector<std::string> Ids(const mrt::Ref<mrt::List<mrt::Ref<Game::Topic>>>& topics)
        {
            std::vector<std::string> ids;
            for (const auto& t : *topics)
                ids.push_back(t->id->ToUtf8());
            return ids;
        }

        static void AddTopics(RulesWorld& w, int n)
        {
            // Topics are named t0, t1 and so on, so their ids are distinct and a missing or
            // repeated one shows up in a set.
            for (int i = 0; i < n; ++i)
                w.model.data->topics->Add(mrt::New<Game::Topic>(S(("t" + std::to_string(i)).c_str()), S("key")));
        }
    };
}

TEST_F(AvailabilityListsTest, NoDevelopmentItemIsOfferedBeforeTheUnlockItemIsResearched)
{
    RulesWorld w;
    auto unlock = Developable("unlock");
    auto always = {Developable("a1"), Developable("a2"), Developable("a3")};
    auto excluded = Developable("excluded");
    auto firstRelease = Developable("first");
    auto researched = Developable("researched");
    auto notYet = Developable("not-yet");
    auto noLevel = RulesWorld::Item("no-level", u"research");
    // This item opens the whole development list. Until the company has researched it, even the
    // items offered without research stay hidden.
    w.model.data->AdvancedDevelopmentItem = unlock;
    for (const auto& a : always)
        w.model.data->AlwaysOfferedItems->Add(a);
    w.model.data->ExcludedItems->Add(excluded);
    w.model.data->FirstReleaseItemA = firstRelease;
    // The order here decides the order expected below. The three always offered items are left out
    // on purpose: they must appear although they are neither in this list nor researched.
    for (const auto& item : {unlock, excluded, firstRelease, researched, notYet, noLevel})
        w.model.data->researchItems->Add(item);
    // All but the item with the id not-yet are researched now, so the other absences must have
    // different causes: exclusion, the role of first release item, or a missing level.
    for (const auto& item : {excluded, firstRelease, researched, noLevel})
        w.company->researched->Add(item);

    EXPECT_EQ(w.rules->GetDevelopmentItems(w.company.Get())->Count(), 0) << "not even the three always offered";

    w.company->researched->Add(unlock);
    auto items = w.rules->GetDevelopmentItems(w.company.Get());
    std::vector<std::string> ids;
    for (const auto& i : *items)
        ids.push_back(i->Id->ToUtf8());
    // The always offered items come first, then the researched ones in the order of the data list,
    // with the unlock item among them.
    EXPECT_EQ(ids, (std::vector<std::string>{"a1", "a2", "a3", "unlock", "researched"}));

    // Only a flag set to true makes an item optional. One item gets an explicit false and the
    // others keep their initial value, and neither kind may appear.
    researched->OptionFlag = true;
    (*w.model.data->AlwaysOfferedItems)[1]->OptionFlag = false;
    auto optional = w.rules->GetOptionalDevelopmentItems();
    ASSERT_EQ(optional->Count(), 1);
    EXPECT_EQ((*optional)[0].Get(), researched.Get());
}

TEST_F(AvailabilityListsTest, TheLockedGenreOpensWithItsUnlockItem)
{
    RulesWorld w;
    w.model.data->GenreUnlockItem = Developable("genres");
    auto genres = w.rules->GetAvailableGenres(w.company.Get());
    // One of the world's six genres is held back. The loop shows that it is strategy, and the
    // count of 6 further down shows that it returns.
    ASSERT_EQ(genres->Count(), 5);
    for (const auto& g : *genres)
        EXPECT_NE(g->id->ToUtf8(), "strategy");
    w.company->researched->Add(w.model.data->GenreUnlockItem);
    EXPECT_EQ(w.rules->GetAvailableGenres(w.company.Get())->Count(), 6);
}

TEST_F(AvailabilityListsTest, ShuffledTopicsHoldEveryTopicOnceInTheSameOrderForTheSameSeed)
{
    RulesWorld w;
    AddTopics(w, 9);
    w.company->randomSeed = 1234;
    const auto order = Ids(w.rules->GetTopicOrder(w.company.Get()));
    // The set drops duplicates, so nine entries here together with nine in the list prove that
    // each topic occurs exactly once.
    EXPECT_EQ(std::set<std::string>(order.begin(), order.end()).size(), 9u);
    EXPECT_EQ(order.size(), 9u);
    EXPECT_EQ(Ids(w.rules->GetTopicOrder(w.company.Get())), order) << "same seed, same order";
    // Guards the test itself: if this seed happened to leave the list as it was, the checks on the
    // order would prove little.
    EXPECT_NE(order, Ids(w.model.data->topics)) << "this seed moves them";
    w.company->randomSeed = 99;
    EXPECT_NE(Ids(w.rules->GetTopicOrder(w.company.Get())), order);

    w.rules->Settings->ShuffleTopics = false;
    // Compares pointers, not contents: without shuffling the caller receives the shared data list,
    // so changing the result would change the model.
    EXPECT_EQ(w.rules->GetTopicOrder(w.company.Get()).Get(), w.model.data->topics.Get()) << "unshuffled: the list itself";
}

TEST_F(AvailabilityListsTest, ResearchOffersAreTheFirstFourTopicsNeitherKnownNorResearched)
{
    RulesWorld w;
    AddTopics(w, 9);
    w.company->randomSeed = 1234;
    const auto order = Ids(w.rules->GetTopicOrder(w.company.Get()));
    // Known: the first and the fourth in the shuffled order; researched: the second.
    for (const std::string& id : {order[0], order[3]})
    {
        auto known = mrt::New<Game::KnownItem>();
        known->id = S(id.c_str());
        w.company->knownItems->Add(known);
    }
    auto run = RulesWorld::Item("topic-research", u"research");
    // The topic is tied to the research through TargetId. The item's own id names the kind of
    // research and matches no topic.
    run->TargetId = S(order[1].c_str());
    w.director->research->Add(run);
    const auto offers = Ids(w.rules->GetTopicResearchOffers(w.company.Get()));
    EXPECT_EQ(offers, (std::vector<std::string>{order[2], order[4], order[5], order[6]}));

    // A newly made item with the same id but another category counts as being researched, so the
    // match goes by id and not by object.
    EXPECT_TRUE(Game::WeeklyProcessor::IsBeingResearched(w.director.Get(), RulesWorld::Item("topic-research", u"x").Get()));
    EXPECT_FALSE(Game::WeeklyProcessor::IsBeingResearched(w.director.Get(), RulesWorld::Item("other", u"x").Get()));
}

TEST_F(AvailabilityListsTest, LabProjectsAreTheTemplatesOfTheLabWhoseRequirementHolds)
{
    RulesWorld w;
    auto make = [&](const char* id, int lab, bool holds) {
        auto t = RulesWorld::Item(id, u"lab");
        t->LabKind = lab;
        // holds must be captured by value, because the function is stored in the template and
        // called after make has returned.
        t->Requirement = [holds](Game::Company*) { return holds; };
        w.model.data->LabProjectTemplates->Add(t);
        return t;
    };
    auto open = make("open", 0, true);
    // Each rejected template fails for one reason only: this one has the right lab but an unmet
    // requirement, the next a met requirement but another lab.
    make("closed", 0, false);
    make("other-lab", 2, true);
    auto found = w.rules->GetLabProjectTemplates(w.company.Get(), 0);
    ASSERT_EQ(found->Count(), 1);
    EXPECT_EQ((*found)[0].Get(), open.Get());
    auto careless = RulesWorld::Item("careless", u"lab");
    w.model.data->LabProjectTemplates->Add(careless);
    // A template without a requirement is not taken as open to everyone: asking for the list
    // throws, so each template needs one.
    EXPECT_THROW(w.rules->GetLabProjectTemplates(w.company.Get(), 0), mrt::NullReferenceException::Throwable);
}

TEST_F(AvailabilityListsTest, AudiencesIndexTheirWeightsAndAnUnknownOneIsAnError)
{
    auto weights = mrt::New<Game::AudienceWeights>(0.5, 0.75, 1.0);
    // An unknown and an empty audience both give -1 here, but GetAudienceWeight tells them apart
    // below.
    const std::pair<const char*, int> indices[] = {{"young", 0}, {"everyone", 1}, {"mature", 2}, {"elderly", -1}, {"", -1}};
    for (auto [text, index] : indices)
        EXPECT_EQ(Game::WeeklyProcessor::GetAudienceIndex(S(text)), index) << text;
    EXPECT_EQ(Game::WeeklyProcessor::GetAudienceIndex(nullptr), -1);
    EXPECT_EQ(Game::WeeklyProcessor::GetAudienceWeight(weights, S("mature")), 1.0);
    EXPECT_EQ(Game::WeeklyProcessor::GetAudienceWeight(weights, S("young")), 0.5);
    // Missing weights or an empty audience give the neutral 1.0, while a non-empty unknown text
    // throws. The 0.5 for young shows that the table is really read, as 1.0 for mature could also
    // be the neutral value.
    EXPECT_EQ(Game::WeeklyProcessor::GetAudienceWeight(nullptr, S("young")), 1.0);
    EXPECT_EQ(Game::WeeklyProcessor::GetAudienceWeight(weights, S("")), 1.0);
    EXPECT_THROW(Game::WeeklyProcessor::GetAudienceWeight(weights, S("elderly")), mrt::ArgumentException::Throwable);
}

TEST_F(AvailabilityListsTest, SizeNamesAreLowerCaseButTheLargest)
{
    RulesWorld w;
    // Without a text table the keys come back as they are.
    EXPECT_EQ(w.rules->GetSizeName(S("huge"))->ToUtf8(), "size_name_4");
    EXPECT_EQ(w.rules->GetSizeName(S("large"))->ToUtf8(), "size_name_3");
    // An unknown size and a null one both fall back to the smallest size and raise no error.
    EXPECT_EQ(w.rules->GetSizeName(S("other"))->ToUtf8(), "size_name_1");
    EXPECT_EQ(w.rules->GetSizeName(nullptr)->ToUtf8(), "size_name_1");
    EXPECT_EQ(w.rules->GetAudienceLabel(S("mature"))->ToUtf8(), "audience_label_mature");
    // Unknown audiences fall back to everyone in the labels and descriptions, unlike the weight
    // lookup, which throws for them.
    EXPECT_EQ(w.rules->GetAudienceLabel(S("unknown"))->ToUtf8(), "audience_label_everyone");
    EXPECT_EQ(w.rules->GetLocalizedTextFor(S("young"))->ToUtf8(), "audience_text_young");
    EXPECT_EQ(w.rules->GetAudienceDescription(S("mature"))->ToUtf8(), "audience_description_mature");
    EXPECT_EQ(w.rules->GetAudienceDescription(S("unknown"))->ToUtf8(), "audience_description_everyone");
    // The lower-case form names a size as a size, anything else as an audience.
    EXPECT_EQ(w.rules->GetLocalizedLowerText(S("huge"))->ToUtf8(), "size_name_4");
    EXPECT_EQ(w.rules->GetLocalizedLowerText(S("young"))->ToUtf8(), "audience_text_young");
    EXPECT_EQ(w.rules->GetLocalizedLowerText(S("Unknown"))->ToUtf8(), "audience_text_everyone");
}

}  // namespace AvailabilityListsTestsFile
