/*
 * Answers web requests from a local folder, all within the call to Send. Send compares method and
 * address: a POST to the upload address stores an archive and returns a new code, a POST to the
 * lookup address turns a code into a file address, and any GET is treated as a download. The
 * folder is the only record of issued codes, so services that share it see each other's archives.
 * IsWellFormedCode guards both ways back to a file: Lookup applies it before building a path,
 * Download to the name it is asked for.
 */
#include "game/services/web/TransferServiceStandIn.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

namespace Game
{
    namespace fs = std::filesystem;

    namespace
    {
        constexpr const char* kTransferFileScheme = "file://";
        // No letters or digits that read alike (O and 0, I and 1).
        constexpr std::string_view kTransferCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

        // Wider than the alphabet used for random codes, because counted codes are padded with 0
        // and contain 1. Dots and slashes fail, which keeps path parts out of a code.
        bool IsTransferCodeUnit(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
    }

    std::string TransferServiceStandIn::AddressOf(const std::string& endpoint) const
    {
        std::string address = shape.addressPattern;
        const size_t at = address.find("{0}");
        if (at != std::string::npos)
            address.replace(at, 3, endpoint);
        return address;
    }

    bool TransferServiceStandIn::IsWellFormedCode(const std::string& code) const
    {
        if (code.size() != shape.codeLength || code.compare(0, shape.codePrefix.size(), shape.codePrefix) != 0)
            return false;
        for (size_t i = shape.codePrefix.size(); i < code.size(); ++i)
            if (!IsTransferCodeUnit(code[i]))
                return false;
        // A code made of the prefix alone is refused, even where the prefix fills the whole
        // length.
        return code.size() > shape.codePrefix.size();
    }

    void TransferServiceStandIn::Send(const WebRequest& request, Done done)
    {
        WebResponse response;
        if (request.method == "POST" && request.url == AddressOf(shape.uploadEndpoint))
            response = Upload(request);
        else if (request.method == "POST" && request.url == AddressOf(shape.lookupEndpoint))
            response = Lookup(request);
        else if (request.method == "GET")
            response = Download(request.url);
        else
            response = WebResponse::NetworkError(kRefused);
        // The request has taken full effect by now, so an empty callback loses only the answer.
        if (done)
            done(response);
    }

    std::string TransferServiceStandIn::NewCode()
    {
        // The sizes are unsigned, so a prefix longer than the code length would wrap to a huge
        // number without this comparison.
        const size_t length = shape.codeLength > shape.codePrefix.size() ? shape.codeLength - shape.codePrefix.size() : 0;
        std::string code;
        if (countedCodes)
        {
            code = std::to_string(nextCode++);
            if (code.size() < length)
                code.insert(0, length - code.size(), '0');
        }
        else
        {
            static std::random_device s_Device;
            // Both bounds are inclusive, hence the minus one: 32 characters give indexes 0 to 31.
            std::uniform_int_distribution<size_t> pick(0, kTransferCodeAlphabet.size() - 1);
            for (size_t i = 0; i < length; ++i)
                code += kTransferCodeAlphabet[pick(s_Device)];
        }
        return shape.codePrefix + code;
    }

    WebResponse TransferServiceStandIn::Upload(const WebRequest& request)
    {
        const WebFormField* archive = nullptr;
        // The loop does not stop at a match, so the last file field of the form is the one stored,
        // whatever its name.
        for (const WebFormField& f : request.form)
            if (f.isFile)
                archive = &f;
        if (!archive || archive->value.empty())
            return WebResponse::HttpError(400, kNoArchive);
        if (archive->value.size() > kMaxArchiveBytes)
            return WebResponse::HttpError(413, kTooLarge);

        // The result is not checked here: if the folder cannot be made, opening the file below
        // fails and the upload answers 500.
        std::error_code ec;
        fs::create_directories(folder, ec);
        // A random code may meet a stored one: draw again (a few times at most).
        std::string code;
        // This also moves a fresh counter past used codes: with 1 and 2 already stored, the third
        // attempt settles on 3.
        for (int attempt = 0; attempt < 16; ++attempt)
        {
            code = NewCode();
            if (!fs::exists(fs::path(folder) / (code + kArchiveSuffix), ec))
                break;
        }
        const fs::path target = fs::path(folder) / (code + kArchiveSuffix);
        // The bytes go to a .part file first, since Lookup and Download accept only .zip names and
        // so cannot meet a half-written archive. The inner block closes the stream before the
        // rename.
        const fs::path temporary = fs::path(folder) / (code + ".part");
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(archive->value.data(), static_cast<std::streamsize>(archive->value.size()));
            if (!out)
                return WebResponse::HttpError(500, kNotStored);
        }
        fs::rename(temporary, target, ec);
        if (ec)
            return WebResponse::HttpError(500, kNotStored);
        return WebResponse::Ok(code);
    }

    WebResponse TransferServiceStandIn::Lookup(const WebRequest& request)
    {
        const WebFormField* field = request.FindField(shape.codeField);
        // Only a well-formed code names a file: nothing typed reaches a path.
        if (!field || field->isFile || !IsWellFormedCode(field->value))
            return WebResponse::HttpError(404, kUnknownCode);
        std::error_code ec;
        // The folder may be relative, but a file address needs the full path.
        const fs::path archive = fs::absolute(fs::path(folder) / (field->value + kArchiveSuffix), ec);
        if (ec || !fs::is_regular_file(archive, ec))
            return WebResponse::HttpError(404, kUnknownCode);
        return WebResponse::Ok(kTransferFileScheme + archive.lexically_normal().string());
    }

    WebResponse TransferServiceStandIn::Download(const std::string& url) const
    {
        const std::string scheme = kTransferFileScheme;
        if (url.compare(0, scheme.size(), scheme) != 0)
            return WebResponse::NetworkError(kRefused);
        std::error_code ec;
        // Links and .. are resolved before the comparison, so the parent folder is the real one.
        // The weak form also accepts a file that does not exist, which leaves the 404 below to
        // report it.
        const fs::path wanted = fs::weakly_canonical(fs::path(url.substr(scheme.size())), ec);
        const fs::path home = fs::weakly_canonical(fs::path(folder), ec);
        if (ec || wanted.parent_path() != home || wanted.extension() != kArchiveSuffix || !IsWellFormedCode(wanted.stem().string()))
            return WebResponse::NetworkError(kRefused);
        if (!fs::is_regular_file(wanted, ec))
            return WebResponse::HttpError(404, kUnknownCode);
        // The size is checked before the buffer is allocated, with the same limit as Upload:
        // exactly 16 MiB still passes.
        const uintmax_t size = fs::file_size(wanted, ec);
        if (ec || size > kMaxArchiveBytes)
            return WebResponse::NetworkError(kRefused);
        std::ifstream in(wanted, std::ios::binary);
        std::string bytes(static_cast<size_t>(size), '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(size));
        // A read that ends short sets the fail state, so a file cut down after its size was taken
        // gives an error and not a body padded with zeros.
        if (!in)
            return WebResponse::HttpError(500, kUnknownCode);
        return WebResponse::Ok(std::move(bytes));
    }

    void RegisterTransferServiceClasses(mrt::Assembly& a) { a.Register<TransferServiceStandIn>("Game", "TransferServiceStandIn"); }
}
