// One pointer per display: tests that move it take turns.
#pragma once

#include <cctype>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace j294test
{
/** Hover checks ask the display where the pointer is, and the pointer is shared by every test process
    on that display: drivers of parallel tests take turns through a lock file per display. */
class PointerLock
{
public:
    PointerLock()
    {
        const auto* display = std::getenv ("DISPLAY");
        std::string name = "/tmp/j294-ui-pointer";
        for (const auto* c = display != nullptr ? display : ""; *c != 0; ++c)
            name += std::isalnum (static_cast<unsigned char> (*c)) ? *c : '_';
        fd = ::open ((name + ".lock").c_str(), O_RDWR | O_CREAT, 0666);
        if (fd >= 0)
            ::flock (fd, LOCK_EX);
    }

    ~PointerLock()
    {
        if (fd >= 0)
        {
            ::flock (fd, LOCK_UN);
            ::close (fd);
        }
    }

    PointerLock (const PointerLock&) = delete;
    PointerLock& operator= (const PointerLock&) = delete;

private:
    int fd = -1;
};
} // namespace j294test
