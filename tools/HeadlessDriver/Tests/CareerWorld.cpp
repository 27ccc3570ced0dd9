#include "tools/HeadlessDriver/Tests/CareerWorld.h"

#include "game/flow/DirectorClock.h"
#include "game/model/staff/StaffState.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/CoreLibrary.h"
#include "Platform/AppShell/Clock.h"
#include "Platform/ManagedRuntime/DateTime.h"
#include "game/foundation/core/GameConfig.h"
#include "game/flow/GameDataLoader.h"
#include "game/services/Installers.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/ExperienceLevels.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/staff/TrainingCatalog.h"
#include "game/rules/GameDataSnapshot.h"
#include "game/model/data/GenreWeightTable.h"
#include "game/rules/ReleaseRules.h"
#include "game/model/data/RulesSettings.h"
#include "game/foundation/core/GameDate.h"
#include "game/model/data/SaveConversion.h"
#include "game/foundation/ui/AudienceWeights.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/company/OfficeTable.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/ResearchRegistry.h"
#include "game/model/data/Topic.h"
#include "game/rules/TutorialController.h"
#include "game/model/staff/Character.h"
#include "game/model/messages/Notification.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/ProjectSeams.h"
#include "game/model/company/ReleaseSeams.h"
#include "game/model/root/SpecialEvents.h"
#include "game/model/staff/StaffSeams.h"
#include "game/model/staff/StaffViews.h"
#include "game/services/ServiceDefaults.h"
#include "managed/common-framework/Core/Logger.h"
#include "testing/TestClasses.h"

namespace DriverTest
{
    namespace
    {
        mrt::Ref<Game::ConfigurationItem> Area(const std::string& id, const char16_t* kind = nullptr)
        {
            mrt::Ref<Game::ConfigurationItem> a = mrt::New<Game::ConfigurationItem>();
            a->id = mrt::Str(id);
            a->nameKey = mrt::Str("area_" + id);
            a->kind = kind ? mrt::String::New(kind) : nullptr;
            return a;
        }

        mrt::Ref<Game::Topic> NewTopic(const char* id, double w1, double w2, double w3, double w4, double w5, double w6, double young, double all,
                                       double mature)
        {
            auto t = mrt::New<Game::Topic>(mrt::Str(id), mrt::Str(std::string("topic_") + id));
            t->GenreFit = mrt::New<Game::GenreWeightTable>(w1, w2, w3, w4, w5, w6);
            t->AudienceWeights = mrt::New<Game::AudienceWeights>(young, all, mature);
            return t;
        }
    }

    namespace
    {
        // A field the JSON read fills: public, serialized, of a registered type.
        bool Read(const mrt::FieldInfo& f)
        {
            return !f.IsStatic() && f.IsPublic() && !(f.Flags() & mrt::FieldAttributes::NotSerialized) && f.GetType();
        }

// The replica is the same for every input of a fuzz target: its own
// branches tell the fuzzer nothing, so they are not counted.
#if defined(__clang__)
#define VZ_UNCOUNTED __attribute__((no_sanitize("coverage")))
#else
#define VZ_UNCOUNTED
#endif

        // How the replica copies the objects or values of a class, found once per class.
        struct ReplicaPlan
        {
            enum class Kind : uint8_t
            {
                Text,
                Array,
                List,
                Dictionary,
                // An object or value copied field by field.
                Fields,
                // A value without references, copied as its bytes.
                Bytes,
                // What no read can make (a logger): a constructor made it.
                Constructed,
                Unsupported,
            };
            struct Field
            {
                int32_t offset;
                mrt::ClassInfo* type;
                // A value's plan; null for a reference.
                const ReplicaPlan* plan;
            };
            Kind kind = Kind::Unsupported;
            const jsonser::DictionaryAccess* dictionary = nullptr;
            std::vector<Field> fields;
        };

