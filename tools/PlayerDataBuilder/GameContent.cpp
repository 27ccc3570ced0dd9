/*
 * Gathers the game's loose text files under one folder into a GameContent, which the scene
 * planning and packing then draw from. Each reader handles one subfolder or group of files, reads
 * them whole through ReadWhole and stores them under a key made from the file or folder name.
 * Folder listings are sorted and absent folders count as empty, so the result depends on names and
 * contents alone. The readers share the content and one error text, and the first failure ends the
 * run.
 */
#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

#include "game/foundation/core/GameConfig.h"
#include "game/model/data/LanguageFragments.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace PlayerDataBuild
{
    namespace
    {
        // Sets error only when the file cannot be opened, and leaves bytes as they were in that
        // case.
        bool ReadWhole(const fs::path& path, std::string& bytes, std::string& error)
        {
            // Binary mode keeps line endings as stored, so the packed text is the same on every
            // platform.
            std::ifstream in(path, std::ios::binary);
            if (!in)
            {
                error = "cannot read " + path.string();
                return false;
            }
            std::ostringstream out;
            // An empty file inserts nothing and sets the fail bit on out, but str() still gives an
            // empty string, so the file reads as empty text and not as an error.
            out << in.rdbuf();
            bytes = out.str();
            return true;
        }

        // Regular files of a folder with that extension, sorted by name, so
        // that the packed order never depends on the file system's.
        std::vector<fs::path> SortedFiles(const fs::path& folder, const char* extension)
        {
            std::vector<fs::path> files;
            std::error_code ignored;
            // A missing folder gives an empty list: the content it would hold is optional at this
            // stage. The error_code overload keeps the check from throwing.
            if (!fs::is_directory(folder, ignored))
                return files;
            // Looks at this folder only, not below it. The extension is compared exactly, dot and
            // case included, so "a.TXT" is not found for ".txt".
            for (const fs::directory_entry& entry : fs::directory_iterator(folder, ignored))
                if (entry.is_regular_file() && entry.path().extension() == extension)
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            return files;
        }

        std::vector<fs::path> SortedFolders(const fs::path& folder)
        {
            std::vector<fs::path> folders;
            std::error_code ignored;
            if (!fs::is_directory(folder, ignored))
                return folders;
            for (const fs::directory_entry& entry : fs::directory_iterator(folder, ignored))
                if (entry.is_directory())
                    folders.push_back(entry.path());
            std::sort(folders.begin(), folders.end());
            return folders;
        }

        // data/game/lang/<language>/<area>.txt: one table per language, in
        // the game's JSON form, at the Resources path the localisation loads
        // ("Localization/<language>").
        bool ReadLanguages(const fs::path& folder, GameContent& content, std::string& error)
        {
            for (const fs::path& language : SortedFolders(folder / "lang"))
            {
                std::vector<std::pair<std::string, std::string>> fragments;
                for (const fs::path& file : SortedFiles(language, ".txt"))
                {
                    std::string text;
                    if (!ReadWhole(file, text, error))
                        return false;
                    // The file name goes along because it decides the fragment's place in the
                    // table.
                    fragments.emplace_back(file.filename().string(), text);
                }
                std::string table;
                if (!ConcatenateLanguage(fragments, table, error))
                {
                    // Puts the language in front, since fragment names such as "ui.txt" can repeat
                    // from one language folder to the next.
                    error = language.filename().string() + ": " + error;
                    return false;
                }
                content.resources.push_back(ResourceText{"Localization/" + language.filename().string(), table});
            }
            return true;
        }

        // data/game/names/<list>.txt: Resources path "names/<list>".
        bool ReadNameLists(const fs::path& folder, GameContent& content, std::string& error)
        {
            for (const fs::path& file : SortedFiles(folder / "names", ".txt"))
            {
                std::string text;
                if (!ReadWhole(file, text, error))
                    return false;
                content.resources.push_back(ResourceText{"names/" + file.stem().string(), text});
            }
            return true;
        }

        // data/game/test-saves/<name>.json: the developers' test saves, at
        // Resources path "TestSaves/<name>"; the debug panel lists them by
        // their file names.
        bool ReadTestSaves(const fs::path& folder, GameContent& content, std::string& error)
        {
            for (const fs::path& file : SortedFiles(folder / "test-saves", ".json"))
            {
                std::string text;
                if (!ReadWhole(file, text, error))
                    return false;
                content.resources.push_back(ResourceText{std::string(Game::GameConfig::kTestSaveFolder) + file.stem().string(), text});
                // The path above drops the extension while this name keeps it: "late.json" is
                // loaded from "late" but listed as "late.json".
                content.testSaveNames.push_back(file.filename().string());
            }
            return true;
        }

        bool ReadGameDataTexts(const fs::path& folder, GameContent& content, std::string& error)
        {
            for (const char* name : {"DataRegistry.json", "SecondaryData.json", "InjectedData.json"})
            {
                std::error_code ignored;
                // Checked before the map is indexed, so an absent file leaves no empty entry that
                // would become an empty text asset.
                if (!fs::is_regular_file(folder / name, ignored))
                    continue;
                if (!ReadWhole(folder / name, content.gameDataTexts[name], error))
                    return false;
            }
            // The message catalogue's dated news and the sound's item table,
            // text assets like the three above.
            for (const char* name : {"MessageCatalog.json", "SoundItems.json"})
            {
                std::error_code ignored;
                // An absent file is skipped, one that cannot be read stops the run. The key leaves
                // out "tables", so these names must differ from the three above.
                if (fs::is_regular_file(folder / "tables" / name, ignored) &&
                    !ReadWhole(folder / "tables" / name, content.gameDataTexts[name], error))
                    return false;
            }
            return true;
        }

        bool ReadSettings(const fs::path& folder, GameContent& content, std::string& error)
        {
            for (const fs::path& file : SortedFiles(folder / "settings", ".json"))
                if (!ReadWhole(file, content.settings[file.stem().string()], error))
                    return false;
            return true;
        }
    }

    bool ConcatenateLanguage(const std::vector<std::pair<std::string, std::string>>& fragments, std::string& table,
                             std::string& error)
    {
        std::vector<std::pair<std::string, std::string>> sorted = fragments;
        // Orders by fragment name, then by text, so the caller's order does not matter.
        std::sort(sorted.begin(), sorted.end());
        Game::LanguageFragments language;
        for (const auto& fragment : sorted)
            language.Add(fragment.first, fragment.second);
        // Cleared before the errors are checked, so a failed call never leaves an earlier table
        // behind.
        table.clear();
        if (!language.Errors().empty())
        {
            // The first fault names its fragment and line; the count says how many more there are.
            error = language.Errors().front();
            if (language.Errors().size() > 1)
                error += " (and " + std::to_string(language.Errors().size() - 1) + " more)";
            return false;
        }
        table = language.TableText()->ToUtf8();
        return true;
    }

    bool ReadGameContent(const std::string& folder, GameContent& content, std::string& error)
    {
        // Starts from empty, as the readers append to resources and testSaveNames and a second
        // call would otherwise double them.
        content = GameContent();
        const fs::path root(folder);
        // Stops at the first reader that fails, leaving content partly filled. The order also
        // fixes that of resources: languages, name lists, test saves.
        return ReadLanguages(root, content, error) && ReadNameLists(root, content, error) &&
               ReadTestSaves(root, content, error) && ReadGameDataTexts(root, content, error) && ReadSettings(root, content, error);
    }
}
