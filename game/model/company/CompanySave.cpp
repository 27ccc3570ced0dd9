/*
 * Turns a running company into a flat save record and back, and refuses records that hold values
 * no game can have. Saving copies plain values, hands several lists over by reference, and
 * converts staff, games and research items into records or ids. State without a record member of
 * its own travels in the text-keyed lookup. Loading checks the limits and parses that keyed state
 * before it changes the company, then rebuilds the objects in a fixed order: research through the
 * game data, games before the carried bonus, platform lists before their sizes. The JSON reader
 * moves a name key found directly on the record into the lookup, so loading has one place to look.
 */
#include "game/model/company/CompanySave.h"
#include "Platform/Injection/Container.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/LabWorkerData.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Platform/JsonSerializer/JsonConverter.h"
#include "Platform/JsonSerializer/JsonDictionaries.h"
#include "Platform/JsonSerializer/JsonSerializer.h"
#include "Platform/JsonSerializer/JsonTokens.h"
#include "game/foundation/core/StaticHelpers.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/OfficeTable.h"
#include "game/model/company/GameProject.h"
#include "game/model/company/KeptSaveTexts.h"
#include "game/model/company/MilestoneConditions.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/KnowledgeService.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/messages/Notification.h"
#include "game/model/messages/SideNotificationState.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/CharacterSave.h"
#include "game/model/data/EngineRandom.h"
#include "game/model/root/RootServices.h"

namespace Game
{
    // Ties each saved name to its record member. A new member has to be added here, in ToSaveData
    // and in FromSaveData, since both copy by hand; changing a name here cuts the tie to records
    // already written with it.
    void CompanySaveRecord::Bind(mrt::ClassBuilder<CompanySaveRecord>& c)
    {
        using R = CompanySaveRecord;
        c.Field("cash", &R::cash);
        c.Field("cashLog", &R::cashLog);
        c.Field("name", &R::name);
        c.Field("label", &R::label);
        c.Field("playTime", &R::playTime);
        c.Field("id", &R::id);
        c.Field("officeOffer", &R::officeOffer);
        c.Field("audience", &R::audience);
        c.Field("pendingAudienceChange", &R::pendingAudienceChange);
        c.Field("progress", &R::progress);
        c.Field("scheduledNotifications", &R::scheduledNotifications);
        c.Field("notificationQueue", &R::notificationQueue);
        c.Field("ownPlatforms", &R::ownPlatforms);
        c.Field("availablePlatforms", &R::availablePlatforms);
        c.Field("staff", &R::staff);
        c.Field("stageCounter", &R::stageCounter);
        c.Field("currentProject", &R::currentProject);
        c.Field("week", &R::week);
        c.Field("releasedGames", &R::releasedGames);
        c.Field("otherGames", &R::otherGames);
        c.Field("knownItems", &R::knownItems);
        c.Field("seenHints", &R::seenHints);
        c.Field("firedTimelineIds", &R::firedTimelineIds);
        c.Field("firedTriggerIds", &R::firedTriggerIds);
        c.Field("researchPoints", &R::researchPoints);
        c.Field("firstReleaseDone", &R::firstReleaseDone);
        c.Field("flagB", &R::flagB);
        c.Field("availableResearch", &R::availableResearch);
        c.Field("researched", &R::researched);
        c.Field("researchBundles", &R::researchBundles);
        c.Field("extraResearch", &R::extraResearch);
        c.Field("valuedResearchA", &R::valuedResearchA);
        c.Field("valuedResearchB", &R::valuedResearchB);
        c.Field("reviewCounter", &R::reviewCounter);
        c.Field("reviewValueA", &R::reviewValueA);
        c.Field("reviewValueD", &R::reviewValueD);
        c.Field("reviewValueC", &R::reviewValueC);
        c.Field("reviewLabel", &R::reviewLabel);
        c.Field("reviewValueB", &R::reviewValueB);
        c.Field("officeLevel", &R::officeLevel);
        c.Field("carriedBonus", &R::carriedBonus);
        c.Field("randomSeed", &R::randomSeed);
        c.Field("randomDraws", &R::randomDraws);
        c.Field("knowledge", &R::knowledge);
        // Carries the name key, the staff command switch, the start choices and the market sizes
        // as entries, which is why none of these four has a field here.
        c.Field("lookup", &R::lookup);
        c.Field("activityListA", &R::activityListA);
        c.Field("activityListB", &R::activityListB);
        c.Field("experienceMarker", &R::experienceMarker);
        c.Field("uiState", &R::uiState);
    }

    namespace
    {
        // Hands back the same reference it was given, so the check can sit inside an expression
        // such as Required(staff)->Count(). An empty reference ends in the null-reference error
        // instead of being used.
        template <class T> const T& Required(const T& value)
        {
            if (!value)
                mrt::ThrowNullReference();
            return value;
        }

