/*
 * Packs named byte strings into a zip archive in memory and unpacks them again through libzip,
 * whose functions are looked up at run time into one shared table. Write adds the entries to an
 * archive over a buffer source, closes the archive so that libzip fills the buffer, then copies
 * the bytes out. Read checks the stated sizes and the entry count before it allocates or inflates,
 * and names the reason for a refusal in error. Much of the order follows libzip's ownership rule:
 * a source belongs to the caller until an archive accepts it.
 */
#include "game/services/save/TransferArchive.h"

#include <memory>

#include <zip.h>

#include "game/plugin-helpers/SystemLibrary.h"

namespace Game
{
    namespace
    {
        // libzip is opened by the first transfer archive written or read.
#define VZ_ZIP_FUNCTIONS(X)                                                                                            \
    X(close)                                                                                                           \
    X(discard)                                                                                                         \
    X(error_fini)                                                                                                      \
    X(error_init)                                                                                                      \
    X(error_strerror)                                                                                                  \
    X(fclose)                                                                                                          \
    X(file_add)                                                                                                        \
    X(fopen_index)                                                                                                     \
    X(fread)                                                                                                           \
    X(get_num_entries)                                                                                                 \
    X(open_from_source)                                                                                                \
    X(set_file_compression)                                                                                            \
    X(source_buffer)                                                                                                   \
    X(source_buffer_create)                                                                                            \
    X(source_close)                                                                                                    \
    X(source_free)                                                                                                     \
    X(source_keep)                                                                                                     \
    X(source_open)                                                                                                     \
    X(source_read)                                                                                                     \
    X(source_stat)                                                                                                     \
    X(stat_index)                                                                                                      \
    X(stat_init)

        // One pointer per name in the list above. X(close) becomes a member close with the type of
        // zip_close, so a signature always matches zip.h. A function used through Zip() must first
        // be added to that list.
        struct ZipFunctions
        {
#define VZ_ZIP_DECLARE(name) decltype(&::zip_##name) name = nullptr;
            VZ_ZIP_FUNCTIONS(VZ_ZIP_DECLARE)
#undef VZ_ZIP_DECLARE
        };

        ZipFunctions OpenZip()
        {
            ZipFunctions functions;
            PluginHelpers::SystemLibrary library("libzip.so.4");
// X(close) looks up "zip_close" and stores it in functions.close.
#define VZ_ZIP_FIND(name) library.Find("zip_" #name, functions.name);
            VZ_ZIP_FUNCTIONS(VZ_ZIP_FIND)
#undef VZ_ZIP_FIND
            library.Complete();
            return functions;
        }

        const ZipFunctions& Zip()
        {
            // A function-local static is initialised once, even when several threads arrive
            // together; later calls just return the table.
            static const ZipFunctions s_Functions = OpenZip();
            return s_Functions;
        }

        struct TransferArchiveCloser
        {
            // Discard and not close: it frees the archive without writing anything back, which is
            // right for one that was only read.
            void operator()(zip_t* z) const { Zip().discard(z); }
        };
        struct TransferEntryCloser
        {
            void operator()(zip_file_t* f) const { Zip().fclose(f); }
        };
        struct TransferSourceCloser
        {
            // Drops one reference; the source itself goes away when the last one is dropped.
            void operator()(zip_source_t* s) const { Zip().source_free(s); }
        };

        // The whole of a source's bytes.
        bool ReadTransferSource(zip_source_t* source, std::string& out)
        {
            zip_stat_t stat;
            Zip().stat_init(&stat);
            // The size must be known before opening, since it sets the length of the single read
            // below.
            if (Zip().source_stat(source, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) || Zip().source_open(source) != 0)
                return false;
            out.assign(static_cast<size_t>(stat.size), '\0');
            // A source of size 0 skips the read and counts as 0 bytes read, which matches its size
            // and succeeds.
            const zip_int64_t read = out.empty() ? 0 : Zip().source_read(source, out.data(), stat.size);
            Zip().source_close(source);
            // A short read or the -1 of an error differs from the size, so partly filled bytes are
            // reported as a failure.
            return read == static_cast<zip_int64_t>(stat.size);
        }
    }

