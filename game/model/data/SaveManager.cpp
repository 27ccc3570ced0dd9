/*
 * Keeps the game's settings, its persistent record and its save slots as files, with an optional
 * cloud copy beside them. A write goes from SaveManager to FileStore, which remembers the last
 * text per key and skips a file that still holds it; the bytes then go to disk at once, or to one
 * shared writer thread while an autosave scope is open. Reads come from memory first and from the
 * file last, and a cloud copy with the higher write count goes before the local one. Slot calls
 * answer through callbacks, and a failed upload never undoes a finished local write. The
 * persistent record must be loaded before its parts are used, so most methods that need it load it
 * on first use.
 */
#include "game/model/data/SaveManager.h"

#include "game/foundation/core/GameConfig.h"

#include "game/model/root/RootServices.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Format.h"
#include "Platform/ManagedRuntime/IO.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/Debug.h"
#include "game/model/data/SaveStore.h"

namespace Game
{
    namespace
    {
        // A null string becomes an empty one, so a null text and an empty text give the same file
        // bytes.
        std::string Utf8(const mrt::Ref<mrt::String>& s) { return s ? s->ToUtf8() : std::string(); }
        // Falls back to the exception's what() text when the thrown object or its message is null,
        // so a log line or a failure callback still gets some text.
        mrt::Ref<mrt::String> MessageOf(const mrt::Thrown<mrt::Exception>& e)
        {
            mrt::Ref<mrt::String> m = e.Get() ? e.Get()->GetMessage() : nullptr;
            return m ? m : mrt::Str(e.what());
        }
        void Invoke(const mrt::Function<void()>& f)
        {
            if (f)
                f();
        }

        // Each call makes its own serializer, so nothing is carried over from one conversion to
        // the next.
        std::string Serialize(const mrt::Ref<mrt::Object>& value) { return jsonser::JsonSerializer().Serialize(value); }
        // Bad input shows itself in two ways: as a thrown managed exception, or as a null result,
        // for instance when the stored text is a JSON null. Callers have to be ready for both,
        // which is why they test the result after their try block as well.
        template <class T> mrt::Ref<T> Deserialize(const mrt::Ref<mrt::String>& text)
        {
            return mrt::As<T>(jsonser::JsonSerializer().Deserialize(Utf8(text), mrt::TypeOf<T>::Get()));
        }

        // A file to put in place: where it goes and the whole text it holds.
        struct FileBytes
        {
            const std::string* path;
            const std::string* bytes;
        };