        // The company's own keyed state travels in its lookup: the text key
        // of a name the game gave it (absent for a typed name), whether the
        // staff members' commands are on, the start choices the company
        // took over (a text of their names; absent for a company started
        // without the new company panel), and the sizes of the market's
        // platforms (a text of id and size pairs): the yearly show raises
        // them, and the record keeps those platforms by id alone.
        constexpr const char16_t* kNameKeyKey = CompanyRecordReader::kNameKey;
        // These texts are part of the save format. With one renamed, the entry in an existing
        // record would no longer be found and would load as if it were absent.
        constexpr const char16_t* kStaffCommandsKey = u"staffCommandsOn";
        constexpr const char16_t* kStartChoicesKey = u"startChoices";
        constexpr const char16_t* kMarketSizesKey = u"marketSizes";

        // Pairs a saved word with the flag it stands for through a pointer to member, so
        // KeepExtraState and ReadExtraState walk one table and cannot disagree about a word.
        struct StartChoiceName
        {
            const char* name;
            bool StartChoices::*flag;
        };
        // A word must not contain a space, because the reader splits the text at spaces. Taking a
        // word out makes every record that holds it refused as an unknown choice.
        constexpr StartChoiceName kStartChoiceNames[] = {
            {"extraCash", &StartChoices::extraCash},
            {"extraStaff", &StartChoices::extraStaff},
            {"extraResearch", &StartChoices::extraResearch},
            {"extraFans", &StartChoices::extraFans},
        };

        // Declared ahead of its definition because KeepExtraState needs it for the sizes, while
        // the definition stands with the checks further down.
        std::string NumberText(double value);

        // The catalogue's platforms on the company's lists, the market's and
        // the licensed ones (a custom platform is written whole).
        template <class F> void ForMarketPlatforms(const Company& company, F&& each)
        {
            // The market's list comes first and the owned one second, which fixes the order of the
            // saved sizes. A missing list is skipped, as are platforms without an id, since a size
            // could not be matched to them again.
            for (const Company::Platforms* platforms : {company.availablePlatforms.Get(), company.ownPlatforms.Get()})
                if (platforms)
                    for (const mrt::Ref<Platform>& p : *platforms)
                        if (p && !p->IsCustom && p->id && p->id->Length() > 0)
                            each(*p);
        }

        // Brings the company's own lookup up to date just before it is saved. It changes the live
        // company, not a copy, and removes entries that no longer apply so that a value from an
        // earlier save or load cannot come back.
        void KeepExtraState(Company& company)
        {
            if (!company.lookup)
                company.lookup = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>();
            // A name key left behind would win on the next load, where the text found for the key
            // replaces the saved name. A company whose name was typed must therefore lose the
            // entry.
            if (company.nameKey)
                company.lookup->Set(mrt::Str(kNameKeyKey), company.nameKey);
            else
                company.lookup->Remove(mrt::Str(kNameKeyKey));
            // Written on every save, true or false, as a boxed bool. The reader checks for exactly
            // that class and refuses another kind of value.
            company.lookup->Set(mrt::Str(kStaffCommandsKey), mrt::BoxValue(company.staffCommandsOn));
            // A platform raised while on the market and licensed since sits
            // on the owned list: its size is kept there too.
            std::string sizes;
            // Builds id and size in turn, parted by single spaces: platform a with size 1.5 and
            // platform b with size 2 give "a 1.5 b 2". The reader splits at white space, so the
            // ids must contain none.
            ForMarketPlatforms(company,
                               [&sizes](const Platform& p) { sizes += (sizes.empty() ? "" : " ") + p.id->ToUtf8() + " " + NumberText(p.StartSize); });
            if (sizes.empty())
                company.lookup->Remove(mrt::Str(kMarketSizesKey));
            else
                company.lookup->Set(mrt::Str(kMarketSizesKey), mrt::String::FromUtf8(sizes));
            // Absent choices and choices with no flag set are different states. The first removes
            // the entry; the second still writes it, so that loading gives a StartChoices object
            // with all flags off rather than none.
            if (!company.startChoices)
            {
                company.lookup->Remove(mrt::Str(kStartChoicesKey));
                return;
            }
            std::string names;
            // The words follow the order of the table, not the order of choosing: with the cash
            // and fans flags set the text is "extraCash extraFans".
            for (const StartChoiceName& choice : kStartChoiceNames)
                if ((*company.startChoices).*choice.flag)
                    names += (names.empty() ? "" : " ") + std::string(choice.name);
            company.lookup->Set(mrt::Str(kStartChoicesKey), mrt::String::FromUtf8(names));
        }

        using Items = mrt::List<mrt::Ref<ResearchItem>>;
        using Texts = mrt::List<mrt::Ref<mrt::String>>;

