// The fortified open() is an inline wrapper that this file replaces.
#undef _FORTIFY_SOURCE

#include "TestHeldWrite.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>

namespace {

THeldStep HeldAt = THeldStep::None;
int Signal = -1;
bool NoUnnamedFiles = false;

void HoldIf(THeldStep step)
{
    if (HeldAt != step)
        return;
    const char reached = 1;
    // The byte goes out before the real call runs, so the parent knows that the step has not
    // happened yet.
    if (::write(Signal, &reached, 1) != 1)
        ::_exit(2);
    // pause returns after a handled signal, hence the loop.
    for (;;)
        ::pause();
}

template <class F> F Real(const char *name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

void HoldWritesAt(THeldStep step, int signalHandle)
{
    HeldAt = step;
    Signal = signalHandle;
}

void RefuseUnnamedFiles(bool refuse)
{
    NoUnnamedFiles = refuse;
}

extern "C" int fsync(int handle)
{
    HoldIf(THeldStep::Fsync);
    static const auto real = Real<int (*)(int)>("fsync");
    return real(handle);
}

extern "C" int rename(const char *from, const char *to) noexcept
{
    HoldIf(THeldStep::Rename);
    static const auto real = Real<int (*)(const char *, const char *)>("rename");
    return real(from, to);
}

extern "C" int open(const char *path, int flags, ...)
{
    mode_t mode = 0;
    // O_TMPFILE contains the O_DIRECTORY bit on Linux, so the whole mask is compared; otherwise
    // opening a directory would match.
    const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
    if ((flags & O_CREAT) || unnamed) {
        va_list arguments;
        va_start(arguments, flags);
        // Callers pass a mode only with these flags; reading it otherwise is undefined.
        mode = mode_t(va_arg(arguments, int));
        va_end(arguments);
    }
    if (unnamed && NoUnnamedFiles) {
        errno = EOPNOTSUPP;
        return -1;
    }
    static const auto real = Real<int (*)(const char *, int, ...)>("open");
    return real(path, flags, mode);
}