        VZ_UNCOUNTED const ReplicaPlan& PlanOf(mrt::ClassInfo* type)
        {
            using Kind = ReplicaPlan::Kind;
            // The last class asked for first: its check needs no guard of the
            // table's first use on the thread.
            thread_local mrt::ClassInfo* t_Last = nullptr;
            thread_local const ReplicaPlan* t_LastPlan = nullptr;
            if (type == t_Last)
                return *t_LastPlan;
            thread_local std::unordered_map<mrt::ClassInfo*, ReplicaPlan> t_Plans;
            auto it = t_Plans.find(type);
            if (it == t_Plans.end())
            {
                static mrt::ClassInfo* const s_List = mrt::Registry::Get().CoreLibrary().FindClass("System.Collections.Generic", "List`1");
                ReplicaPlan plan;
                const auto addFields = [&plan](mrt::ClassInfo* c) {
                    for (mrt::FieldInfo* f : c->Fields())
                        if (Read(*f))
                            plan.fields.push_back({f->Offset(), f->GetType(), f->GetType()->IsReferenceType() ? nullptr : &PlanOf(f->GetType())});
                };
                if (type == mrt::TypeOf<mrt::String>::Get())
                    plan.kind = Kind::Text;
                else if (type->IsArray())
                    plan.kind = Kind::Array;
                else if (type->IsValueType())
                {
                    // A value that is no plain bytes in C++ is copied by its fields.
                    plan.kind = type->HoldsReferences() ? Kind::Fields : Kind::Bytes;
                    if (plan.kind == Kind::Fields)
                        addFields(type);
                }
                else if (type->IsGenericInstance() && type->GenericDefinition() == s_List)
                    plan.kind = Kind::List;
                else if ((plan.dictionary = jsonser::FindDictionaryAccess(type)))
                    plan.kind = Kind::Dictionary;
                else if (!type->CanCreateInstance())
                    plan.kind = Kind::Constructed;
                else if (!type->IsGenericInstance() && type != mrt::TypeOf<jsonser::JsonValue>::Get())
                {
                    plan.kind = Kind::Fields;
                    for (mrt::ClassInfo* c = type; c; c = c->Parent())
                        addFields(c);
                }
                it = t_Plans.emplace(type, std::move(plan)).first;
            }
            t_Last = type;
            t_LastPlan = &it->second;
            return it->second;
        }

        VZ_UNCOUNTED void ReplicaSlot(mrt::ClassInfo* type, const void* from, void* to);

        // The fields of a plan, from one object's (or value's) start to another's.
        VZ_UNCOUNTED void ReplicaFields(const ReplicaPlan& plan, const char* from, char* to)
        {
            for (const ReplicaPlan::Field& f : plan.fields)
            {
                if (f.plan && f.plan->kind == ReplicaPlan::Kind::Bytes)
                    std::memcpy(to + f.offset, from + f.offset, static_cast<size_t>(f.type->ValueSize()));
                else
                    ReplicaSlot(f.type, from + f.offset, to + f.offset);
            }
        }

        VZ_UNCOUNTED mrt::Ref<mrt::Object> Replica(mrt::Object* o)
        {
            using Kind = ReplicaPlan::Kind;
            if (!o)
                return nullptr;
            mrt::ClassInfo* type = o->GetClass();
            const ReplicaPlan& plan = PlanOf(type);
            if (type->IsValueType())
            {
                mrt::Ref<mrt::Object> box = type->CreateInstance();
                ReplicaSlot(type, mrt::UnboxAddress(o), mrt::UnboxAddress(box.Get()));
                return box;
            }
            switch (plan.kind)
            {
            // Texts never change: the replica shares them.
            case Kind::Text: return mrt::Ref<mrt::Object>(o);
            case Kind::Array:
            {
                auto* from = static_cast<mrt::ArrayBase*>(o);
                mrt::ClassInfo* element = type->ElementClass();
                mrt::Ref<mrt::ArrayBase> made = mrt::ArrayBase::New(element, from->LongLength());
                if (PlanOf(element).kind == Kind::Bytes)
                    std::memcpy(made->ElementAddress(0), from->ElementAddress(0), static_cast<size_t>(from->LongLength() * from->ElementSize()));
                else
                    for (int64_t i = 0; i < from->LongLength(); ++i)
                        ReplicaSlot(element, from->ElementAddress(i), made->ElementAddress(i));
                return made;
            }
            case Kind::List:
            {
                // The list's item array (its capacity too), count and version.
                constexpr size_t kItems = 16, kSize = 24, kVersion = 28;
                mrt::Ref<mrt::Object> made = type->CreateInstance();
                char* to = reinterpret_cast<char*>(made.Get());
                const char* from = reinterpret_cast<const char*>(o);
                ReplicaSlot(mrt::TypeOf<mrt::ArrayBase>::Get(), from + kItems, to + kItems);
                std::memcpy(to + kSize, from + kSize, sizeof(int32_t));
                std::memcpy(to + kVersion, from + kVersion, sizeof(int32_t));
                return made;
            }
            case Kind::Dictionary:
            {
                // Filled in the original's order, as the read filled it.
                const jsonser::DictionaryAccess* d = plan.dictionary;
                mrt::Ref<mrt::Object> made = type->CreateInstance();
                d->forEach(o, [&](const void* key, const void* value) {
                    d->add(made.Get(), [&](void* k, void* v) {
                        ReplicaSlot(d->keyType, key, k);
                        ReplicaSlot(d->valueType, value, v);
                    });
                });
                return made;
            }
            case Kind::Fields:
            {
                // The fields a read fills; the others keep the new object's
                // constructor values, as the read left them in the original.
                mrt::Ref<mrt::Object> made = type->CreateInstance();
                ReplicaFields(plan, reinterpret_cast<const char*>(o), reinterpret_cast<char*>(made.Get()));
                return made;
            }
            default: break;
            }
            throw std::runtime_error("the content holds a " + type->FullName() + ", which its replica cannot copy");
        }