        // Keeps order and duplicates, so the ids can be resolved back into the same sequence. A
        // missing list or an empty entry is an error here, not something to skip.
        mrt::Ref<Texts> IdsOf(const mrt::Ref<Items>& items)
        {
            auto ids = mrt::New<Texts>(Required(items)->Count());
            for (const mrt::Ref<ResearchItem>& item : *items)
                ids->Add(Required(item)->Id);
            return ids;
        }

        // The first item of the list whose id equals the text (ordinal).
        mrt::Ref<ResearchItem> FindIn(const mrt::Ref<Items>& list, const mrt::Ref<mrt::String>& id)
        {
            for (const mrt::Ref<ResearchItem>& item : *list)
                if (item && mrt::String::Equals(item->Id, id))
                    return item;
            return nullptr;
        }

        // Gives the items in the order of the ids. An id without a match in the list is dropped
        // without an error, so a record naming an item the game data lacks still loads. A missing
        // id list is a null-reference error. Each id costs a walk through the list.
        mrt::Ref<Items> Resolve(const mrt::Ref<Texts>& ids, const mrt::Ref<Items>& list)
        {
            auto result = mrt::New<Items>();
            for (const mrt::Ref<mrt::String>& id : *Required(ids))
                if (mrt::Ref<ResearchItem> item = FindIn(list, id))
                    result->Add(item);
            return result;
        }

        // Returns a new list and leaves the source list as it is, but the notifications in it are
        // the same objects, and EnsureButton is called on them in place.
        mrt::Ref<Company::Notifications> WithButtons(const mrt::Ref<Company::Notifications>& source, bool dropCommands)
        {
            auto result = mrt::New<Company::Notifications>(Required(source)->Count());
            for (const mrt::Ref<Notification>& n : *source)
            {
                // An empty entry is deliberately not matched here: it falls through to the check
                // below and raises the null-reference error instead of vanishing.
                if (dropCommands && n && mrt::String::Equals(n->header, mrt::Str(std::u16string_view(Company::kCommandHeaderKey))))
                    continue;
                Required(n)->EnsureButton();
                result->Add(n);
            }
            return result;
        }

        // The caller has to make sure that the record list exists; an empty entry inside it is an
        // error. Each project is given the company, so whatever it reads from there must already
        // be in its loading state.
        mrt::Ref<Company::Projects> LoadGames(const mrt::Ref<CompanySaveRecord::Projects>& records, const mrt::Ref<Company>& company,
                                              const mrt::Ref<injection::Container>& container)
        {
            auto games = mrt::New<Company::Projects>(records->Count());
            for (const mrt::Ref<GameProjectSaveRecord>& r : *records)
                games->Add(GameProject::Load(Required(r), company, container));
            return games;
        }
    }

