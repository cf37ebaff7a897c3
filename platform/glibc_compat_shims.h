/* The module's own random source and its testable cores (see glibc_compat_shims.c). */
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/** The getrandom system call's shape: fill up to length bytes, return the count or -1 with errno. */
typedef long (*velloran_getrandom_fn) (void* buffer, size_t length, unsigned int flags);

/** A source of uniformly distributed 32-bit values. */
typedef uint32_t (*velloran_draw_fn) (void* context);

/** Fills the buffer from getrandomCall, retrying interrupted calls and continuing after short reads.
    When the kernel has no getrandom (ENOSYS) the rest comes from fallbackDevice instead.
    Returns 0 when the whole buffer was filled, -1 when no source could fill it. */
int velloran_fill_random_with (void* buffer, size_t length, velloran_getrandom_fn getrandomCall,
                               const char* fallbackDevice);

/** A value below n, every one equally likely, drawn by rejection from draw; 0 without drawing for
    n <= 1. */
uint32_t velloran_uniform_with (uint32_t n, velloran_draw_fn draw, void* context);

/** Fills the buffer from the kernel's random source; ends the process only when there is none. */
void velloran_fill_random (void* buffer, size_t length);

/* The C23 conversion entry points that a newer toolchain's runtime refers to. */
long __isoc23_strtol (const char* text, char** end, int base);
long long __isoc23_strtoll (const char* text, char** end, int base);
unsigned long __isoc23_strtoul (const char* text, char** end, int base);
unsigned long long __isoc23_strtoull (const char* text, char** end, int base);
intmax_t __isoc23_strtoimax (const char* text, char** end, int base);
uintmax_t __isoc23_strtoumax (const char* text, char** end, int base);
int __isoc23_sscanf (const char* text, const char* format, ...);
int __isoc23_vsscanf (const char* text, const char* format, va_list arguments);

#ifdef __cplusplus
}
#endif
