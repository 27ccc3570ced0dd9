/*
 * Keeps completed achievement ids in a set in memory and mirrors them to a small JSON file, and
 * also provides a scripted platform that answers from its own fields without a file. The
 * constructor loads the set; a first-time completion or a reset that removes something writes the
 * whole set back. Requests are posted to a queue, and the sign-in flag, the set and the file
 * writes are handled inside those tasks. Reports, loads and resets look at the sign-in flag when
 * their task runs, so Authenticate's task has to run first.
 */
#include "Platform/NativeServices/SocialPlatform.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

namespace nativeservices
{
    namespace fs = std::filesystem;

    namespace
    {
        constexpr const char* kCompletedMember = "completed";
        constexpr int32_t kFileVersion = 1;
    }

    LocalSocialPlatform::LocalSocialPlatform(std::string dataFolder, std::vector<std::string> knownIds, bool allowSignIn, LogSink log)
        : m_DataFolder(std::move(dataFolder)), m_Known(knownIds.begin(), knownIds.end()), m_AllowSignIn(allowSignIn), m_Log(std::move(log))
    {
        // Passes m_Log because the parameter log has already been moved from.
        ReadStore(FilePath(), m_Completed, m_Log);
    }

    void LocalSocialPlatform::ReadStore(const std::string& path, std::set<std::string>& completed, const LogSink& log)
    {
        completed.clear();
        std::error_code ec;
        // A missing file is the normal first start: empty set, no log line. An existing empty file
        // is not, since it fails to parse and is set aside.
        if (!fs::exists(path, ec))
            return;
        std::string text;
        bool readable = false;
        const uintmax_t size = fs::file_size(path, ec);
        // The size is checked before reading, so an oversized file is never pulled into memory; it
        // goes aside like a damaged one.
        if (!ec && size <= kMaxFileBytes)
        {
            std::ifstream in(path, std::ios::binary);
            std::ostringstream buffer;
            buffer << in.rdbuf();
            text = buffer.str();
            readable = static_cast<bool>(in) || in.eof();
        }
        if (readable && ParseFile(text, completed))
            return;
        // Kept aside, not lost: the store starts empty and a later report
        // writes a new file.
        completed.clear();
        const std::string aside = path + kDamagedSuffix;
        fs::rename(path, aside, ec);
        if (log)
            log(std::string(kDamagedLine) + aside);
    }

    std::string LocalSocialPlatform::FilePath() const { return (fs::path(m_DataFolder) / kFileName).string(); }