    // Fills a record from the current state. Lists such as cashLog, ownPlatforms and knownItems
    // are the company's own objects, so later play would show in the record: write it out before
    // the company goes on. With keptTexts, the released games' records come from there; without it
    // each one is built anew. The root services must be running, as the side notifications are
    // asked for their state.
    mrt::Ref<CompanySaveRecord> Company::ToSaveData(KeptSaveTexts* keptTexts)
    {
        auto r = mrt::New<CompanySaveRecord>();
        r->cash = cash;
        r->cashLog = cashLog;
        r->name = name;
        r->label = label;
        r->playTime = playTime;
        r->id = id;
        r->officeOffer = officeOffer;
        r->audience = audience;
        r->pendingAudienceChange = pendingAudienceChange;
        r->progress = progress;
        r->scheduledNotifications = scheduledNotifications;
        r->notificationQueue = notificationQueue;
        r->ownPlatforms = ownPlatforms;
        r->availablePlatforms = availablePlatforms;
        // Staff need a record each, because a Character is rebuilt through its container on
        // loading. The list is sized in advance and an empty entry is an error.
        r->staff = mrt::New<mrt::List<mrt::Ref<CharacterSaveRecord>>>(Required(staff)->Count());
        for (const mrt::Ref<Character>& member : *staff)
            r->staff->Add(Required(member)->ToSaveData());
        r->stageCounter = stageCounter;
        // Between projects the record's member stays empty, and FromSaveData passes that emptiness
        // on to the project loader.
        if (currentProject)
            r->currentProject = currentProject->ToSaveData();
        r->week = week;
        r->releasedGames = mrt::New<CompanySaveRecord::Projects>(Required(releasedGames)->Count());
        // Only released games may come from the kept texts. The current project and the other
        // games are converted afresh on every save.
        for (const mrt::Ref<GameProject>& g : *releasedGames)
            r->releasedGames->Add(keptTexts ? keptTexts->RecordFor(Required(g)) : Required(g)->ToSaveData());
        r->otherGames = mrt::New<CompanySaveRecord::Projects>(Required(otherGames)->Count());
        for (const mrt::Ref<GameProject>& g : *otherGames)
            r->otherGames->Add(Required(g)->ToSaveData());
        r->knownItems = knownItems;
        r->seenHints = seenHints;
        r->firedTimelineIds = firedTimelineIds;
        r->firedTriggerIds = firedTriggerIds;
        r->researchPoints = researchPoints;
        r->firstReleaseDone = firstReleaseDone;
        r->flagB = flagB;
        // Research is saved by id alone; the items themselves come from the game data on loading,
        // so a changed item definition takes effect in existing saves.
        r->availableResearch = IdsOf(availableResearch);
        r->researched = IdsOf(researched);
        r->researchBundles = mrt::New<mrt::List<mrt::Ref<ResearchBundleSaveRecord>>>(Required(researchBundles)->Count());
        for (const mrt::Ref<ResearchBundle>& b : *researchBundles)
            r->researchBundles->Add(Required(bundleConverter)->ToRecord(b));
        r->extraResearch = mrt::New<Texts>(Required(extraResearch)->Count());
        for (const mrt::Ref<ResearchItem>& item : *extraResearch)
            r->extraResearch->Add(Required(researchLookup)->ToId(item));
        r->valuedResearchA = mrt::New<CompanySaveRecord::Values>(Required(valuedResearchA)->Count());
        for (const mrt::Ref<ResearchItem>& item : *valuedResearchA)
            r->valuedResearchA->Add(Required(researchValueConverter)->ToRecord(item));
        r->valuedResearchB = mrt::New<CompanySaveRecord::Values>(Required(valuedResearchB)->Count());
        for (const mrt::Ref<ResearchItem>& item : *valuedResearchB)
            r->valuedResearchB->Add(Required(researchValueConverter)->ToRecord(item));
        r->reviewCounter = reviewCounter;
        r->reviewValueA = reviewValueA;
        r->reviewValueD = reviewValueD;
        r->reviewValueC = reviewValueC;
        r->reviewLabel = reviewLabel;
        r->reviewValueB = reviewValueB;
        r->officeLevel = officeLevel;
        r->carriedBonus = carriedBonus;
        r->randomSeed = randomSeed;
        r->randomDraws = randomDraws;
        r->knowledge = knowledge;
        // Has to run before the lookup is handed to the record: it may create the dictionary, and
        // the record would otherwise miss it and the entries set in it.
        KeepExtraState(*this);
        r->lookup = lookup;
        // Lab workers are written as their records; a load keeps the records
        // until the office rebuilds the workers from them.
        const auto records = [](const mrt::Ref<mrt::List<mrt::Ref<mrt::Object>>>& list) {
            // Builds a separate list, so the company keeps its live workers while the record gets
            // their saved form. Entries that are not lab workers go in unchanged.
            auto out = mrt::New<mrt::List<mrt::Ref<mrt::Object>>>();
            for (const mrt::Ref<mrt::Object>& entry : *list)
            {
                if (const mrt::Ref<ILabWorkerRecord> worker = mrt::As<ILabWorkerRecord>(entry))
                    out->Add(worker->ToSaveData());
                else
                    out->Add(entry);
            }
            return out;
        };
        // An absent list stays absent in the record, and loading then leaves the company's present
        // list alone.
        if (activityListA)
            r->activityListA = records(activityListA);
        if (activityListB)
            r->activityListB = records(activityListB);
        r->experienceMarker = experienceMarker;
        if (const mrt::Ref<ISideNotificationStateHolder> holder = IRootServices::Running()->GetSideNotificationState())
            r->uiState = holder->CaptureState();
        return r;
    }

    namespace
    {
        // Never returns, so the code after a check may rely on the value. The message is put
        // together from the member and the reason, for example "CompanySaveRecord: staff entry 2
        // has no id".
        [[noreturn]] void RefuseMember(const char* member, const std::string& why)
        {
            mrt::Throw<mrt::FormatException>(std::string("CompanySaveRecord: ") + member + " " + why);
        }

        // The keyed state of the lookup, read before anything changes: a
        // value of another kind is a damaged record.
        struct ExtraState
        {
            // Empty when the record has no key for the name; the saved name is then used as it
            // stands.
            mrt::Ref<mrt::String> nameKey;
            bool staffCommandsOn = false;
            mrt::Ref<StartChoices> startChoices;
            // Absent in records written before the sizes were kept.
            std::vector<std::pair<std::string, double>> marketSizes;
        };