        void ReplicaSlot(mrt::ClassInfo* type, const void* from, void* to)
        {
            if (!type->IsReferenceType())
            {
                const ReplicaPlan& plan = PlanOf(type);
                if (plan.kind == ReplicaPlan::Kind::Bytes)
                    std::memcpy(to, from, static_cast<size_t>(type->ValueSize()));
                else
                    // A value's field offsets count an object header before it.
                    ReplicaFields(plan, static_cast<const char*>(from) - sizeof(mrt::Object), static_cast<char*>(to) - sizeof(mrt::Object));
                return;
            }
            void* const stored = *static_cast<void* const*>(from);
            // What the new object's constructor put there already (a shared
            // text, none): the read left it as it was. An object no read can
            // make (a logger) came from the constructor too: the new
            // object's own stays.
            if (stored == *static_cast<void* const*>(to))
                return;
            mrt::Object* const original = stored ? type->ReferenceToObject(stored) : nullptr;
            if (original && PlanOf(original->GetClass()).kind == ReplicaPlan::Kind::Constructed)
                return;
            const mrt::Ref<mrt::Object> made = Replica(original);
            void* const kept = made ? type->ObjectToReference(made.Get()) : nullptr;
            if (made && !kept)
                throw std::runtime_error("a " + made->GetClass()->FullName() + " cannot be kept as " + type->FullName());
            if (made)
                mrt::detail::Retain(made.Get());
            void** slot = static_cast<void**>(to);
            void* const old = *slot;
            *slot = kept;
            if (old)
                mrt::detail::Release(type->ReferenceToObject(old));
        }
    }

    mrt::Ref<mrt::Object> ContentReplica(mrt::Object* original) { return Replica(original); }

    namespace
    {
        std::string ReadContentText(const std::string& folder, const std::string& relative)
        {
            std::ifstream in(folder + "/" + relative, std::ios::binary);
            if (!in)
                throw std::runtime_error("the content text " + folder + "/" + relative + " cannot be read");
            std::ostringstream text;
            text << in.rdbuf();
            return text.str();
        }

        // A content text's token tree, parsed once per process: reading the
        // shipped content is most of a world's making, and fuzz targets make
        // a world per input. The objects are still made afresh from the tree
        // for every world, so no world sees what an earlier one changed.
        const jsonser::JsonToken& ContentToken(const std::string& folder, const std::string& relative)
        {
            static std::mutex s_Lock;
            static std::map<std::string, jsonser::JsonToken> s_Trees;
            const std::string path = folder + "/" + relative;
            std::lock_guard<std::mutex> hold(s_Lock);
            auto it = s_Trees.find(path);
            if (it == s_Trees.end())
                it = s_Trees.emplace(path, jsonser::ParseToken(ReadContentText(folder, relative))).first;
            return it->second;
        }

        // The objects a content text reads into, read once per process and
        // never handed out: each world gets a replica of them (below).
        mrt::Ref<mrt::Object> ContentObject(const std::string& folder, const std::string& relative, mrt::ClassInfo* type)
        {
            static std::mutex s_Lock;
            static std::map<std::pair<std::string, mrt::ClassInfo*>, mrt::Ref<mrt::Object>> s_Read;
            const std::pair<std::string, mrt::ClassInfo*> key(folder + "/" + relative, type);
            {
                std::lock_guard<std::mutex> hold(s_Lock);
                if (auto it = s_Read.find(key); it != s_Read.end())
                    return it->second;
            }
            const jsonser::JsonToken& token = ContentToken(folder, relative);
            jsonser::JsonSerializer serializer(Game::GameDataLoader::MakeConverters());
            mrt::Ref<mrt::Object> read = serializer.FromToken(token, type);
            std::lock_guard<std::mutex> hold(s_Lock);
            return s_Read.emplace(key, read).first->second;
        }

