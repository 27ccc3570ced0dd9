// The named values of the pick pages and the buttons on them: a table of
// their own beside the common one.

#include "game/model/DirectorSeams.h"
#include "game/model/company/Company.h"
#include "game/model/data/ResearchItem.h"
#include "game/ui/pages/ResearchOrderPage.h"
#include "game/ui/pages/StatisticsPages.h"
#include "managed/text-mesh/components/TextBase.h"
#include "tools/ScreenScript/ScreenValues.h"

namespace screenscript
{
    namespace
    {
        // A value of the order page at the path and its director's company.
        template <class F> std::function<std::optional<Value>(const std::string&, std::string&)> OfOrderPage(F read)
        {
            // Page, director and company are all checked before the reader runs. A reader
            // therefore receives references to live objects and may go through page.director
            // without testing it again, as "order-running" does. The reader itself is copied into
            // the returned function, since the table keeps that after this call ends.
            return [read](const std::string& path, std::string& why) -> std::optional<Value> {
                const mrt::Ref<Game::ResearchOrderPage> page = ScriptAt<Game::ResearchOrderPage>(path, why);
                if (!page)
                    return std::nullopt;
                const mrt::Ref<Game::Company> company = page->director ? page->director->GetCompany() : nullptr;
                if (!company)
                {
                    why = path + " has no company";
                    return std::nullopt;
                }
                // Every reader is called with both the page and the company, which is why those
                // that need just one leave the other parameter unnamed.
                return NumberValue(read(*page, *company));
            };
        }
    }

    const std::vector<NamedValue>& PageValueTable()
    {
        // All entries here carry the true flag, because each of them looks up a component at the
        // path it is given.
        static const std::vector<NamedValue> s_Table = {
            {"text", true,
             [](const std::string& path, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> text = ScriptAt<VezozEngine::TextMesh::MTX_TextBase>(path, why);
                 if (!text)
                     return std::nullopt;
                 // A text component whose string is null reads as empty text, a value like any
                 // other. Only a missing component gives no value.
                 const mrt::Ref<mrt::String> shown = text->get_Text();
                 return TextValue(shown ? shown->ToUtf8() : std::string());
             }},
            // The text's font size as set (a small print's size).
            {"font-size", true,
             [](const std::string& path, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> text = ScriptAt<VezozEngine::TextMesh::MTX_TextBase>(path, why);
                 if (!text)
                     return std::nullopt;
                 return NumberValue(text->get_FontSize());
             }},
            // The text's form without its figures: every digit shows as 9,
            // so that a check reads the separators and units of a number
            // whatever the career made of it ("9,99 Mio.").
            {"digit-form", true,
             [](const std::string& path, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> text = ScriptAt<VezozEngine::TextMesh::MTX_TextBase>(path, why);
                 if (!text)
                     return std::nullopt;
                 const mrt::Ref<mrt::String> shown = text->get_Text();
                 std::string form = shown ? shown->ToUtf8() : std::string();
                 // Working byte by byte is enough for UTF-8: the bytes of a multi-byte character
                 // all lie above the ASCII range, so they never match a digit. The number of
                 // digits is kept, so "12.480" becomes "99.999" while "7" becomes "9", and a check
                 // still depends on how long the number is.
                 for (char& c : form)
                     if (c >= '0' && c <= '9')
                         c = '9';
                 return TextValue(form);
             }},
            {"achievements-shown", true,
             [](const std::string& path, std::string& why) -> std::optional<Value> {
                 const mrt::Ref<Game::AchievementsPage> page = ScriptAt<Game::AchievementsPage>(path, why);
                 // The count is taken from the list that BuildShownList returns at the time of the
                 // call, and is converted to double like the other counts in this table.
                 return page ? std::optional<Value>(NumberValue((double)page->BuildShownList()->Count())) : std::nullopt;
             }},
            {"order-options", true,
             OfOrderPage([](const Game::ResearchOrderPage& page, const Game::Company&) {
                 // A page with no options list reads as 0 instead of failing, so a check can wait
                 // for the number to rise.
                 return page.get_ShownOptions() ? (double)page.get_ShownOptions()->Count() : 0.0;
             })},
            {"order-cash", true, OfOrderPage([](const Game::ResearchOrderPage&, const Game::Company& company) { return company.cash; })},
            {"order-running", true,
             OfOrderPage([](const Game::ResearchOrderPage& page, const Game::Company&) {
                 // The director is used without a null test because OfOrderPage has already
                 // fetched the company through it.
                 const auto running = page.director->GetActiveResearch();
                 double ordered = 0;
                 if (running)
                     for (const mrt::Ref<Game::ResearchItem>& item : *running)
                         ordered += item && item->Order ? 1.0 : 0.0;
                 return ordered;
             })},
        };
        return s_Table;
    }
}