        // Works on the record alone and touches no company, so FromSaveData can call it before its
        // first assignment. An absent entry, or one holding null, leaves the default; an entry of
        // the wrong kind is refused rather than ignored.
        ExtraState ReadExtraState(const CompanySaveRecord& r)
        {
            ExtraState state;
            if (!r.lookup)
                return state;
            mrt::Ref<mrt::Object> value;
            if (r.lookup->TryGetValue(mrt::Str(kNameKeyKey), value) && value)
            {
                state.nameKey = mrt::As<mrt::String>(value);
                if (!state.nameKey)
                    RefuseMember("lookup", "holds a nameKey that is not a text key");
            }
            if (r.lookup->TryGetValue(mrt::Str(kStaffCommandsKey), value) && value)
            {
                // The class is compared before unboxing, so a number or a text under this key
                // gives an error that names the entry.
                if (value->GetClass() != mrt::TypeOf<bool>::Get())
                    RefuseMember("lookup", "holds a staffCommandsOn that is not true or false");
                state.staffCommandsOn = mrt::Unbox<bool>(value);
            }
            if (r.lookup->TryGetValue(mrt::Str(kStartChoicesKey), value) && value)
            {
                const mrt::Ref<mrt::String> text = mrt::As<mrt::String>(value);
                if (!text)
                    RefuseMember("lookup", "holds startChoices that are not a text of choices");
                // Made as soon as the entry exists, before any word is read, so that the presence
                // of the entry alone tells a company with start choices from one without.
                state.startChoices = mrt::New<StartChoices>();
                std::string rest = text->ToUtf8();
                // Takes one word per round. For "extraCash extraFans" the space is found at 9, the
                // word is "extraCash" and "extraFans" remains; the next round finds no space,
                // takes the whole rest and empties it, which ends the loop.
                while (!rest.empty())
                {
                    const size_t end = rest.find(' ');
                    const std::string word = rest.substr(0, end);
                    rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
                    bool known = false;
                    for (const StartChoiceName& choice : kStartChoiceNames)
                        if (word == choice.name)
                        {
                            (*state.startChoices).*choice.flag = true;
                            known = true;
                        }
                    // An unknown word refuses the whole record, because skipping it would lose the
                    // choice for good at the next save.
                    if (!known)
                        RefuseMember("lookup", "holds a start choice the game does not know: '" + word + "'");
                }
            }
            if (r.lookup->TryGetValue(mrt::Str(kMarketSizesKey), value) && value)
            {
                const mrt::Ref<mrt::String> text = mrt::As<mrt::String>(value);
                if (!text)
                    RefuseMember("lookup", "holds marketSizes that are not a text of platforms and sizes");
                std::istringstream words(text->ToUtf8());
                std::string id;
                std::string size;
                // Reads pairs until no id is left; white space of any length parts the words.
                while (words >> id)
                {
                    char* end = nullptr;
                    // When the text ends after an id, no size can be read: end stays null and size
                    // stays empty, and the check below refuses the pair.
                    const double number = words >> size ? std::strtod(size.c_str(), &end) : 0;
                    // The number must use up the whole word, so "12x" is refused although strtod
                    // would read 12 from it. The finite test is needed as well, since strtod also
                    // accepts "NaN" and "Infinity".
                    if (size.empty() || end != size.c_str() + size.size() || !std::isfinite(number) || number < 0)
                        RefuseMember("lookup", "holds a market size of '" + id + "' that is not a size: '" + size + "'");
                    state.marketSizes.emplace_back(id, number);
                    // Reading at the end of the text leaves the string untouched. Without clearing
                    // it, the error for an id lacking its size would quote the size of the
                    // platform before.
                    size.clear();
                }
            }
            return state;
        }

        // Used both for the saved sizes and for the error messages. Seventeen significant digits
        // are enough to read the same double back, at the price of texts like
        // "0.10000000000000001" for 0.1; whole values stay short, as "100".
        std::string NumberText(double value)
        {
            if (std::isnan(value))
                return "NaN";
            if (std::isinf(value))
                return value > 0 ? "Infinity" : "-Infinity";
            // As "%.17g" would write it.
            char text[32];
            // The result has no terminating zero, so the string is built up to end.ptr. The
            // longest output, with sign, point, 17 digits and a three-digit exponent, takes 24
            // characters and fits the buffer.
            const std::to_chars_result end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17);
            return std::string(text, end.ptr);
        }

