/*
 * Reads up to three JSON texts into managed objects, checks each one and only then copies their
 * data into the live objects the loader was given. LoadGameData drives it: ReadNamed deserializes
 * a text through Read and picks CheckRegistry for the snapshot or CheckRead for the other types.
 * The checks answer with an empty string for good data or with the reason for the first fault
 * found. That reason travels in the shared error field, which must be empty before a read starts
 * and stops the later reads once it is set. The wiring callbacks run last, when the data is in
 * place.
 */
#include "game/flow/GameDataLoader.h"

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "game/model/data/GenreWeightTable.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/rules/PlatformCatalog.h"
#include "game/foundation/core/GameDateJsonConverter.h"
#include "game/foundation/ui/AudienceWeights.h"
#include "game/rules/GameDataSnapshot.h"
#include "game/flow/AppRoot.h"

namespace Game
{
    // Each call builds new converters, so no converter instance is shared between two reads.
    std::vector<mrt::Ref<jsonser::JsonConverter>> GameDataLoader::MakeConverters()
    {
        return {mrt::New<GameDateJsonConverter>(), mrt::New<GenreWeightTableJsonConverter>(), mrt::New<AudienceWeightsConverter>()};
    }

    mrt::Ref<mrt::Object> GameDataLoader::Read(std::string_view json, mrt::ClassInfo* type)
    {
        jsonser::JsonSerializer serializer(MakeConverters());
        return serializer.Deserialize(json, type);
    }

    namespace
    {
        // The text's content, or null with the error set.
        mrt::Ref<mrt::Object> ReadNamed(const GameDataText& source, mrt::ClassInfo* type, std::string& error)
        {
            // Managed and standard exceptions are both turned into an error text here, including
            // those thrown by the checks, so a failed parse reaches the caller like any failed
            // check.
            try
            {
                mrt::Ref<mrt::Object> fresh = GameDataLoader::Read(source.text, type);
                // The class must match exactly; an object of a derived class is refused too.
                // LoadGameData relies on this when it casts the snapshot and copies into targets
                // of the same class.
                if (!fresh || fresh->GetClass() != type)
                    error = "Game data '" + source.name + "': the text holds no data object";
                else if (std::string why = type == mrt::TypeOf<GameDataSnapshot>::Get() ? GameDataLoader::CheckRegistry(*fresh)
                                                                                       : GameDataLoader::CheckRead(*fresh);
                         !why.empty())
                    error = "Game data '" + source.name + "': " + why;
                // An error left over from an earlier read would also end up here and discard a
                // good object, so the caller passes an empty one.
                if (!error.empty())
                    return mrt::Ref<mrt::Object>();
                return fresh;
            }
            catch (const mrt::Thrown<mrt::Exception>& e)
            {
                // The exception's message can be null, in which case the error says "unreadable".
                mrt::Ref<mrt::String> message = e.Get()->GetMessage();
                error = "Game data '" + source.name + "': " + (message ? message->ToUtf8() : std::string("unreadable"));
            }
            catch (const std::exception& e)
            {
                error = "Game data '" + source.name + "': " + e.what();
            }
            return nullptr;
        }

        std::string Utf8(const mrt::Ref<mrt::String>& text) { return text ? text->ToUtf8() : std::string("(none)"); }

        std::string CheckTable(const mrt::Ref<GenreWeights>& table, int32_t count, const std::string& what)
        {
            // A missing table is accepted, but a table that is present must hold exactly count
            // numbers. With count 6, a table of 5 gives "holds 5 numbers, not 6", and one without
            // a value list is reported as holding 0.
            if (table && (!table->values || table->values->Count() != count))
                return what + " holds " + std::to_string(table->values ? table->values->Count() : 0) + " numbers, not " + std::to_string(count);
            return {};
        }

        std::string CheckPlatforms(const mrt::Ref<PlatformCatalog::Platforms>& platforms)
        {
            // A missing list counts as empty and passes; a null entry inside a list does not.
            if (!platforms)
                return {};
            for (const mrt::Ref<Platform>& p : *platforms)
            {
                if (!p || mrt::String::IsNullOrEmpty(p->id))
                    return "a platform has no id";
                const std::string name = "the platform '" + Utf8(p->id) + "'";
                if (p->Generation < 1)
                    return name + " has the generation " + std::to_string(p->Generation) + " (the first is 1)";
                if (!p->ReleaseDate)
                    return name + " has no release date";
                if (std::string why = CheckTable(p->GenreWeights, 6, name + "'s genre table"); !why.empty())
                    return why;
                if (std::string why = CheckTable(p->AudienceWeights, 3, name + "'s audience weights"); !why.empty())
                    return why;
            }
            return {};
        }

