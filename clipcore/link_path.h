// Where a path leads through the symbolic links at its end. Shared by the
// library's downloads and the program's own saves, which both put a file where
// a link points and leave the link; the program cannot reach it through the
// library's two exports.
#ifndef CLIPCORE_LINK_PATH_H
#define CLIPCORE_LINK_PATH_H

#include <string>

// `path` itself when it is no link, else the name the last link of the chain
// gives, which need not exist (a dangling link). A relative target is taken
// from the folder that holds its link. Empty when the links go round in a
// circle.
std::string FollowSymlinks(const std::string& path);

#endif  // CLIPCORE_LINK_PATH_H
