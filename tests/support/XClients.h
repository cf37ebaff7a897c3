// Counts the X connections this process holds open, as the X server sees them (the X-Resource
// extension), and installs a counting X error handler as a host would. Xlib and libXRes are opened at
// run time: their headers' macros collide with JUCE's names, and no test target links X.
#pragma once

#include <atomic>
#include <dlfcn.h>
#include <optional>
#include <unistd.h>

namespace j294test
{
/** How many clients of the X server were opened by this process; nothing when it cannot be told (no
    display, no libXRes.so.1 (Debian: libxres1), or a server without X-Resource 1.2). */
inline std::optional<long> xClientsOfThisProcess()
{
    // The X-Resource 1.2 client-id types, as <X11/extensions/XRes.h> declares them.
    struct ClientIdSpec
    {
        unsigned long client;
        unsigned int mask;
    };
    struct ClientIdValue
    {
        ClientIdSpec spec;
        long length;
        void* value;
    };
    constexpr unsigned int pidMask = 1u << 1; // XRES_CLIENT_ID_PID_MASK

    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);
    using QueryExtension = int (*) (void*, int*, int*);
    using QueryVersion = int (*) (void*, int*, int*);
    using QueryClientIds = int (*) (void*, long, ClientIdSpec*, long*, ClientIdValue**);
    using GetClientPid = int (*) (ClientIdValue*);
    using ClientIdsDestroy = void (*) (long, ClientIdValue*);

    static void* const x11 = ::dlopen ("libX11.so.6", RTLD_LAZY);
    static void* const xres = ::dlopen ("libXRes.so.1", RTLD_LAZY);
    if (x11 == nullptr || xres == nullptr)
        return std::nullopt;

    const auto openDisplay = reinterpret_cast<OpenDisplay> (::dlsym (x11, "XOpenDisplay"));
    const auto closeDisplay = reinterpret_cast<CloseDisplay> (::dlsym (x11, "XCloseDisplay"));
    const auto queryExtension = reinterpret_cast<QueryExtension> (::dlsym (xres, "XResQueryExtension"));
    const auto queryVersion = reinterpret_cast<QueryVersion> (::dlsym (xres, "XResQueryVersion"));
    const auto queryClientIds = reinterpret_cast<QueryClientIds> (::dlsym (xres, "XResQueryClientIds"));
    const auto getClientPid = reinterpret_cast<GetClientPid> (::dlsym (xres, "XResGetClientPid"));
    const auto destroyIds = reinterpret_cast<ClientIdsDestroy> (::dlsym (xres, "XResClientIdsDestroy"));
    if (openDisplay == nullptr || closeDisplay == nullptr || queryExtension == nullptr || queryVersion == nullptr
        || queryClientIds == nullptr || getClientPid == nullptr || destroyIds == nullptr)
        return std::nullopt;

    auto* display = openDisplay (nullptr);
    if (display == nullptr)
        return std::nullopt;

    std::optional<long> count;
    int event = 0, error = 0, major = 0, minor = 0;
    if (queryExtension (display, &event, &error) != 0 && queryVersion (display, &major, &minor) != 0
        && (major > 1 || (major == 1 && minor >= 2)))
    {
        ClientIdSpec everyClient { 0, pidMask };
        long numberOfIds = 0;
        ClientIdValue* ids = nullptr;
        if (queryClientIds (display, 1, &everyClient, &numberOfIds, &ids) == 0) // Success
        {
            long mine = 0;
            for (long i = 0; i < numberOfIds; ++i)
                if (getClientPid (&ids[i]) == static_cast<int> (::getpid()))
                    ++mine;
            destroyIds (numberOfIds, ids);
            count = mine - 1; // not the connection this question came through
        }
    }
    closeDisplay (display);
    return count;
}

/** An X error handler for the whole process that counts what reaches it, as a host's would. */
class CountingXErrorHandler
{
public:
    using Handler = int (*) (void*, void*);

    CountingXErrorHandler()
    {
        if (auto* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY))
            setHandler = reinterpret_cast<SetHandler> (::dlsym (x11, "XSetErrorHandler"));
        if (setHandler != nullptr)
            previous = setHandler (&count);
    }

    ~CountingXErrorHandler()
    {
        if (setHandler != nullptr)
            setHandler (previous);
    }

    CountingXErrorHandler (const CountingXErrorHandler&) = delete;
    CountingXErrorHandler& operator= (const CountingXErrorHandler&) = delete;

    bool installed() const { return setHandler != nullptr; }
    static int errors() { return counted().load(); }
    static void reset() { counted() = 0; }

    /** Whether this is still the process's handler: asking X means installing one, so it is put back. */
    bool isStillTheProcessHandler() const
    {
        if (setHandler == nullptr)
            return false;
        const auto current = setHandler (&count);
        return current == &count;
    }

private:
    using SetHandler = Handler (*) (Handler);

    static std::atomic<int>& counted()
    {
        static std::atomic<int> errors { 0 };
        return errors;
    }

    static int count (void*, void*)
    {
        ++counted();
        return 0;
    }

    SetHandler setHandler = nullptr;
    Handler previous = nullptr;
};
} // namespace j294test
