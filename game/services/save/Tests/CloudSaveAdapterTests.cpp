/*
 * Checks the two cloud stores and the sign-in diagnostics against scripted platform services,
 * whose results wait in a queue until the test drains it. A test makes a request with callbacks
 * from an Outcome, drains the queue, then compares the Outcome, the script's records and the
 * captured log with what it expects. The adapter tests turn on the version gate, the single
 * pending slots and the event handlers left on the platform objects. The file store answers during
 * the call, so its tests drain nothing.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "Platform/NativeServices/SavedGames.h"
#include "Platform/NativeServices/SocialPlatform.h"
#include "game/foundation/core/TextCompression.h"
#include "game/model/data/SaveManager.h"
#include "game/services/save/CloudSaveAdapter.h"
#include "game/services/save/Tests/PlatformServiceTestSupport.h"

namespace CloudSaveAdapterTestsFile
{

using Game::CloudSaveAdapter;
using Game::FileCloudSaveStore;
using nativeservices::ScriptedSavedGames;
using nativeservices::ServiceError;
using PlatformServiceTest::S;

namespace
{
    // What one request's two callbacks received.
    struct Outcome
    {
        int done = 0;
        std::vector<std::string> texts;
        std::vector<std::string> failures;
        // Counts the calls of all three kinds together, so a test can show that a request was
        // answered exactly once and not, say, both loaded and failed.
        int Calls() const { return done + static_cast<int>(texts.size() + failures.size()); }
        mrt::Function<void()> Done()
        {
            // The callback keeps a bare pointer to this Outcome, so the Outcome must stay in place
            // until the request is answered or its callbacks are dropped.
            return [this] { ++done; };
        }
        mrt::Function<void(mrt::Ref<mrt::String>)> Loaded()
        {
            // A null text is recorded as "<null>", which keeps "there is no blob" apart from a
            // blob that is empty.
            return [this](mrt::Ref<mrt::String> t) { texts.push_back(t ? mrt::ToUtf8(t) : "<null>"); };
        }
        mrt::Function<void(mrt::Ref<mrt::String>)> Failed()
        {
            return [this](mrt::Ref<mrt::String> m) { failures.push_back(mrt::ToUtf8(m)); };
        }
    };

    class CloudSaveAdapterTest : public PlatformServiceTest::Fixture
    {
    protected:
        void SetUp() override
        {
            Fixture::SetUp();
            games = std::make_shared<ScriptedSavedGames>();
            adapter = mrt::New<CloudSaveAdapter>();
            // The adapter gets a plain pointer and shares no ownership; the fixture's games member
            // keeps the object alive.
            adapter->plugin = games.get();
        }
        void TearDown() override
        {
            // The adapter goes first: its destructor takes its handlers off the platform object,
            // which must still exist then.
            adapter = nullptr;
            games.reset();
            Fixture::TearDown();
        }
        void Fetched()
        {
            // Runs one whole fetch, which gives the adapter its system version and its list of
            // saved games. The drain has to happen here, while the local Outcome still exists.
            Outcome o;
            adapter->Fetch(o.Done(), o.Failed());
            games->Queue().Drain();
            ASSERT_EQ(o.done, 1);
        }
        std::shared_ptr<ScriptedSavedGames> games;
        mrt::Ref<CloudSaveAdapter> adapter;
    };
}

// The version is 0 until a fetch reads it, so the adapter starts out unavailable. Version 10 is
// the highest that is still refused, since availability asks for more than 10.
TEST_F(CloudSaveAdapterTest, BelowVersionElevenEveryRequestFailsAtOnce)
{
    EXPECT_FALSE(adapter->IsAvailable()) << "before the first fetch";
    games->majorVersion = 10;
    Outcome fetch, load, save;
    adapter->Fetch(fetch.Done(), fetch.Failed());
    adapter->LoadBlob(S("settings"), load.Loaded(), load.Failed());
    adapter->SaveBlob(S("settings"), S("{}"), save.Done(), save.Failed());
    // No queue was drained before this loop, so each failure must have been delivered inside the
    // request itself.
    for (const Outcome* o : {&fetch, &load, &save})
    {
        ASSERT_EQ(o->failures.size(), 1u);
        EXPECT_EQ(o->failures[0], CloudSaveAdapter::kUnsupported);
        EXPECT_EQ(o->Calls(), 1);
    }
    EXPECT_FALSE(adapter->IsAvailable());
    EXPECT_EQ(games->fetches, 0);
    EXPECT_TRUE(games->Queue().Empty()) << "nothing reaches the plug-in";
    // The whole message log is compared: the fetch adds its version line, while the refused load
    // and save add nothing.
    EXPECT_EQ(MessageLog(), (std::vector<std::string>{std::string(CloudSaveAdapter::kVersionLabel) + "10" + CloudSaveAdapter::kAboveLabel + "False"}));
}

TEST_F(CloudSaveAdapterTest, AnEmptyTextDeletesAndOtherTextsAreSavedAsUtf8WithoutAMark)
{
    games->Put("slot_1", "old");
    Fetched();
    EXPECT_TRUE(adapter->IsAvailable());
    // Null and empty text take the same path: both become a delete of the named game, and the
    // delete's result reaches the save's done callback.
    for (const mrt::Ref<mrt::String>& empty : {mrt::Ref<mrt::String>(), S("")})
    {
        Outcome o;
        adapter->SaveBlob(S("slot_1"), empty, o.Done(), o.Failed());
        games->Queue().Drain();
        EXPECT_EQ(o.done, 1);
        EXPECT_EQ(o.Calls(), 1);
    }
    EXPECT_EQ(games->deleted, (std::vector<std::string>{"slot_1", "slot_1"}));
    EXPECT_TRUE(games->saved.empty());

    // A delete that came from a save reports its error to that save's failed callback, but is
    // logged under the delete text.
    games->failDelete = ServiceError{17, "m"};
    Outcome refused;
    adapter->SaveBlob(S("slot_1"), S(""), refused.Done(), refused.Failed());
    games->Queue().Drain();
    EXPECT_EQ(refused.failures, (std::vector<std::string>{"error code 17, message: m"}));
    EXPECT_EQ(Count(kLogTypeError, std::string(CloudSaveAdapter::kDeleteFailedLog) + "error code 17"), 1u);

    // The text is 9 bytes in UTF-8: three letters, two bytes for the accented one, a space and
    // three for the euro sign. A byte order mark would add three more and break the comparison
    // below.
    const std::string text = "Caf\xC3\xA9 \xE2\x82\xAC";
    Outcome saved;
    adapter->SaveBlob(S("slot_2"), mrt::String::FromUtf8(text), saved.Done(), saved.Failed());
    games->Queue().Drain();
    EXPECT_EQ(saved.done, 1);
    ASSERT_EQ(games->saved.size(), 1u);
    EXPECT_EQ(games->saved[0].first, "slot_2");
    EXPECT_EQ(std::string(games->saved[0].second.begin(), games->saved[0].second.end()), text);
}

TEST_F(CloudSaveAdapterTest, LoadsTakeTheFirstOfANameAndASecondLoadGetsTheFirstResult)
{
    Outcome early;
    games->majorVersion = 13;
    // No fetch has run, so the version is set by hand. At 0 the load would fail as unsupported
    // before it ever looked for the name.
    adapter->osMajorVersion = 13;
    adapter->LoadBlob(S("slot_1"), early.Loaded(), early.Failed());
    EXPECT_EQ(early.failures, (std::vector<std::string>{std::string(CloudSaveAdapter::kNotFound) + "slot_1"})) << "no fetch yet";

    games->Put("slot_1", "first");
    // Two games share the name slot_1; a load has to pick the one listed first.
    games->Put("slot_1", "second");
    games->Put("settings", "{}");
    Fetched();
    // Both loads are started before any result arrives. The second replaces the callbacks of the
    // first, so the result for slot_1, "first", goes to b, and the result for settings then has no
    // one to go to.
    Outcome a, b;
    adapter->LoadBlob(S("slot_1"), a.Loaded(), a.Failed());
    adapter->LoadBlob(S("settings"), b.Loaded(), b.Failed());
    games->Queue().Drain();
    EXPECT_EQ(a.Calls(), 0);
    EXPECT_EQ(b.texts, (std::vector<std::string>{"first"})) << "one pending load: the newest callbacks hear the first result, once";
    EXPECT_EQ(Count(kLogTypeWarning, "no loaded callback"), 1u) << "the second result finds the slot empty";

    Outcome inFlight, missing;
    adapter->LoadBlob(S("settings"), inFlight.Loaded(), inFlight.Failed());
    // The name is not in the list, so this request fails at once while the settings data is still
    // queued. The drain then delivers that data, which must not add a second answer.
    adapter->LoadBlob(S("slot_9"), missing.Loaded(), missing.Failed());
    games->Queue().Drain();
    EXPECT_EQ(missing.failures, (std::vector<std::string>{std::string(CloudSaveAdapter::kNotFound) + "slot_9"}));
    EXPECT_TRUE(adapter->Holds(S("slot_1")));
    EXPECT_FALSE(adapter->Holds(S("slot_9"))) << "the save manager logs a slot the cloud never had as no fault";
    EXPECT_EQ(missing.Calls(), 1) << "the result still on its way does not reach an answered request";

    games->failLoad = ServiceError{5, "gone"};
    Outcome failed;
    adapter->LoadBlob(S("settings"), failed.Loaded(), failed.Failed());
    games->Queue().Drain();
    EXPECT_EQ(failed.failures, (std::vector<std::string>{"error code 5, message: gone"}));
    EXPECT_EQ(Count(kLogTypeError, CloudSaveAdapter::kLoadFailedLog), 1u);
}

// A fetch error is reported through the log and not through the failed callback: done runs either
// way, so a caller waiting for the fetch can go on with the list it had.
TEST_F(CloudSaveAdapterTest, AFailedFetchLogsKeepsTheListAndStillCallsDone)
{
    games->Put("settings", "{}");
    Fetched();
    ASSERT_EQ(adapter->savedGames.size(), 1u);
    games->failFetch = ServiceError{3, "offline"};
    Outcome o;
    adapter->Fetch(o.Done(), o.Failed());
    games->Queue().Drain();
    EXPECT_EQ(o.done, 1);
    EXPECT_TRUE(o.failures.empty());
    EXPECT_EQ(adapter->savedGames.size(), 1u);
    EXPECT_EQ(Count(kLogTypeError, std::string(CloudSaveAdapter::kFetchFailedLog) + "error code 3, message: offline"), 1u);
    EXPECT_EQ(MessageLog().back(), std::string(CloudSaveAdapter::kFetchFailedLine) + "error code 3, message: offline");
    // Entry 0 is the version line and entry 1 the list from the first, successful fetch. The
    // separator follows each name, so even a single name ends with one.
    const std::string listed = MessageLog()[1];
    EXPECT_EQ(listed, std::string(CloudSaveAdapter::kCountLabel) + "1" + CloudSaveAdapter::kNamesLabel + "settings" + CloudSaveAdapter::kNameSeparator);
}

// The save manager's refresh asks the device for its list of saved games
// and nothing more: the cloud settings are neither loaded nor taken.
TEST_F(CloudSaveAdapterTest, TheSaveManagersRefreshOnlyListsTheSavedGames)
{
    // The stored settings carry a high write count and a value, so taking them by mistake would
    // leave a visible cloud copy.
    games->Put("settings", R"({"writeCount":9,"values":{"k":"cloud"}})");
    auto saves = mrt::New<Game::SaveManager>();
    saves->cloudStore = adapter;
    saves->RefreshCloud();
    games->Queue().Drain();
    EXPECT_EQ(games->fetches, 1);
    EXPECT_TRUE(adapter->IsAvailable());
    EXPECT_EQ(games->loads, 0);
    EXPECT_FALSE(saves->cloudCopy);
}

// A null error is valid input and gives a fixed text; otherwise the number and message are joined,
// here as "error code 17, message: m".
TEST_F(CloudSaveAdapterTest, ErrorsFormatWithTheirCodeAndMessage)
{
    EXPECT_EQ(mrt::ToUtf8(CloudSaveAdapter::FormatError(nullptr)), CloudSaveAdapter::kNoError);
    const ServiceError error{17, "m"};
    EXPECT_EQ(mrt::ToUtf8(CloudSaveAdapter::FormatError(&error)), std::string(CloudSaveAdapter::kCodeLabel) + "17" + CloudSaveAdapter::kMessageLabel + "m");
}

TEST_F(CloudSaveAdapterTest, EachHandlerIsSubscribedAtMostOnce)
{
    games->Put("a", "x");
    Outcome o;
    // Three rounds of requests pile up with no drain between them, so each new request meets the
    // handler of an unfinished one. The empty text makes the third request a delete.
    for (int i = 0; i < 3; ++i)
    {
        adapter->Fetch(o.Done(), o.Failed());
        adapter->SaveBlob(S("a"), S("y"), o.Done(), o.Failed());
        adapter->SaveBlob(S("b"), S(""), o.Done(), o.Failed());
        EXPECT_EQ(games->FetchCompleted.Count(), 1u);
        EXPECT_EQ(games->SaveCompleted.Count(), 1u);
        EXPECT_EQ(games->DeleteCompleted.Count(), 1u);
    }
    games->Queue().Drain();
    EXPECT_EQ(games->FetchCompleted.Count(), 0u) << "the fetch handler leaves once its result is in";
    EXPECT_EQ(games->SaveCompleted.Count(), 1u) << "save and delete stay until the next request";
    // Holding the game here keeps it alive after the adapter lets go of its list, so its handler
    // count can still be read at the end.
    std::shared_ptr<nativeservices::SavedGame> game = adapter->savedGames.at(0);
    adapter->LoadBlob(S("a"), o.Loaded(), o.Failed());
    adapter->LoadBlob(S("a"), o.Loaded(), o.Failed());
    EXPECT_EQ(game->DataLoaded.Count(), 1u);
    // Two loads are still queued at this point, so the adapter is dropped with requests open and
    // its handlers must leave all the same.
    adapter = nullptr;
    EXPECT_EQ(games->SaveCompleted.Count(), 0u) << "a dropped adapter leaves no handler";
    EXPECT_EQ(game->DataLoaded.Count(), 0u);
}

// ---- the file store ----

namespace
{
    class FileCloudSaveStoreTest : public PlatformServiceTest::Fixture
    {
    protected:
        void Put(const std::string& name, const std::string& bytes)
        {
            // Writes the blob file directly, under the store's own prefix, so a test controls the
            // exact stored bytes. Binary mode keeps line endings as given.
            std::ofstream(folder + "/cloud_" + name + ".txt", std::ios::binary) << bytes;
        }
        std::string Wrapped(const mrt::Ref<mrt::String>& packed) { return "{\"compressed\":\"" + mrt::ToUtf8(packed) + "\"}"; }
    };
}

TEST_F(FileCloudSaveStoreTest, ACompressedBlobLoadsUnpackedAndAnythingElseAsStored)
{
    auto store = mrt::New<FileCloudSaveStore>();
    Outcome fetch;
    store->Fetch(fetch.Done(), fetch.Failed());
    EXPECT_EQ(fetch.done, 1);

    const std::string text = "{\"writeCount\":4}";
    Put("packed", Wrapped(Game::TextCompression::CompressString(mrt::String::FromUtf8(text))));
    Outcome packed;
    store->LoadBlob(S("packed"), packed.Loaded(), packed.Failed());
    EXPECT_EQ(packed.texts, (std::vector<std::string>{text}));
    EXPECT_EQ(Count(kLogTypeError), 0u);

    Outcome none;
    // A blob that was never stored is no failure: loaded is called with null.
    store->LoadBlob(S("nothing"), none.Loaded(), none.Failed());
    EXPECT_EQ(none.texts, (std::vector<std::string>{"<null>"}));

    // Plain text, and wrappers whose data does not unpack (not Base64, a
    // length above the data, a broken GZip stream): delivered as stored,
    // with one line each and one callback.
    const std::string badLength = mrt::ToUtf8(Game::TextCompression::CompressString(S("abc")));
    std::string truncated = badLength;
    // Base64 works in groups of four characters, so cutting eight removes whole groups. What
    // remains still decodes, and the fault shows up in the shortened stream.
    truncated.resize(truncated.size() - 8);
    const struct { const char* name; std::string stored; } cases[] = {
        {"plain", "not json at all"},
        {"base64", Wrapped(S("@@@@"))},
        {"length", Wrapped(mrt::Str("/////w==" ))},
        {"gzip", Wrapped(mrt::Str(truncated))},
        {"number", "42"},
    };
    for (const auto& c : cases)
    {
        // The log is emptied for each case; otherwise the count of exactly one line would fail
        // from the second case on.
        entries.clear();
        Put(c.name, c.stored);
        Outcome o;
        store->LoadBlob(S(c.name), o.Loaded(), o.Failed());
        EXPECT_EQ(o.texts, (std::vector<std::string>{c.stored})) << c.name;
        EXPECT_EQ(o.Calls(), 1) << c.name;
        EXPECT_EQ(Count(kLogTypeError, FileCloudSaveStore::kNotAWrapper), 1u) << c.name;
    }
}

TEST_F(FileCloudSaveStoreTest, OfflineEveryLoadAndSaveFailsAndTheListenerHearsItOnce)
{
    auto store = mrt::New<FileCloudSaveStore>();
    Outcome saved;
    store->SaveBlob(S("settings"), S("{}"), saved.Done(), saved.Failed());
    EXPECT_EQ(saved.done, 1);
    std::vector<std::string> heard;
    store->listener = [&](mrt::Ref<mrt::String> m) { heard.push_back(mrt::ToUtf8(m)); };
    store->GoOffline();
    // The second call finds the listener already emptied, so the message is heard once.
    store->GoOffline();
    const std::string message = mrt::ToUtf8(store->unavailableMessage);
    EXPECT_EQ(heard, (std::vector<std::string>{message}));
    EXPECT_FALSE(store->listener);
    EXPECT_FALSE(store->IsAvailable());
    Outcome load, save, fetch;
    store->LoadBlob(S("settings"), load.Loaded(), load.Failed());
    store->SaveBlob(S("settings"), S("{}"), save.Done(), save.Failed());
    // Being offline does not fail a fetch: done is still called, while load and save fail with the
    // same message the listener got.
    store->Fetch(fetch.Done(), fetch.Failed());
    EXPECT_EQ(load.failures, (std::vector<std::string>{message}));
    EXPECT_EQ(save.failures, (std::vector<std::string>{message}));
    EXPECT_EQ(fetch.done, 1);
    store->set_Available(true);
    Outcome back;
    store->LoadBlob(S("settings"), back.Loaded(), back.Failed());
    EXPECT_EQ(back.failures.size(), 0u);
    EXPECT_EQ(back.Calls(), 1);
}

TEST_F(FileCloudSaveStoreTest, ABlobNameThatCouldLeaveTheFolderIsRefused)
{
    auto store = mrt::New<FileCloudSaveStore>();
    Outcome o;
    store->SaveBlob(S("../outside"), S("x"), o.Done(), o.Failed());
    store->LoadBlob(S("a/b"), o.Loaded(), o.Failed());
    // Both refusals are counted in one Outcome: two failures out of two calls means that neither
    // done nor loaded ran.
    EXPECT_EQ(o.failures.size(), 2u);
    EXPECT_EQ(o.Calls(), 2);
}

}

namespace CloudSaveAdapterTestsFile
{

TEST_F(CloudSaveAdapterTest, TheDiagnosticsPrintSignInAndTheFetchStepByStep)
{
    auto social = std::make_shared<nativeservices::ScriptedSocialPlatform>();
    Game::PlatformServices::SetSocial(social);
    games->Put("settings", "{}");
    auto diagnostics = mrt::New<Game::CloudSaveDiagnostics>();
    diagnostics->plugin = games.get();
    diagnostics->Start();
    // Sign-in has to be drained first, because its result is what starts the fetch. With the
    // queues in the other order the fetch would still be waiting when the text is compared.
    social->Queue().Drain();
    games->Queue().Drain();
    using D = Game::CloudSaveDiagnostics;
    // Each line is written as a line break, a prefix and the text, so the output begins with a
    // break and has none at the end.
    const std::string expected = std::string(D::kLineBreak) + D::kInfoPrefix + D::kStartLine + D::kLineBreak + D::kInfoPrefix + D::kSignInLine +
                                 D::kLineBreak + D::kInfoPrefix + D::kSignedIn + D::kLineBreak + D::kInfoPrefix + CloudSaveAdapter::kCountLabel + "1" +
                                 CloudSaveAdapter::kNamesLabel + "settings" + CloudSaveAdapter::kNameSeparator;
    EXPECT_EQ(mrt::ToUtf8(diagnostics->text), expected);
    EXPECT_EQ(games->FetchCompleted.Count(), 0u);

    social->signInResult = false;
    auto refused = mrt::New<Game::CloudSaveDiagnostics>();
    refused->plugin = games.get();
    refused->Start();
    social->Queue().Drain();
    EXPECT_NE(mrt::ToUtf8(refused->text).find(std::string(D::kErrorPrefix) + D::kSignInFailed), std::string::npos);
}

}
