/*
 * Turns due script entries into one-line requests such as "mouse down 13 7", writes them to the X
 * client and confirms each one by watching the SDL queue. Forward drives this one entry at a time,
 * through Ask for the exchange and Queued for the check. An entry is finished before the next one
 * starts, so events keep the script's order. Failures are left as text in m_Failure, and Forward
 * refuses to go on once one is set.
 */
#include "tools/HeadlessDriver/XEventRelay.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "Platform/AppShell/InputScript.h"
#include "Platform/AppShell/SdlLibrary.h"

namespace driver
{
    namespace
    {
        // How long the client and the server may take over one event.
        constexpr int kAnswerMs = 10000;
        constexpr auto kQueueWait = std::chrono::seconds(5);

        // The events of the type in the window system's queue now.
        int Queued(uint32_t type)
        {
            // Peeking leaves the events in the queue, so the window back end still receives them
            // afterwards.
            SDL_Event events[64];
            return appshell::Sdl().PeepEvents(events, 64, SDL_PEEKEVENT, type, type);
        }

        // Rounds as Forward does for its remembered position, so the client is sent the same whole
        // point: 12.6, 7.2 becomes "13 7".
        std::string PointText(double x, double y) { return std::to_string(std::lround(x)) + " " + std::to_string(std::lround(y)); }
    }

    // One request line gets one answer line, and anything but "ok" is a refusal whose text goes
    // into the failure.
    bool XEventRelay::Ask(const std::string& request)
    {
        const std::string line = request + "\n";
        // A write may take only part of the line, so the loop continues from the first unsent
        // byte.
        for (size_t sent = 0; sent < line.size();)
        {
            const ssize_t n = write(m_Descriptor, line.data() + sent, line.size() - sent);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
            {
                m_Failure = "the X client cannot be reached (" + std::string(std::strerror(errno)) + ")";
                return false;
            }
            sent += static_cast<size_t>(n);
        }
        // The answer may arrive in pieces; they collect in m_Pending until a newline completes the
        // line.
        for (size_t end; (end = m_Pending.find('\n')) == std::string::npos;)
        {
            pollfd wait{m_Descriptor, POLLIN, 0};
            const int ready = poll(&wait, 1, kAnswerMs);
            if (ready < 0 && errno == EINTR)
                continue;
            char buffer[512];
            const ssize_t n = ready > 0 ? read(m_Descriptor, buffer, sizeof buffer) : -1;
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
            {
                // A poll result of zero means the time ran out; the other cases are a closed or
                // failing descriptor.
                m_Failure = ready == 0 ? "the X client did not answer \"" + request + "\"" : "the X client hung up at \"" + request + "\"";
                return false;
            }
            m_Pending.append(buffer, static_cast<size_t>(n));
        }
        const size_t end = m_Pending.find('\n');
        const std::string answer = m_Pending.substr(0, end);
        // Bytes after the newline stay in m_Pending for the next call.
        m_Pending.erase(0, end + 1);
        if (answer != "ok")
        {
            m_Failure = "the X client refused \"" + request + "\": " + answer;
            return false;
        }
        return true;
    }

    bool XEventRelay::Forward(appshell::InputFeeder& feeder)
    {
        if (!m_Failure.empty())
            return false;
        static const char* const kActions[3] = {"down", "move", "up"};
        for (const appshell::ScriptedInput& entry : feeder.TakeDue())
        {
            std::string request;
            uint32_t type = 0;
            if (entry.kind == appshell::ScriptedInput::kMouse && entry.action >= 0 && entry.action <= 2)
            {
                const long x = std::lround(entry.x), y = std::lround(entry.y);
                // A pointer that stays where it is makes no event.
                if (entry.action == 1 && x == m_PointerX && y == m_PointerY)
                    continue;
                // Presses and releases update the position too: after a press at 100, 50, a move
                // to 100.3, 49.8 rounds to the same point and is skipped.
                m_PointerX = x;
                m_PointerY = y;
                request = std::string("mouse ") + kActions[entry.action] + " " + PointText(entry.x, entry.y);
                type = entry.action == 0 ? SDL_MOUSEBUTTONDOWN : entry.action == 1 ? SDL_MOUSEMOTION : SDL_MOUSEBUTTONUP;
            }
            else if (entry.kind == appshell::ScriptedInput::kKey && (entry.action == 0 || entry.action == 2))
            {
                request = std::string("key ") + kActions[entry.action] + " " + entry.text;
                type = entry.action == 0 ? SDL_KEYDOWN : SDL_KEYUP;
            }
            else
            {
                m_Failure = "line " + std::to_string(entry.line) + " of the input is no pointer or key event the X server makes";
                return false;
            }
            // The event counts once it is in the queue beside those already there.
            appshell::Sdl().PumpEvents();
            // Counted before the request goes out, since the event could otherwise already be in
            // the count and the wait would never see it grow.
            const int before = Queued(type);
            if (!Ask(request))
                return false;
            // The client's "ok" and the server's event travel separately, so the event gets its
            // own time limit, starting after the answer.
            const auto until = std::chrono::steady_clock::now() + kQueueWait;
            for (;;)
            {
                appshell::Sdl().PumpEvents();
                // Nothing in this loop removes events: with two of the type queued before, the
                // third ends the wait.
                if (Queued(type) > before)
                    break;
                if (std::chrono::steady_clock::now() > until)
                {
                    m_Failure = "the window got no event of \"" + request + "\" from the X server";
                    return false;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            ++m_Sent;
        }
        return true;
    }

    bool XEventRelay::Shot(const std::string& path) { return Ask("shot " + path); }
}
