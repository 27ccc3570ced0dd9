/*
 * Checks how a script host gets its managed instance: by loading a serialized file, by reading a
 * memory buffer, and by direct SetScript and SetClass calls. The fixture gives each test a
 * temporary folder and a persistent manager. The load test writes a scripts file and a scene file
 * that refers to it, destroys the originals, then loads the scripts before the scene, so that the
 * host's script already has its class when the host is read. The other tests work on live objects
 * and compare the instance, its fields and the logged messages.
 */
#include <cstdlib>
#include <string>

#include "Runtime/File/FileEntryData.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/Serialization/Tests/ManagedFieldTestHelpers.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/serialize/PersistentManager.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

// This file's own names: its test program compiles as one unit.
namespace ScriptHostLoadTestsFile
{

using namespace MFTest;

namespace
{
    class ScriptHostTest : public ManagedFieldTest
    {
    protected:
        void SetUp() override
        {
            ManagedFieldTest::SetUp();
            // mkdtemp replaces the X's in place with a unique suffix, so the pattern has to be a
            // writable array and not a pointer to a literal.
            char pattern[] = "/tmp/vz-mfield-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            m_Folder = pattern;
            CreatePersistentManager();
            GetPersistentManager().AddTrustedRoot(m_Folder.c_str());
        }
        void TearDown() override
        {
            // The ids are looked up again instead of keeping pointers, so an object that is
            // already gone is skipped. The list holds hosts ahead of scripts, and they are
            // destroyed in that order.
            for (InstanceID id : m_Loaded)
                if (Object* object = FindObjectInRegistry(id))
                    DestroySingleObject(object);
            // The manager goes before the folder is deleted, the reverse of the order in SetUp;
            // the flag lets the delete take the files inside too.
            DestroyPersistentManager();
            FileEntryData entry(m_Folder.c_str());
            entry.handler->Delete(entry, true);
            ManagedFieldTest::TearDown();
        }
        core::string Path(const char* name) const { return core::string((m_Folder + "/" + name).c_str()); }

        // A scripts file holding the script of Game.Everything at path id 1.
        MonoScript* WriteScripts(const core::string& path)
        {
            // The script is returned alive because the caller still needs its instance id to map
            // the host's reference; the caller destroys it.
            MonoScript* script = CreateObjectOfType<MonoScript>();
            script->Init("", "Everything", "Game", "Game.dll");
            script->AwakeAfterLoad(0);
            SerializedFileWriter writer;
            writer.AddObject(1, *script);
            EXPECT_TRUE(writer.WriteToFile(path));
            return script;
        }