    // An empty result means failure. Data is not copied when an entry is added, so the strings in
    // entries must stay unchanged until the archive is closed; the caller's vector covers that, as
    // closing happens in here.
    std::string TransferArchive::Write(const std::vector<Entry>& entries)
    {
        zip_error_t error;
        Zip().error_init(&error);
        // Starts as an empty buffer that libzip grows while it writes the archive.
        std::unique_ptr<zip_source_t, TransferSourceCloser> buffer(Zip().source_buffer_create(nullptr, 0, 0, &error));
        Zip().error_fini(&error);
        if (!buffer)
            return {};
        // On success the archive owns a reference to the buffer; on failure it takes none, and the
        // unique_ptr frees the buffer.
        zip_t* archive = Zip().open_from_source(buffer.get(), ZIP_TRUNCATE, nullptr);
        if (!archive)
            return {};
        // The buffer outlives the archive's close: its bytes are read after.
        Zip().source_keep(buffer.get());
        for (const Entry& e : entries)
        {
            // zip_file_add takes the data over only on success.
            zip_source_t* data = Zip().source_buffer(archive, e.second.data(), e.second.size(), 0);
            const zip_int64_t index = data ? Zip().file_add(archive, e.first.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
            if (index < 0)
            {
                // Covers the case where the source was made but not accepted; after a successful
                // add it belongs to the archive and must not be freed here.
                if (data)
                    Zip().source_free(data);
                // Discarding drops the archive's reference to the buffer, and the unique_ptr then
                // drops the last one.
                Zip().discard(archive);
                return {};
            }
            Zip().set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
        }
        // The entries are compressed and written into the buffer here, not in the loop. Success
        // frees the archive; after a failure it still exists and has to be discarded.
        if (Zip().close(archive) != 0)
        {
            Zip().discard(archive);
            return {};
        }
        std::string bytes;
        if (!ReadTransferSource(buffer.get(), bytes))
            return {};
        return bytes;
    }

    // Returns true only if each entry was read whole. After a failure, entries may still hold
    // those read before the bad one, so use it only on true. Entries keep the archive's order, and
    // names are not checked here.
    bool TransferArchive::Read(const std::string& bytes, std::vector<Entry>& entries, std::string& error)
    {
        entries.clear();
        if (bytes.size() > kMaxArchiveBytes)
        {
            error = "the archive is larger than 16 MB";
            return false;
        }
        // libzip takes no bytes for an empty archive; a transfer is never one.
        if (bytes.empty())
        {
            error = "the archive is empty";
            return false;
        }
        zip_error_t zerror;
        Zip().error_init(&zerror);
        // The source points into bytes without copying, which works because the archive is closed
        // before this function returns.
        zip_source_t* source = Zip().source_buffer_create(bytes.data(), bytes.size(), 0, &zerror);
        if (!source)
        {
            Zip().error_fini(&zerror);
            error = "the archive could not be read";
            return false;
        }
        // ZIP_CHECKCONS asks for extra consistency checks on the archive's structure, so some
        // damage is found before any entry is opened. On success the archive takes over source.
        std::unique_ptr<zip_t, TransferArchiveCloser> archive(Zip().open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zerror));
        if (!archive)
        {
            // The message is copied into error before error_fini, which releases the text it may
            // point to.
            error = std::string("the archive could not be read: ") + Zip().error_strerror(&zerror);
            Zip().error_fini(&zerror);
            // The failed open did not take the source, so it is still ours to free.
            Zip().source_free(source);
            return false;
        }
        Zip().error_fini(&zerror);

        const zip_int64_t count = Zip().get_num_entries(archive.get(), 0);
        // The negative check comes first, because -1 cast to an unsigned type would be a huge
        // count.
        if (count < 0 || static_cast<zip_uint64_t>(count) > kMaxEntries)
        {
            error = "the archive holds more than 16 entries";
            return false;
        }
        for (zip_int64_t i = 0; i < count; ++i)
        {
            const zip_uint64_t index = static_cast<zip_uint64_t>(i);
            zip_stat_t stat;
            Zip().stat_init(&stat);
            // Size and name are used below, so an entry that does not state both is refused.
            if (Zip().stat_index(archive.get(), index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) || !(stat.valid & ZIP_STAT_NAME))
            {
                error = "an entry of the archive could not be read";
                return false;
            }
            // Tested before the string is allocated, so a small archive that states a huge entry
            // costs no memory.
            if (stat.size > kMaxEntryBytes)
            {
                error = "an entry of the archive is larger than 16 MB";
                return false;
            }
            // Declared after archive, so it is closed before the archive on each way out of the
            // loop.
            std::unique_ptr<zip_file_t, TransferEntryCloser> file(Zip().fopen_index(archive.get(), index, 0));
            if (!file)
            {
                error = "an entry of the archive could not be opened";
                return false;
            }
            std::string data(static_cast<size_t>(stat.size), '\0');
            zip_int64_t got = data.empty() ? 0 : Zip().fread(file.get(), data.data(), stat.size);
            // One byte more must not come: the stated size is the whole entry
            // (the check sum is tested at its end).
            char extra = 0;
            // For an entry stated as 10 bytes, the first read must give 10 and this one 0. If it
            // gives 1 the entry is longer than stated, and -1 is a read error such as a wrong
            // check sum; both set got to -1, which can never equal the size. An empty entry skips
            // the first read but is still tested here.
            if (got == static_cast<zip_int64_t>(stat.size) && Zip().fread(file.get(), &extra, 1) != 0)
                got = -1;
            if (got != static_cast<zip_int64_t>(stat.size))
            {
                error = "an entry of the archive is damaged";
                return false;
            }
            // The name belongs to the archive, so it is copied while the archive is open; the data
            // is moved to avoid copying a large entry.
            entries.emplace_back(stat.name, std::move(data));
        }
        return true;
    }
}
