#include "tools/ScreenScript/ScreenValues.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "game/flow/GameDirector.h"
#include "game/model/company/Company.h"
#include "game/model/data/SaveManager.h"
#include "game/model/root/AppRoot.h"
#include "tools/HeadlessDriver/StopMoment.h"

namespace screenscript
{
    namespace
    {
        Value Number(double number)
        {
            Value v;
            v.number = number;
            return v;
        }

        Value Text(std::string text)
        {
            Value v;
            v.isText = true;
            v.text = std::move(text);
            return v;
        }

        // The company of the game that is up, else null with the reason.
        Game::Company* CurrentCompany(std::string& why)
        {
            const mrt::Ref<Game::AppRoot>& root = Game::AppRoot::Get();
            const mrt::Ref<Game::GameDirector> director = root ? mrt::As<Game::GameDirector>(root->Director) : nullptr;
            if (!director || !director->Company)
            {
                why = "no game is up";
                return nullptr;
            }
            return director->Company.Get();
        }

        template <class F> std::function<std::optional<Value>(const std::string&, std::string&)> OfCompany(F read)
        {
            return [read](const std::string&, std::string& why) -> std::optional<Value> {
                Game::Company* company = CurrentCompany(why);
                if (company == nullptr)
                    return std::nullopt;
                return Number(read(*company));
            };
        }
    }

    std::string Value::Describe() const
    {
        if (isText)
            return "\"" + text + "\"";
        char buffer[64];
        std::snprintf(buffer, sizeof(buffer), "%.17g", number);
        return buffer;
    }

    const std::vector<NamedValue>& ValueTable()
    {
        static const std::vector<NamedValue> s_Table = {
            {"cash", false, OfCompany([](const Game::Company& c) { return c.cash; })},
            {"week", false, OfCompany([](const Game::Company& c) { return std::floor(c.week); })},
            {"staff", false, OfCompany([](const Game::Company& c) { return c.staff ? (double)c.staff->Count() : 0.0; })},
            {"released", false, OfCompany([](const Game::Company& c) { return c.releasedGames ? (double)c.releasedGames->Count() : 0.0; })},
            {"notifications", false,
             OfCompany([](const Game::Company& c) { return c.notificationQueue ? (double)c.notificationQueue->Count() : 0.0; })},
            {"ui-state", false, [](const std::string&, std::string&) -> std::optional<Value> { return Text(driver::CurrentFlowStateName()); }},
            {"save-file", true,
             [](const std::string& slot, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<mrt::String> key = mrt::Str(Game::FileStore::kSlotPrefix) + mrt::String::FromUtf8(slot);
                 if (!Game::FileStore::IsSafeSlotKey(mrt::String::FromUtf8(slot)))
                 {
                     why = "\"" + slot + "\" is no slot name";
                     return std::nullopt;
                 }
                 std::error_code ec;
                 return Number(std::filesystem::is_regular_file(Game::FileStore::GetPath(key)->ToUtf8(), ec) ? 1.0 : 0.0);
             }},
        };
        return s_Table;
    }

    const NamedValue* FindValue(const std::string& name)
    {
        for (const NamedValue& value : ValueTable())
            if (name == value.name)
                return &value;
        return nullptr;
    }
}
