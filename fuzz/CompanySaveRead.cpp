// Arbitrary text loaded as a company save record into a fresh, injected
// company. Text that does not read raises a JSON error; a record that reads
// either loads or fails with the runtime's error (a list the saver always
// writes missing, a negative seed, a draw count out of range, a value no
// game holds, an id the data does not know), never a crash or a hang. A loaded company writes its record again, and that record
// loads to the same text.

#include <string>

#include "Platform/Injection/Container.h"
#include "Platform/JsonSerializer/JsonSerializer.h"
#include "fuzz/FrameworkFuzzText.h"
#include "game/GameAssembly.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanySave.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ResearchItem.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "testing/GameProgramEngine.h"

namespace
{

    // A world per input: its end empties what the container injected, which
    // frees the company the input loaded with the cycles it forms (a company
    // and its staff hold each other). A world kept across inputs kept them.
    void AddItems(ModelTest::World& w)
    {
        for (const char* id : {"r1", "r2", "r3"})
        {
            auto item = mrt::New<Game::ResearchItem>();
            item->Id = mrt::Str(id);
            w.data->researchItems->Add(item);
        }
        auto feature = mrt::New<Game::ResearchItem>();
        feature->Id = mrt::Str("f1");
        w.data->FeatureItems->Add(feature);
    }

    mrt::Ref<Game::Company> LoadInto(ModelTest::World& world, const mrt::Ref<Game::CompanySaveRecord>& record)
    {
        mrt::Ref<Game::Company> c = world.container->Instantiate<Game::Company>();
        world.director->company = c;
        c->FromSaveData(record);
        return c;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GameProgram::StartQuietEngineWithGame();
    ModelTest::World world;
    AddItems(world);
    // Read as a saved game's company is: a record of the earlier form has its name key taken into the lookup.
    jsonser::JsonSerializer json({mrt::Ref<jsonser::JsonConverter>(mrt::New<Game::CompanyRecordReader>())});
    mrt::Ref<Game::CompanySaveRecord> record;
    try
    {
        record = mrt::As<Game::CompanySaveRecord>(
            json.Deserialize(std::string_view(reinterpret_cast<const char*>(data), size), mrt::TypeOf<Game::CompanySaveRecord>::Get()));
    }
    catch (const jsonser::JsonException::Throwable&)
    {
        return 0;
    }
    if (!record)
        return 0;
    std::string written;
    try
    {
        written = json.Serialize(LoadInto(world, record)->ToSaveData());
    }
    catch (const mrt::Exception::Throwable&)
    {
        // Refused as damaged: a clear error, which the game's load path reports.
        return 0;
    }
    auto again = mrt::As<Game::CompanySaveRecord>(json.Deserialize(written, mrt::TypeOf<Game::CompanySaveRecord>::Get()));
    if (json.Serialize(LoadInto(world, again)->ToSaveData()) != written)
        __builtin_trap();
    return 0;
}
