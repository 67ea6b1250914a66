/* Preloaded into a launched program: every opening of the program's lock
 * file ("clipgrabber-<user>.lock") fails with EMFILE, as in a process that
 * has no descriptor left. Everything else opens as usual. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <string.h>

static int IsLockFile(const char* path) {
    static const char kSuffix[] = ".lock";
    const char* name = strrchr(path, '/');
    name = name != NULL ? name + 1 : path;
    const size_t length = strlen(name);
    return strncmp(name, "clipgrabber-", 12) == 0 && length > sizeof kSuffix - 1 &&
           strcmp(name + length - (sizeof kSuffix - 1), kSuffix) == 0;
}

static mode_t ModeOf(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? (mode_t)va_arg(arguments, int) : 0;
}

typedef int (*OpenFunction)(const char*, int, ...);
typedef int (*OpenAtFunction)(int, const char*, int, ...);

#define OPEN_AS(name)                                                   \
    int name(const char* path, int flags, ...) {                        \
        va_list arguments;                                              \
        va_start(arguments, flags);                                     \
        const mode_t mode = ModeOf(flags, arguments);                   \
        va_end(arguments);                                              \
        if (IsLockFile(path)) {                                         \
            errno = EMFILE;                                             \
            return -1;                                                  \
        }                                                               \
        static OpenFunction next;                                       \
        if (next == NULL) next = (OpenFunction)dlsym(RTLD_NEXT, #name); \
        return next(path, flags, mode);                                 \
    }

#define OPENAT_AS(name)                                                   \
    int name(int folder, const char* path, int flags, ...) {              \
        va_list arguments;                                                \
        va_start(arguments, flags);                                       \
        const mode_t mode = ModeOf(flags, arguments);                     \
        va_end(arguments);                                                \
        if (IsLockFile(path)) {                                           \
            errno = EMFILE;                                               \
            return -1;                                                    \
        }                                                                 \
        static OpenAtFunction next;                                       \
        if (next == NULL) next = (OpenAtFunction)dlsym(RTLD_NEXT, #name); \
        return next(folder, path, flags, mode);                           \
    }

OPEN_AS(open)
OPEN_AS(open64)
OPENAT_AS(openat)
OPENAT_AS(openat64)
