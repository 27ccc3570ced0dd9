#pragma once

// A game-data table read from its JSON text and checked: the table, or null
// with the reason prefixed by the file's name when the text does not read or
// the table's Check finds it incomplete.

#include <string>
#include <string_view>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "Platform/ManagedRuntime/Exception.h"

namespace Game
{
    template <class Table> mrt::Ref<Table> ReadCheckedTable(std::string_view text, const char* fileName, std::string& error)
    {
        auto table = mrt::New<Table>();
        try
        {
            jsonser::JsonSerializer serializer;
            serializer.PopulateText(text, table);
        }
        catch (const mrt::Exception::Throwable& e)
        {
            const mrt::Ref<mrt::String> message = e.Get()->GetMessage();
            error = std::string(fileName) + ": " + (message ? message->ToUtf8() : std::string("does not read"));
            return nullptr;
        }
        if (std::string why = table->Check(); !why.empty())
        {
            error = std::string(fileName) + ": " + why;
            return nullptr;
        }
        return table;
    }
}