        // CheckRegistry's verdict on the folder's registry text, found on the
        // first world's replica: it reads only what a read fills (the ids),
        // which every replica holds alike. (The marks it sets on the items
        // the world's own CopyInto sets again right after.)
        std::string RegistryVerdict(const std::string& folder, const Game::GameDataSnapshot& snapshot)
        {
            static std::mutex s_Lock;
            static std::map<std::string, std::string> s_Verdicts;
            {
                std::lock_guard<std::mutex> hold(s_Lock);
                if (auto it = s_Verdicts.find(folder); it != s_Verdicts.end())
                    return it->second;
            }
            std::string verdict = Game::GameDataLoader::CheckRegistry(snapshot);
            std::lock_guard<std::mutex> hold(s_Lock);
            return s_Verdicts.emplace(folder, std::move(verdict)).first->second;
        }

        // A settings asset's values poured into the world's object, as the
        // player data gives them to the first scene's asset.
        void PopulateFrom(const std::string& folder, const std::string& relative, const mrt::Ref<mrt::Object>& target)
        {
            jsonser::JsonSerializer serializer(Game::GameDataLoader::MakeConverters());
            serializer.Populate(ContentToken(folder, relative), target);
        }

        template <class T> mrt::Ref<T> ReadData(const std::string& folder, const std::string& relative)
        {
            const mrt::Ref<T> read = mrt::Cast<T>(ReadContentData(folder, relative, mrt::TypeOf<T>::Get()));
            if (!read)
                throw std::runtime_error("the content text " + relative + " holds no data object");
            return read;
        }

        // The designated research slots filled from the registry text, as the
        // application root wires them once the data is read.
        // (The same for every world: not counted either.)
        VZ_UNCOUNTED void WireResearch(Game::ResearchRegistry& research, const Game::GameDataSnapshot& snapshot, const Game::GameDataRegistry& data)
        {
            // The slots' keys in the text, as DesignatedId makes them: D1.., then F1...
            static const std::vector<mrt::Ref<mrt::String>> s_Keys = [] {
                std::vector<mrt::Ref<mrt::String>> keys;
                for (const auto& [kind, count] : {std::pair<char, size_t>('D', std::tuple_size_v<decltype(Game::ResearchRegistry::D)>),
                                                  std::pair<char, size_t>('F', std::tuple_size_v<decltype(Game::ResearchRegistry::F)>)})
                    for (size_t i = 0; i < count; ++i)
                        keys.push_back(mrt::Str(std::string(1, kind) + std::to_string(i + 1)));
                return keys;
            }();
            // FindResearchItem's answers for every designated id at once: the
            // first record with the id in its lists' order (its search per
            // slot was a fair part of a world's making).
            std::vector<mrt::Ref<mrt::String>> ids(s_Keys.size());
            std::unordered_map<std::u16string_view, mrt::Ref<Game::ResearchItem>> first;
            for (size_t k = 0; k < s_Keys.size() && snapshot.designatedIds; ++k)
                if (snapshot.designatedIds->TryGetValue(s_Keys[k], ids[k]) && ids[k])
                    first.emplace(ids[k]->View(), nullptr);
            size_t missing = first.size();
            for (const mrt::Ref<Game::GameDataRegistry::Items>& list : {data.get_AllResearchItems(), data.researchItems})
                if (list)
                    for (int32_t i = 0; i < list->Count() && missing > 0; ++i)
                        if (const mrt::Ref<Game::ResearchItem>& item = (*list)[i]; item && item->Id)
                            if (const auto it = first.find(item->Id->View()); it != first.end() && !it->second)
                            {
                                it->second = item;
                                --missing;
                            }
            // The slots in the order their ids were taken: D's, then F's.
            size_t next = 0;
            const auto designate = [&](auto& slots) {
                for (mrt::Ref<Game::ResearchItem>& slot : slots)
                {
                    slot = ids[next] ? first.at(ids[next]->View()) : nullptr;
                    ++next;
                }
            };
            designate(research.D);
            designate(research.F);
            research.Initialize();
        }
    }

#undef VZ_UNCOUNTED

    mrt::Ref<mrt::Object> ReadContentData(const std::string& folder, const std::string& relative, mrt::ClassInfo* type)
    {
        const mrt::Ref<mrt::Object> read = ContentObject(folder, relative, type);
        return read ? ContentReplica(read.Get()) : nullptr;
    }

