// vezoz-x-input: a small X client that starts a program and turns the input
// lines the program writes to it into real pointer and key events of the X
// server (the XTest extension), so they reach the program's window through
// the server and the window system's own event path, as a person's would.
//
//   vezoz-x-input <program> [arguments...]
//
// The program gets the connection as its descriptor 3 (a player is started
// with "-drive-x-events 3"). Each request is one line; each is answered by
// one line, "ok" or "error <why>", once the X server has taken it:
//
//   mouse down|move|up <x> <y>   the left button at the window's point
//   key down|up <name>           a key by its name ("Escape", "Return", "a")
//   shot <path>                  the window as it shows now, as a PNG file
//
// The window is the program's own top-level window (its _NET_WM_PID);
// points are its pixels from the top left. The client ends with the
// program's status once the program has ended, 77 when no X server with
// the XTest extension can be reached, 2 on a wrong call.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // At file scope because a signal handler is given nothing but the signal number. It must be
    // positive before it goes to kill, since 0 or a negative value there means a group of
    // processes or all of them.
    pid_t s_Child = -1;

    // The client itself does not stop on a forwarded signal. It goes on serving requests until the
    // program closes its connection, and then collects its status.
    void ForwardSignal(int signal)
    {
        if (s_Child > 0)
            kill(s_Child, signal);
    }

    // Keeps the X connection and what has been learned between requests. Answer picks the handler
    // for a line; each handler makes sure of the window first, does its work and leaves the reason
    // in why when it returns false.
    struct Client
    {
        Display* display = nullptr;
        // Zero until EnsureWindow finds it, then kept for the rest of the run, so later requests
        // all go to the first window found.
        Window window = 0;
        pid_t pid = -1;
        // Root coordinates of the last motion event made here, not a reading of where the pointer
        // is now.
        int lastX = -1, lastY = -1;
        bool focused = false;
        // Button and key events made, and pointer moves.
        long long presses = 0, moves = 0;

        // The top-level window whose _NET_WM_PID is the program's, mapped.
        Window FindWindow(Window under, Atom pidAtom, int depth) const
        {
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(display, under, &root, &parent, &children, &count))
                return 0;
            Window found = 0;
            for (unsigned int i = 0; i < count && found == 0; ++i)
            {
                Atom type = 0;
                int format = 0;
                unsigned long items = 0, after = 0;
                unsigned char* data = nullptr;
                // Xlib returns a property of format 32 as an array of C longs, which are 8 bytes
                // each on 64-bit Linux, so the value is read as an unsigned long and not as a
                // 32-bit integer.
                if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) == Success &&
                    data != nullptr && format == 32 && items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid)
                {
                    XWindowAttributes attributes;
                    // A window with the right pid that is not viewable is passed over, but the
                    // search still goes on below it.
                    if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
                        found = children[i];
                }
                if (data != nullptr)
                    XFree(data);
                // Depth 0 looks at the root's children and depth 2 is the last, so windows up to
                // three levels below the root are seen. This reaches a window that a window
                // manager has put inside a frame of its own.
                if (found == 0 && depth < 2)
                    found = FindWindow(children[i], pidAtom, depth + 1);
            }
            if (children != nullptr)
                XFree(children);
            return found;
        }

        // The program may still be starting when its first request arrives, so the search is
        // repeated up to 200 times with pauses of 10 ms, about two seconds plus the queries. A
        // failure is not remembered: the next request searches again.
        bool EnsureWindow(std::string& why)
        {
            if (window != 0)
                return true;
            // False lets the server create the atom if no client has used the name yet, so the
            // search gets a valid atom either way.
            const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
            for (int attempt = 0; attempt < 200 && window == 0; ++attempt)
            {
                window = FindWindow(DefaultRootWindow(display), pidAtom, 0);
                if (window == 0)
                    usleep(10000);
            }
            if (window == 0)
                why = "the program shows no window of its own";
            return window != 0;
        }

        // The window's point on the root window, where the pointer goes.
        bool RootPoint(int x, int y, int& rootX, int& rootY, std::string& why)
        {
            if (!EnsureWindow(why))
                return false;
            Window child = 0;
            // Asked anew for each mouse request, so a window that has been moved is still hit.
            // With the window at (100, 50) on the root, its point (10, 20) becomes (110, 70).
            // Points outside the window are not clipped.
            if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child))
            {
                why = "the window is on another screen";
                return false;
            }
            return true;
        }

        // The keyboard goes to the window, as to a window a person clicked into.
        void Focus()
        {
            if (focused)
                return;
            // Callers must have found the window first. The server answers with an error for a
            // window that is not viewable, so the map state test in FindWindow matters here too.
            // It is done once, and later focus changes are left alone.
            XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
            focused = true;
        }

        bool Mouse(const std::string& action, int x, int y, std::string& why)
        {
            int rootX = 0, rootY = 0;
            if (!RootPoint(x, y, rootX, rootY, why))
                return false;
            Focus();
            // A button event happens wherever the pointer is, so the motion has to come first. It
            // is skipped when the point is unchanged, except for an explicit move: "mouse down 10
            // 20" and then "mouse up 10 20" as first requests give one move and two button events.
            if (rootX != lastX || rootY != lastY || action == "move")
            {
                XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
                lastX = rootX;
                lastY = rootY;
                ++moves;
            }
            if (action == "down" || action == "up")
            {
                XTestFakeButtonEvent(display, 1, action == "down" ? True : False, CurrentTime);
                ++presses;
            }
            else if (action != "move")
            {
                why = "no mouse action \"" + action + "\"";
                return false;
            }
            // Sends what Xlib has buffered and waits until the server has processed it, so "ok" is
            // not written too early. It does not mean that the program has read the event yet.
            XSync(display, False);
            return true;
        }

        bool Key(const std::string& action, const std::string& name, std::string& why)
        {
            if (!EnsureWindow(why))
                return false;
            const KeySym symbol = XStringToKeysym(name.c_str());
            // The key code names a key, not a character, and no Shift is added. On a usual layout
            // "A" and "a" therefore press the same key, and a capital needs a "key down Shift_L"
            // before it.
            const KeyCode code = symbol != NoSymbol ? XKeysymToKeycode(display, symbol) : 0;
            if (code == 0)
            {
                why = "no key \"" + name + "\" on the server's keyboard";
                return false;
            }
            if (action != "down" && action != "up")
            {
                why = "no key action \"" + action + "\"";
                return false;
            }
            Focus();
            XTestFakeKeyEvent(display, code, action == "down" ? True : False, CurrentTime);
            ++presses;
            XSync(display, False);
            return true;
        }

        bool Shot(const std::string& path, std::string& why)
        {
            if (!EnsureWindow(why))
                return false;
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display, window, &attributes))
            {
                why = "the window's size cannot be read";
                return false;
            }
            const int width = attributes.width, height = attributes.height;
            XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
            if (image == nullptr)
            {
                why = "the window's picture cannot be read";
                return false;
            }
            // Rows of filter byte 0 and RGB.
            std::vector<unsigned char> raw;
            // One filter byte plus three colour bytes per pixel in each row: a 2 by 2 window needs
            // 2 * (1 + 6) = 14 bytes.
            raw.reserve(static_cast<size_t>(height) * (1 + 3 * static_cast<size_t>(width)));
            // Scales one colour channel to 0..255 whatever its width in the pixel. For the mask
            // 0xF800 the shift is 11 and bits is 31, so a channel value of 16 gives 16 * 255 / 31
            // = 131 and 31 gives 255. An empty mask must return early, or the loop below would
            // find no set bit to stop at.
            const auto channel = [](unsigned long pixel, unsigned long mask) {
                if (mask == 0)
                    return static_cast<unsigned char>(0);
                int shift = 0;
                while (((mask >> shift) & 1) == 0)
                    ++shift;
                const unsigned long bits = mask >> shift;
                return static_cast<unsigned char>(((pixel >> shift) & bits) * 255 / bits);
            };
            for (int y = 0; y < height; ++y)
            {
                raw.push_back(0);
                for (int x = 0; x < width; ++x)
                {
                    const unsigned long pixel = XGetPixel(image, x, y);
                    raw.push_back(channel(pixel, image->red_mask));
                    raw.push_back(channel(pixel, image->green_mask));
                    raw.push_back(channel(pixel, image->blue_mask));
                }
            }
            XDestroyImage(image);
            const bool written = WritePng(path, width, height, raw);
            if (!written)
                why = "the picture cannot be written to " + path + ": " + std::strerror(errno);
            return written;
        }

        static void Chunk(std::string& out, const char* type, const unsigned char* data, size_t size)
        {
            // Counts the data alone, without the type, and goes out high byte first whatever the
            // machine's byte order: the 13 bytes of IHDR give 0, 0, 0, 13.
            const uint32_t length = static_cast<uint32_t>(size);
            const unsigned char header[8] = {static_cast<unsigned char>(length >> 24), static_cast<unsigned char>(length >> 16),
                                             static_cast<unsigned char>(length >> 8),  static_cast<unsigned char>(length),
                                             static_cast<unsigned char>(type[0]),      static_cast<unsigned char>(type[1]),
                                             static_cast<unsigned char>(type[2]),      static_cast<unsigned char>(type[3])};
            out.append(reinterpret_cast<const char*>(header), 8);
            out.append(reinterpret_cast<const char*>(data), size);
            uLong crc = crc32(0, header + 4, 4);
            crc = crc32(crc, data, static_cast<uInt>(size));
            const unsigned char tail[4] = {static_cast<unsigned char>(crc >> 24), static_cast<unsigned char>(crc >> 16), static_cast<unsigned char>(crc >> 8),
                                           static_cast<unsigned char>(crc)};
            out.append(reinterpret_cast<const char*>(tail), 4);
        }

        static bool WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& raw)
        {
            // This is the worst case for the buffer. compress2 replaces it with the size really
            // used, and that size, not packed.size(), must go into the IDAT chunk.
            uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
            std::vector<unsigned char> packed(packedSize);
            if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
                return false;
            std::string png("\x89PNG\r\n\x1a\n", 8);
            // Width and height, high byte first, then 8 bits per sample, colour type 2 for RGB
            // without alpha, and zeros for the standard compression, filtering and no interlacing.
            // The rows built in Shot have to match this.
            const unsigned char header[13] = {static_cast<unsigned char>(width >> 24),  static_cast<unsigned char>(width >> 16),
                                              static_cast<unsigned char>(width >> 8),   static_cast<unsigned char>(width),
                                              static_cast<unsigned char>(height >> 24), static_cast<unsigned char>(height >> 16),
                                              static_cast<unsigned char>(height >> 8),  static_cast<unsigned char>(height),
                                              8, 2, 0, 0, 0};
            Chunk(png, "IHDR", header, sizeof header);
            Chunk(png, "IDAT", packed.data(), packedSize);
            Chunk(png, "IEND", nullptr, 0);
            FILE* file = std::fopen(path.c_str(), "wb");
            if (file == nullptr)
                return false;
            const bool whole = std::fwrite(png.data(), 1, png.size(), file) == png.size();
            // fclose comes first so that the file is closed even after a short write. It also
            // flushes, so a full disk may show up only here.
            return std::fclose(file) == 0 && whole;
        }

        std::string Answer(const std::string& line)
        {
            // The 15 in the formats below leaves room for the closing null.
            char action[16] = {};
            std::string why;
            bool done = false;
            int x = 0, y = 0;
            // All three fields must be read: "mouse down 10" matches no form and is answered as an
            // unknown request.
            if (std::sscanf(line.c_str(), "mouse %15s %d %d", action, &x, &y) == 3)
                done = Mouse(action, x, y, why);
            else if (std::sscanf(line.c_str(), "key %15s", action) == 1 && line.size() > 5 + std::strlen(action))
                done = Key(action, line.substr(5 + std::strlen(action)), why);
            else if (line.rfind("shot ", 0) == 0 && line.size() > 5)
                done = Shot(line.substr(5), why);
            else
                why = "no request \"" + line + "\"";
            return done ? "ok\n" : "error " + why + "\n";
        }
    };

    // An exit status passes through as it is, and death by a signal becomes 128 plus its number,
    // as in a shell: SIGTERM, 15, gives 143.
    int StatusOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0); }
}

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: vezoz-x-input <program> [arguments...]\n");
        return 2;
    }
    Client client;
    // The server and its extension are checked before the fork, so a status of 77 from here means
    // that the program was never started.
    client.display = XOpenDisplay(nullptr);
    if (client.display == nullptr)
    {
        std::fprintf(stderr, "vezoz-x-input: no X server at DISPLAY=%s\n", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return 77;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(client.display, &event, &error, &major, &minor))
    {
        std::fprintf(stderr, "vezoz-x-input: the X server has no XTest extension\n");
        return 77;
    }
    int pair[2];
    // Both ends close on exec, so the program does not inherit the client's end. If it held that
    // end itself, it would see no end of file when the client goes away.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
    {
        std::fprintf(stderr, "vezoz-x-input: no connection for the program: %s\n", std::strerror(errno));
        return 1;
    }
    s_Child = fork();
    if (s_Child < 0)
    {
        std::fprintf(stderr, "vezoz-x-input: the program cannot start: %s\n", std::strerror(errno));
        return 1;
    }
    if (s_Child == 0)
    {
        // Descriptor 3 is the program's end of the connection, open across the exec.
        if (pair[1] != 3 ? dup2(pair[1], 3) < 0 : fcntl(3, F_SETFD, 0) < 0)
            _exit(127);
        execvp(argv[1], argv + 1);
        std::fprintf(stderr, "vezoz-x-input: %s cannot start: %s\n", argv[1], std::strerror(errno));
        // _exit leaves out the exit handlers and stdio buffers copied from the parent, which are
        // the parent's to run and flush.
        _exit(127);
    }
    // With this copy left open, the read below would never report the end of the connection after
    // the program has ended.
    close(pair[1]);
    client.pid = s_Child;
    signal(SIGTERM, &ForwardSignal);
    signal(SIGINT, &ForwardSignal);
    // A write to a program that has gone now fails with an error instead of killing the client. It
    // is set after the fork because an ignored signal stays ignored across an exec, and the
    // program should not inherit that.
    signal(SIGPIPE, SIG_IGN);

    std::string pending;
    char buffer[4096];
    for (;;)
    {
        const ssize_t got = read(pair[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        pending.append(buffer, static_cast<size_t>(got));
        // A stream keeps no line boundaries, so one read may bring several requests or part of
        // one. After "key down a\nkey u" the first line is answered and "key u" waits in pending
        // for the rest.
        for (size_t end; (end = pending.find('\n')) != std::string::npos;)
        {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            const std::string answer = client.Answer(line);
            if (write(pair[0], answer.data(), answer.size()) != static_cast<ssize_t>(answer.size()))
                break;
        }
    }
    // Closed before the wait, so that a program still blocked on the connection is released and
    // can end.
    close(pair[0]);
    int status = 0;
    // A signal being forwarded can interrupt the wait, which is then taken up again.
    while (waitpid(s_Child, &status, 0) < 0 && errno == EINTR)
    {
    }
    XCloseDisplay(client.display);
    std::fprintf(stderr, "vezoz-x-input: the X server made %lld button and key events and %lld pointer moves\n", client.presses, client.moves);
    return StatusOf(status);
}
