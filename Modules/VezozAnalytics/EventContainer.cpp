/*
 * Keeps a batch of events in memory and mirrors it in a directory of small files, so that a later
 * run can pick the batch up again. MakeIdIfMissing has to run before the first Save, because Save
 * derives the directory name from the id and then keeps that name. AddEvent and ParseLine both
 * append to the parallel arrays events and eventFlags, whose indexes must stay in step. Load
 * undoes what Save wrote, taking the id from the directory name and the events from the lines of
 * "e".
 */
#include "Modules/VezozAnalytics/EventContainer.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <xxhash.h>

#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileEntryData.h"
#include "Runtime/File/FileFunctions.h"
#include "Runtime/File/FileSystemHandler.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    // Starts at 0 in each run and wraps from 65535 to 0. Ids stay distinct because the creation
    // second is part of them too.
    std::atomic<uint16_t> s_ContainerIdCounter{0};

    bool WriteContainerFile(const core::string& path, const core::string& bytes)
    {
        return WriteBytesToFile(bytes.data(), bytes.size(), path);
    }

    // Whole small files ("s", "g", "p"); false when missing. Anything larger
    // than a header can be is not one.
    bool ReadSmallContainerFile(const core::string& path, core::string& out)
    {
        // An empty file counts as success with empty text. The 1 MiB limit is checked before the
        // resize, so a damaged or foreign file cannot force a huge allocation.
        out.clear();
        FileAccessor file;
        if (!file.OpenPath(path.c_str(), kFileOpenRead))
            return false;
        const uint64_t size = file.Size();
        bool ok = size <= (1u << 20);
        if (ok && size > 0)
        {
            out.resize((size_t)size);
            uint64_t read = 0;
            ok = file.Read(size, &out[0], &read);
            out.resize((size_t)read);
        }
        file.Close();
        return ok;
    }

    // Stops at the first character that is not a digit, so "170.0a1b2c3d" gives 170 and a text
    // without leading digits gives 0. The length bounds the scan, so the text needs no terminator.
    uint64_t LeadingDecimal(const char* text, size_t length)
    {
        uint64_t value = 0;
        for (size_t i = 0; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
            value = value * 10 + (uint64_t)(text[i] - '0');
        return value;
    }
}

EventContainer::EventContainer() : events(kMemCloudService), eventFlags(kMemCloudService) {}

void EventContainer::Reset()
{
    name.clear();
    groupText.clear();
    headerText.clear();
    headerLine.clear();
    groupLine.clear();
    events.clear();
    eventFlags.clear();
    sendTexts.clear();
    closingEvents = 0;
    inUse = dirty = headersChanged = kept = false;
    id = 0;
    createdSecond = 0;
    counter = 0;
    dispatchedPosition = 0;
}

// The hash depends only on the header text and a fixed seed, so containers with the same header
// get the same key in every run. The %08x padding keeps it at the eight digits that GetSessionKey
// cuts out.
core::string EventContainer::MakeName(uint64_t id, const core::string& header)
{
    const uint32_t hash = XXH32(header.data(), header.size(), kNameHashSeed);
    return FormatString("%llu.%08x", (unsigned long long)id, hash);
}

uint32_t EventContainer::GetSessionKey() const
{
    const size_t dot = name.find('.');
    if (dot == core::string::npos)
        return 0;
    return (uint32_t)std::strtoul(name.substr(dot + 1, 8).c_str(), nullptr, 16);
}

// The counter is at most 65535 and so fits below the factor 100000, which lets Load split the id
// again. Second 1700000000 with counter 7 gives 170000000000007; dividing by 100000 returns the
// second and the remainder returns 7.
void EventContainer::MakeIdIfMissing(uint64_t eventClockMs)
{
    if (id != 0)
        return;
    createdSecond = (uint32_t)(eventClockMs / 1000);
    counter = s_ContainerIdCounter.fetch_add(1);
    id = (uint64_t)createdSecond * 100000u + counter;
}

void EventContainer::AddEvent(const core::string& text, uint32_t flags, const core::string& sendText)
{
    if (!sendText.empty())
    {
        // Fills the gap left by earlier events without a send text, and must run before the event
        // itself is appended. With three plain events stored, three empty texts go in first and
        // the new one lands at index 3, the index its event is about to get.
        while (sendTexts.size() < events.size())
            sendTexts.push_back(core::string());
        sendTexts.push_back(sendText);
    }
    events.push_back(text);
    eventFlags.push_back(flags);
    if ((flags & 1u) != 0)
        ++closingEvents;
    dirty = true;
}

core::string EventContainer::GetPath() const { return directory + "/" + name; }

// The position has a small file of its own, so progress can be recorded without rewriting the
// events.
bool EventContainer::WriteDispatchedPosition()
{
    return WriteContainerFile(GetPath() + "/p", FormatString("%lu", (unsigned long)dispatchedPosition));
}

