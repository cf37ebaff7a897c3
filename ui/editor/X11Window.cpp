// The private X connection: libxcb loaded and a connection opened on first need, both released with
// the last editor of the module.
#include "ui/editor/X11Window.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>

namespace j294x11
{
namespace
{
struct Functions
{
    decltype (&::xcb_connect) connect = nullptr;
    decltype (&::xcb_disconnect) disconnect = nullptr;
    decltype (&::xcb_connection_has_error) hasError = nullptr;
    decltype (&::xcb_get_window_attributes) getWindowAttributes = nullptr;
    decltype (&::xcb_get_window_attributes_reply) getWindowAttributesReply = nullptr;
    decltype (&::xcb_get_geometry) getGeometry = nullptr;
    decltype (&::xcb_get_geometry_reply) getGeometryReply = nullptr;
    decltype (&::xcb_translate_coordinates) translateCoordinates = nullptr;
    decltype (&::xcb_translate_coordinates_reply) translateCoordinatesReply = nullptr;

    bool complete() const noexcept
    {
        return connect != nullptr && disconnect != nullptr && hasError != nullptr && getWindowAttributes != nullptr
               && getWindowAttributesReply != nullptr && getGeometry != nullptr && getGeometryReply != nullptr
               && translateCoordinates != nullptr && translateCoordinatesReply != nullptr;
    }
};

template <typename Function>
void lookUp (void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function> (::dlsym (library, name));
}

/** The library handle and its functions; all null when libxcb is missing or incomplete. */
struct Library
{
    void* handle = nullptr;
    Functions functions;
};

Library loadX11Functions()
{
    Library library;
    library.handle = ::dlopen ("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (library.handle == nullptr)
        return library;

    auto& f = library.functions;
    lookUp (library.handle, "xcb_connect", f.connect);
    lookUp (library.handle, "xcb_disconnect", f.disconnect);
    lookUp (library.handle, "xcb_connection_has_error", f.hasError);
    lookUp (library.handle, "xcb_get_window_attributes", f.getWindowAttributes);
    lookUp (library.handle, "xcb_get_window_attributes_reply", f.getWindowAttributesReply);
    lookUp (library.handle, "xcb_get_geometry", f.getGeometry);
    lookUp (library.handle, "xcb_get_geometry_reply", f.getGeometryReply);
    lookUp (library.handle, "xcb_translate_coordinates", f.translateCoordinates);
    lookUp (library.handle, "xcb_translate_coordinates_reply", f.translateCoordinatesReply);
    if (! f.complete())
    {
        ::dlclose (library.handle);
        library = {};
    }
    return library;
}

/** The library and a connection to the display the process uses, for as long as an editor lives. A
    connection that could not be opened is not retried before the last editor closes: the refresh
    timer would otherwise try thirty times a second. */
class Session
{
public:
    Session() : library (loadX11Functions())
    {
        if (library.handle == nullptr)
            return;
        connection = library.functions.connect (nullptr, nullptr);
        // xcb_connect never returns null: a failed connection is an object in an error state.
        if (connection != nullptr && library.functions.hasError (connection) != 0)
        {
            library.functions.disconnect (connection);
            connection = nullptr;
        }
    }

    ~Session()
    {
        if (connection != nullptr)
            library.functions.disconnect (connection);
        if (library.handle != nullptr)
            ::dlclose (library.handle);
    }

    Session (const Session&) = delete;
    Session& operator= (const Session&) = delete;

    /** Null when X cannot be asked (any more: a server that went away leaves the connection in error). */
    xcb_connection_t* usableConnection() const noexcept
    {
        return connection != nullptr && library.functions.hasError (connection) == 0 ? connection : nullptr;
    }

    const Functions& functions() const noexcept { return library.functions; }

private:
    Library library;
    xcb_connection_t* connection = nullptr;
};

int users = 0;
std::unique_ptr<Session> session;

/** The session, opened on first need while an editor exists; null without one. */
Session* currentSession()
{
    if (users <= 0)
        return nullptr;
    if (session == nullptr)
        session = std::make_unique<Session>();
    return session.get();
}

/** Frees what libxcb allocated for a reply or an error. */
struct FreeReply
{
    void operator() (void* p) const noexcept { std::free (p); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

/** A reply or nothing; the error, if any, is freed here: passing its address is what keeps it from
    ever being reported anywhere else. */
template <typename Reply, typename Cookie, typename GetReply>
ReplyPtr<Reply> replyTo (xcb_connection_t* connection, Cookie cookie, GetReply getReply)
{
    xcb_generic_error_t* error = nullptr;
    ReplyPtr<Reply> reply (getReply (connection, cookie, &error));
    std::free (error);
    return reply;
}

xcb_window_t windowOf (void* nativeWindowHandle)
{
    return static_cast<xcb_window_t> (reinterpret_cast<std::uintptr_t> (nativeWindowHandle));
}
} // namespace

ConnectionUser::ConnectionUser() noexcept
{
    ++users;
}

ConnectionUser::~ConnectionUser()
{
    if (--users == 0)
        session.reset();
}

bool isWindowViewable (void* nativeWindowHandle)
{
    auto* s = currentSession();
    auto* connection = s != nullptr ? s->usableConnection() : nullptr;
    if (connection == nullptr || nativeWindowHandle == nullptr)
        return true;

    const auto& f = s->functions();
    const auto attributes = replyTo<xcb_get_window_attributes_reply_t> (
        connection, f.getWindowAttributes (connection, windowOf (nativeWindowHandle)), f.getWindowAttributesReply);
    // The host may have destroyed its window already: that error is only an empty answer here.
    return attributes == nullptr || attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::optional<ScreenArea> windowAreaOnScreen (void* nativeWindowHandle)
{
    auto* s = currentSession();
    auto* connection = s != nullptr ? s->usableConnection() : nullptr;
    if (connection == nullptr || nativeWindowHandle == nullptr)
        return std::nullopt;

    const auto& f = s->functions();
    const auto window = windowOf (nativeWindowHandle);
    const auto geometry = replyTo<xcb_get_geometry_reply_t> (connection, f.getGeometry (connection, window),
                                                             f.getGeometryReply);
    if (geometry == nullptr)
        return std::nullopt;

    const auto origin = replyTo<xcb_translate_coordinates_reply_t> (
        connection, f.translateCoordinates (connection, window, geometry->root, 0, 0), f.translateCoordinatesReply);
    if (origin == nullptr)
        return std::nullopt;

    return ScreenArea { origin->dst_x, origin->dst_y, geometry->width, geometry->height };
}
}
