/*
 * Gives a test its own folder on disk, with helpers that build paths and files inside it, and
 * removes the whole tree afterwards. The recorder works independently of the fixture: a test
 * creates one before the call it watches and then counts the messages that contain a fragment.
 */
#pragma once

// Shared by the file-system tests: a global file system for the process, a
// temporary folder per test, and a log recorder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/File/FileEntryData.h"
#include "Runtime/File/FileFunctions.h"
#include "Runtime/File/GlobalFileSystem.h"
#include "Runtime/Logging/LogSystem.h"

class TemporaryFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateGlobalFileSystem();
        // mkdtemp overwrites the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/vz-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
    }

    void TearDown() override
    {
        FileEntryData entry(m_Folder.c_str());
        entry.handler->Delete(entry, true);
    }

    std::string Path(const std::string& name) const { return m_Folder + "/" + name; }
    core::string CPath(const std::string& name) const { return core::string(Path(name).c_str()); }

    void WriteText(const std::string& name, const std::string& text)
    {
        ASSERT_TRUE(WriteBytesToFile(text.data(), text.size(), CPath(name)));
    }

    std::string m_Folder;
};

// Records the messages of every log entry reported while it lives.
class LogRecorder
{
public:
    // The log system holds this object's address, so the recorder has to stay where it is until
    // the destructor unregisters the same pair.
    LogRecorder() { RegisterLogCallback(&LogRecorder::Record, this); }
    ~LogRecorder() { UnregisterLogCallback(&LogRecorder::Record, this); }

    int Count(const std::string& fragment) const
    {
        int n = 0;
        for (const std::string& m : messages)
            n += m.find(fragment) != std::string::npos;
        return n;
    }

    std::vector<std::string> messages;

private:
    static void Record(void* self, const LogEntry& entry, LogType, bool)
    {
        static_cast<LogRecorder*>(self)->messages.push_back(entry.message ? entry.message : "");
    }
};