        // Each text to a temporary file beside its target, flushed to the
        // disk, then renamed over the target, in the order given. The files
        // are written together: every temporary file is written and its
        // transfer to the disk started before the first flush waits, so the
        // disk's work for the files overlaps instead of each flush starting
        // its own (an autosave's three files cost about a quarter less
        // processor time so). A file that fails is left as it was and the
        // others still go in place. What failed, one line per file; plain
        // text only, as the writer thread runs it too.
        std::vector<std::string> ReplaceFilesBytes(const std::vector<FileBytes>& files)
        {
            // Takes the error number as an argument, so errno is read while the message is being
            // built. The clean-up in drop runs after that, and its close and unlink may set errno
            // anew without changing what is reported.
            const auto failed = [](const char* what, const std::string& name, int error) {
                return std::string(what) + " " + name + ": " + std::strerror(error);
            };
            struct Open
            {
                std::string temporary;
                int fd = -1;
                // Written and flushed so far, to be renamed.
                bool ok = false;
            };
            std::vector<std::string> failures;
            std::vector<Open> open(files.size());
            // Gives up on one file: closes it if it is still open, removes its temporary file and
            // notes the reason. With ok false the later passes skip it, and the target keeps its
            // old content because nothing was renamed over it.
            const auto drop = [&](Open& file, std::string failure) {
                if (file.fd >= 0)
                    ::close(file.fd);
                file.fd = -1;
                file.ok = false;
                ::unlink(file.temporary.c_str());
                failures.push_back(std::move(failure));
            };
            for (size_t i = 0; i < files.size(); ++i)
            {
                const std::string& path = *files[i].path;
                const std::string& bytes = *files[i].bytes;
                std::error_code ec;
                // The error code is not looked at here: if the folder could not be made, the open
                // below fails and reports the file.
                std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
                Open& file = open[i];
                file.temporary = path + ".tmp";
                // O_TRUNC empties a temporary file left behind by an interrupted run, so old bytes
                // cannot trail behind a shorter new text. O_CLOEXEC keeps the descriptor out of
                // programs the process may start.
                file.fd = ::open(file.temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                if (file.fd < 0)
                {
                    // This failure is noted without drop, since there is neither an open
                    // descriptor nor a new temporary file to clear away. The entry keeps ok false,
                    // so the flush and rename passes leave it out.
                    failures.push_back(failed("could not create", file.temporary, errno));
                    continue;
                }
                int error = 0;
                size_t written = 0;
                // One write call may take fewer bytes than asked. If 4096 of 10000 bytes are
                // taken, the next turn starts at offset 4096 and asks for the remaining 5904. An
                // empty text skips the loop and gives an empty file.
                while (written < bytes.size())
                {
                    ssize_t n = ::write(file.fd, bytes.data() + written, bytes.size() - written);
                    if (n < 0 && errno == EINTR)
                        continue;
                    if (n <= 0)
                    {
                        // A write that takes nothing and reports no error is counted as an
                        // input/output error, since trying again could loop without end.
                        error = n < 0 ? errno : EIO;
                        break;
                    }
                    written += static_cast<size_t>(n);
                }
                if (error != 0)
                {
                    drop(file, failed("could not write", file.temporary, error));
                    continue;
                }
                file.ok = true;
#ifdef __linux__
                // Only a start: the flush below is what waits for the disk.
                if (files.size() > 1)
                    (void)::sync_file_range(file.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
            }
            // The flushes form a pass of their own, after every file has been written, and come
            // before any rename. A name that points to the new file therefore points to text that
            // was already flushed, and an interruption in between leaves the old file under its
            // name.
            for (Open& file : open)
            {
                if (!file.ok)
                    continue;
                if (::fsync(file.fd) != 0)
                {
                    drop(file, failed("could not flush", file.temporary, errno));
                    continue;
                }
                // The descriptor is set to -1 before the result of close is known. If close fails,
                // drop sees no open descriptor and does not close the same number a second time.
                if (::close(std::exchange(file.fd, -1)) != 0)
                    drop(file, failed("could not close", file.temporary, errno));
            }
            // The renames follow the order of the list, one by one. Each target changes from old
            // to new in one step, but the group does not: if the second of three renames fails,
            // the first and third files are new and the second is still old.
            for (size_t i = 0; i < files.size(); ++i)
                if (open[i].ok && ::rename(open[i].temporary.c_str(), files[i].path->c_str()) != 0)
                    drop(open[i], failed("could not replace", *files[i].path, errno));
            // An empty list means that each file is in place. Otherwise there is one line for each
            // file that failed, whichever step it failed at.
            return failures;
        }

        // A written file's bytes, shared by the store's cache and the writer
        // thread's queue instead of copied into each (a save is most of a
        // megabyte late in a career). Never changed once made.
        using Bytes = std::shared_ptr<const std::string>;

        // Puts written files in place on a thread of its own: the flush to
        // the disk is most of a write's time, and an autosave's frame need
        // not wait for it. Files are put in place in the order written; a
        // file written again before its turn is written once, with the
        // newer bytes. The files queued by one autosave are taken up when
        // it has queued them all and are written together. The writer
        // lives to the process's end, which waits for it.
        class FileWriter
        {
        public:
            static FileWriter& Get()
            {
                // The writer is created on first use and is never deleted, because its detached
                // thread goes on using the lock and the queue until the process ends. The exit
                // handler is registered at the same moment, so a process that never asked for the
                // writer has nothing to wait for at exit.
                static FileWriter* s_Writer = [] {
                    auto* writer = new FileWriter();
                    std::atexit([] { Get().FinishAtExit(); });
                    return writer;
                }();
                return *s_Writer;
            }

            // Queues a file; the writer starts on it now, or at the next
            // wake if asked not to.
            void Put(const std::string& path, const Bytes& bytes, bool wake)
            {
                {
                    // The thread is started by the first file queued and under the lock, so only
                    // one thread is ever started. It blocks on this same lock until the job has
                    // been added.
                    std::lock_guard<std::mutex> hold(m_Lock);
                    if (!m_Started)
                    {
                        m_Started = true;
                        std::thread([this] { Run(); }).detach();
                    }
                    // Only the waiting jobs are searched, not the ones under way, whose bytes are
                    // being read without the lock. If a file is being written while a newer text
                    // arrives, the newer one becomes a new job and is written after the current
                    // batch. A waiting job keeps its place in the queue and just changes its
                    // bytes, so the queue never holds one path twice.
                    const auto queued = std::find_if(m_Jobs.begin(), m_Jobs.end(), [&](const Job& job) { return job.path == path; });
                    if (queued != m_Jobs.end())
                        queued->bytes = bytes;
                    else
                        m_Jobs.push_back({path, bytes});
                }
                if (wake)
                    m_Wake.notify_one();
            }

            // Starts on what is queued.
            void Wake() { m_Wake.notify_one(); }

            // Whether a write of the file is under way or waits its turn;
            // if so, whether the last one writes these bytes.
            bool Pending(const std::string& path, const std::string& bytes, bool& same)
            {
                // The waiting jobs are asked before the ones under way, because a path may be in
                // both and the waiting one is newer and will be what the file holds in the end.
                // The output argument same is set only when the result is true.
                std::lock_guard<std::mutex> hold(m_Lock);
                for (auto job = m_Jobs.rbegin(); job != m_Jobs.rend(); ++job)
                    if (job->path == path)
                    {
                        same = *job->bytes == bytes;
                        return true;
                    }
                for (auto job = m_Current.rbegin(); job != m_Current.rend(); ++job)
                    if (job->path == path)
                    {
                        same = *job->bytes == bytes;
                        return true;
                    }
                return false;
            }

            // True from the moment a file is queued until its batch has been written, whether that
            // succeeded or not.
            bool Busy()
            {
                std::lock_guard<std::mutex> hold(m_Lock);
                return !m_Current.empty() || !m_Jobs.empty();
            }

            // Blocks the caller until the queue and the current batch are both empty. It says
            // nothing about success: failures are fetched with TakeFailures afterwards. If nothing
            // was ever queued, it returns at once, even without a writer thread.
            void Finish()
            {
                // What an open autosave queued is started on too.
                m_Wake.notify_one();
                std::unique_lock<std::mutex> hold(m_Lock);
                m_Done.wait(hold, [this] { return m_Current.empty() && m_Jobs.empty(); });
            }

            // Hands the failures over and leaves the list empty, so each one is reported once.
            std::vector<std::string> TakeFailures()
            {
                std::lock_guard<std::mutex> hold(m_Lock);
                return std::exchange(m_Failures, {});
            }

        private:
            struct Job
            {
                std::string path;
                Bytes bytes;
            };

            // The most files written together, each open until its flush.
            static constexpr size_t kBatch = 16;

            // The writer thread's loop. It moves up to kBatch jobs out of the queue, writes them
            // with the lock released so that Put and Pending stay quick, then takes the lock again
            // to note failures and clear the batch. With 20 files queued it writes 16, then 4.
            void Run()
            {
                for (;;)
                {
                    std::vector<FileBytes> files;
                    {
                        std::unique_lock<std::mutex> hold(m_Lock);
                        // The condition is tested before the thread sleeps, so a job queued while
                        // the last batch was being written is found without another wake, and a
                        // wake that comes without work is ignored.
                        m_Wake.wait(hold, [this] { return !m_Jobs.empty(); });
                        // Since the queue holds each path once, a batch does too. Two equal paths
                        // in one batch would share one temporary file name and overwrite each
                        // other.
                        while (!m_Jobs.empty() && m_Current.size() < kBatch)
                        {
                            m_Current.push_back(std::move(m_Jobs.front()));
                            m_Jobs.pop_front();
                        }
                        // The pointers are taken in a second loop, after m_Current has stopped
                        // growing. Taken while jobs were still being added, they could be left
                        // pointing into storage the vector had given up.
                        for (const Job& job : m_Current)
                            files.push_back({&job.path, job.bytes.get()});
                    }
                    // Only this thread changes the jobs under way: they are
                    // read here without the lock.
                    std::vector<std::string> failures = ReplaceFilesBytes(files);
                    {
                        std::lock_guard<std::mutex> hold(m_Lock);
                        for (std::string& failure : failures)
                            m_Failures.push_back(std::move(failure));
                        // Cleared in the same locked section that stores the failures, so whoever
                        // Finish lets go on finds the failures of this batch already in the list.
                        m_Current.clear();
                    }
                    m_Done.notify_all();
                }
            }

            // At the exit no log is left to take a failure: it goes to the
            // standard error.
            void FinishAtExit()
            {
                Finish();
                for (const std::string& failure : TakeFailures())
                    std::fprintf(stderr, "FileStore: %s\n", failure.c_str());
            }

            // Guards the queue, the batch under way, the failures and the started flag. The one
            // exception is the writer thread, which reads its own batch without it.
            std::mutex m_Lock;
            // Tells the writer thread that there may be jobs to take up.
            std::condition_variable m_Wake;
            // Tells the threads waiting in Finish that a batch has ended. They check the queue
            // again themselves, as more batches may follow.
            std::condition_variable m_Done;
            std::deque<Job> m_Jobs;
            // The batch being written, at most kBatch jobs. It stays filled during the write so
            // that Pending and Busy still see those files.
            std::vector<Job> m_Current;
            std::vector<std::string> m_Failures;
            bool m_Started = false;
        };

        // Writes queued by the autosaves the main thread is inside of.
        int s_DeferredWriteScopes = 0;

        // Inside an autosave scope this only queues the bytes, and a failure turns up later as a
        // log line. Outside one it returns when the file is in place and throws an IOException if
        // it is not. Callers therefore cannot take a normal return inside a scope as proof that
        // the file is on the disk.
        void ReplaceFile(const std::string& path, const Bytes& bytes)
        {
            if (s_DeferredWriteScopes > 0)
            {
                // The writer starts when the outermost scope ends.
                FileWriter::Get().Put(path, bytes, false);
                return;
            }
            // A write of its own comes after the queued ones, which may name the same file.
            FileWriter::Get().Finish();
            const std::vector<std::string> failures = ReplaceFilesBytes({{&path, bytes.get()}});
            if (!failures.empty())
                mrt::Throw<mrt::IO::IOException>(failures.front());
        }

        // Whether the file holds exactly these bytes.
        bool FileHolds(const std::string& path, const std::string& bytes)
        {
            // A file still on its way to the disk is judged by the bytes that will end up in it,
            // as what the disk holds now is about to be replaced.
            if (bool same = false; FileWriter::Get().Pending(path, bytes, same))
                return same;
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return false;
            // For an expected text of 3 bytes the buffer has 4. A file of 5 bytes fills all 4, and
            // 4 differs from 3, so the answer is no without reading the rest. A shorter file ends
            // early and is told apart in the same way.
            std::string held(bytes.size() + 1, '\0');
            size_t got = 0;
            // One byte more than expected is asked for, so a longer file shows.
            while (got < held.size())
            {
                const ssize_t n = ::read(fd, held.data() + got, held.size() - got);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                got += static_cast<size_t>(n);
            }
            ::close(fd);
            return got == bytes.size() && std::memcmp(held.data(), bytes.data(), got) == 0;
        }

        // A text this store wrote last is not written again while the file
        // still holds it: the settings and the ratings often stay as they
        // were from one autosave to the next, and each write is flushed to
        // the disk. The file is read back first, so a file changed or removed
        // by anyone else is written again.
        void ReplaceFileUnlessHeld(const std::string& path, const Bytes& bytes, bool wroteSameLast)
        {
            // Both conditions are needed. The remembered text alone would miss a file changed or
            // deleted from outside, and the file is read back only when the text is the same as
            // last time, so a changed text costs no extra read.
            if (wroteSameLast && FileHolds(path, *bytes))
                return;
            ReplaceFile(path, bytes);
        }
    }

    // ---- KeyValueStore ----

    KeyValueStore::KeyValueStore() : values(mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::String>>>()) {}

    // Gives null for a missing key, a null key or a store without values, so a caller needs no
    // check of its own before asking.
    mrt::Ref<mrt::String> KeyValueStore::Get(const mrt::Ref<mrt::String>& key) const
    {
        mrt::Ref<mrt::String> value;
        if (!values || !key || !values->TryGetValue(key, value))
            return nullptr;
        return value;
    }

    // Replaces an earlier value of the key. It does not touch writeCount: the caller raises that
    // when the change is to count as a write, and filling gaps from the cloud copy leaves it
    // alone.
    void KeyValueStore::Set(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& value)
    {
        if (!values)
            mrt::ThrowNullReference();
        values->Set(key, value);
    }

    void KeyValueStore::Bind(mrt::ClassBuilder<KeyValueStore>& c)
    {
        c.Field("writeCount", &KeyValueStore::writeCount);
        c.Field("values", &KeyValueStore::values);
    }

    // ---- FileStore ----

    FileStore::FileStore() = default;

    const mrt::Ref<TallowinCommonCore::Logger>& FileStore::logger()
    {
        // Held through a pointer that is never freed, so the logger can still be used while other
        // static objects are being destroyed at exit.
        static const auto* s_Log = new mrt::Ref<TallowinCommonCore::Logger>(TallowinCommonCore::Logger::For<FileStore>());
        return *s_Log;
    }

    mrt::Ref<mrt::String> FileStore::GetPath(const mrt::Ref<mrt::String>& key)
    {
        // A set DataFolder takes the place of the engine's data path. The folder's backslashes are
        // turned into slashes below, but the key is appended as it is, so a slash in a key would
        // lead into a subfolder.
        std::string folder = DataFolder.empty() ? Utf8(VezozEngine::Application::get_persistentDataPath()) : DataFolder;
        // Without a data folder a key would name a file at the file system's root.
        if (folder.empty())
            mrt::Throw<mrt::IO::IOException>("FileStore: the player's data folder is not known");
        for (char& ch : folder)
            if (ch == '\\')
                ch = '/';
        return mrt::Str(folder + mrt::Utf16ToUtf8(kSeparator) + Utf8(key) + mrt::Utf16ToUtf8(kSuffix));
    }

    namespace
    {
        // Passes the writer thread's failures on to the log from the thread that uses the store,
        // as the writer itself deals in plain text only. The store's reads and writes call it
        // first, so a failed deferred write shows up in the log at the next use of the store.
        void LogDeferredFailures()
        {
            for (const std::string& failure : FileWriter::Get().TakeFailures())
                FileStore::logger()->Error(mrt::Str("could not put a written file in place: ") + mrt::Str(failure));
        }
    }

    // Opens a scope in which written files are queued instead of written on the spot. Scopes may
    // be nested: with two open the counter goes 1, 2, 1, 0, and only the step to 0 wakes the
    // writer. The counter has no lock, so scopes belong on the main thread.
    FileStore::DeferredWrites::DeferredWrites() { ++s_DeferredWriteScopes; }

    FileStore::DeferredWrites::~DeferredWrites()
    {
        if (--s_DeferredWriteScopes == 0)
            FileWriter::Get().Wake();
    }

    // Waits until every queued file has been dealt with and logs what failed. Needed before
    // anything looks at the files themselves rather than asking the store.
    void FileStore::FinishDeferredWrites()
    {
        FileWriter::Get().Finish();
        LogDeferredFailures();
    }

    // Looks in the text cache, then in the byte cache, then on the disk. Gives null when there is
    // no such file. A text read from the disk is not put into the cache, so the caches hold only
    // what was written through this store.
    mrt::Ref<mrt::String> FileStore::Read(const mrt::Ref<mrt::String>& key)
    {
        LogDeferredFailures();
        const std::u16string name(mrt::ViewOf(key));
        auto it = cache.find(name);
        if (it != cache.end())
            return it->second;
        if (auto bytes = cachedUtf8.find(name); bytes != cachedUtf8.end())
        {
            mrt::Ref<mrt::String> text = mrt::String::FromUtf8(*bytes->second);
            // The entry moves from one cache to the other, so a key is in at most one of them and
            // the two cannot disagree. The conversion from UTF-8 is also paid for only once, at
            // the first read.
            cachedUtf8.erase(bytes);
            cache[name] = text;
            return text;
        }
        mrt::Ref<mrt::String> path = GetPath(key);
        // The writer is shared by every store, so a file that is not in this store's caches may
        // still be queued. The queue is emptied first, or the check below could miss a file that
        // is about to appear.
        if (FileWriter::Get().Busy())
            FinishDeferredWrites();
        if (!mrt::IO::File::Exists(path))
            return nullptr;
        return mrt::IO::File::ReadAllText(path);
    }

    void FileStore::Write(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& text)
    {
        LogDeferredFailures();
        const std::u16string name(mrt::ViewOf(key));
        const auto last = cache.find(name);
        // Compares with the last text written in this form. A key last written as UTF-8 bytes has
        // no entry here, so it counts as changed and is written.
        const bool same = last != cache.end() && mrt::String::Equals(last->second, text);
        cachedUtf8.erase(name);
        // The cache takes the new text before the file is written, and keeps it if the write
        // throws. Reads then give the new text, and writing the same text again still repairs the
        // file, because the file is compared and found not to hold it.
        cache[name] = text;
        ReplaceFileUnlessHeld(Utf8(GetPath(key)), std::make_shared<const std::string>(Utf8(text)), same);
    }

    void FileStore::WriteUtf8(const mrt::Ref<mrt::String>& key, std::string utf8)
    {
        WriteUtf8(key, std::make_shared<const std::string>(std::move(utf8)));
    }

    // The same steps as Write, but for bytes that are already UTF-8. The caller, the cache and the
    // writer's queue share one block of bytes, so a large save is neither converted nor copied on
    // its way to the disk.
    void FileStore::WriteUtf8(const mrt::Ref<mrt::String>& key, const std::shared_ptr<const std::string>& utf8)
    {
        LogDeferredFailures();
        const std::u16string name(mrt::ViewOf(key));
        cache.erase(name);
        std::shared_ptr<const std::string>& last = cachedUtf8[name];
        // A new entry stands for an empty text.
        const bool same = last ? *last == *utf8 : utf8->empty();
        // When the text is the same, the older block stays in the cache and the new one can be
        // released as soon as the caller lets go of it.
        if (!same || !last)
            last = utf8;
        ReplaceFileUnlessHeld(Utf8(GetPath(key)), utf8, same);
    }

    // A slot key becomes part of a file name, so it must not be null or empty, and must not hold a
    // slash, a backslash, two dots in a row or a zero character, which would cut the path short.
    // "3" passes; "a/b" and "a..b" are both refused.
    bool FileStore::IsSafeSlotKey(const mrt::Ref<mrt::String>& key)
    {
        if (!key || key->Length() == 0)
            return false;
        const std::u16string_view k = key->View();
        return k.find(u'/') == std::u16string_view::npos && k.find(u'\\') == std::u16string_view::npos &&
               k.find(u"..") == std::u16string_view::npos && k.find(u'\0') == std::u16string_view::npos;
    }

    // Returns true when the key was refused. By then the failure has been logged and the callback
    // told, so the caller just returns and must not report it again.
    bool FileStore::RefusesKey(const mrt::Ref<mrt::String>& key, const mrt::Function<void(mrt::Ref<mrt::String>)>& failed)
    {
        if (IsSafeSlotKey(key))
            return false;
        const mrt::Ref<mrt::String> m = mrt::Str(kUnsafeSlotKey) + (key ? key : mrt::String::Empty());
        logger()->Error(m);
        if (failed)
            failed(m);
        return true;
    }

    template <class WriteFile>
    void FileStore::SaveSlotWith(const mrt::Ref<mrt::String>& key, const WriteFile& write, const mrt::Function<void()>& done,
                                 const mrt::Function<void(mrt::Ref<mrt::String>)>& failed)
    {
        if (RefusesKey(key, failed))
            return;
        try
        {
            // The prefix keeps slot files apart from the settings and the other plain keys in the
            // same folder.
            write(mrt::Str(kSlotPrefix) + key);
        }
        catch (const mrt::Thrown<mrt::Exception>& e)
        {
            logger()->Error(mrt::Str("could not write the slot file: ") + MessageOf(e));
            if (failed)
                failed(MessageOf(e));
            return;
        }
        // Called outside the try block, so an exception thrown by the caller's own callback is not
        // mistaken for a failed write and reported through failed. Inside an autosave scope, done
        // means that the file is queued, not yet that it is on the disk.
        Invoke(done);
    }

    void FileStore::SaveSlot(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& text, const mrt::Function<void()>& done,
                             const mrt::Function<void(mrt::Ref<mrt::String>)>& failed)
    {
        SaveSlotWith(key, [&](const mrt::Ref<mrt::String>& file) { Write(file, text); }, done, failed);
    }

    void FileStore::SaveSlotUtf8(const mrt::Ref<mrt::String>& key, const std::shared_ptr<const std::string>& utf8, const mrt::Function<void()>& done,
                                 const mrt::Function<void(mrt::Ref<mrt::String>)>& failed)
    {
        SaveSlotWith(key, [&](const mrt::Ref<mrt::String>& file) { WriteUtf8(file, utf8); }, done, failed);
    }

    // A slot without a file is not a failure: loaded is called with a null text. The failed
    // callback is kept for a refused key and for a file that could not be read. One of the two is
    // called before this returns.
    void FileStore::LoadSlot(const mrt::Ref<mrt::String>& key, const mrt::Function<void(mrt::Ref<mrt::String>)>& loaded,
                             const mrt::Function<void(mrt::Ref<mrt::String>)>& failed)
    {
        if (RefusesKey(key, failed))
            return;
        mrt::Ref<mrt::String> text;
        try
        {
            text = Read(mrt::Str(kSlotPrefix) + key);
        }
        catch (const mrt::Thrown<mrt::Exception>& e)
        {
            logger()->Warning(mrt::Str("could not read the slot file: ") + MessageOf(e));
            if (failed)
                failed(MessageOf(e));
            return;
        }
        if (loaded)
            loaded(text);
    }

    // ---- NoCloudSaveStore ----

    void NoCloudSaveStore::Fetch(const mrt::Function<void()>&, const Failed& failed)
    {
        // Answers with a failure before returning, as do the other two calls of this store. Code
        // written for a real cloud store then takes its normal path for a failed request, and a
        // slot load goes on to the local file.
        if (failed)
            failed(mrt::Str(kUnsupported));
    }

    void NoCloudSaveStore::SaveBlob(const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::String>&, const mrt::Function<void()>&,
                                    const Failed& failed)
    {
        if (failed)
            failed(mrt::Str(kUnsupported));
    }

    void NoCloudSaveStore::LoadBlob(const mrt::Ref<mrt::String>&, const mrt::Function<void(mrt::Ref<mrt::String>)>&,
                                    const Failed& failed)
    {
        if (failed)
            failed(mrt::Str(kUnsupported));
    }

    // ---- Persistent records ----

    void AchievementUnlock::Bind(mrt::ClassBuilder<AchievementUnlock>& c)
    {
        c.Field("id", &AchievementUnlock::id);
        c.Field("unlockedAt", &AchievementUnlock::unlockedAt);
    }

    AchievementData::AchievementData() : unlocks(mrt::New<mrt::List<mrt::Ref<AchievementUnlock>>>()) {}

    void AchievementData::Bind(mrt::ClassBuilder<AchievementData>& c) { c.Field("unlocks", &AchievementData::unlocks); }

    PersistentData::PersistentData()
        : bestRecords(mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<BestRecord>>>()),
          options(mrt::New<mrt::Dictionary<int32_t, bool>>())
    {
    }

    bool PersistentData::GetOptionDefault(int32_t index) { return ISaveStore::NotificationSwitchDefault(index); }

    // The first request for an index stores the default in the dictionary. From then on it is an
    // ordinary value that is saved with the record, so a later change of the defaults does not
    // reach a player whose switch was already asked for.
    bool PersistentData::GetOption(int32_t index)
    {
        if (!options)
            options = mrt::New<mrt::Dictionary<int32_t, bool>>();
        bool value = false;
        if (!options->TryGetValue(index, value))
        {
            value = GetOptionDefault(index);
            options->Set(index, value);
        }
        return value;
    }

    void PersistentData::SetOption(int32_t index, bool value)
    {
        if (!options)
            options = mrt::New<mrt::Dictionary<int32_t, bool>>();
        options->Set(index, value);
    }

    void PersistentData::Bind(mrt::ClassBuilder<PersistentData>& c)
    {
        c.Field("tickModeText", &PersistentData::tickModeText);
        c.Field("seenHints", &PersistentData::seenHints);
        c.Field("hintModeText", &PersistentData::hintModeText);
        c.Field("achievements", &PersistentData::achievements);
        c.Field("bestRecords", &PersistentData::bestRecords);
        c.Field("promptFlag", &PersistentData::promptFlag);
        c.Field("options", &PersistentData::options);
    }

    SaveSlotMetadata::SaveSlotMetadata() : savedAtText(mrt::Str("")) {}

    void SaveSlotMetadata::Bind(mrt::ClassBuilder<SaveSlotMetadata>& c)
    {
        using M = SaveSlotMetadata;
        c.Field("slotKey", &M::slotKey);
        c.Field("companyName", &M::companyName);
        c.Field("cash", &M::cash);
        c.Field("fans", &M::fans);
        c.Field("weekCounter", &M::weekCounter);
        c.Field("savedAt", &M::savedAt);
        c.Field("savedAtText", &M::savedAtText);
        c.Field("officeLevel", &M::officeLevel);
        c.Field("progressFlag", &M::progressFlag);
        c.Field("savedAtOverride", &M::savedAtOverride);
        c.Field("titleOverride", &M::titleOverride);
        c.Field("extraContent", &M::extraContent);
    }

    void SaveSlotPackage::Bind(mrt::ClassBuilder<SaveSlotPackage>& c)
    {
        c.Field("metadata", &SaveSlotPackage::metadata);
        c.Field("mainText", &SaveSlotPackage::mainText);
        c.Field("part1", &SaveSlotPackage::part1);
        c.Field("part2", &SaveSlotPackage::part2);
        c.Field("part3", &SaveSlotPackage::part3);
        c.Field("part4", &SaveSlotPackage::part4);
    }

    // ---- SaveManager ----

    const mrt::Ref<TallowinCommonCore::Logger>& SaveManager::Channel()
    {
        static const auto* s_Log = new mrt::Ref<TallowinCommonCore::Logger>(TallowinCommonCore::Logger::For<SaveManager>());
        return *s_Log;
    }

    // Always ends with a usable localCopy. The stored settings are read and parsed; text that
    // gives no store is put aside under another key, and an empty store with a write count of 1
    // takes its place. Failures are logged and do not leave the constructor.
    SaveManager::SaveManager()
        : logger(Channel()), fileStore(mrt::New<FileStore>()), cloudStore(mrt::New<NoCloudSaveStore>())
    {
        mrt::Ref<mrt::String> text;
        bool readable = true;
        try
        {
            text = fileStore->Read(mrt::Str(kSettingsKey));
        }
        catch (const mrt::Thrown<mrt::Exception>& e)
        {
            // The file is there but cannot be read: keep it as it is.
            readable = false;
            Log(mrt::Str("could not read the settings: ") + MessageOf(e), true);
        }
        // Missing or empty settings skip this block: there is nothing to put aside, and a new
        // store is started below.
        if (!mrt::String::IsNullOrEmpty(text))
        {
            try
            {
                localCopy = Deserialize<KeyValueStore>(text);
            }
            catch (const mrt::Thrown<mrt::Exception>& e)
            {
                Log(mrt::Str("the settings do not read as a store, a new one is started: ") + MessageOf(e), true);
            }
            // A store without its values dictionary would fail at the first Set, so it is treated
            // like text that did not parse.
            if (localCopy && !localCopy->values)
                localCopy = nullptr;
            if (!localCopy)
            {
                // Kept aside so that nothing the player had is lost unseen.
                try
                {
                    fileStore->Write(mrt::Str(kDamagedSettingsKey), text);
                }
                catch (const mrt::Thrown<mrt::Exception>& e)
                {
                    Log(mrt::Str("could not keep the damaged settings: ") + MessageOf(e), true);
                }
                Log(mrt::Str("damaged settings kept under ") + mrt::Str(kDamagedSettingsKey), true);
            }
        }
        if (!localCopy)
        {
            localCopy = mrt::New<KeyValueStore>();
            localCopy->writeCount = 1;
            // The new store goes to the disk only if the old file could be read or did not exist.
            // After a failed read the file may still hold good settings, and writing here would
            // replace them with an empty store.
            if (readable)
                try
                {
                    fileStore->Write(mrt::Str(kSettingsKey), mrt::Str(Serialize(localCopy)));
                }
                catch (const mrt::Thrown<mrt::Exception>& e)
                {
                    Log(mrt::Str("could not write the settings: ") + MessageOf(e), true);
                }
        }
        dirty = false;
    }

    void SaveManager::Initialize() { LoadPersistentData(); }

    // The cloud copy answers first only while its write count is ahead. With cloud 12 and local 9
    // the cloud value is taken; with 9 and 9 the local one is. A key the leading copy lacks falls
    // through to the local copy and then to the key's own file.
    mrt::Ref<mrt::String> SaveManager::Read(const mrt::Ref<mrt::String>& key)
    {
        if (cloudCopy && cloudCopy->writeCount != 0 && cloudCopy->writeCount > localCopy->writeCount)
            if (mrt::Ref<mrt::String> v = cloudCopy->Get(key))
                return v;
        if (mrt::Ref<mrt::String> v = localCopy->Get(key))
            return v;
        return fileStore ? fileStore->Read(key) : nullptr;
    }

    // Each value is kept twice on the device: in the settings store, which Flush writes as a
    // whole, and in a file of its own, written here at once. With alsoCloud both counts go up by
    // one, so 12 and 9 become 13 and 10 and the same copy keeps the lead.
    void SaveManager::Write(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& text, bool alsoCloud)
    {
        localCopy->Set(key, text);
        localCopy->writeCount += 1;
        if (cloudCopy && alsoCloud)
        {
            cloudCopy->Set(key, text);
            cloudCopy->writeCount += 1;
        }
        if (fileStore)
            try
            {
                fileStore->Write(key, text);
            }
            catch (const mrt::Thrown<mrt::Exception>& e)
            {
                // The value stays in the store and reaches its file with the next flush.
                Log(mrt::Str("could not write ") + key + mrt::Str(": ") + MessageOf(e), true);
            }
        dirty = true;
    }

    // The fallback is for a missing or empty value only. Any other text than exactly "True" counts
    // as false, so "true" in small letters is false too, not the fallback.
    bool SaveManager::GetBool(const mrt::Ref<mrt::String>& key, bool fallback)
    {
        mrt::Ref<mrt::String> text = Read(key);
        if (mrt::String::IsNullOrEmpty(text))
            return fallback;
        return text->View() == u"True";
    }

    void SaveManager::SetBool(const mrt::Ref<mrt::String>& key, bool value) { Write(key, mrt::ToString(value), true); }

    // Both a missing value and one that does not parse as a number give the fallback.
    float SaveManager::GetFloat(const mrt::Ref<mrt::String>& key, float fallback)
    {
        mrt::Ref<mrt::String> text = Read(key);
        float value = 0;
        if (!text || !mrt::TryParseSingle(text->View(), value))
            return fallback;
        return value;
    }

    void SaveManager::SetInt(const mrt::Ref<mrt::String>& key, int32_t value) { Write(key, mrt::ToString(value), true); }

    void SaveManager::SetFloat(const mrt::Ref<mrt::String>& key, float value) { Write(key, mrt::ToString(value), true); }

    // Writes the whole settings store to its file and, if asked, uploads the same text. The
    // callback only says that the flush is over, since it is called after a failure as well. With
    // nothing changed it is called straight away and no file is touched.
    void SaveManager::Flush(const mrt::Function<void()>& done, bool upload)
    {
        if (!dirty)
            return Invoke(done);
        try
        {
            mrt::Ref<mrt::String> json = mrt::Str(Serialize(localCopy));
            fileStore->Write(mrt::Str(kSettingsKey), json);
            // dirty stays set when no upload was asked for. It marks changes the cloud has not
            // received, so a later flush with an upload still has work to do.
            if (!upload)
                return Invoke(done);
            Log(mrt::Str("uploading the settings"), false);
            cloudStore->SaveBlob(
                mrt::Str(kSettingsKey), json,
                [this, done] {
                    dirty = false;
                    Log(mrt::Str("settings uploaded"), false);
                    Invoke(done);
                },
                [this, done](mrt::Ref<mrt::String> message) {
                    Log(mrt::Str("settings upload failed: ") + message, true);
                    Invoke(done);
                });
        }
        catch (const mrt::Thrown<mrt::Exception>& e)
        {
            Log(mrt::Str("flush failed: ") + MessageOf(e), true);
            Invoke(done);
        }
    }

    // Runs in stages: fetch, then load the settings blob, then OnCloudStoreLoaded. The callback is
    // called whichever stage ends it, so the game can start without a cloud. A failed fetch is
    // passed over without a log line.
    void SaveManager::FetchCloud(const mrt::Function<void()>& done)
    {
        Log(mrt::Str("fetching the cloud copy"), false);
        cloudStore->Fetch(
            [this, done] {
                cloudStore->LoadBlob(
                    mrt::Str(kSettingsKey), [this, done](mrt::Ref<mrt::String> text) { OnCloudStoreLoaded(text, done); },
                    [this, done](mrt::Ref<mrt::String> message) {
                        Invoke(done);
                        // Counts as an error only when the cloud can be used and does hold the
                        // settings. A missing cloud, or one with nothing stored yet, is logged as
                        // a plain message.
                        Log(mrt::Str("could not load the cloud settings: ") + message,
                            cloudStore->IsAvailable() && cloudStore->Holds(mrt::Str(kSettingsKey)));
                    });
            },
            [done](mrt::Ref<mrt::String>) { Invoke(done); });
    }

    void SaveManager::RefreshCloud()
    {
        cloudStore->Fetch([] {}, [](mrt::Ref<mrt::String>) {});
    }

    void SaveManager::OnCloudStoreLoaded(const mrt::Ref<mrt::String>& text, const mrt::Function<void()>& done)
    {
        try
        {
            if (!text)
                Log(mrt::Str("no cloud settings"), true);
            else
            {
                cloudCopy = Deserialize<KeyValueStore>(text);
                if (cloudCopy && !cloudCopy->values)
                    cloudCopy = nullptr;
                // The counts differ, so the persistent record may come from another copy than
                // before and is loaded again. Read then decides by the same counts: the cloud text
                // is used only if the cloud is ahead. A cloud count of 0 is treated as a store
                // that was never written.
                if (cloudCopy && cloudCopy->writeCount != 0 && cloudCopy->writeCount != localCopy->writeCount)
                {
                    LoadPersistentData();
                    dirty = false;
                }
                if (cloudCopy)
                {
                    PullSlotFromCloud(mrt::Str(kRedirectSlotKey));
                    for (int i = 1; i <= 5; ++i)
                        PullSlotFromCloud(mrt::ToString(i));
                }
            }
            Log(mrt::Str("cloud fetch finished"), false);
        }
        catch (const mrt::Thrown<mrt::Exception>& e)
        {
            // A copy that failed on the way is dropped, so that Read and the slot comparison go on
            // with the local copy alone.
            cloudCopy = nullptr;
            Log(mrt::Str("could not load the cloud settings: ") + MessageOf(e), true);
        }
        Invoke(done);
    }

    // Fills gaps only: a value the local copy has, even an empty one, is kept, and an empty cloud
    // value is not taken over. The write count stays as it is, so the pull does not make the local
    // copy look newer.
    void SaveManager::PullSlotFromCloud(const mrt::Ref<mrt::String>& key)
    {
        if (!cloudCopy)
            return;
        static const char16_t* const kSuffixes[] = {u"L1", u"L2", u"L3", u"L4", u"M"};
        auto pull = [this](const mrt::Ref<mrt::String>& k) {
            mrt::Ref<mrt::String> cloudValue = cloudCopy->Get(k);
            if (!localCopy->Get(k) && !mrt::String::IsNullOrEmpty(cloudValue))
                localCopy->Set(k, cloudValue);
        };
        // One slot is spread over six keys: for slot 3 they are "3", "3L1" to "3L4" and "3M". Each
        // is checked by itself, so a slot that is partly there is completed.
        pull(key);
        for (const char16_t* suffix : kSuffixes)
            pull(key + mrt::Str(suffix));
    }

    // Errors go to the logger, the engine's console and the error log even when quietSaveLog is
    // set. That switch only silences the general log, which otherwise takes both kinds of message.
    // Before appRoot is set, the two game logs are left out.
    void SaveManager::Log(const mrt::Ref<mrt::String>& text, bool isError)
    {
        if (isError)
        {
            logger->Error(text);
            VezozEngine::Debug::LogError(text);
            if (appRoot)
                appRoot->AppendErrorLog(text + mrt::Str("\n"));
        }
        else
            VezozEngine::Debug::Log(text);
        if (!quietSaveLog && appRoot)
            appRoot->AppendLog(text);
    }

    // Leaves persistentData non-null in every case, which the methods below rely on when they load
    // it on demand. A record made new here is not written until the next save. Calling this again
    // replaces the object, so references to the old record no longer reach what is saved.
    mrt::Ref<PersistentData> SaveManager::LoadPersistentData()
    {
        mrt::Ref<mrt::String> text;
        try
        {
            text = Read(mrt::Str(kPersistentDataKey));
        }
        catch (const mrt::Thrown<mrt::Exception>& e)
        {
            Log(mrt::Str("could not read the persistent data: ") + MessageOf(e), true);
        }
        mrt::Ref<PersistentData> record;
        if (!mrt::String::IsNullOrEmpty(text))
        {
            bool damaged = false;
            try
            {
                record = Deserialize<PersistentData>(text);
            }
            catch (const mrt::Thrown<mrt::Exception>& e)
            {
                // Keeps a thrown error apart from a null result, so that only a text that really
                // parsed to nothing can be passed over as an empty record below.
                damaged = true;
                Log(mrt::Str("the persistent data do not read, a new record is used: ") + MessageOf(e), true);
            }
            // A stored null holds no record (earlier builds wrote one before
            // the first load): nothing is lost, a new record starts. Any
            // other text that gives no record is kept aside.
            if (!record && !damaged && mrt::String::Equals(text->Trim(), mrt::Str("null")))
                Log(mrt::Str("the persistent data hold no record, a new one is used"), false);
            else if (!record)
                try
                {
                    // Written straight to the file store, so the damaged text does not enter the
                    // settings store or the cloud copy. If even this fails, the load still has to
                    // finish, hence the empty handler.
                    fileStore->Write(mrt::Str(kPersistentDataKey) + mrt::Str("_damaged"), text);
                }
                catch (const mrt::Thrown<mrt::Exception>&)
                {
                }
        }
        persistentData = record ? record : mrt::New<PersistentData>();
        return persistentData;
    }

    void SaveManager::SavePersistentData()
    {
        // Saved before anything loaded the record: the stored one is taken
        // up first, so that the save keeps it rather than writing none.
        if (!persistentData)
            LoadPersistentData();
        try
        {
            // The record is stored as one JSON text under a single key, and so reaches its own
            // file, the settings store and the cloud copy, if there is one, together.
            Write(mrt::Str(kPersistentDataKey), mrt::Str(Serialize(persistentData)), true);
        }
        catch (const mrt::Thrown<mrt::Exception>& e)
        {
            logger->Warning(mrt::Str("could not save the persistent data: ") + MessageOf(e));
        }
    }

    // Keeps the highest score per key. With 8.5 stored, 8.0 changes nothing and 9.0 replaces it;
    // an equal 8.5 also replaces it, so of two equal results the later one stays. The record is
    // saved only when it changed.
    void SaveManager::RecordBest(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::Object>& value, double score)
    {
        if (!persistentData)
            LoadPersistentData();
        if (!persistentData->bestRecords)
            persistentData->bestRecords = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<BestRecord>>>();
        mrt::Ref<BestRecord> existing;
        if (persistentData->bestRecords->TryGetValue(key, existing) && existing && existing->score > score)
            return;
        auto record = mrt::New<BestRecord>();
        record->value = value;
        record->score = score;
        persistentData->bestRecords->Set(key, record);
        SavePersistentData();
    }

    // Returns a new list, so adding to it or removing from it does not change the record, though
    // the entries themselves are shared. It does not load anything: before the persistent data are
    // loaded the list is empty.
    mrt::Ref<mrt::List<mrt::Ref<BestRecord>>> SaveManager::GetBestRecords()
    {
        auto list = mrt::New<mrt::List<mrt::Ref<BestRecord>>>();
        if (persistentData && persistentData->bestRecords)
            persistentData->bestRecords->ForEach([&](const mrt::Ref<mrt::String>&, const mrt::Ref<BestRecord>& r) { list->Add(r); });
        return list;
    }

    // Hands out the live object inside the persistent record, made here if it was missing. Changes
    // to it stay in memory until SavePersistentData is called.
    mrt::Ref<AchievementData> SaveManager::GetAchievementData()
    {
        if (!persistentData)
            LoadPersistentData();
        if (!persistentData->achievements)
            persistentData->achievements = mrt::New<AchievementData>();
        return persistentData->achievements;
    }

    mrt::Ref<TutorialRecord> SaveManager::GetSeenHints()
    {
        if (!persistentData)
            LoadPersistentData();
        if (!persistentData->seenHints)
            persistentData->seenHints = mrt::New<TutorialRecord>();
        // The id list is checked separately, as a stored record may exist without it. Callers can
        // then use the list without a null check.
        if (!persistentData->seenHints->SeenHintIds)
            persistentData->seenHints->SeenHintIds = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
        return persistentData->seenHints;
    }

    bool SaveManager::GetNotificationSwitch(int32_t category)
    {
        if (!persistentData)
            LoadPersistentData();
        return persistentData->GetOption(category);
    }

    // Changes the record in memory only. The new value reaches the disk with the next
    // SavePersistentData, so several switches can be set and then saved once.
    void SaveManager::SetNotificationSwitch(int32_t category, bool value)
    {
        if (!persistentData)
            LoadPersistentData();
        persistentData->SetOption(category, value);
    }

    // Writes the slot on the device first and uploads it only if that worked. The flag passed to
    // failed tells the two cases apart: false means that nothing was stored, true that only the
    // upload failed. done is handed to the cloud store, so it stands for both copies.
    template <class WriteLocal, class CloudText>
    void SaveManager::StoreSlot(const mrt::Ref<mrt::String>& key, const WriteLocal& writeLocal, const CloudText& cloudText, SlotSaved done,
                                SlotFailed failed)
    {
        bool written = false;
        mrt::Ref<mrt::String> localError;
        // writeLocal must call one of its callbacks before it returns: both refer to local
        // variables here, and written is read on the next line. The file store's slot calls work
        // that way.
        writeLocal([&written] { written = true; }, [&localError](mrt::Ref<mrt::String> m) { localError = m; });
        if (!written)
        {
            // Nothing is uploaded either: the two copies of a slot never tell different stories.
            mrt::Ref<mrt::String> m = mrt::Str("could not save slot ") + key + mrt::Str(": ") + localError;
            Log(m, true);
            if (failed)
                failed(m, false);
            return;
        }
        Log(mrt::Str("saved slot ") + key, false);
        // cloudText is called only if the cloud store takes a text. For a slot given as bytes this
        // spares the conversion of the whole save when nobody would use it.
        cloudStore->SaveBlob(mrt::Str(FileStore::kSlotPrefix) + key, cloudStore->TakesText() ? cloudText() : nullptr, done,
                             [this, key, failed](mrt::Ref<mrt::String> message) {
                                 mrt::Ref<mrt::String> m = mrt::Str("could not upload slot ") + key + mrt::Str(": ") + message;
                                 // A device without cloud saved games is no fault, and it
                                 // stays without them: it is noted once, not at every save.
                                 if (cloudStore->IsAvailable())
                                     Log(m, true);
                                 else if (!missingCloudNoted)
                                 {
                                     missingCloudNoted = true;
                                     Log(m + mrt::Str(" (noted once; the saves stay on this device)"), false);
                                 }
                                 if (failed)
                                     failed(m, true);
                                 else
                                     VezozEngine::Debug::LogWarning(mrt::Str("no failure callback for slot ") + key);
                             });
    }

    void SaveManager::SaveSlot(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& text, SlotSaved done, SlotFailed failed)
    {
        StoreSlot(
            key, [&](const mrt::Function<void()>& ok, const mrt::Function<void(mrt::Ref<mrt::String>)>& fail) { fileStore->SaveSlot(key, text, ok, fail); },
            [&] { return text; }, std::move(done), std::move(failed));
    }

    void SaveManager::SaveSlotUtf8(const mrt::Ref<mrt::String>& key, std::string utf8, SlotSaved done, SlotFailed failed)
    {
        // One shared block serves the file write, the store's cache and, if needed, the conversion
        // for the cloud.
        const auto bytes = std::make_shared<const std::string>(std::move(utf8));
        StoreSlot(
            key,
            [&](const mrt::Function<void()>& ok, const mrt::Function<void(mrt::Ref<mrt::String>)>& fail) { fileStore->SaveSlotUtf8(key, bytes, ok, fail); },
            [&] { return mrt::String::FromUtf8(*bytes); }, std::move(done), std::move(failed));
    }

    void SaveManager::SaveSlot(const mrt::Ref<mrt::String>& slot, const mrt::Ref<mrt::String>& text, SaveDone done)
    {
        // The short form asks only whether the slot is stored on the device.
        SaveSlot(
            slot, text,
            [done] {
                if (done)
                    done(true);
            },
            [done](mrt::Ref<mrt::String>, bool localWritten) {
                // Passes on whether the device has the slot, so a failed upload after a good local
                // write still gives true.
                if (done)
                    done(localWritten);
            });
    }

    void SaveManager::LoadSlot(const mrt::Ref<mrt::String>& key, SlotLoaded loaded, mrt::Function<void(mrt::Ref<mrt::String>)> failed,
                               int32_t preferred, bool noPause)
    {
        mrt::Ref<mrt::String> blob = mrt::Str(FileStore::kSlotPrefix) + key;
        try
        {
            // The fixed slot is never compared between the copies, so loading it does not put a
            // question to the player.
            const bool isFixed = key && key->View() == std::u16string_view(kFixedSlotName);
            mrt::Ref<mrt::String> localText = localCopy ? localCopy->Get(key) : nullptr;
            mrt::Ref<mrt::String> cloudText = cloudCopy ? cloudCopy->Get(key) : nullptr;
            if (!quietSaveLog)
            {
                Log(mrt::Str("slot ") + key + mrt::Str(": fixed ") + mrt::Str(isFixed ? "True" : "False") + mrt::Str(", local copy ") +
                        mrt::Str(localCopy ? "True" : "False") + mrt::Str(", cloud copy ") + mrt::Str(cloudCopy ? "True" : "False"),
                    false);
                if (localCopy)
                    Log(mrt::Str("local slot record: ") + (localText ? localText : mrt::Str("")), false);
                if (cloudCopy)
                    Log(mrt::Str("cloud slot record: ") + (cloudText ? cloudText : mrt::Str("")), false);
            }
            // Both copies keep a small record for the slot under its plain key. Only when both are
            // there and their save times differ is there a choice to make. If one is missing or
            // they agree, the slot is loaded without asking: from the cloud, or from the file if
            // that fails.
            if (!isFixed && !mrt::String::IsNullOrEmpty(localText) && !mrt::String::IsNullOrEmpty(cloudText))
            {
                mrt::Ref<SaveSlotMetadata> cloud = Deserialize<SaveSlotMetadata>(cloudText);
                mrt::Ref<SaveSlotMetadata> local = Deserialize<SaveSlotMetadata>(localText);
                if (cloud && local && cloud->savedAt != local->savedAt)
                    return ResolveSlotSource(key, loaded, failed, blob, cloud, local, preferred, noPause);
            }
        }
        catch (const mrt::Thrown<mrt::Exception>& e)
        {
            Log(mrt::Str("could not compare the slot's copies: ") + MessageOf(e), true);
        }
        if (!quietSaveLog)
            Log(mrt::Str("loading slot ") + key, false);
        // Source 0 for both places tells the callback that no choice between copies was made; a
        // chosen copy is reported as 1 for the file or 2 for the cloud.
        LoadSlotFromCloud(key, loaded, failed, blob, 0, 0);
    }

    void SaveManager::ResolveSlotSource(const mrt::Ref<mrt::String>& key, const SlotLoaded& loaded,
                                        const mrt::Function<void(mrt::Ref<mrt::String>)>& failed, const mrt::Ref<mrt::String>& blob,
                                        const mrt::Ref<SaveSlotMetadata>& cloud, const mrt::Ref<SaveSlotMetadata>& local,
                                        int32_t preferred, bool noPause)
    {
        // Prepares the two records for display: an override replaces the saved time or the company
        // name. These are objects parsed for this load, so the stored texts do not change. The
        // loop copies references, not records, so the changes reach the ones passed on below.
        for (const mrt::Ref<SaveSlotMetadata>& record : {cloud, local})
        {
            if (record->savedAtOverride.HasValue())
                record->savedAt = record->savedAtOverride.get_Value();
            if (!mrt::String::IsNullOrEmpty(record->titleOverride))
                record->companyName = record->titleOverride;
            record->slotKey = key;
        }
        const mrt::Ref<ISlotSourceQuestion> question =
            slotSourceQuestion ? slotSourceQuestion : mrt::Ref<ISlotSourceQuestion>(mrt::New<NoSlotSourceQuestion>());
        if (!noPause)
            question->PauseForChoice();
        // A preference of 1 takes the file and 2 takes the cloud without asking; any other value,
        // such as 0, puts the question. The pause above comes first and happens in either case
        // unless noPause is set.
        if (preferred == 1)
            return LoadSlotFromFile(key, loaded, failed);
        if (preferred == 2)
            return LoadSlotFromCloud(key, loaded, failed, blob);
        // The answer may come long after this call has returned, so the callbacks hold a reference
        // that keeps the manager alive until then.
        const mrt::Ref<SaveManager> self = mrt::RefTo(this);
        question->AskSlotSource(
            cloud, local, [self, key, loaded, failed, blob] { self->LoadSlotFromCloud(key, loaded, failed, blob); },
            [self, key, loaded, failed] { self->LoadSlotFromFile(key, loaded, failed); }, noPause);
    }

    void SaveManager::LoadSlot(const mrt::Ref<mrt::String>& slot, LoadDone done)
    {
        LoadSlot(
            slot,
            [done](mrt::Ref<mrt::String> text, int32_t) {
                // true means that the load did not fail. The text can still be null, as a slot
                // without a file is reported that way.
                if (done)
                    done(true, text);
            },
            [done](mrt::Ref<mrt::String>) {
                if (done)
                    done(false, nullptr);
            },
            0, true);
    }

    void SaveManager::LoadSlotFromFile(const mrt::Ref<mrt::String>& key, const SlotLoaded& loaded,
                                       const mrt::Function<void(mrt::Ref<mrt::String>)>& failed)
    {
        fileStore->LoadSlot(
            key,
            [loaded](mrt::Ref<mrt::String> text) {
                if (loaded)
                    loaded(text, 1);
            },
            failed);
    }

    void SaveManager::LoadSlotFromCloud(const mrt::Ref<mrt::String>& key, const SlotLoaded& loaded,
                                        const mrt::Function<void(mrt::Ref<mrt::String>)>& failed, const mrt::Ref<mrt::String>& blob)
    {
        // A load the player or the caller has chosen: text from the cloud is reported as source 2,
        // and as source 1 if the cloud fails and the file steps in.
        LoadSlotFromCloud(key, loaded, failed, blob, 2, 1);
    }

    // The cloud is asked first and the local file only after it fails. The failed callback is
    // therefore called for a failure of the file, not of the cloud. The two numbers are passed to
    // loaded unchanged, to say where the text came from.
    void SaveManager::LoadSlotFromCloud(const mrt::Ref<mrt::String>& key, const SlotLoaded& loaded,
                                        const mrt::Function<void(mrt::Ref<mrt::String>)>& failed, const mrt::Ref<mrt::String>& blob,
                                        int32_t cloudSource, int32_t fileSource)
    {
        const mrt::Ref<SaveManager> self = mrt::RefTo(this);
        cloudStore->LoadBlob(
            blob,
            [loaded, cloudSource](mrt::Ref<mrt::String> text) {
                if (loaded)
                    loaded(text, cloudSource);
            },
            [self, key, loaded, failed, fileSource, blob](mrt::Ref<mrt::String> message) {
                // A device without cloud saved games, or a cloud that has no
                // copy of the slot yet, is no fault: its answer is noted once
                // and the local file answers.
                self->Log(mrt::Str("could not load the cloud slot: ") + message,
                          self->cloudStore->IsAvailable() && self->cloudStore->Holds(blob));
                self->fileStore->LoadSlot(
                    key,
                    [loaded, fileSource](mrt::Ref<mrt::String> text) {
                        if (loaded)
                            loaded(text, fileSource);
                    },
                    failed);
            });
    }

    // ---- PersistentSettings ----

    bool PersistentSettings::IsReducedTickRate()
    {
        if (config && config->ReducedTickerRate)
            return true;
        mrt::Ref<PersistentData> d = saveManager ? saveManager->persistentData : nullptr;
        return d && d->tickModeText && d->tickModeText->View() == std::u16string_view(kReducedTickText);
    }

    namespace
    {
        // False while nothing is loaded or no mode is stored, so with no stored mode both
        // questions below answer no, which leaves the first mode of SetHintMode in effect.
        bool HintModeIs(const mrt::Ref<SaveManager>& saves, const char16_t* text)
        {
            mrt::Ref<PersistentData> d = saves ? saves->persistentData : nullptr;
            return d && d->hintModeText && d->hintModeText->View() == std::u16string_view(text);
        }
    }

    bool PersistentSettings::IsHintsOff() { return HintModeIs(saveManager, kOff); }
    bool PersistentSettings::IsHintsEveryGame() { return HintModeIs(saveManager, kEveryGame); }

    // Null when no mode was stored or the record is not loaded yet; this does not load it.
    mrt::Ref<mrt::String> PersistentSettings::GetHintModeText()
    {
        mrt::Ref<PersistentData> d = saveManager ? saveManager->persistentData : nullptr;
        return d ? d->hintModeText : nullptr;
    }

    // The index picks from the list below: 0 is once, 1 is every game and 2 is off. Any other
    // index is logged and changes nothing. The choice is stored as text, so the order of the list
    // matters to callers but not to saved data.
    void PersistentSettings::SetHintMode(int32_t index)
    {
        static const char16_t* const kModes[] = {kOnce, kEveryGame, kOff};
        if (index < 0 || index > 2)
        {
            (logger ? logger : SaveManager::Channel())->ErrorCategory8(mrt::Str("unknown hint mode: ") + mrt::ToString(index));
            return;
        }
        if (!saveManager->persistentData)
            saveManager->LoadPersistentData();
        saveManager->persistentData->hintModeText = mrt::Str(kModes[index]);
        saveManager->SavePersistentData();
    }

    // Saves at once, like the hint mode, and loads the record first so that the save does not
    // replace stored data with an empty record.
    void PersistentSettings::SetPromptFlag(int32_t value)
    {
        if (!saveManager->persistentData)
            saveManager->LoadPersistentData();
        saveManager->persistentData->promptFlag = value;
        saveManager->SavePersistentData();
    }

    // Registers the classes with the runtime, and with the serializer the two dictionary shapes
    // PersistentData uses for its best records and its options. A new dictionary shape in that
    // record belongs here as well.
    void RegisterSaveManagerClasses(mrt::Assembly& a)
    {
        a.Register<KeyValueStore>("Game", "KeyValueStore");
        a.Register<FileStore>("Game", "FileStore");
        a.Register<ICloudSaveStore>("Game", "ICloudSaveStore").Abstract();
        a.Register<NoCloudSaveStore>("Game", "NoCloudSaveStore");
        a.Register<AchievementUnlock>("Game", "AchievementUnlock");
        a.Register<AchievementData>("Game", "AchievementData");
        a.Register<PersistentData>("Game", "PersistentData");
        a.Register<SaveSlotMetadata>("Game", "SaveSlotMetadata");
        a.Register<SaveSlotPackage>("Game", "SaveSlotPackage");
        a.Register<ISlotSourceQuestion>("Game", "ISlotSourceQuestion").Abstract();
        a.Register<NoSlotSourceQuestion>("Game", "NoSlotSourceQuestion");
        a.Register<SaveManager>("Game", "SaveManager");
        a.Register<PersistentSettings>("Game", "PersistentSettings");
        jsonser::RegisterDictionary<mrt::Ref<mrt::String>, mrt::Ref<BestRecord>>();
        jsonser::RegisterDictionary<int32_t, bool>();
    }
}