        std::string m_Folder;
        std::vector<InstanceID> m_Loaded;
    };
}

TEST_F(ScriptHostTest, AHostStoredInASerializedFileGetsItsInstanceAndFieldsOnLoad)
{
    // Runs once with type trees in the scene file and once without. Each pass uses its own file
    // names, so the second doesn't meet paths the manager has already loaded.
    for (bool typeTrees : {true, false})
    {
        const core::string scriptsPath = Path(typeTrees ? "scripts.assets" : "scripts-plain.assets");
        const core::string scenePath = Path(typeTrees ? "level.assets" : "level-plain.assets");
        MonoScript* script = WriteScripts(scriptsPath);
        ASSERT_EQ(script->GetClass(), mrt::TypeOf<Everything>::Get());

        MFScriptHost* host = CreateObjectOfType<MFScriptHost>();
        host->m_Name = "Hero";
        // Setting the script creates the managed instance at once, which is why its fields can be
        // filled right below.
        host->m_Ref.SetScript(*host, script->GetInstanceID(), nullptr);
        mrt::Ref<Everything> instance = mrt::As<Everything>(host->m_Ref.m_Instance);
        ASSERT_TRUE(instance);
        instance->number = 42;
        instance->title = mrt::String::FromUtf8("stored");
        instance->numbers = mrt::Array<int32_t>::New(2);
        (*instance->numbers)[1] = 9;
        instance->item = mrt::New<Item>();
        instance->item->count = 3;

        SerializedFileWriterOptions options;
        options.typeTrees = typeTrees;
        SerializedFileWriter writer(options);
        // The host holds the script by an id that is valid just in this process. The external and
        // the mapping turn it into a reference to object 1 of the scripts file, which a later load
        // can follow.
        writer.AddExternal(scriptsPath);
        writer.MapReference(script->GetInstanceID(), 1, 1);
        writer.AddObject(1, *host);
        ASSERT_TRUE(writer.WriteToFile(scenePath));
        // Host and script are destroyed before anything is loaded, so the values checked below
        // must come from the files and not from the objects that wrote them.
        DestroySingleObject(host);
        DestroySingleObject(script);
        instance = nullptr;

        PersistentManager& manager = GetPersistentManager();
        ASSERT_EQ(manager.LoadFileCompletely(scriptsPath), 0);
        m_Loaded.push_back(manager.InstanceIDForPathAndLocalID(scriptsPath, 1));
        // A script awakened by a file load finds its class in its post-load work.
        MonoScript* loadedScript = PPtr<MonoScript>(m_Loaded.back()).Resolve();
        ASSERT_NE(loadedScript, nullptr);
        loadedScript->PostLoadAssetWork();
        ASSERT_EQ(loadedScript->GetClass(), mrt::TypeOf<Everything>::Get());
        ASSERT_EQ(manager.LoadFileCompletely(scenePath), 0);
        const InstanceID hostID = manager.InstanceIDForPathAndLocalID(scenePath, 1);
        // Inserted at the front so that back() stays this pass's script. After the second pass the
        // list reads host 2, host 1, script 1, script 2, which also puts the hosts first in
        // TearDown.
        m_Loaded.insert(m_Loaded.begin(), hostID);
        MFScriptHost* loaded = PPtr<MFScriptHost>(hostID).Resolve();
        ASSERT_NE(loaded, nullptr) << typeTrees;
        EXPECT_EQ(loaded->m_Name, "Hero");
        // The loaded host refers to the id the script got on this load, not to the id it had when
        // the file was written.
        EXPECT_EQ(loaded->m_Ref.GetScript(), m_Loaded.back());
        mrt::Ref<Everything> read = mrt::As<Everything>(loaded->m_Ref.m_Instance);
        ASSERT_TRUE(read) << "the instance of the script's class was created";
        EXPECT_EQ(read->number, 42);
        EXPECT_EQ(read->title->ToUtf8(), "stored");
        EXPECT_EQ((*read->numbers)[1], 9);
        EXPECT_EQ(read->item->count, 3);
        EXPECT_EQ(loaded->m_Ref.GetClass(), mrt::TypeOf<Everything>::Get());
    }
}

TEST_F(ScriptHostTest, ReadingTheSameScriptKeepsTheInstanceAndAnotherScriptReplacesIt)
{
    MonoScript* everything = CreateObjectOfType<MonoScript>();
    everything->Init("", "Everything", "Game", "Game.dll");
    everything->AwakeAfterLoad(0);
    MonoScript* linked = CreateObjectOfType<MonoScript>();
    linked->Init("", "Linked", "Game", "Game.dll");
    linked->AwakeAfterLoad(0);
    objects.push_back(everything);
    objects.push_back(linked);

    MFScriptHost* host = MakeObject<MFScriptHost>();
    host->m_Ref.SetScript(*host, everything->GetInstanceID(), nullptr);
    mrt::Ref<mrt::Object> first = host->m_Ref.m_Instance;
    ASSERT_TRUE(first);
    // The value 5 is what the buffer will hold; it is changed to 6 after writing, so finding 5
    // again proves that the read wrote over the live instance. Without that change the check would
    // pass even if no field had been read.
    mrt::As<Everything>(first)->number = 5;

    // In-memory copy: the script reference is the id itself.
    dynamic_array<uint8_t> data(kMemTempAlloc);
    {
        MemoryCacheWriter sink(data);
        BinaryWriteVisitor writer;
        writer.GetCachedWriter().Begin(&sink);
        host->TransferBinaryWrite(writer);
        // The writer has to finish before the block ends, because the reader below takes
        // data.size() as the end of its range.
        writer.GetCachedWriter().End();
    }
    mrt::As<Everything>(first)->number = 6;
    {
        MemoryCacheReader source(data);
        BinaryReadVisitor reader;
        reader.Begin(&source, 0, data.size());
        host->TransferBinaryRead(reader);
        reader.End();
    }
    EXPECT_EQ(host->m_Ref.m_Instance.Get(), first.Get()) << "same script: the instance stays";
    EXPECT_EQ(mrt::As<Everything>(first)->number, 5) << "and its fields are read over it";

    // The test still holds the old instance through first, so the new one can't reuse its address
    // and the comparison of pointers is meaningful.
    host->m_Ref.SetScript(*host, linked->GetInstanceID(), nullptr);
    EXPECT_NE(host->m_Ref.m_Instance.Get(), first.Get());
    EXPECT_TRUE(mrt::As<Linked>(host->m_Ref.m_Instance));
    EXPECT_EQ(host->m_Ref.GetScriptClassName(), "Game.Linked");
}

TEST_F(ScriptHostTest, UnsupportedOrMissingClassesLeaveTheHostWithoutInstance)
{
    MFScriptHost* host = MakeObject<MFScriptHost>();
    LogCapture log;
    // No script resolves: the cache of no class, type code -7, refused with the warning.
    host->m_Ref.SetScript(*host, 123456, nullptr);
    EXPECT_FALSE(host->m_Ref.m_Instance);
    // The unresolved id stays stored although no instance was made, so the host doesn't lose its
    // reference.
    EXPECT_EQ(host->m_Ref.GetScript(), 123456);
    EXPECT_EQ(host->m_Ref.GetScriptType(), kScriptTypeClassMissing);
    EXPECT_EQ(log.Count("The script of this host is not supported"), 1);

    // A class with no script: instance by class alone.
    host->m_Ref.SetClass(*host, mrt::TypeOf<Plain>::Get(), nullptr);
    EXPECT_TRUE(mrt::As<Plain>(host->m_Ref.m_Instance)) << "classes derived from neither base are accepted";
    EXPECT_EQ(host->m_Ref.GetScriptClassName(), "Game.Plain");
    // The Plain instance from the call above survives a null class, and the message about a null
    // type must not appear in the log.
    host->m_Ref.SetClass(*host, nullptr, nullptr);
    EXPECT_TRUE(host->m_Ref.m_Instance) << "a null class only reports the missing script";
    EXPECT_EQ(log.Count("Instance couldn't be created because type was null."), 0);
}

TEST_F(ScriptHostTest, AnAbstractScriptClassIsRefusedWithItsMessages)
{
    MonoScript* script = CreateMonoScriptForClass(mrt::TypeOf<AbstractScript>::Get());
    ASSERT_NE(script, nullptr);
    objects.push_back(script);
    MFScriptHost* host = MakeObject<MFScriptHost>();
    LogCapture log;
    // Going by class logs two messages, one naming the abstract class and the general warning.
    // Going by script, further down, logs the warning alone.
    host->m_Ref.SetClass(*host, mrt::TypeOf<AbstractScript>::Get(), nullptr);
    EXPECT_EQ(log.Count("Can not create instance of abstract class 'AbstractScript'."), 1);
    EXPECT_EQ(log.Count("The script of this host is not supported"), 1);
    EXPECT_EQ(host->m_Ref.GetScriptType(), kScriptTypeClassIsAbstract);
    EXPECT_FALSE(host->m_Ref.m_Instance);

    // By script: only the warning.
    LogCapture byScript;
    // A capture of its own keeps the messages of the class route out of these counts, which would
    // otherwise start at one.
    host->m_Ref.SetScript(*host, script->GetInstanceID(), nullptr);
    EXPECT_EQ(byScript.Count("Can not create instance"), 0);
    EXPECT_EQ(byScript.Count("The script of this host is not supported"), 1);
    EXPECT_FALSE(host->m_Ref.m_Instance);
}

}  // namespace ScriptHostLoadTestsFile