    void DeskOffice::LandPoints(Game::GameDirector& d)
    {
        using Game::Character;
        const double now = d.ElapsedGameMs;
        Game::Company& company = *d.Company;
        Game::GameProject* project = company.currentProject.Get();
        static const mrt::Ref<mrt::String> kinds[6] = {mrt::String::New(Character::kTechPoint),  mrt::String::New(Character::kDesignPoint),
                                                       mrt::String::New(Character::kResearchPoint), mrt::String::New(Character::kEnginePoint),
                                                       mrt::String::New(Character::kBugPoint),   mrt::String::New(Character::kBugFixedPoint)};
        const auto landsAt = [](const Game::PendingPoint& point) { return point.createdAt + point.delay + point.lifetime * 0.5; };
        for (const mrt::Ref<Character>& member : *company.staff)
        {
            if (!member || !member->pendingPoints)
                continue;
            mrt::List<mrt::Ref<Game::PendingPoint>>& points = *member->pendingPoints;
            Watch& watch = m_Watches[member.Get()];
            // Nothing lands before the earliest landing seen: only the points
            // added since need a look.
            if (watch.list == &points && watch.count <= points.Count() && now < watch.next)
            {
                for (int32_t i = watch.count; i < points.Count(); ++i)
                    if (points[i])
                        watch.next = std::min(watch.next, landsAt(*points[i]));
                watch.count = points.Count();
                if (now < watch.next)
                    continue;
            }
            // One pass in list order: the points still in flight move up, the
            // others land; the list is cut to the ones kept at the end.
            watch.next = std::numeric_limits<double>::infinity();
            int32_t kept = 0;
            const int32_t count = points.Count();
            for (int32_t i = 0; i < count; ++i)
            {
                const mrt::Ref<Game::PendingPoint> point = points[i];
                if (point && now < landsAt(*point))
                {
                    watch.next = std::min(watch.next, landsAt(*point));
                    points[kept++] = point;
                    continue;
                }
                if (!point)
                    continue;
                if (mrt::String::Equals(point->kind, kinds[0]) && project)
                    project->techPoints += 1;
                else if (mrt::String::Equals(point->kind, kinds[1]) && project)
                    project->designPoints += 1;
                else if (mrt::String::Equals(point->kind, kinds[2]))
                    company.researchPoints += 1;
                else if (mrt::String::Equals(point->kind, kinds[3]))
                    d.DeliverEnginePoints(member.Get(), 1);
                else if (mrt::String::Equals(point->kind, kinds[4]) && project)
                    project->bugs += 1;
                else if (mrt::String::Equals(point->kind, kinds[5]) && project && project->bugs > 0)
                    project->bugs -= 1;
            }
            while (points.Count() > kept)
                points.RemoveAt(points.Count() - 1);
            watch.list = &points;
            watch.count = points.Count();
        }
    }

    void DeskOffice::Tick(double)
    {
        const mrt::Ref<Game::GameDirector> d = director.Lock();
        if (!d || !d->Company)
            return;
        LandPoints(*d);
        for (const mrt::Ref<Game::Character>& member : *d->Company->staff)
            if (member && (!member->activity || member->activity->Length() == 0))
                member->activity = mrt::String::New(Game::Character::kWork);
        // A member whose research or training is done leaves his desk, as
        // his figure would, and reports the task finished.
        for (int32_t i = 0; i < d->Company->staff->Count(); ++i)
        {
            const mrt::Ref<Game::Character> member = (*d->Company->staff)[i];
            if (member && member->assignedItem && !member->isWorking && member->state == Game::StaffState::Researching)
                d->ReportWorkFinished(member.Get());
        }
        // Once the game is developed the figures finish their last task.
        if (d->CreationStep == 6 && d->Company->currentProject && d->Company->staff->Count() > 0)
        {
            bool finishScheduled = false;
            for (const mrt::Ref<Game::Notification>& n : *d->Company->scheduledNotifications)
                finishScheduled = finishScheduled || (n && mrt::String::Equals(n->header, mrt::String::New(Game::GameDirector::kFinishHeader)));
            if (!finishScheduled)
                d->ReportWorkFinished((*d->Company->staff)[0].Get());
        }
    }

