// Temporary files beside a file that one writer at a time makes with
// mkostemp ("<prefix>XXXXXX") and holds locked (flock) while it writes: a
// download's replacement of its file, a save of the program's store. What a
// writer left when its process died is swept by the next writer. Shared by
// the library and the program, which cannot reach it through the library's
// two exports.
#ifndef CLIPCORE_STALE_TEMPORARIES_H
#define CLIPCORE_STALE_TEMPORARIES_H

#include <string>

// Removes the regular files of `folder` (with its closing slash; empty for
// the current folder) named `prefix` followed by mkostemp's six characters
// that no one holds a lock on and that are older than ten seconds: a writer
// may not have locked a file it has only just made. A name that was replaced
// after it was looked at is left.
void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix);

#endif  // CLIPCORE_STALE_TEMPORARIES_H
