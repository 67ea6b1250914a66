/* Large files need 64-bit offsets even where long is 32 bits wide. */
#define _FILE_OFFSET_BITS 64
#define _POSIX_C_SOURCE 200809L

#include "ymtool/ymtool.h"

#include <sys/stat.h>
#include <sys/types.h>

int YMIsFileExists(const char* path) {
    FILE* f;
    struct stat st;
    int exists;
    if (path == NULL || path[0] == '\0') return 0;
    f = fopen(path, "rb");
    if (f == NULL) return 0;
    /* A folder opens for reading too, but it is not a file we can resume. */
    exists = fstat(fileno(f), &st) == 0 && !S_ISDIR(st.st_mode);
    fclose(f);
    return exists;
}

uint64_t YMGetFileSize(const char* path) {
    FILE* f;
    off_t end;
    if (path == NULL || path[0] == '\0') return 0;
    f = fopen(path, "rb");
    if (f == NULL) return 0;
    end = -1;
    if (fseeko(f, 0, SEEK_END) == 0) end = ftello(f);
    fclose(f);
    return end < 0 ? 0 : (uint64_t)end;
}

FILE* YMfopen(const char* path, const char* mode) {
    if (path == NULL || mode == NULL || path[0] == '\0') return NULL;
    return fopen(path, mode);
}