    CareerWorld::CareerWorld(mrt::Ref<Game::MemorySaveStore> savesIn, const std::string& contentFolder)
    {
        ModelTest::RegisterStubs();
        TestClasses::Register("CareerWorld.dll",
                                      [](mrt::Assembly& a) { a.Register<DeskOffice>("DriverTest", "DeskOffice").Implements<Game::ITicker>(); });
        // The offices of the content folder when there is one, else the shipped ones.
        mrt::Ref<Game::OfficeTable> offices;
        if (contentFolder.empty())
            offices = ModelTest::ShippedOfficeTable();
        else
        {
            // As OfficeTable::Read reads the text, from its tree parsed once.
            offices = mrt::New<Game::OfficeTable>();
            jsonser::JsonSerializer().Populate(ContentToken(contentFolder, Game::OfficeTable::kFileName), offices);
            if (const std::string why = offices->Check(); !why.empty())
                throw std::runtime_error(std::string(Game::OfficeTable::kFileName) + ": " + why);
        }

        world = std::make_unique<GameTest::GameWorld>(offices);
        platforms = mrt::New<Game::PlatformCatalog>();
        saves = savesIn ? savesIn : mrt::New<Game::MemorySaveStore>();

        auto genres = mrt::New<Game::GameGenres>();
        const char* genreIds[6] = {"action", "adventure", "rpg", "simulation", "strategy", "casual"};
        mrt::Ref<Game::GameGenreType>* slots[6] = {&genres->genre0, &genres->genre1, &genres->genre2, &genres->genre3, &genres->genre4, &genres->genre5};
        for (int i = 0; i < 6; ++i)
            *slots[i] = mrt::New<Game::GameGenreType>(mrt::Str(genreIds[i]), mrt::Str(std::string("genre_") + genreIds[i]));

        // The fixture's topics, development areas and platforms; the content
        // replaces each of these lists whole (CopyInto, CopyDataInto), so a
        // world over content does not make them.
        const bool fixture = contentFolder.empty();
        data = mrt::New<Game::GameDataRegistry>();
        data->topics = mrt::New<mrt::List<mrt::Ref<Game::Topic>>>();
        if (fixture)
        {
            data->topics->Add(NewTopic("space", 1.0, 0.6, 0.8, 0.9, 0.7, 0.4, 0.8, 1.0, 0.9));
            data->topics->Add(NewTopic("fantasy", 0.8, 1.0, 1.0, 0.5, 0.8, 0.5, 0.9, 1.0, 0.8));
            data->topics->Add(NewTopic("sports", 0.9, 0.3, 0.3, 1.0, 0.6, 0.9, 1.0, 1.0, 0.6));
            data->topics->Add(NewTopic("history", 0.6, 0.9, 0.7, 0.8, 1.0, 0.4, 0.5, 0.9, 1.0));
            data->topics->Add(NewTopic("cooking", 0.3, 0.5, 0.2, 0.9, 0.4, 1.0, 1.0, 1.0, 0.5));
        }

        auto rules = mrt::New<Game::RulesSettings>();
        auto balance = mrt::New<Game::DevelopmentSettings>();
        const mrt::Ref<Game::GameConfig> config = world->config;

        catalog = mrt::New<Game::DevelopmentConfig>();
        catalog->stage1Items = mrt::New<Game::DevelopmentConfig::ItemList>();
        catalog->stage2Items = mrt::New<Game::DevelopmentConfig::ItemList>();
        catalog->stage3Items = mrt::New<Game::DevelopmentConfig::ItemList>();
        const char* stageAreas[3][3] = {{"engine", "gameplay", "story"}, {"dialogues", "levels", "ai"}, {"world", "graphics", "sound"}};
        for (int i = 0; fixture && i < 3; ++i)
        {
            const mrt::Ref<Game::DevelopmentConfig::ItemList>* lists[3] = {&catalog->stage1Items, &catalog->stage2Items, &catalog->stage3Items};
            for (int stage = 0; stage < 3; ++stage)
            {
                mrt::Ref<Game::ConfigurationItem> a = Area(stageAreas[stage][i]);
                // Each area suits some genres more than others.
                const double w = 0.4 + 0.2 * ((i + stage) % 3);
                a->genreWeights = mrt::New<Game::GenreWeightTable>(w, 1.0 - w / 2, w, 0.8, 1.2 - w, 0.6 + w / 2);
                (*lists[stage])->Add(a);
            }
        }
        catalog->genres = genres;
        if (fixture)
        {
            catalog->singleItemA = Area("area_concept", Game::GameDirector::kFirstFixedKind);
            catalog->singleItemB = Area(mrt::String::New(Game::GameDirector::kWaitingItemId)->ToUtf8(), Game::GameDirector::kSecondFixedKind);
        }

        platforms->PlatformsB = mrt::New<Game::PlatformCatalog::Platforms>();
        platforms->Balancing = mrt::New<Game::BalancingSettings>();
        platforms->PlatformsA = mrt::New<Game::PlatformCatalog::Platforms>();
        struct PlatformRow
        {
            const char* id;
            const char* release;
            int64_t price;
            double w[6];
        };
        const PlatformRow rows[] = {
            {"home_computer", "1/1/1", 0, {0.9, 1.0, 1.0, 1.0, 1.0, 0.7}},
            {"console_one", "1/1/1", 0, {1.0, 0.8, 0.7, 0.6, 0.5, 0.9}},
            {"handheld", "1/1/1", 0, {0.7, 0.7, 0.8, 0.6, 0.6, 1.0}},
        };
        if (fixture)
            for (const PlatformRow& r : rows)
            {
                auto p = mrt::New<Game::Platform>();
                p->id = mrt::Str(r.id);
                p->name = mrt::Str(std::string("platform_") + r.id);
                p->Maker = mrt::Str("Maker");
                p->ReleaseDate = Game::GameDate::Parse(mrt::Str(r.release));
                p->EndDate = Game::GameDate::Parse(mrt::Str("0/0/0"));
                p->Price = r.price;
                p->StartSize = 1000000;
                p->EndSize = 5000000;
                p->GenreWeights = mrt::New<Game::GenreWeightTable>(r.w[0], r.w[1], r.w[2], r.w[3], r.w[4], r.w[5]);
                p->AudienceWeights = mrt::New<Game::AudienceWeights>(0.9, 1.0, 0.9);
                platforms->PlatformsA->Add(p);
            }

        // The shipped content takes the fixture's place in the same objects,
        // so the wiring below is the same for both.
        auto trainings = mrt::New<Game::TrainingCatalog>();
        mrt::Ref<Game::GameDataSnapshot> snapshot;
        if (!contentFolder.empty())
        {
            const std::string& folder = contentFolder;
            PopulateFrom(folder, "tables/GameGenres.json", genres);
            snapshot = ReadData<Game::GameDataSnapshot>(folder, "DataRegistry.json");
            if (const std::string why = RegistryVerdict(folder, *snapshot); !why.empty())
                throw std::runtime_error("DataRegistry.json: " + why);
            snapshot->CopyInto(data.Get());
            const mrt::Ref<Game::DevelopmentConfig> items = ReadData<Game::DevelopmentConfig>(folder, "SecondaryData.json");
            items->CopyDataInto(catalog.Get());
            const mrt::Ref<Game::PlatformCatalog> market = ReadData<Game::PlatformCatalog>(folder, "InjectedData.json");
            if (const std::string why = Game::GameDataLoader::CheckRead(*market); !why.empty())
                throw std::runtime_error("InjectedData.json: " + why);
            market->CopyDataInto(platforms.Get());
            PopulateFrom(folder, "settings/RulesSettings.json", rules);
            PopulateFrom(folder, "settings/DevelopmentSettings.json", balance);
            PopulateFrom(folder, "settings/BalancingSettings.json", platforms->Balancing);
            PopulateFrom(folder, "settings/GameConfig.json", config);
            PopulateFrom(folder, "settings/TrainingCatalog.json", trainings);
            // The hints are the tutorial's; a driven career plays without them.
            config->SkipHints = true;
        }

        // The composition over this content: the settings assets are the
        // content's objects; the genres are the content's too.
        world->settings->platformCatalog = platforms;
        world->settings->gameDataRegistry = data;
        world->settings->developmentConfig = catalog;
        world->settings->rulesSettings = rules;
        world->settings->developmentSettings = balance;
        world->settings->balancingSettings = platforms->Balancing;
        world->settings->trainingCatalog = trainings;
        world->Substitute<Game::GameGenres>(genres).Substitute<Game::ISaveStore>(saves);
        // The desk office below lands the staff's points: no figures; and
        // the driver stands in front of the UI controller: no screens.
        world->Substitute<Game::IViewRegistry>(mrt::New<Game::NoViews>()).Substitute<Game::IPanelHost>(mrt::New<Game::NoPanelHost>());
        // The fixture has no experience table: one level per point.
        if (contentFolder.empty())
            world->Substitute<Game::IExperienceLevels>(mrt::New<ModelTest::LinearLevels>());
        world->Build();
        container = world->container;
        director = world->director;
        weekly = world->Get<Game::WeeklyProcessor>();
        sales = world->Get<Game::SalesSimulator>();
        reviews = world->Get<Game::ReviewCalculator>();
        ui = world->Get<Game::GameUiController>();
        research = data;
        // The events' dialogs wait for the person at the screens, whom this
        // world's driver does not play (the player's runs do): a career here
        // plays without the event check, as the game did before it had one.
        director->EventNotices = nullptr;
        // The designated research, as the application root wires it once the data is read.
        if (snapshot)
            WireResearch(*research, *snapshot, *data);

        office = mrt::New<DeskOffice>();
        office->director = director;
        director->AddTicker(office.Get());
    }

