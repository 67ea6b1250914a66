/*
 * Implements the shared helpers with POSIX sockets and wx entry calls; StartToolkit sets up the
 * one global wxApp that EndToolkit later shuts down.
 */
#include "bench/bench_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdio>

#include "src/window/toplevel/main_app.h"

namespace benchsupport {

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // Sorting a copy leaves the caller's vector unchanged; with an even count the upper middle is
    // taken, so {1, 2, 3, 4} gives 3.
    return v.empty() ? 0 : v[v.size() / 2];
}

int ClosedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 in the zeroed address lets the kernel pick a free loopback port, read back by
    // getsockname; the socket never listens before it is closed.
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t length = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
    close(fd);
    return ntohs(addr.sin_port);
}

bool StartToolkit(char** argv) {
    wxApp::SetInstance(new wxApp);
    // Only argv[0] reaches the toolkit, so the benchmark's own arguments are not parsed as toolkit
    // options.
    int toolkitArgc = 1;
    if (!wxEntryStart(toolkitArgc, argv)) {
        std::fprintf(stderr, "cannot start the toolkit (no display?)\n");
        return false;
    }
    wxTheApp->OnInit();
    RegisterSkinHandlers();
    wxLog::SetActiveTarget(new wxLogStderr);
    return true;
}

void EndToolkit() {
    wxTheApp->OnExit();
    wxEntryCleanup();
}

}  // namespace benchsupport