bool EventContainer::Save()
{
    if (name.empty())
        name = MakeName(id, GetEffectiveHeader());
    const core::string path = GetPath();
    if (!IsDirectoryCreated(path) && !CreateDirectory(path))
        return false;
    bool first = true;
    if (headersChanged)
    {
        first = WriteContainerFile(path + "/s", headerText);
        if (!groupText.empty())
            WriteContainerFile(path + "/g", groupText);
    }
    // A position of 0 is not written, since Load reads a missing "p" as 0.
    if (dispatchedPosition != 0)
        WriteDispatchedPosition();
    WriteContainerFile(path + "/c", FormatString("%lu", (unsigned long)events.size()));

    core::string text;
    if (!headerLine.empty())
        text += "(s)|" + headerLine + "\n";
    if (!groupLine.empty())
        text += "(g)|" + groupLine + "\n";
    // One line per event, so an event text must not hold a raw newline. Flags go in front as "(3)"
    // and are left out when 0, which ParseLine takes as the default.
    for (size_t i = 0; i < events.size(); ++i)
    {
        if (eventFlags[i] != 0)
            text += FormatString("(%u)", eventFlags[i]);
        text += events[i];
        text += "\n";
    }
    // Written beside and renamed over: a crash between two saves leaves
    // the old file or the new one whole, never a mix.
    const core::string temporary = path + "/e.tmp";
    bool second = false;
    if (WriteContainerFile(temporary, text))
    {
        FileEntryData from(temporary.c_str());
        FileEntryData to((path + "/e").c_str());
        second = from.handler != nullptr && from.handler->Move(from, to) && !events.empty();
    }
    if (!first && !second)
        return false;
    dirty = false;
    headersChanged = false;
    return true;
}

void EventContainer::ParseLine(const char* line, size_t length)
{
    if (length == 0)
        return;
    // Tested before the flags, because both forms begin with a parenthesis. Only "(s)|" and "(g)|"
    // are header lines.
    if (length >= 4 && line[0] == '(' && line[2] == ')' && line[3] == '|' && (line[1] == 's' || line[1] == 'g'))
    {
        core::string& target = line[1] == 's' ? headerLine : groupLine;
        target.assign(line + 4, length - 4);
        return;
    }
    uint32_t flags = 0;
    size_t textStart = 0;
    if (line[0] == '(')
    {
        size_t close = 1;
        while (close < length && line[close] != ')')
            ++close;
        // For "(12){...}" close is 3, the flags become 12 and the text starts at index 4. Without
        // a digit after the parenthesis, or without a closing one, the whole line is kept as the
        // event text with flags 0.
        if (close < length && length > 1 && line[1] >= '0' && line[1] <= '9')
        {
            flags = (uint32_t)LeadingDecimal(line + 1, close - 1);
            textStart = close + 1;
        }
    }
    events.push_back(core::string(line + textStart, length - textStart));
    eventFlags.push_back(flags);
    if ((flags & 1u) != 0)
        ++closingEvents;
}

bool EventContainer::Load(const core::string& containerName, char* buffer, size_t size)
{
    id = LeadingDecimal(containerName.data(), containerName.size());
    createdSecond = (uint32_t)(id / 100000u);
    counter = (uint16_t)(id % 100000u);
    name = containerName;
    headerLine.clear();
    groupLine.clear();
    events.clear();
    eventFlags.clear();
    closingEvents = 0;
    const core::string path = GetPath();

    bool first = false;
    FileAccessor file;
    if (size > 0 && file.OpenPath((path + "/e").c_str(), kFileOpenRead))
    {
        // Holds the start of a line that a read cut in two. With four-byte reads, "ab\ncd\n"
        // arrives as "ab\nc" and "d\n": "ab" is parsed from the buffer, "c" waits here and is
        // parsed as "cd" after the second read. Text after the last newline is not parsed; Save
        // ends each line with one.
        core::string pending;
        uint64_t read = 0;
        while (file.Read(size, buffer, &read) && read > 0)
        {
            first = true;
            size_t start = 0;
            for (size_t i = 0; i < (size_t)read; ++i)
                if (buffer[i] == '\n')
                {
                    if (pending.empty())
                        ParseLine(buffer + start, i - start);
                    else
                    {
                        pending.append(buffer + start, i - start);
                        ParseLine(pending.data(), pending.size());
                        pending.clear();
                    }
                    start = i + 1;
                }
            pending.append(buffer + start, (size_t)read - start);
        }
        file.Close();
    }
    const bool second = ReadSmallContainerFile(path + "/s", headerText);
    ReadSmallContainerFile(path + "/g", groupText);
    core::string position;
    dispatchedPosition = ReadSmallContainerFile(path + "/p", position) ? LeadingDecimal(position.data(), position.size()) : 0;
    // Either some bytes of "e" or a readable "s" is enough for a loaded container; "g" and "p" are
    // optional.
    if (!first && !second)
        return false;
    dirty = false;
    headersChanged = false;
    return true;
}
