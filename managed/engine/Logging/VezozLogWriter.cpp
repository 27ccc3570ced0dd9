/*
 * Sends managed text to the engine's log through one native call. Init hooks the console to a new
 * writer, whose Write overloads turn a character, a string or a range of characters into one
 * string per call. ClassLibraryInitializer is the start-up entry that leads to Init.
 */
#include "managed/engine/Logging/VezozLogWriter.h"

#include "Platform/ManagedRuntime/Console.h"
#include "Platform/ManagedRuntime/Encoding.h"

// Names the list that the next include reads, so the order of the two lines matters.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/VezozLogWriter.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    void VezozLogWriter::WriteStringToVezozLog(mrt::Ref<mrt::String> text)
    {
        if (text)
            WriteStringToVezozLogImpl(std::move(text));
    }

    // Does not test for null itself; the callers in this class that accept a null text filter it
    // out first.
    void VezozLogWriter::WriteStringToVezozLogImpl(mrt::Ref<mrt::String> text) { icall::VezozLogWriter::WriteStringToVezozLogImpl(text.Get()); }

    void VezozLogWriter::Init()
    {
        mrt::Ref<VezozLogWriter> writer = mrt::New<VezozLogWriter>();
        // The hook holds its own reference to the writer, which keeps it alive after Init returns.
        mrt::Console::SetHook([writer](std::string_view utf8) {
            // Each console text reaches the engine as one call.
            if (!utf8.empty())
                writer->Write(mrt::String::FromUtf8(utf8));
        });
    }

    mrt::Ref<mrt::Encoding> VezozLogWriter::get_Encoding() { return mrt::Encoding::UTF8(); }

    void VezozLogWriter::Write(char16_t value) { WriteStringToVezozLogImpl(mrt::String::New(std::u16string_view(&value, 1))); }

    void VezozLogWriter::Write(mrt::Ref<mrt::String> text)
    {
        if (text)
            WriteStringToVezozLogImpl(std::move(text));
    }

    void VezozLogWriter::Write(mrt::Ref<mrt::Array<char16_t>> buffer, int32_t index, int32_t count)
    {
        if (!buffer)
            mrt::Throw<mrt::ArgumentNullException>(std::string_view("buffer"));
        // Comparing count with the remaining length avoids adding index and count, which could
        // overflow. With length 5 and index 3, two characters remain, so a count of 3 is refused.
        // A count of 0 at index 5 passes and writes an empty string. Any failure other than a
        // negative index is reported against count.
        if (index < 0 || count < 0 || count > buffer->Length() - index)
            mrt::Throw<mrt::ArgumentOutOfRangeException>(std::string_view(index < 0 ? "index" : "count"),
                                                         std::string_view("Index and count must refer to a location within the buffer."));
        WriteStringToVezozLogImpl(mrt::String::New(std::u16string_view(buffer->begin() + index, static_cast<size_t>(count))));
    }

    void VezozLogWriter::WriteLine(mrt::Ref<mrt::String> text)
    {
        // The line break is joined on before writing so that the line stays one engine call; a
        // null text gives just the break.
        Write(text ? mrt::String::Concat(text, mrt::Str("\n")) : mrt::Str("\n"));
    }

    void VezozLogWriter::Bind(mrt::ClassBuilder<VezozLogWriter>& c)
    {
        c.Method("WriteStringToVezozLog", &VezozLogWriter::WriteStringToVezozLog);
        c.Method("Init", &VezozLogWriter::Init);
        c.Method("get_Encoding", &VezozLogWriter::get_Encoding);
        // Write is overloaded, so the cast selects the string version, the only one bound by name.
        c.Method("Write", static_cast<void (VezozLogWriter::*)(mrt::Ref<mrt::String>)>(&VezozLogWriter::Write));
    }

    void ClassLibraryInitializer::Init() { VezozLogWriter::Init(); }

    void ClassLibraryInitializer::Bind(mrt::ClassBuilder<ClassLibraryInitializer>& c) { c.Method("Init", &ClassLibraryInitializer::Init); }

    void RegisterLogWriterClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<VezozLogWriter>("VezozEngine", "VezozLogWriter");
        coreModule.Register<ClassLibraryInitializer>("VezozEngine", "ClassLibraryInitializer");
    }
}