        std::string CheckItems(const mrt::Ref<DevelopmentConfig::ItemList>& items)
        {
            if (!items)
                return {};
            // Stops at the first faulty item. Only the key and the size of the genre table are
            // checked, not the weights themselves.
            for (const mrt::Ref<ConfigurationItem>& item : *items)
            {
                if (!item || mrt::String::IsNullOrEmpty(item->id))
                    return "a configuration item has no key";
                if (std::string why = CheckTable(item->genreWeights, 6, "the configuration item '" + Utf8(item->id) + "'s genre table"); !why.empty())
                    return why;
            }
            return {};
        }
    }

    std::string GameDataLoader::CheckRegistry(const mrt::Object& data)
    {
        const auto& snapshot = static_cast<const GameDataSnapshot&>(data);
        // The snapshot is copied into a scratch registry, so the ids can be looked up as they will
        // be after loading while the live registry stays untouched.
        auto registry = mrt::New<GameDataRegistry>();
        snapshot.CopyInto(registry.Get());
        for (const mrt::Ref<ResearchItem>& item : *registry->researchItems)
            if (!item || mrt::String::IsNullOrEmpty(item->Id))
                return "a research item has no id";
        if (snapshot.optionalIds)
            for (const mrt::Ref<mrt::String>& id : *snapshot.optionalIds)
                if (!id || !registry->FindResearchItem(id))
                    return "the optional item '" + (id ? Utf8(id) : std::string("(none)")) + "' is not among the research items";
        if (!snapshot.designatedIds)
            return {};
        for (const auto& [slot, id] : *snapshot.designatedIds)
        {
            // A null slot name becomes "(none)", whose first character is neither D nor F, so it
            // is refused below.
            const std::string name = Utf8(slot);
            const char kind = name.empty() ? '?' : name[0];
            // A slot name is a kind letter and a number. An unknown letter gets the limit 0, which
            // no number can meet.
            const int32_t limit = kind == 'D' ? GameDataSnapshot::kDesignatedSlots : kind == 'F' ? GameDataSnapshot::kFeatureSlots : 0;
            int32_t number = 0;
            try
            {
                size_t used = 0;
                number = name.size() > 1 ? std::stoi(name.substr(1), &used) : 0;
                // Text after the digits voids the number: for "D3x" stoi uses 1 character where 2
                // follow the letter, so the number becomes 0 and the slot is refused.
                if (used != name.size() - 1)
                    number = 0;
            }
            catch (const std::exception&)
            {
                // stoi throws when there are no digits or the value does not fit an int; 0 lies
                // below the first slot and leads to the same refusal.
                number = 0;
            }
            if (number < 1 || number > limit)
                return "there is no designated slot '" + name + "'";
            // A slot may be left without an item; only an id that is given must be found.
            if (id && !registry->FindResearchItem(id))
                return "the designated item " + name + " '" + Utf8(id) + "' is not among the research items";
        }
        return {};
    }

    std::string GameDataLoader::CheckRead(const mrt::Object& data)
    {
        // The type of the object decides the check. Anything that is neither a platform catalogue
        // nor a development configuration passes unchecked.
        if (const auto* catalogue = dynamic_cast<const PlatformCatalog*>(&data))
        {
            if (std::string why = CheckPlatforms(catalogue->PlatformsA); !why.empty())
                return why;
            return CheckPlatforms(catalogue->PlatformsB);
        }
        if (const auto* config = dynamic_cast<const DevelopmentConfig*>(&data))
        {
            for (const auto& group : {config->stage1Items, config->stage2Items, config->stage3Items, config->extraItems})
                if (std::string why = CheckItems(group); !why.empty())
                    return why;
        }
        return {};
    }

    bool GameDataLoader::LoadGameData()
    {
        error.clear();
        // Every text is read and checked before anything changes, so a
        // damaged one leaves all three objects as they were.
        mrt::Ref<mrt::Object> first = ReadNamed(registryText, mrt::TypeOf<GameDataSnapshot>::Get(), error);
        mrt::Ref<mrt::Object> second;
        // A target that is null has its text skipped, and the target's own class decides what the
        // text is read as.
        if (error.empty() && secondData)
            second = ReadNamed(secondText, secondData->GetClass(), error);
        mrt::Ref<mrt::Object> third;
        if (error.empty() && thirdData)
            third = ReadNamed(thirdText, thirdData->GetClass(), error);
        if (!error.empty())
        {
            if (const mrt::Ref<TallowinCommonCore::Logger>& log = AppRoot::Get()->logger)
                log->Error(mrt::Str(error));
            return false;
        }
        // The snapshot is kept even when there is no registry to copy it into.
        snapshot = mrt::As<GameDataSnapshot>(first);
        if (registry)
            snapshot->CopyInto(registry.Get());
        if (second)
            dynamic_cast<IGameData&>(*second).CopyDataInto(secondData.Get());
        if (third)
            dynamic_cast<IGameData&>(*third).CopyDataInto(thirdData.Get());
        // The callbacks are optional and run after all copies, so each one sees the new data of
        // all three objects. They do not depend on whether the matching object was set.
        if (wireRegistry)
            wireRegistry();
        if (wireSecond)
            wireSecond();
        if (injectThird)
            injectThird();
        return true;
    }
}
