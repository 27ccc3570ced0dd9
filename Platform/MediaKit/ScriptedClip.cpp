/*
 * Turns text clip descriptions into asset content and keeps the process-wide registry behind
 * scripted playback. A URL is resolved from the registered clips first, then from a file or the
 * asset's resource loader; bytes from the last two go through ParseClipScript, and each route ends
 * in MakeContent, which builds the tracks. WriteClipScript is the parser's counterpart and emits
 * the same statements. The registry also counts track-load failures per URL and holds weak
 * references to players, which scripted::Advance moves on by the caller's clock. One mutex guards
 * it, and it is released before files, delegates or players are touched.
 */
#include "Platform/MediaKit/ScriptedClip.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <mutex>
#include <sstream>

#include "Platform/MediaKit/MediaKitInternal.h"

namespace mediakit
{
    const char* const kNoDecoderError = "no video decoder on this platform";

    namespace
    {
        std::atomic<Backend> s_Backend{Backend::kNone};
        // Guards the three containers below; s_Backend is atomic and needs no lock. The mutex is
        // not recursive, so code holding it must not call another function here that takes it.
        std::mutex s_RegistryMutex;
        std::map<std::string, ClipScript> s_Clips;
        std::map<std::string, int> s_TracksLoads;
        std::vector<std::weak_ptr<Player>> s_Players;

        // A clip description is a few lines; anything longer is not one.
        const uint64_t kMaxClipBytes = 1u << 20;

        // Accepts a token only if strtod consumes all of it and the value lies in [lo, hi], both
        // ends included. On failure out keeps its old value.
        bool ClipNumber(const std::string& token, double lo, double hi, double& out)
        {
            // strtod would consume all of an empty token and give 0, so a quoted "" has to be
            // refused here.
            if (token.empty())
                return false;
            char* end = nullptr;
            // strtod sets errno on a range error but does not clear it on success, so a stale
            // value would reject a good number.
            errno = 0;
            const double v = std::strtod(token.c_str(), &end);
            // The isfinite test is needed for "nan", which strtod parses and which passes both
            // range comparisons.
            if (errno != 0 || end != token.c_str() + token.size() || !std::isfinite(v) || v < lo || v > hi)
                return false;
            out = v;
            return true;
        }

        // A fractional token such as 2.5 returns false but has already been stored in out, so
        // callers may use out only after true.
        bool ClipInteger(const std::string& token, double lo, double hi, double& out)
        {
            return ClipNumber(token, lo, hi, out) && out == std::floor(out);
        }

        bool ClipSubtype(const std::string& token, uint32_t& out)
        {
            // Format 32 is a plain number (kPixelFormat32ARGB), not four characters, so it is
            // spelled in decimal.
            if (token == "32")
            {
                out = 32;
                return true;
            }
            if (token.size() != 4)
                return false;
            out = FourCC(token[0], token[1], token[2], token[3]);
            return true;
        }

        // Splits a line at blanks; a token in double quotes keeps its blanks.
        bool ClipTokens(const std::string& line, std::vector<std::string>& out)
        {
            // For example, item-fails "disk gone" gives the two tokens item-fails and disk gone. A
            // carriage return counts as a blank, so files with CRLF line ends parse too.
            size_t i = 0;
            while (i < line.size())
            {
                if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')
                {
                    ++i;
                    continue;
                }
                if (line[i] == '"')
                {
                    const size_t close = line.find('"', i + 1);
                    if (close == std::string::npos)
                        return false;
                    // The quotes are dropped, and "" yields an empty token that still counts
                    // towards the statement's size.
                    out.push_back(line.substr(i + 1, close - i - 1));
                    i = close + 1;
                    continue;
                }
                size_t j = i;
                while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r')
                {
                    // A quote starts a text only at the start of a token.
                    if (line[j] == '"')
                        return false;
                    ++j;
                }
                out.push_back(line.substr(i, j - i));
                i = j;
            }
            return true;
        }

