/* C-library functions the module carries itself, so that it needs nothing newer than glibc 2.34. */

/* The module is built with a newer toolchain than the oldest systems it loads on. Its runtime may
   refer to the arc4random family (glibc 2.36) and to the C23 conversion entry points (glibc 2.38);
   these definitions satisfy those references inside the module and are never exported, so the host
   and other modules keep their own C library's versions.

   Built as C without _GNU_SOURCE on purpose: in that mode glibc's headers neither redirect strtol
   and friends to their __isoc23_ names (which would turn each forward below into a call of itself)
   nor declare vsscanf under its C23 name. */
#undef _GNU_SOURCE
#ifndef _DEFAULT_SOURCE
#define _DEFAULT_SOURCE 1
#endif

#include "glibc_compat_shims.h"

#include <errno.h>
#include <fcntl.h>
#include <inttypes.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#define J294_INTERNAL __attribute__ ((visibility ("hidden")))

/* glibc's ISO C99 scanner, exported by every glibc since 2.7 under this name. */
extern int __isoc99_vsscanf (const char* text, const char* format, va_list arguments);

static long getrandomSyscall (void* buffer, size_t length, unsigned int flags)
{
    /* Through syscall() rather than glibc's getrandom() wrapper, which only exists from 2.25. */
    return syscall (SYS_getrandom, buffer, length, flags);
}

static int fillFromDevice (unsigned char* out, size_t length, const char* device)
{
    if (device == NULL)
        return -1;

    const int fd = open (device, O_RDONLY | O_CLOEXEC);

    if (fd < 0)
        return -1;

    int result = 0;

    while (length > 0)
    {
        const ssize_t r = read (fd, out, length);

        if (r > 0)
        {
            out += r;
            length -= (size_t) r;
        }
        else if (r < 0 && errno == EINTR)
        {
            continue;
        }
        else
        {
            result = -1; /* end of file or a read error: the device cannot fill the buffer */
            break;
        }
    }

    close (fd);
    return result;
}

J294_INTERNAL int velloran_fill_random_with (void* buffer, size_t length, velloran_getrandom_fn getrandomCall,
                                             const char* fallbackDevice)
{
    unsigned char* out = (unsigned char*) buffer;

    while (length > 0)
    {
        const long r = getrandomCall (out, length, 0);

        if (r >= 0)
        {
            out += r;
            length -= (size_t) r;
        }
        else if (errno == EINTR)
        {
            continue;
        }
        else if (errno == ENOSYS)
        {
            /* A kernel older than 3.17, or a sandbox that hides the call: a plug-in must not take
               its host down for that while the kernel's random device is there. */
            return fillFromDevice (out, length, fallbackDevice);
        }
        else
        {
            return -1;
        }
    }

    return 0;
}

J294_INTERNAL void velloran_fill_random (void* buffer, size_t length)
{
    /* There is no way to report failure through arc4random, and handing out predictable bytes
       would be worse than stopping. */
    if (velloran_fill_random_with (buffer, length, getrandomSyscall, "/dev/urandom") != 0)
        abort();
}

J294_INTERNAL uint32_t arc4random (void)
{
    uint32_t value;
    velloran_fill_random (&value, sizeof value);
    return value;
}

J294_INTERNAL void arc4random_buf (void* buffer, size_t length)
{
    velloran_fill_random (buffer, length);
}

static uint32_t drawArc4random (void* context)
{
    (void) context;
    return arc4random();
}

J294_INTERNAL uint32_t velloran_uniform_with (uint32_t n, velloran_draw_fn draw, void* context)
{
    if (n <= 1)
        return 0;

    /* 2^32 mod n: the values below it would make the low results more likely, so they are drawn again. */
    const uint32_t threshold = (0u - n) % n;

    for (;;)
    {
        const uint32_t value = draw (context);

        if (value >= threshold)
            return value % n;
    }
}

J294_INTERNAL uint32_t arc4random_uniform (uint32_t n)
{
    return velloran_uniform_with (n, drawArc4random, NULL);
}

J294_INTERNAL long __isoc23_strtol (const char* text, char** end, int base)
{
    return strtol (text, end, base);
}

J294_INTERNAL long long __isoc23_strtoll (const char* text, char** end, int base)
{
    return strtoll (text, end, base);
}

J294_INTERNAL unsigned long __isoc23_strtoul (const char* text, char** end, int base)
{
    return strtoul (text, end, base);
}

J294_INTERNAL unsigned long long __isoc23_strtoull (const char* text, char** end, int base)
{
    return strtoull (text, end, base);
}

J294_INTERNAL intmax_t __isoc23_strtoimax (const char* text, char** end, int base)
{
    return strtoimax (text, end, base);
}

J294_INTERNAL uintmax_t __isoc23_strtoumax (const char* text, char** end, int base)
{
    return strtoumax (text, end, base);
}

J294_INTERNAL int __isoc23_vsscanf (const char* text, const char* format, va_list arguments)
{
    return __isoc99_vsscanf (text, format, arguments);
}

J294_INTERNAL int __isoc23_sscanf (const char* text, const char* format, ...)
{
    va_list arguments;
    va_start (arguments, format);
    const int result = __isoc99_vsscanf (text, format, arguments);
    va_end (arguments);
    return result;
}
