// Counts the attempts of this process to open or look at a path that holds a watched part. The test
// program's own definitions of the C library's file calls come before the library's, so every open and
// stat that Qt makes passes here first and then goes on to the real call.
#include "file_probe.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdarg>
#include <cstring>

namespace {

std::atomic<int> hits{0};
const char* watched = "/nonexistent/";

void note(const char* path)
{
    if (path && std::strstr(path, watched))
        ++hits;
}

template <typename F>
F real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

namespace fileprobe {
int hitCount()
{
    return hits.load();
}
void reset()
{
    hits = 0;
}
} // namespace fileprobe

extern "C" {

int open(const char* path, int flags, ...)
{
    note(path);
    va_list args;
    va_start(args, flags);
    const unsigned mode = va_arg(args, unsigned);
    va_end(args);
    static auto call = real<int (*)(const char*, int, ...)>("open");
    return call(path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    note(path);
    va_list args;
    va_start(args, flags);
    const unsigned mode = va_arg(args, unsigned);
    va_end(args);
    static auto call = real<int (*)(const char*, int, ...)>("open64");
    return call(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...)
{
    note(path);
    va_list args;
    va_start(args, flags);
    const unsigned mode = va_arg(args, unsigned);
    va_end(args);
    static auto call = real<int (*)(int, const char*, int, ...)>("openat");
    return call(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...)
{
    note(path);
    va_list args;
    va_start(args, flags);
    const unsigned mode = va_arg(args, unsigned);
    va_end(args);
    static auto call = real<int (*)(int, const char*, int, ...)>("openat64");
    return call(dir, path, flags, mode);
}

int stat(const char* path, void* buffer)
{
    note(path);
    static auto call = real<int (*)(const char*, void*)>("stat");
    return call(path, buffer);
}

int stat64(const char* path, void* buffer)
{
    note(path);
    static auto call = real<int (*)(const char*, void*)>("stat64");
    return call(path, buffer);
}

int lstat64(const char* path, void* buffer)
{
    note(path);
    static auto call = real<int (*)(const char*, void*)>("lstat64");
    return call(path, buffer);
}

int statx(int dir, const char* path, int flags, unsigned mask, void* buffer)
{
    note(path);
    static auto call = real<int (*)(int, const char*, int, unsigned, void*)>("statx");
    return call(dir, path, flags, mask, buffer);
}

int access(const char* path, int mode)
{
    note(path);
    static auto call = real<int (*)(const char*, int)>("access");
    return call(path, mode);
}

} // extern "C"
