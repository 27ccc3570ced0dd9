#pragma once

// The tapped run's input as real events of the X server ("-drive-x-events
// FD"): every entry the tap driver's feeder holds (a press, a move, a
// release, a key) is handed, as it comes due, to the X client on the other
// end of the descriptor (tools/XInput/XInputClient.cpp), which makes the X
// server's own pointer and key event of it. The relay then waits until the
// window system's queue holds the event the server sent the window: the
// window back end takes it with the next frame's events, on the path of a
// person's input. The client also takes the window's picture as it shows.

#include <string>

namespace appshell
{
    class InputFeeder;
}

namespace driver
{
    class XEventRelay
    {
    public:
        explicit XEventRelay(int descriptor) : m_Descriptor(descriptor) {}
        XEventRelay(const XEventRelay&) = delete;
        XEventRelay& operator=(const XEventRelay&) = delete;

        // The feeder's entries due now, each sent and waited for in turn;
        // false when one could not be (Failure says why).
        bool Forward(appshell::InputFeeder& feeder);
        // The window as the X server shows it, into the PNG file.
        bool Shot(const std::string& path);
        const std::string& Failure() const { return m_Failure; }
        // Events sent through the server so far.
        long long Sent() const { return m_Sent; }

    private:
        bool Ask(const std::string& request);
        int m_Descriptor;
        std::string m_Failure;
        std::string m_Pending;
        long long m_Sent = 0;
        // Where the pointer was last sent (window points).
        long m_PointerX = -1, m_PointerY = -1;
    };
}
