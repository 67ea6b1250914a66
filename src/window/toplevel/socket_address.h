#pragma once
// The address of a Unix socket named `name` in `folder`, at any length of
// the folder's path. A socket's address holds 107 bytes, which a per-user
// folder under a long home folder passes (a directory service's logins make
// long homes). The folder is then reached through an open descriptor of it:
// "/proc/self/fd/<fd>/<name>" is short, and the kernel resolves it to the
// folder itself, for binding and connecting alike.
#include <sys/socket.h>
#include <sys/un.h>

#include <string>

class SocketAddress {
  public:
    SocketAddress(const std::string& folder, const std::string& name);
    // Closes the folder's descriptor.
    ~SocketAddress();
    SocketAddress(const SocketAddress&) = delete;
    SocketAddress& operator=(const SocketAddress&) = delete;

    // False when the socket cannot be addressed at all; Why() says why.
    bool ok() const { return !text_.empty(); }
    const std::string& Why() const { return why_; }

    // The address as a path that fits the socket address, and as that
    // address.
    const std::string& text() const { return text_; }
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address_); }
    socklen_t size() const { return sizeof address_; }

    // The folder, opened for the *at calls on the socket's own entry (-1
    // when it could not be opened); and that entry's name.
    int folder() const { return folder_; }
    const std::string& name() const { return name_; }
    // The socket's path as the user knows it, for messages.
    const std::string& path() const { return path_; }

  private:
    int folder_ = -1;  // owned
    std::string name_;
    std::string path_;
    std::string text_;
    sockaddr_un address_{};
    std::string why_;
};
