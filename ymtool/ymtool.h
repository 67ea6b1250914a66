/* ymtool: small file helpers on standard C I/O, used by clipcore's downloads. */
#ifndef YMTOOL_YMTOOL_H
#define YMTOOL_YMTOOL_H

#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Non-zero when a file of that path exists (can be opened for reading). */
int YMIsFileExists(const char* path);

/* The size of the file in bytes; 0 when it cannot be opened. */
uint64_t YMGetFileSize(const char* path);

/* fopen with the same modes and results: a stream, or null on failure. */
FILE* YMfopen(const char* path, const char* mode);

#ifdef __cplusplus
}
#endif

#endif /* YMTOOL_YMTOOL_H */
