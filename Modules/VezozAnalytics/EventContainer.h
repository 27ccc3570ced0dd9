#pragma once

// One batch of analytics events and its directory in the archive: the "e"
// file holds the header lines and one line per event, "s" and "g" the
// session header and the group text, "p" how many events were delivered,
// "c" the count, and "d" marks a directory to be deleted unseen. Containers
// a run did not send are found and sent by a later run.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

class DataProducer;

class EventContainer
{
public:
    static constexpr uint32_t kNameHashSeed = 0x8F37154B;
    static constexpr size_t kReadBufferSize = 2048;

    EventContainer();

    // Everything but the directory and the owner.
    void Reset();
    bool Save();
    // The directory `name` inside the archive directory; buffer is the read
    // piece (at most size bytes at a time).
    bool Load(const core::string& name, char* buffer, size_t size);
    void ParseLine(const char* line, size_t length);
    bool WriteDispatchedPosition();

    // The header text when given, else the "(s)|" line; the same for groups.
    const core::string& GetEffectiveHeader() const { return headerText.empty() ? headerLine : headerText; }
    const core::string& GetEffectiveGroup() const { return groupText.empty() ? groupLine : groupText; }
    // The eight hexadecimal digits after the "." of the name.
    uint32_t GetSessionKey() const;
    // Takes an id from the process-wide counter when there is none.
    void MakeIdIfMissing(uint64_t eventClockMs);
    // sendText: what to post in place of text while the container is in
    // memory (a text the archive must not keep); empty for most events.
    void AddEvent(const core::string& text, uint32_t flags, const core::string& sendText = core::string());
    // The text to post for event i.
    const core::string& GetSendText(size_t i) const
    {
        return i < sendTexts.size() && !sendTexts[i].empty() ? sendTexts[i] : events[i];
    }
    size_t GetEventCount() const { return events.size(); }
    core::string GetPath() const;

    // The name's form for an id and a header.
    static core::string MakeName(uint64_t id, const core::string& header);

    core::string directory;
    core::string name;
    DataProducer* owner = nullptr;
    core::string groupText;
    core::string headerText;
    core::string headerLine;
    core::string groupLine;
    dynamic_array<core::string> events;
    dynamic_array<uint32_t> eventFlags;
    // Never written to disk; a loaded container has none.
    dynamic_array<core::string> sendTexts;
    uint32_t closingEvents = 0;
    bool inUse = false;
    bool dirty = false;
    bool headersChanged = false;
    bool kept = false;
    uint64_t id = 0;
    uint32_t createdSecond = 0;
    uint16_t counter = 0;
    uint64_t dispatchedPosition = 0;
};
