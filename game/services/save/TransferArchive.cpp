#include "game/services/save/TransferArchive.h"

#include <memory>

#include <zip.h>

namespace Game
{
    namespace
    {
        struct TransferArchiveCloser
        {
            void operator()(zip_t* z) const { zip_discard(z); }
        };
        struct TransferEntryCloser
        {
            void operator()(zip_file_t* f) const { zip_fclose(f); }
        };
        struct TransferSourceCloser
        {
            void operator()(zip_source_t* s) const { zip_source_free(s); }
        };

        // The whole of a source's bytes.
        bool ReadTransferSource(zip_source_t* source, std::string& out)
        {
            zip_stat_t stat;
            zip_stat_init(&stat);
            if (zip_source_stat(source, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) || zip_source_open(source) != 0)
                return false;
            out.assign(static_cast<size_t>(stat.size), '\0');
            const zip_int64_t read = out.empty() ? 0 : zip_source_read(source, out.data(), stat.size);
            zip_source_close(source);
            return read == static_cast<zip_int64_t>(stat.size);
        }
    }

    std::string TransferArchive::Write(const std::vector<Entry>& entries)
    {
        zip_error_t error;
        zip_error_init(&error);
        std::unique_ptr<zip_source_t, TransferSourceCloser> buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
        zip_error_fini(&error);
        if (!buffer)
            return {};
        zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, nullptr);
        if (!archive)
            return {};
        // The buffer outlives the archive's close: its bytes are read after.
        zip_source_keep(buffer.get());
        for (const Entry& e : entries)
        {
            // zip_file_add takes the data over only on success.
            zip_source_t* data = zip_source_buffer(archive, e.second.data(), e.second.size(), 0);
            const zip_int64_t index = data ? zip_file_add(archive, e.first.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
            if (index < 0)
            {
                if (data)
                    zip_source_free(data);
                zip_discard(archive);
                return {};
            }
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
        }
        if (zip_close(archive) != 0)
        {
            zip_discard(archive);
            return {};
        }
        std::string bytes;
        if (!ReadTransferSource(buffer.get(), bytes))
            return {};
        return bytes;
    }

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
        zip_error_init(&zerror);
        zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zerror);
        if (!source)
        {
            zip_error_fini(&zerror);
            error = "the archive could not be read";
            return false;
        }
        std::unique_ptr<zip_t, TransferArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zerror));
        if (!archive)
        {
            error = std::string("the archive could not be read: ") + zip_error_strerror(&zerror);
            zip_error_fini(&zerror);
            zip_source_free(source);
            return false;
        }
        zip_error_fini(&zerror);

        const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
        if (count < 0 || static_cast<zip_uint64_t>(count) > kMaxEntries)
        {
            error = "the archive holds more than 16 entries";
            return false;
        }
        for (zip_int64_t i = 0; i < count; ++i)
        {
            const zip_uint64_t index = static_cast<zip_uint64_t>(i);
            zip_stat_t stat;
            zip_stat_init(&stat);
            if (zip_stat_index(archive.get(), index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) || !(stat.valid & ZIP_STAT_NAME))
            {
                error = "an entry of the archive could not be read";
                return false;
            }
            if (stat.size > kMaxEntryBytes)
            {
                error = "an entry of the archive is larger than 16 MB";
                return false;
            }
            std::unique_ptr<zip_file_t, TransferEntryCloser> file(zip_fopen_index(archive.get(), index, 0));
            if (!file)
            {
                error = "an entry of the archive could not be opened";
                return false;
            }
            std::string data(static_cast<size_t>(stat.size), '\0');
            zip_int64_t got = data.empty() ? 0 : zip_fread(file.get(), data.data(), stat.size);
            // One byte more must not come: the stated size is the whole entry
            // (the check sum is tested at its end).
            char extra = 0;
            if (got == static_cast<zip_int64_t>(stat.size) && zip_fread(file.get(), &extra, 1) != 0)
                got = -1;
            if (got != static_cast<zip_int64_t>(stat.size))
            {
                error = "an entry of the archive is damaged";
                return false;
            }
            entries.emplace_back(stat.name, std::move(data));
        }
        return true;
    }
}