        // Copies the clip into new content, so registering another clip under the same URL later
        // leaves this content unchanged. It takes no lock, which lets ResolveScriptedContent call
        // it while holding the registry mutex.
        std::shared_ptr<Asset::Content> MakeContent(const ClipScript& clip)
        {
            auto content = std::make_shared<Asset::Content>();
            content->clip = clip;
            const int32_t kScale = 600;
            // Durations are stored in 1/600 s: 2.5 s becomes 1500/600, and the parser's minimum of
            // 0.001 s rounds up to 1/600.
            content->duration = TimeMakeWithSeconds(clip.duration, kScale);
            // Ids run from 1 through the video tracks and on into the audio tracks: with two video
            // tracks, the first audio track has id 3.
            int32_t id = 1;
            for (const ClipVideoTrack& v : clip.video)
            {
                auto t = std::make_shared<AssetTrack>();
                t->trackId = id++;
                t->mediaType = kMediaTypeVideo;
                t->naturalWidth = v.width;
                t->naturalHeight = v.height;
                FormatDescription f;
                f.mediaSubtype = v.subtype;
                f.width = v.width;
                f.height = v.height;
                f.depth = v.depth;
                t->formatDescriptions.push_back(f);
                t->naturalTimeScale = kScale;
                t->duration = content->duration;
                t->nominalFrameRate = (float)v.frameRate;
                t->estimatedDataRate = (float)v.dataRate;
                std::copy(v.colour, v.colour + 4, t->colour);
                content->tracks.push_back(t);
            }
            for (const ClipAudioTrack& a : clip.audio)
            {
                auto t = std::make_shared<AssetTrack>();
                t->trackId = id++;
                t->mediaType = kMediaTypeAudio;
                FormatDescription f;
                f.mediaSubtype = FourCC('l', 'p', 'c', 'm');
                f.channelsPerFrame = a.channels;
                f.sampleRate = a.sampleRate;
                t->formatDescriptions.push_back(f);
                t->naturalTimeScale = (int32_t)a.sampleRate;
                t->duration = content->duration;
                t->languageCode = a.language;
                t->toneFrequency = a.frequency;
                content->tracks.push_back(t);
            }
            return content;
        }

        // Replaces %XX escapes with the byte they name, so a%20b becomes "a b". A percent sign
        // without two hex digits after it is copied as it stands.
        std::string PercentDecoded(const std::string& text)
        {
            std::string out;
            for (size_t i = 0; i < text.size(); ++i)
            {
                if (text[i] == '%' && i + 2 < text.size())
                {
                    const std::string hex = text.substr(i + 1, 2);
                    char* end = nullptr;
                    const long v = std::strtol(hex.c_str(), &end, 16);
                    if (hex.size() == 2 && end == hex.c_str() + 2)
                    {
                        out.push_back((char)v);
                        i += 2;
                        continue;
                    }
                }
                out.push_back(text[i]);
            }
            return out;
        }

        bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out, std::string& error)
        {
            FILE* f = std::fopen(path.c_str(), "rb");
            if (f == nullptr)
            {
                error = "The file could not be opened.";
                return false;
            }
            uint8_t chunk[4096];
            size_t n;
            while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0)
            {
                out.insert(out.end(), chunk, chunk + n);
                // Stops reading soon after the limit is passed, so a huge file is never held
                // whole. The break still reaches fclose, and the same test below reports the
                // error.
                if (out.size() > kMaxClipBytes)
                    break;
            }
            std::fclose(f);
            if (out.size() > kMaxClipBytes)
            {
                error = "The clip is too large.";
                return false;
            }
            return true;
        }

        // Asks the delegate for the resource as the kit does: the content
        // information first, then the bytes in requests until all are there.
        bool LoadThroughDelegate(const std::string& url, Asset& asset, std::vector<uint8_t>& out, std::string& error)
        {
            auto ask = [&](LoadingRequest& request) { return asset.AskResourceLoader(request); };
            // This first request asks for content information and no data. A length of zero counts
            // as a failure, since there would be nothing to parse.
            LoadingRequest info(url, true, false, 0, 0);
            if (!ask(info) || info.ContentInformation()->contentLength == 0)
            {
                error = "The resource could not be loaded.";
                return false;
            }
            const uint64_t length = info.ContentInformation()->contentLength;
            // The limit is checked before any bytes are requested, because the delegate chooses
            // the length.
            if (length > kMaxClipBytes)
            {
                error = "The clip is too large.";
                return false;
            }
            while (out.size() < length)
            {
                // Each request covers whatever is still to come: with a length of 1000 and a first
                // answer of 600 bytes, the next one asks for 400 at offset 600.
                LoadingRequest data(url, false, true, out.size(), length - out.size());
                const bool ok = ask(data);
                for (const auto& d : data.Responses())
                {
                    const uint8_t* bytes = static_cast<const uint8_t*>(d->Bytes());
                    // Bytes beyond the announced length are dropped. This keeps out.size() at or
                    // below length, so the unsigned subtraction cannot wrap. The copy has to
                    // happen before the request, which holds the data references, goes out of
                    // scope.
                    out.insert(out.end(), bytes, bytes + std::min<uint64_t>(d->Length(), length - out.size()));
                }
                // An answer without bytes would leave out.size() unchanged and repeat the same
                // request forever.
                if (!ok || data.BytesResponded() == 0)
                {
                    error = "The resource could not be loaded.";
                    return false;
                }
            }
            return true;
        }
    }

    void SetBackend(Backend backend) { s_Backend.store(backend); }
    Backend GetBackend() { return s_Backend.load(); }

    // A null or unknown name returns false and leaves the current back end in place.
    bool SetBackendByName(const char* name)
    {
        const std::string n = name ? name : "";
        if (n == "none")
            SetBackend(Backend::kNone);
        else if (n == "scripted")
            SetBackend(Backend::kScripted);
        else
            return false;
        return true;
    }

    bool ParseClipScript(const uint8_t* bytes, size_t size, ClipScript& out, std::string& error)
    {
        // Statements fill this local clip, and out is assigned only at the very end, so a failed
        // parse leaves the caller's clip untouched.
        ClipScript clip;
        const std::string text(reinterpret_cast<const char*>(bytes), size);
        if (text.find('\0') != std::string::npos)
        {
            error = "a clip description is text";
            return false;
        }
        std::istringstream lines(text);
        std::string line;
        int number = 0;
        bool sawHeader = false;
        // Captures number by reference, so the message names the line being read when it is
        // called, counting from 1 and including blank lines.
        auto fail = [&](const char* what) {
            error = "line " + std::to_string(number) + ": " + what;
            return false;
        };
        while (std::getline(lines, line))
        {
            ++number;
            // The comment is cut before the quotes are read, so a # inside quoted text also ends
            // the line.
            const size_t hash = line.find('#');
            if (hash != std::string::npos)
                line.resize(hash);
            std::vector<std::string> t;
            if (!ClipTokens(line, t))
                return fail("unclosed or stray quote");
            if (t.empty())
                continue;
            double a = 0, b = 0, c = 0, d = 0;
            if (!sawHeader)
            {
                // The header must be the first line left after comments and blank lines are
                // skipped.
                if (t.size() != 2 || t[0] != "vzclip" || t[1] != "1")
                    return fail("expected \"vzclip 1\"");
                sawHeader = true;
                continue;
            }
            const std::string& k = t[0];
            // The number check is part of the condition, so a duration out of range falls through
            // to the final "unknown or malformed statement". Video and audio lines with the right
            // token count report their own messages instead.
            if (k == "duration" && t.size() == 2 && ClipNumber(t[1], 0.001, 86400.0, a))
                clip.duration = a;
            else if (k == "video" && t.size() == 10)
            {
                // Tokens are width, height, frame rate, subtype, depth and the B, G, R, A colour.
                // The line "video 640 360 30 ap4h 24 0 0 255 255" describes opaque red frames of
                // 640 by 360 at 30 a second.
                ClipVideoTrack v;
                double col[4];
                if (!ClipInteger(t[1], 1, 8192, a) || !ClipInteger(t[2], 1, 8192, b) || !ClipNumber(t[3], 0.001, 1000, c) ||
                    !ClipSubtype(t[4], v.subtype) || !ClipInteger(t[5], 0, 64, d))
                    return fail("bad video track");
                for (int i = 0; i < 4; ++i)
                    if (!ClipInteger(t[6 + i], 0, 255, col[i]))
                        return fail("bad colour");
                // The ranges checked above make these casts exact; width and height are whole
                // numbers from 1 to 8192.
                v.width = (uint32_t)a;
                v.height = (uint32_t)b;
                v.frameRate = c;
                v.depth = (int32_t)d;
                for (int i = 0; i < 4; ++i)
                    v.colour[i] = (uint8_t)col[i];
                if (clip.video.size() >= 8)
                    return fail("too many tracks");
                // A datarate line applies to the track pushed last, so it must follow its video
                // line; before any video line it is malformed.
                clip.video.push_back(v);
            }
            else if (k == "datarate" && t.size() == 2 && !clip.video.empty() && ClipNumber(t[1], 0, 4e9, a))
                clip.video.back().dataRate = a;
            else if (k == "audio" && t.size() == 5)
            {
                ClipAudioTrack au;
                if (!ClipInteger(t[1], 1, 8, a) || !ClipInteger(t[2], 8000, 192000, b) || !ClipNumber(t[4], 1, 20000, c) || t[3].size() > 16)
                    return fail("bad audio track");
                au.channels = (uint16_t)a;
                au.sampleRate = (uint32_t)b;
                // Tokens are positional, so "-" fills the place of a language that is not given.
                au.language = t[3] == "-" ? std::string() : t[3];
                au.frequency = (float)c;
                if (clip.audio.size() >= 8)
                    return fail("too many tracks");
                clip.audio.push_back(au);
            }
            else if (k == "unplayable" && t.size() == 1)
                clip.playable = false;
            else if (k == "tracks-failures" && t.size() == 2 && ClipInteger(t[1], 0, 100, a))
                clip.tracksFailures = (int)a;
            else if (k == "item-fails" && t.size() == 2)
            {
                clip.itemFails = true;
                clip.itemError = t[1];
            }
            else if ((k == "stall" || k == "route-change") && t.size() == 2 && ClipNumber(t[1], 0, 86400.0, a))
            {
                // Both kinds of event share this branch, but each list has its own limit of 64.
                // Times stay in the order written; nothing sorts them here.
                auto& list = k == "stall" ? clip.stalls : clip.routeChanges;
                if (list.size() >= 64)
                    return fail("too many events");
                list.push_back(a);
            }
            else if (k == "fail-to-end" && t.size() == 3 && ClipNumber(t[1], 0, 86400.0, a))
            {
                clip.failToEndAt = a;
                clip.failToEndError = t[2];
            }
            else if (k == "frameless" && t.size() == 1)
                clip.frameless = true;
            else if (k == "late-current-item" && t.size() == 1)
                clip.lateCurrentItem = true;
            else
                return fail("unknown or malformed statement");
        }
        if (!sawHeader)
        {
            error = "not a clip description";
            return false;
        }
        out = clip;
        return true;
    }

    std::string WriteClipScript(const ClipScript& clip)
    {
        std::ostringstream s;
        // Seventeen significant digits are enough for a double to read back as the same value.
        s.precision(17);
        s << "vzclip 1\nduration " << clip.duration << "\n";
        for (const ClipVideoTrack& v : clip.video)
        {
            // Undoes FourCC by writing the high byte first; 32 takes the decimal form that
            // ClipSubtype expects.
            std::string sub = v.subtype == 32 ? "32" : std::string{(char)(v.subtype >> 24), (char)(v.subtype >> 16), (char)(v.subtype >> 8), (char)v.subtype};
            s << "video " << v.width << " " << v.height << " " << v.frameRate << " " << sub << " " << v.depth;
            for (int i = 0; i < 4; ++i)
                s << " " << (int)v.colour[i];
            s << "\n";
            // Written straight after its video line, because the parser attaches the rate to the
            // latest video track.
            if (v.dataRate > 0)
                s << "datarate " << v.dataRate << "\n";
        }
        for (const ClipAudioTrack& a : clip.audio)
            s << "audio " << a.channels << " " << a.sampleRate << " " << (a.language.empty() ? "-" : a.language) << " " << a.frequency << "\n";
        if (!clip.playable)
            s << "unplayable\n";
        if (clip.tracksFailures > 0)
            s << "tracks-failures " << clip.tracksFailures << "\n";
        if (clip.itemFails)
            s << "item-fails \"" << clip.itemError << "\"\n";
        for (double t : clip.stalls)
            s << "stall " << t << "\n";
        for (double t : clip.routeChanges)
            s << "route-change " << t << "\n";
        // A negative time means that no such failure is set, while 0 is a real time and is
        // written.
        if (clip.failToEndAt >= 0)
            s << "fail-to-end " << clip.failToEndAt << " \"" << clip.failToEndError << "\"\n";
        if (clip.frameless)
            s << "frameless\n";
        if (clip.lateCurrentItem)
            s << "late-current-item\n";
        return s.str();
    }

    std::shared_ptr<Asset::Content> ResolveScriptedContent(const std::string& url, Asset& asset, std::string& error)
    {
        {
            // The lock covers just the lookup. Holding it during the load below would block other
            // registry users while a delegate answers, and would deadlock if that delegate
            // registered a clip.
            std::lock_guard<std::mutex> lock(s_RegistryMutex);
            auto it = s_Clips.find(url);
            if (it != s_Clips.end())
                return MakeContent(it->second);
        }
        std::vector<uint8_t> bytes;
        const std::string prefix = "file://";
        if (url.compare(0, prefix.size(), prefix) == 0)
        {
            if (!ReadFileBytes(PercentDecoded(url.substr(prefix.size())), bytes, error))
                return nullptr;
        }
        else if (asset.HasResourceLoader())
        {
            if (!LoadThroughDelegate(url, asset, bytes, error))
                return nullptr;
        }
        else
        {
            error = "The resource is not available.";
            return nullptr;
        }
        ClipScript clip;
        std::string parseError;
        if (!ParseClipScript(bytes.data(), bytes.size(), clip, parseError))
        {
            error = "The clip is damaged (" + parseError + ").";
            return nullptr;
        }
        return MakeContent(clip);
    }

    bool NoteTracksLoad(const std::string& url, int failures)
    {
        std::lock_guard<std::mutex> lock(s_RegistryMutex);
        // A URL seen for the first time starts at 0. With failures at 2, the first two calls
        // return true, and later ones return false with the count staying at 2.
        int& seen = s_TracksLoads[url];
        if (seen < failures)
        {
            ++seen;
            return true;
        }
        return false;
    }

    void RegisterLivePlayer(const std::shared_ptr<Player>& player)
    {
        std::lock_guard<std::mutex> lock(s_RegistryMutex);
        // Entries of destroyed players are dropped at each registration, so the list does not grow
        // with dead ones. A player registered twice would be advanced twice per step.
        s_Players.erase(std::remove_if(s_Players.begin(), s_Players.end(), [](const auto& w) { return w.expired(); }), s_Players.end());
        s_Players.push_back(player);
    }

    namespace scripted
    {
        void RegisterClip(const std::string& url, const ClipScript& clip)
        {
            std::lock_guard<std::mutex> lock(s_RegistryMutex);
            s_Clips[url] = clip;
            // Forgetting the count makes the new clip's scripted failures start over.
            s_TracksLoads.erase(url);
        }

        void ClearClips()
        {
            std::lock_guard<std::mutex> lock(s_RegistryMutex);
            s_Clips.clear();
            s_TracksLoads.clear();
        }

        int TracksFailuresSeen(const std::string& url)
        {
            std::lock_guard<std::mutex> lock(s_RegistryMutex);
            // Uses find, as operator[] would add an entry for a URL that was merely asked about.
            auto it = s_TracksLoads.find(url);
            return it == s_TracksLoads.end() ? 0 : it->second;
        }

        void Advance(double seconds)
        {
            // Strong references are collected under the lock and used after it is released. They
            // keep each player alive through its step, and a player's callbacks may then register
            // players or clips without deadlock. Players registered meanwhile wait for the next
            // call.
            std::vector<std::shared_ptr<Player>> live;
            {
                std::lock_guard<std::mutex> lock(s_RegistryMutex);
                for (auto& w : s_Players)
                    if (auto p = w.lock())
                        live.push_back(p);
            }
            for (auto& p : live)
                p->Advance(seconds);
        }

        void PostRouteChange(int reason)
        {
            // Returns before the observers have run; they run on the kit queue, behind the work
            // already there. A caller that needs the effect can use WaitKitIdle.
            KitQueue().Async([reason] {
                Notification n;
                n.name = kAudioSessionRouteChangeNotification;
                n.userInfo[kRouteChangeReasonKey] = std::to_string(reason);
                NotificationCenter::Default().Post(n);
            });
        }
    }
}