    CareerWorld::~CareerWorld()
    {
        if (director)
            director->Clock().Tickers->Clear();
        // A hire made without the character factory is given the director by
        // hand, which the container never saw: adopted, its fields are
        // emptied with the rest.
        if (container && director && director->Company && director->Company->staff)
            for (const mrt::Ref<Game::Character>& member : *director->Company->staff)
                if (member)
                    container->Adopt(member);
        world.reset();
    }

    CareerRun PlayCareer(const driver::DriverOptions& options, const mrt::Ref<Game::MemorySaveStore>& saves, const std::string& contentFolder)
    {
        return PlayCareer(options, saves, FrameScript{}, contentFolder);
    }

    void BeginCareerRun(const driver::DriverOptions& options)
    {
        appshell::UseSteppedClock();
        driver::ReadGameTimeFromProcessClock(true);
        driver::SeedRandomSources(options.seed);
    }

    CareerRun PlayCareer(const driver::DriverOptions& options, const mrt::Ref<Game::MemorySaveStore>& saves, const FrameScript& script,
                         const std::string& contentFolder)
    {
        BeginCareerRun(options);
        CareerRun run;
        {
            CareerWorld world(saves, contentFolder);
            run = PlayCareerOn(world, options, script);
        }
        driver::ReadGameTimeFromProcessClock(false);
        return run;
    }

