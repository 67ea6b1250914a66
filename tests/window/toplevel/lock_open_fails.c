/* Preloaded into a launched program: every opening of the program's lock
 * file ("clipgrabber-<user>.lock") fails with the error numbered in
 * CLIP_TEST_LOCK_OPEN_ERRNO (EMFILE without it), as in a process that has no
 * descriptor or no memory left. Everything else opens as usual. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

static int IsLockFile(const char* path) {
    static const char kSuffix[] = ".lock";
    const char* name = strrchr(path, '/');
    name = name != NULL ? name + 1 : path;
    const size_t length = strlen(name);
    return strncmp(name, "clipgrabber-", 12) == 0 && length > sizeof kSuffix - 1 &&
           strcmp(name + length - (sizeof kSuffix - 1), kSuffix) == 0;
}

typedef int (*OpenFunction)(const char*, int, ...);

int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
        va_list arguments;
        va_start(arguments, flags);
        mode = (mode_t)va_arg(arguments, int);
        va_end(arguments);
    }
    if (IsLockFile(path)) {
        const char* error = getenv("CLIP_TEST_LOCK_OPEN_ERRNO");
        errno = error != NULL ? atoi(error) : EMFILE;
        return -1;
    }
    static OpenFunction next;
    if (next == NULL) next = (OpenFunction)dlsym(RTLD_NEXT, "open");
    return next(path, flags, mode);
}

/* On 64-bit systems the two are one call; code built for large files calls
 * this name. */
int open64(const char* path, int flags, ...) __attribute__((alias("open")));