        // Values no game can hold: a damaged or edited record is refused
        // before anything changes, naming the member. An office level of 0
        // stands for the first level.
        void CheckHoldable(const CompanySaveRecord& r)
        {
            // Tested apart from the range so that NaN and the infinities get a message of their
            // own.
            if (!std::isfinite(r.cash))
                RefuseMember("cash", "is not a finite number: " + NumberText(r.cash));
            if (!(r.cash >= kMinSavedCash && r.cash <= kMaxSavedCash))
                RefuseMember("cash", "is out of range (" + NumberText(kMinSavedCash) + " .. " + NumberText(kMaxSavedCash) + "): " + NumberText(r.cash));
            if (r.audience < 0 || r.audience > kMaxSavedAudience)
                RefuseMember("audience", "is out of range (0 .. " + std::to_string(kMaxSavedAudience) + "): " + std::to_string(r.audience));
            // An absent count passes as 0, the value FromSaveData takes for it too.
            const int32_t draws = r.randomDraws.GetValueOrDefault();
            // A count no career reaches would stall the load for minutes replaying it.
            if (draws < 0 || draws > Company::kMaxReplayedDraws)
                RefuseMember("randomDraws", "is out of range (0 .. " + std::to_string(Company::kMaxReplayedDraws) + "): " + std::to_string(draws));
            // Only the lower bound needs a test, as the upper one in the message is the largest
            // value an int32_t can hold. An absent seed is allowed; loading then draws one.
            if (r.randomSeed.HasValue() && r.randomSeed.Value() < 0)
                RefuseMember("randomSeed", "is out of range (0 .. 2147483647): " + std::to_string(r.randomSeed.Value()));
            // A missing list stays the null-reference error of every list the saver always writes.
            if (r.staff)
                for (int32_t i = 0; i < r.staff->Count(); ++i)
                {
                    // The index in the message counts from 0, as in the saved list.
                    if (!(*r.staff)[i])
                        RefuseMember("staff", "entry " + std::to_string(i) + " is null, not a staff member");
                    // The member's id keys his share of a game's work and his place in the lists.
                    if (!(*r.staff)[i]->id)
                        RefuseMember("staff", "entry " + std::to_string(i) + " has no id");
                }
            // Lists play adds to or walks as they stand: a record without one
            // would load and then stop the game at its first week, cash
            // change or finished research.
            if (!r.ownPlatforms)
                RefuseMember("ownPlatforms", "is missing: the list of the company's own platforms");
            if (!r.availablePlatforms)
                RefuseMember("availablePlatforms", "is missing: the list of the platforms on the market");
            if (!r.cashLog)
                RefuseMember("cashLog", "is missing: the list of the cash changes");
            if (!r.knownItems)
                RefuseMember("knownItems", "is missing: the list of the known research items");
            // Written as a negated range so that NaN is refused too: every comparison with NaN is
            // false, so a plain test for below or above would let it through.
            if (!(r.week >= 0 && r.week <= kMaxSavedWeek))
                RefuseMember("week", "is not a week of a game (0 .. " + NumberText(kMaxSavedWeek) + "): " + NumberText(r.week));
            // The check lets 0 pass on purpose, although the message counts from 1, because
            // loading turns it into level 1.
            if (r.officeLevel < 0 || r.officeLevel > OfficeTable::kLevelCount)
                RefuseMember("officeLevel", "is not an office level (1 .. " + std::to_string(OfficeTable::kLevelCount) +
                                                "): " + std::to_string(r.officeLevel));
        }
    }

    // Takes the record's lists over by reference, so a record should be loaded into one company
    // only. The director, game data, converters and containers must already be set on the company.
    // Absent members are treated in three ways: some get an empty or default value, some leave
    // what the company has, and lists wrapped in Required are an error.
    void Company::FromSaveData(const mrt::Ref<CompanySaveRecord>& record)
    {
        const CompanySaveRecord& r = *Required(record);
        // This check and the next line come before the first assignment, so a record refused by
        // either leaves the company as it was.
        CheckHoldable(r);
        const ExtraState keyed = ReadExtraState(r);
        id = r.id;
        // A new id is made only when the record has none, so the director is needed only in that
        // case.
        if (!id || id->Length() == 0)
            id = Required(director)->NewGuidString();
        name = r.name;
        nameKey = keyed.nameKey;
        // The text found for the key replaces the saved name, so a name the game gave follows the
        // texts in use at loading time.
        if (nameKey)
            name = StaticHelpers::LocaGet(nameKey);
        playTime = r.playTime;
        label = r.label;
        cash = r.cash;
        cashLog = r.cashLog;
        audience = r.audience;
        pendingAudienceChange = r.pendingAudienceChange;
        // Must not stay empty: the milestone keys further down are reached through it without
        // another test.
        progress = r.progress ? r.progress : mrt::New<CompanyProgress>();
        officeOffer = r.officeOffer;
        scheduledNotifications = WithButtons(r.scheduledNotifications, false);
        // Waiting command notifications are left out of the queue, while the scheduled list above
        // keeps all of its entries.
        notificationQueue = WithButtons(r.notificationQueue, true);
        ownPlatforms = r.ownPlatforms;
        availablePlatforms = r.availablePlatforms;

        // Companies made by the director's container carry it as the
        // creation container; one injected later has only its own.
        mrt::Ref<injection::Container> staffContainer = containerAtCreation ? containerAtCreation : container;
        auto loadedStaff = mrt::New<mrt::List<mrt::Ref<Character>>>(Required(r.staff)->Count());
        for (const mrt::Ref<CharacterSaveRecord>& s : *r.staff)
            loadedStaff->Add(Character::FromSaveData(staffContainer, Required(s)));
        // Assigned only when every member has been rebuilt, so a failing entry does not leave a
        // half-filled staff list.
        staff = loadedStaff;

        // Zero stands for a counter that was never set and becomes the first stage; other values
        // are taken as they are.
        stageCounter = r.stageCounter == 0 ? 1 : r.stageCounter;
        week = r.week;
        knownItems = r.knownItems;
        seenHints = r.seenHints ? r.seenHints : mrt::New<Texts>();
        firedTriggerIds = r.firedTriggerIds ? r.firedTriggerIds : mrt::New<Texts>();
        researchPoints = r.researchPoints;
        firstReleaseDone = r.firstReleaseDone;
        flagB = r.flagB;

        const mrt::Ref<Items>& all = Required(Required(gameData)->get_AllResearchItems());
        // Resolved against the ordinary research items alone; only the researched list below may
        // also name feature items.
        availableResearch = Resolve(r.availableResearch, all);
        // A separate list, because adding the features to the registry's own list would change it
        // for everyone. The ordinary items come first, so they win if a feature has the same id.
        auto withFeatures = mrt::New<Items>();
        for (const mrt::Ref<ResearchItem>& item : *all)
            withFeatures->Add(item);
        if (gameData->FeatureItems)
            for (const mrt::Ref<ResearchItem>& item : *gameData->FeatureItems)
                withFeatures->Add(item);
        researched = Resolve(r.researched, withFeatures);

        auto bundles = mrt::New<mrt::List<mrt::Ref<ResearchBundle>>>();
        for (const mrt::Ref<ResearchBundleSaveRecord>& b : *Required(r.researchBundles))
            bundles->Add(Required(bundleConverter)->FromRecord(b));
        researchBundles = bundles;

        auto extra = mrt::New<Items>();
        // Ids the lookup does not find are dropped, but a missing list is an error.
        for (const mrt::Ref<mrt::String>& itemId : *Required(r.extraResearch))
            if (mrt::Ref<ResearchItem> item = Required(researchLookup)->FindById(itemId))
                extra->Add(item);
        extraResearch = extra;

        valuedResearchA = mrt::New<Items>();
        // This list may be absent from a record and then loads empty, while its sibling below is
        // required.
        if (r.valuedResearchA)
            for (const mrt::Ref<SavedResearchValue>& v : *r.valuedResearchA)
                if (mrt::Ref<ResearchItem> item = Required(researchValueConverter)->FromRecord(v))
                    valuedResearchA->Add(item);
        valuedResearchB = mrt::New<Items>();
        for (const mrt::Ref<SavedResearchValue>& v : *Required(r.valuedResearchB))
            if (mrt::Ref<ResearchItem> item = Required(researchValueConverter)->FromRecord(v))
                valuedResearchB->Add(item);

        reviewCounter = r.reviewCounter;
        reviewValueA = r.reviewValueA;
        // An absent value here, and in the two tests that follow, keeps what the company already
        // has instead of clearing it.
        if (r.reviewValueD.HasValue())
            reviewValueD = r.reviewValueD;
        if (r.reviewValueC.HasValue())
            reviewValueC = r.reviewValueC;
        if (r.reviewLabel)
            reviewLabel = r.reviewLabel;
        reviewValueB = r.reviewValueB;
        // Loaded as empty when absent, like its neighbours above: the
        // collection of due notifications reads it every tenth of a week.
        firedTimelineIds = r.firedTimelineIds ? r.firedTimelineIds : mrt::New<Texts>();
        officeLevel = r.officeLevel == 0 ? 1 : r.officeLevel;

        // The projects take a counted reference to their company, made here from the bare pointer.
        mrt::Ref<Company> self(this);
        // The record may be empty when no project was running, so unlike the entries of the game
        // lists it is passed on without a check.
        currentProject = GameProject::Load(r.currentProject, self, container);
        if (r.releasedGames)
            releasedGames = LoadGames(r.releasedGames, self, container);
        if (r.otherGames)
            otherGames = LoadGames(r.otherGames, self, container);
        // The milestone keys of saves made before they were built from the number.
        MilestoneMark::UpdateSavedKeys(progress->milestoneFlags.Get());
        // Has to follow the loading of the games, since it changes the flag tables inside the
        // loaded projects. Games without details are passed over; the current project is in
        // neither list and is handled after the loop.
        for (const mrt::Ref<Projects>& games : {releasedGames, otherGames})
            if (games)
                for (const mrt::Ref<GameProject>& game : *games)
                    if (game && game->details)
                        MilestoneMark::UpdateSavedKeys(game->details->milestoneFlags.Get());
        if (currentProject && currentProject->details)
            MilestoneMark::UpdateSavedKeys(currentProject->details->milestoneFlags.Get());
        if (r.activityListA)
            activityListA = r.activityListA;
        if (r.activityListB)
            activityListB = r.activityListB;
        // Kept from the company when the record has none, as with the two activity lists above.
        if (r.experienceMarker)
            experienceMarker = r.experienceMarker;
        // After the games: each loaded project takes the company's carried
        // bonus when it is made, which must still be 0 then.
        carriedBonus = r.carriedBonus.HasValue() ? r.carriedBonus : mrt::Nullable<double>(0.0);

        // A record without a seed gets a new one from the engine's random value, scaled and
        // rounded down: 0.5 gives 32767. The next save writes it, so later loads repeat the same
        // sequence.
        if (r.randomSeed.HasValue())
            randomSeed = r.randomSeed;
        else
            randomSeed = static_cast<int32_t>(std::floor(IRootServices::Running()->GetEngineRandom()->get_value() * 65535.0f));
        randomDraws = r.randomDraws.GetValueOrDefault();
        // The generator's inner state is not saved. It is made again from the seed, and the loop
        // discards as many values as were drawn: with a count of 3, the next draw is the fourth of
        // the sequence. CheckHoldable bounds the count and so the length of the loop.
        random = mrt::New<MersenneTwister>(randomSeed.Value());
        for (int32_t i = 0; i < randomDraws; ++i)
            random->NextDouble();

        knowledge = r.knowledge ? r.knowledge : mrt::New<KnowledgeStore>();
        // The keyed entries stay in the dictionary after being read; KeepExtraState refreshes or
        // removes them at the next save.
        lookup = r.lookup ? r.lookup : mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>();
        // A save without the bar's state clears what the bar shows.
        if (const mrt::Ref<ISideNotificationStateHolder> holder = IRootServices::Running()->GetSideNotificationState())
            holder->RestoreState(r.uiState);
        staffCommandsOn = keyed.staffCommandsOn;
        startChoices = keyed.startChoices;
        // Needs both platform lists in place. Ids that match no platform are ignored, and a
        // platform without a saved size keeps the one it was loaded with. The inner loop does not
        // stop at a match, so if an id occurs twice the later size counts, which is the one from
        // the owned list.
        ForMarketPlatforms(*this, [&keyed](Platform& p) {
            for (const auto& [id, size] : keyed.marketSizes)
                if (p.id->ToUtf8() == id)
                    p.StartSize = size;
        });
    }

    // Fills a new record through the serializer, then looks at the same token for a nameKey
    // standing beside the other members and moves it into the lookup, where ReadExtraState expects
    // it.
    mrt::Ref<mrt::Object> CompanyRecordReader::ReadJson(jsonser::JsonReader& reader, mrt::ClassInfo*, const mrt::Ref<mrt::Object>&,
                                                        jsonser::JsonSerializer& serializer)
    {
        // The record is read where it stands in the save's tree: a copy of
        // it cost as much as reading it.
        const jsonser::JsonToken& token = reader.LoadTokenView();
        if (token.is_null())
            return nullptr;
        auto record = mrt::New<CompanySaveRecord>();
        serializer.Populate(token, record);
        const auto former = token.find("nameKey");
        // Most outcomes end here: without a key, or with null for one, the record is complete as
        // populated.
        if (former == token.end() || former->is_null())
            return record;
        // A read error of the record, as the serializer's own are.
        if (!former->is_string())
            mrt::Throw<jsonser::JsonException>("CompanySaveRecord: nameKey is not a text key");
        // The lookup is created only when there is a key to put in, so a record without either
        // stays without a lookup.
        if (!record->lookup)
            record->lookup = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>();
        // A key already in the lookup wins over the one beside it, since the lookup is where
        // saving writes it.
        if (!record->lookup->ContainsKey(mrt::Str(kNameKeyKey)))
            record->lookup->Set(mrt::Str(kNameKeyKey), mrt::String::FromUtf8(former->get<std::string>()));
        return record;
    }

    // This converter only reads. An attempt to write through it is a setup error and fails loudly
    // instead of producing an empty record.
    void CompanyRecordReader::WriteJson(jsonser::JsonWriter&, const mrt::Ref<mrt::Object>&, jsonser::JsonSerializer&)
    {
        mrt::Throw<mrt::InvalidOperationException>("CompanyRecordReader: the company record is written by the serializer");
    }

    // Makes the record and its reader known to the reflection by name. The dictionary of texts to
    // objects is registered with the serializer as well, because the record's lookup is of that
    // type.
    void RegisterCompanySaveClasses(mrt::Assembly& a)
    {
        a.Register<CompanySaveRecord>("Game", "CompanySaveRecord");
        a.Register<TypedJsonConverter<CompanySaveRecord>>("Game", "TypedJsonConverter`1").GenericArguments<CompanySaveRecord>().Abstract();
        a.Register<CompanyRecordReader>("Game", "CompanyRecordReader");
        jsonser::RegisterDictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>();
    }
}