    bool LocalSocialPlatform::ParseFile(const std::string& text, std::set<std::string>& completed)
    {
        // With exceptions turned off, malformed text yields a discarded value that the next check
        // turns into false.
        const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object())
            return false;
        const auto version = doc.find("version");
        // The version must be stored as an integer: 1 passes, while 1.0 and "1" are refused.
        if (version == doc.end() || !version->is_number_integer() || version->get<int64_t>() != kFileVersion)
            return false;
        const auto list = doc.find(kCompletedMember);
        if (list == doc.end() || !list->is_array())
            return false;
        // Ids gather in a local set, so a list such as ["a", 5] fails without handing "a" to the
        // caller. Duplicates collapse.
        std::set<std::string> ids;
        for (const nlohmann::json& id : *list)
        {
            if (!id.is_string())
                return false;
            ids.insert(id.get<std::string>());
        }
        completed = std::move(ids);
        return true;
    }

    std::string LocalSocialPlatform::WriteFile(const std::set<std::string>& completed)
    {
        nlohmann::json doc = nlohmann::json::object();
        doc["version"] = kFileVersion;
        // Created explicitly so that an empty set is written as [], which ParseFile accepts;
        // without this the member would be absent and the file refused.
        doc[kCompletedMember] = nlohmann::json::array();
        for (const std::string& id : completed)
            doc[kCompletedMember].push_back(id);
        return doc.dump(2) + "\n";
    }

    void LocalSocialPlatform::Save() { WriteStore(m_DataFolder, FilePath(), m_Completed, m_Log); }

    bool LocalSocialPlatform::WriteStore(const std::string& folder, const std::string& path, const std::set<std::string>& completed, const LogSink& log)
    {
        // Writing to a temporary name first means a failed write leaves the previous file in
        // place; only the rename replaces it.
        const std::string temporary = path + ".tmp";
        std::error_code ec;
        fs::create_directories(folder, ec);
        // A folder error is dropped here because opening the temporary file fails anyway if the
        // folder is unusable.
        ec.clear();
        {
            // The inner scope closes the stream before the rename, which some platforms refuse on
            // an open file.
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << WriteFile(completed);
            out.flush();
            if (!out)
                ec = std::make_error_code(std::errc::io_error);
        }
        if (!ec)
            fs::rename(temporary, path, ec);
        if (ec)
        {
            // This call overwrites ec, so the function returns false outright instead of testing
            // ec again.
            fs::remove(temporary, ec);
            if (log)
                log(std::string(kWriteFailedLine) + path);
            return false;
        }
        return true;
    }

    void LocalSocialPlatform::Authenticate(std::function<void(bool)> done)
    {
        m_Queue.Post([this, done] {
            m_Authenticated = m_AllowSignIn;
            if (done)
                done(m_Authenticated);
        });
    }

    void LocalSocialPlatform::ReportProgress(const std::string& id, double percent, std::function<void(bool)> done)
    {
        m_Queue.Post([this, id, percent, done] {
            const bool ok = m_Authenticated && m_Known.count(id) != 0;
            // The order matters: insert runs only for an accepted report of 100 or more, and its
            // result skips the write for an id already held. A report of 40 for a known id answers
            // true but stores nothing.
            if (ok && percent >= 100.0 && m_Completed.insert(id).second)
                Save();
            if (done)
                done(ok);
        });
    }

    void LocalSocialPlatform::LoadAchievements(std::function<void(std::vector<AchievementState>)> done)
    {
        m_Queue.Post([this, done] {
            std::vector<AchievementState> list;
            // Without sign-in the caller gets an empty list, the same answer as having no
            // completions.
            if (m_Authenticated)
                for (const std::string& id : m_Completed)
                    list.push_back({id, true});
            if (done)
                done(std::move(list));
        });
    }

    void LocalSocialPlatform::ShowAchievements()
    {
        if (m_Log)
            m_Log(kShowLine);
    }

    void LocalSocialPlatform::ResetAll(std::function<void(bool)> done)
    {
        m_Queue.Post([this, done] {
            const bool ok = m_Authenticated;
            // Resetting an already empty set still answers true but leaves the file alone.
            if (ok && !m_Completed.empty())
            {
                m_Completed.clear();
                Save();
            }
            if (done)
                done(ok);
        });
    }

    // ---- the scripted platform ----

    void ScriptedSocialPlatform::Authenticate(std::function<void(bool)> done)
    {
        m_Queue.Post([this, done] {
            authenticated = signInResult;
            if (done)
                done(authenticated);
        });
    }

    void ScriptedSocialPlatform::ReportProgress(const std::string& id, double percent, std::function<void(bool)> done)
    {
        // Recorded at the call, before the task runs, so refused reports appear here too.
        reports.push_back({id, percent});
        m_Queue.Post([this, id, percent, done] {
            // Any id is accepted unless listed in failingIds; there is no set of known ids here.
            const bool ok = authenticated && failingIds.count(id) == 0;
            if (ok && percent >= 100.0)
            {
                bool found = false;
                for (AchievementState& a : achievements)
                    if (a.id == id)
                        found = a.completed = true;
                if (!found)
                    achievements.push_back({id, true});
            }
            if (done)
                done(ok);
        });
    }

    void ScriptedSocialPlatform::LoadAchievements(std::function<void(std::vector<AchievementState>)> done)
    {
        ++loads;
        m_Queue.Post([this, done] {
            if (done)
                done(achievements);
        });
    }

    void ScriptedSocialPlatform::ResetAll(std::function<void(bool)> done)
    {
        ++resets;
        m_Queue.Post([this, done] {
            achievements.clear();
            if (done)
                done(authenticated);
        });
    }
}
