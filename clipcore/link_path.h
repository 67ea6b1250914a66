// Paths and the files they name. Shared by the library's downloads and the
// program's own saves and lock, which the program cannot reach through the
// library's two exports: both put a file where a link points and leave the
// link, and both hold a lock that means something only while its file is the
// one the path names.
#ifndef CLIPCORE_LINK_PATH_H
#define CLIPCORE_LINK_PATH_H

#include <string>

// `path` itself when it is no link, else the name the last link of the chain
// gives, which need not exist (a dangling link). A relative target is taken
// from the folder that holds its link. Empty when the links go round in a
// circle.
std::string FollowSymlinks(const std::string& path);

// Whether the open file `fd` is still the one `path` names (links followed).
// A lock taken on a file that was renamed over or moved away after it was
// opened holds nothing for those who open the path now.
bool StillNamed(int fd, const std::string& path);

#endif  // CLIPCORE_LINK_PATH_H
