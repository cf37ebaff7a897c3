// The X errors of JUCE's own connection stay with the module. JUCE's window code asks the X server
// about windows other clients own and may destroy at any moment (the focused window and its parents,
// the host's window, the module's own window after the host destroyed it), and on a server without a
// window manager it asks for an atom that does not exist. Xlib sends an error on such a request to
// the one handler of the whole process, which inside a plug-in is the host's: a GTK 2 host (Ardour)
// exits on it. JUCE installs handlers of its own only in standalone applications.
//
// Xlib converts every error that arrives on a connection through that connection's table of
// converters before it calls the process's handler, and a converter that answers False ends the
// error there. A converter on JUCE's connection therefore keeps every error of the module's own
// requests away from the host's handler, and touches nothing else: the handler stays the host's, the
// host's connections and other plug-ins' are not affected, and the table goes away with the
// connection when JUCE closes it as the module shuts down. JUCE reads the outcome of its questions
// from their return values, which an error still makes fail; its one error trap of its own (whether
// shared-memory images work) runs as the connection opens, before the converter is in place.
//
// This file alone sees Xlib's headers, through JUCE's own switch for them, so it is compiled without
// the shared precompiled header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/editor/X11Window.h"

#include <X11/Xproto.h>

#include <array>
#include <dlfcn.h>

namespace j294x11
{
namespace
{
using WireToError = Bool (*) (::Display*, XErrorEvent*, xError*);
using SetWireToError = WireToError (*) (::Display*, int, WireToError);

/** Error codes run from 1 (BadRequest) to 255 (extension errors at the top); 0 is no error. */
constexpr int firstErrorCode = 1;
constexpr int errorCodeCount = 256;

/** The converters the connection had before, per error code: an extension that fills in its own
    errors' fields still does. Message thread only, as JUCE's connection is. */
std::array<WireToError, errorCodeCount> earlierConverters {};

Bool keepFromProcessHandler (::Display* display, XErrorEvent* error, xError* wire)
{
    if (auto convert = earlierConverters[static_cast<size_t> (error->error_code)])
        convert (display, error, wire);
    return False;
}

SetWireToError findSetWireToError()
{
    // libX11 is loaded already (JUCE opened it); the module itself does not link it.
    static const auto function = [] {
        auto* library = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        return library != nullptr ? reinterpret_cast<SetWireToError> (::dlsym (library, "XESetWireToError")) : nullptr;
    }();
    return function;
}
} // namespace

void keepConnectionErrorsFromHost()
{
    auto* windowing = juce::XWindowSystem::getInstance();
    auto* display = windowing != nullptr ? windowing->getDisplay() : nullptr;
    const auto setConverter = findSetWireToError();
    if (display == nullptr || setConverter == nullptr)
        return;

    // Installed already on this connection: a later editor finds its own converter in place.
    const auto first = setConverter (display, firstErrorCode, keepFromProcessHandler);
    if (first == keepFromProcessHandler)
        return;
    earlierConverters[firstErrorCode] = first;
    for (int code = firstErrorCode + 1; code < errorCodeCount; ++code)
        earlierConverters[static_cast<size_t> (code)] = setConverter (display, code, keepFromProcessHandler);
}
} // namespace j294x11
