/*
 * Drives WebRequests through a scripted transport: a call puts a request in fake->sent, and the
 * test decides when and how fake->Answer settles it. Results arrive through three callbacks that
 * append to the fixture's lists, so a test can check what was delivered, how often, and that
 * nothing else was. The cases cover the round trip of a package, the entry layout of the archive,
 * failure texts, the two busy flags, unreadable archives and answers that come too late. Tests
 * that run several calls in a row clear these lists between them, or an earlier result would count
 * towards the next check.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/services/save/TransferArchive.h"
#include "game/services/save/TransferTexts.h"
#include "game/services/save/Tests/PlatformServiceTestSupport.h"
#include "game/services/save/WebRequests.h"
#include "game/services/web/ScriptedWebTransport.h"
#include "managed/engine/Scripting/GameObject.h"

namespace WebRequestsTestsFile
{
    using Game::SaveSlotPackage;
    using Game::TransferArchive;
    using Game::WebRequest;
    using Game::WebRequests;
    using Game::WebResponse;
    namespace Texts = Game::TransferTexts;
    using PlatformServiceTest::S;

    // Shows null as "<null>" so that checks can tell a field that was never set from one set to an
    // empty string.
    std::string T(const mrt::Ref<mrt::String>& s) { return s ? mrt::ToUtf8(s) : "<null>"; }

    class WebRequestsTest : public PlatformServiceTest::Fixture
    {
    protected:
        void SetUp() override
        {
            Fixture::SetUp();
            requests = NewGameObject("Transfer")->AddComponent<WebRequests>();
            fake = mrt::New<Game::ScriptedWebTransport>();
            // Must be replaced before the first Post or Get, so that their requests land in the
            // fake and wait there for Answer.
            requests->transport = fake;
        }
        // What the callbacks of one call received.
        std::vector<std::string> codes, failures;
        std::vector<mrt::Ref<SaveSlotPackage>> packages;
        // This callback and the two below capture the fixture, so they append to whatever the
        // lists hold at that moment.
        WebRequests::TextCallback OnCode()
        {
            return mrt::Action<mrt::Ref<mrt::String>>::FromCallable([this](mrt::Ref<mrt::String> c) { codes.push_back(T(c)); });
        }
        WebRequests::TextCallback Failed()
        {
            return mrt::Action<mrt::Ref<mrt::String>>::FromCallable([this](mrt::Ref<mrt::String> m) { failures.push_back(T(m)); });
        }
        WebRequests::PackageCallback OnPackage()
        {
            return mrt::Action<mrt::Ref<SaveSlotPackage>>::FromCallable([this](mrt::Ref<SaveSlotPackage> p) { packages.push_back(p); });
        }
        // A package with one part of each kind: part1 and part3 have text, part2 is empty and
        // part4 is left null. The main text ends in a two-byte UTF-8 character, so a wrong
        // encoding would show.
        static mrt::Ref<SaveSlotPackage> Package()
        {
            auto p = mrt::New<SaveSlotPackage>();
            p->metadata = S("{\"slotKey\":\"2\"}");
            p->mainText = S("main \xC3\xA9");
            p->part1 = S("one");
            p->part2 = S("");
            p->part3 = S("three");
            return p;
        }
        std::vector<std::string> EntryNames(const std::string& archive)
        {
            std::vector<TransferArchive::Entry> entries;
            std::string error;
            // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
            // returns a value.
            EXPECT_TRUE(TransferArchive::Read(archive, entries, error)) << error;
            std::vector<std::string> names;
            for (const auto& e : entries)
                names.push_back(e.first);
            return names;
        }
        mrt::Ref<WebRequests> requests;
        mrt::Ref<Game::ScriptedWebTransport> fake;
    };

    // Follows one package out and back: the bytes captured from the upload are later served as the
    // download, so packing and unpacking are checked against each other.
    TEST_F(WebRequestsTest, AnUploadedPackageComesBackWithEmptyPartsLeftOut)
    {
        requests->Post(Package(), OnCode(), Failed());
        ASSERT_EQ(fake->sent.size(), 1u);
        const WebRequest& upload = fake->sent[0];
        EXPECT_EQ(upload.method, "POST");
        EXPECT_EQ(upload.url, WebRequests::BuildUrl(Texts::kUploadEndpoint));
        ASSERT_EQ(upload.form.size(), 1u);
        EXPECT_TRUE(upload.form[0].isFile);
        EXPECT_EQ(upload.form[0].name, Texts::kMainEntry);
        // Taken as a copy, since upload refers into fake->sent, to which the later requests add.
        const std::string archive = upload.form[0].value;
        // The empty part2 and the null part4 get no entry, and part3 keeps its own name L3 instead
        // of moving up to L2.
        EXPECT_EQ(EntryNames(archive), (std::vector<std::string>{Texts::kMetadataEntry, Texts::kMainEntry, "L1", "L3"}));
        std::vector<TransferArchive::Entry> entries;
        std::string error;
        ASSERT_TRUE(TransferArchive::Read(archive, entries, error));
        // Index 1 is the main entry, by the order checked above.
        EXPECT_EQ(entries[1].second, "main \xC3\xA9") << "UTF-8 without a byte-order mark";
        EXPECT_TRUE(requests->uploadBusy);

        fake->Answer(WebResponse::Ok("VZ-000000001"));
        EXPECT_EQ(codes, std::vector<std::string>{"VZ-000000001"});
        EXPECT_TRUE(failures.empty());
        EXPECT_EQ(T(requests->lastCode), "VZ-000000001");
        EXPECT_FALSE(requests->uploadBusy);

        // The download: the lookup names the address, the address gives the archive.
        requests->Get(S("VZ-000000001"), OnPackage(), Failed());
        ASSERT_EQ(fake->sent.size(), 2u);
        EXPECT_EQ(fake->sent[1].url, WebRequests::BuildUrl(Texts::kLookupEndpoint));
        ASSERT_NE(fake->sent[1].FindField(Texts::kCodeField), nullptr);
        EXPECT_EQ(fake->sent[1].FindField(Texts::kCodeField)->value, "VZ-000000001") << "sent as given";
        fake->Answer(WebResponse::Ok("https://files.test/a.zip"));
        // The three requests are now the upload, the lookup and the download; the last was sent by
        // the lookup's answer without another call from the test.
        ASSERT_EQ(fake->sent.size(), 3u);
        EXPECT_EQ(fake->sent[2].method, "GET");
        EXPECT_EQ(fake->sent[2].url, "https://files.test/a.zip");
        // The flag spans both steps: it stays set between the lookup's answer and the download's.
        EXPECT_TRUE(requests->lookupBusy);
        fake->Answer(WebResponse::Ok(archive));
        ASSERT_EQ(packages.size(), 1u);
        const mrt::Ref<SaveSlotPackage>& p = packages[0];
        EXPECT_EQ(T(p->metadata), "{\"slotKey\":\"2\"}");
        EXPECT_EQ(T(p->mainText), "main \xC3\xA9");
        EXPECT_EQ(T(p->part1), "one");
        // Part2 went in as an empty string and comes back null, because an entry that was left out
        // sets no field. The difference between empty and null parts does not survive a transfer.
        EXPECT_EQ(T(p->part2), "<null>");
        EXPECT_EQ(T(p->part3), "three");
        EXPECT_EQ(T(p->part4), "<null>");
        EXPECT_FALSE(requests->lookupBusy);
        EXPECT_TRUE(failures.empty());
    }

    TEST_F(WebRequestsTest, TheTestWindowsPlatformEntryGoesFirstAndIsIgnoredOnTheWayBack)
    {
        // Setting visible is what adds the platform entry here; the test above leaves it alone and
        // gets no such entry.
        requests->visible = true;
        auto empty = mrt::New<SaveSlotPackage>();
        requests->Post(empty, OnCode(), Failed());
        const std::string archive = fake->sent.at(0).form.at(0).value;
        // Unlike the parts, metadata and main text get an entry even when they are null.
        EXPECT_EQ(EntryNames(archive), (std::vector<std::string>{Texts::kPlatformEntry, Texts::kMetadataEntry, Texts::kMainEntry}));
        std::vector<TransferArchive::Entry> entries;
        std::string error;
        ASSERT_TRUE(TransferArchive::Read(archive, entries, error));
        // rfind with position 0 can match only at the start, so a result of 0 means the entry
        // begins with the mark and the prefix.
        EXPECT_EQ(entries[0].second.rfind("\xEF\xBB\xBF" + std::string(Texts::kPlatformPrefix), 0), 0u) << "with a byte-order mark";
        EXPECT_EQ(entries[1].second, "") << "a null metadata text is an empty entry";

        requests->ReadArchive(archive, OnPackage(), Failed());
        ASSERT_EQ(packages.size(), 1u);
        // The main entry was present but empty, so the field is an empty string and not null.
        EXPECT_EQ(T(packages[0]->mainText), "");
        // The platform entry is logged as an error, yet the package was still delivered: an
        // unexpected name does not fail the read.
        EXPECT_EQ(Count(kLogTypeError, std::string(Texts::kUnexpectedEntry) + Texts::kPlatformEntry), 1u);
        EXPECT_NE(T(requests->downloadStatus).find(Texts::kPlatformEntry), std::string::npos) << "every entry's name is listed";
    }

    // Each failing path must reach Failed exactly once; comparing the whole list with one expected
    // text catches both a missing and a repeated call.
    TEST_F(WebRequestsTest, FailuresEndInFailedOnceWithTheServicesTextFirst)
    {
        // The rows show which text wins: the body if there is one, else the status line or the
        // network error. An empty success answer counts as a failure too, since it names no
        // address.
        const struct
        {
            const char* what;
            WebResponse lookup;
            std::string failure;
        } cases[] = {
            {"HTTP error with a body", WebResponse::HttpError(404, "No save under this code."), "No save under this code."},
            {"HTTP error without a body", WebResponse::HttpError(500, ""), "HTTP/1.1 500"},
            {"network error", WebResponse::NetworkError("Cannot resolve host"), "Cannot resolve host"},
            {"empty answer", WebResponse::Ok(""), Texts::kEmptyLookup},
        };
        for (const auto& c : cases)
        {
            failures.clear();
            // Cleared so that a size of 1 below means the lookup alone was sent in this round.
            fake->sent.clear();
            requests->Get(S("VZ-000000001"), OnPackage(), Failed());
            fake->Answer(c.lookup);
            EXPECT_EQ(failures, std::vector<std::string>{c.failure}) << c.what;
            EXPECT_EQ(fake->sent.size(), 1u) << c.what << ": no download is attempted";
            EXPECT_FALSE(requests->lookupBusy) << c.what;
        }
        EXPECT_TRUE(packages.empty());

        // An empty code sends nothing.
        failures.clear();
        fake->sent.clear();
        requests->Get(S(""), OnPackage(), Failed());
        EXPECT_TRUE(fake->sent.empty());
        // The failure is already there without any Answer, and it uses the same text as an empty
        // lookup answer.
        EXPECT_EQ(failures, std::vector<std::string>{Texts::kEmptyLookup});

        // A download answered with an error, and an upload answered with nothing.
        failures.clear();
        requests->Get(S("VZ-000000001"), OnPackage(), Failed());
        // The first answer settles the lookup and causes the download; the second one then settles
        // that download.
        fake->Answer(WebResponse::Ok("https://files.test/a.zip"));
        fake->Answer(WebResponse::HttpError(403, "Forbidden"));
        EXPECT_EQ(failures, std::vector<std::string>{"Forbidden"});
        failures.clear();
        requests->Post(Package(), OnCode(), Failed());
        fake->Answer(WebResponse::Ok(""));
        EXPECT_EQ(failures, std::vector<std::string>{Texts::kEmptyUploadAnswer});
        failures.clear();
        // A null package fails inside Post itself, so no answer is needed.
        requests->Post(nullptr, OnCode(), Failed());
        EXPECT_EQ(failures, std::vector<std::string>{Texts::kNoPackage});
        EXPECT_TRUE(codes.empty());
    }

    TEST_F(WebRequestsTest, UploadAndLookupRunAtOnceWithTheirOwnBusyFlags)
    {
        requests->Post(Package(), OnCode(), Failed());
        requests->Get(S("VZ-000000001"), OnPackage(), Failed());
        EXPECT_TRUE(requests->uploadBusy);
        EXPECT_TRUE(requests->lookupBusy);
        // The index 1 picks the lookup, which was sent second. The upload stays open until the
        // call without an index below.
        fake->Answer(WebResponse::HttpError(404, "unknown"), 1);
        // Ending the lookup must not clear the upload's flag, or a second upload could start while
        // the first still runs.
        EXPECT_TRUE(requests->uploadBusy);
        EXPECT_FALSE(requests->lookupBusy);
        fake->Answer(WebResponse::Ok("VZ-000000002"));
        EXPECT_FALSE(requests->uploadBusy);
        EXPECT_EQ(codes, std::vector<std::string>{"VZ-000000002"});
        EXPECT_EQ(failures, std::vector<std::string>{"unknown"});
    }

    // Runs bad inputs through ReadArchive directly, without a transport. The detailed reason found
    // by TransferArchive::Read does not reach the callback; it gets one fixed text.
    TEST_F(WebRequestsTest, DamagedOrOversizedArchivesFailWithTheFixedText)
    {
        std::string good = WebRequests::PackArchive(*Package(), false);
        // A zip keeps its directory at the end, so cutting off the second half removes what a
        // reader needs to find the entries.
        std::string truncated = good.substr(0, good.size() / 2);
        std::string flipped = good;
        // XOR with a nonzero value always changes the byte. Offset 40 lies after the fixed 30-byte
        // header of the first entry.
        flipped[40] = static_cast<char>(flipped[40] ^ 0x55);
        std::vector<TransferArchive::Entry> many;
        // 17 entries is one more than the 16 that Read accepts, and each is tiny, so the count is
        // what gets refused.
        for (int i = 0; i < 17; ++i)
            many.emplace_back("e" + std::to_string(i), "x");
        const std::string inputs[] = {"", "not a zip", truncated, flipped, TransferArchive::Write(many),
                                      std::string(TransferArchive::kMaxArchiveBytes + 1, '\0')};
        for (const std::string& bytes : inputs)
        {
            failures.clear();
            packages.clear();
            requests->ReadArchive(bytes, OnPackage(), Failed());
            EXPECT_TRUE(packages.empty()) << bytes.size();
            EXPECT_EQ(failures, std::vector<std::string>{Texts::kUnreadableArchive}) << bytes.size();
        }
        // An entry that inflates past the bound is refused before it is read.
        std::vector<TransferArchive::Entry> big = {{Texts::kMainEntry, std::string(TransferArchive::kMaxEntryBytes + 1, 'a')}};
        const std::string bomb = TransferArchive::Write(big);
        // 1u << 20 is 1048576 bytes. The repeated letter deflates to less than that, so the
        // archive's own size is no reason to refuse it and the check of the entry's stated size
        // has to.
        ASSERT_LT(bomb.size(), 1u << 20) << "it packs small";
        failures.clear();
        requests->ReadArchive(bomb, OnPackage(), Failed());
        EXPECT_EQ(failures, std::vector<std::string>{Texts::kUnreadableArchive});
    }

    // Destroying the game object does not withdraw the request from the transport, so the answer
    // still arrives and must reach neither callback.
    TEST_F(WebRequestsTest, AnswersAfterTheBehaviourIsGoneAreDropped)
    {
        requests->Post(Package(), OnCode(), Failed());
        VezozEngine::Object::DestroyImmediate(requests->get_gameObject());
        fake->Answer(WebResponse::Ok("VZ-000000001"));
        EXPECT_TRUE(codes.empty());
        EXPECT_TRUE(failures.empty());
    }

    TEST(WebRequestTexts, EntryTextsDropALeadingByteOrderMarkOnly)
    {
        // The literal is split because a, b and c are hex digits and would otherwise be read as
        // part of the \xBF escape.
        EXPECT_EQ(T(WebRequests::ReadEntryText("\xEF\xBB\xBF" "abc")), "abc");
        // The same three bytes at the end are kept, as only the start of the text is examined.
        EXPECT_EQ(T(WebRequests::ReadEntryText("a\xEF\xBB\xBF")), "a\xEF\xBB\xBF");
        EXPECT_EQ(T(WebRequests::ReadEntryText("")), "");
        EXPECT_EQ(WebRequests::GetErrorText(WebResponse::HttpError(500, "service says")), "service says");
        EXPECT_EQ(WebRequests::BuildUrl("lookup"), "https://transfer.vezoz.example/saves/lookup");
    }
}