    CareerRun PlayCareerOn(CareerWorld& world, const driver::DriverOptions& options, const FrameScript& script,
                           const mrt::Ref<Game::DirectorRecord>& readRecord)
    {
        CareerRun run;
        driver::HeadlessDriver drive(options);
        // Hashing the company's record every week is most of a career's time: only when asked.
        if (options.weekHashes)
            drive.weekHashOutput = [&run](const std::string& line) { run.weekHashes.push_back(line); };
        drive.Attach(world.director);
        if (!options.loadSlot.empty())
        {
            bool loaded = false;
            const auto onLoaded = [&loaded] { loaded = true; };
            const auto onError = [&run](mrt::Ref<mrt::String> message) { run.loadError = message ? message->ToUtf8() : "the save does not load"; };
            if (readRecord)
            {
                // The immediate load: the game paused, the record read, then loaded.
                world.director->PauseGame(true);
                world.director->LoadRecord(readRecord, onLoaded, onError);
            }
            else
                world.director->LoadGame(mrt::Str(options.loadSlot), onLoaded, onError, true);
            if (!loaded)
            {
                if (run.loadError.empty())
                    run.loadError = "the load did not finish";
                return run;
            }
        }
        world.director->StartClock();
        // Upper bound: a career of the asked length at one week per eight frames, twice over.
        const int64_t limit = static_cast<int64_t>(options.years) * 48 * 8 * 2 + 1000;
        while (!drive.IsFinished() && run.frames < limit)
        {
            if (script && script(world, drive))
                break;
            drive.Decide();
            appshell::StepClock(0.5);
            world.director->UpdateTimeFromProcessClock();
            ++run.frames;
            if (const mrt::Ref<Game::Company>& company = world.director->Company)
            {
                run.peakCash = std::max(run.peakCash, company->cash);
                if (run.endOfPeriodWeek < 0 && company->progress && company->progress->EndOfPeriodAnnounced)
                    run.endOfPeriodWeek = company->week;
            }
        }
        run.summary = drive.Summary();
        run.saveError = drive.SaveError();
        if (world.director->Company && world.director->Company->releasedGames)
            for (const mrt::Ref<Game::GameProject>& g : *world.director->Company->releasedGames)
                if (g)
                    run.games.push_back({g->releaseWeek, g->score, g->totalRevenue, g->totalCost});
        drive.Detach();
        return run;
    }
}
