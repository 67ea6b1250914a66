// Opens the configuration store on a file whose one task has a name of
// MIB MiB (beside two ordinary tasks), records a task's progress (a load and a
// save) and writes the settings back as the exit does, ROUNDS times; prints
// the median and the worst of each step in milliseconds.
//   bench_store [ROUNDS] [MIB]
#include <stdlib.h>
#include <unistd.h>
#include <wx/filename.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "src/foundation/app_util.h"
#include "src/foundation/domain_config.h"

namespace {

// One self-closing Task element. The name is inserted as given, so the caller passes it already
// entity-escaped.
std::string Task(const std::string& name) {
    return "  <Task Website=\"http://w/\" Url=\"http://media/x\" Name=\"" + name +
           "\" Image=\"/i.jpeg\" Process=\"3:Pause\" Output=\"/out\" Type=\"MP4 360P\" "
           "Suffix=\".mp4\"/>\n";
}

std::string StoreFile(size_t nameBytes) {
    std::string name;
    name.reserve(nameBytes + 16);
    while (name.size() < nameBytes) name += "Tom &amp; &quot;Jerry&quot; &lt;Gr\xc3\xb6\xc3\x9f" "e&gt; ";
    // Three tasks, with the large one in the middle; main checks that all three are read back.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<video-info>\n"
           "  <Output last-output-dir=\"\"/>\n"
           "  <Setting address=\"\" port=\"\" username=\"\" password=\"\" tasknum=\"5\"/>\n" +
           Task("A") + Task(name) + Task("C") + "</video-info>\n";
}

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Takes the vector by value and sorts it. Index size / 2 is the median and back() the worst; the
// list is never empty because main refuses fewer than 1 round.
void Report(const char* step, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-28s median %9.1f ms   worst %9.1f ms\n", step, ms[ms.size() / 2], ms.back());
}

}  // namespace

int main(int argc, char** argv) {
    wxInitializer toolkit;
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const int mib = argc > 2 ? std::atoi(argv[2]) : 8;
    // Status 2 for setup failures and bad arguments. A round count that is not a number reads as 0
    // and is refused, while a size of 0 is allowed and gives an empty name.
    if (!toolkit.IsOk() || rounds < 1 || mib < 0) return 2;
    char folder[] = "/tmp/bench-store-XXXXXX";
    if (::mkdtemp(folder) == nullptr) return 2;
    // Set before any DomainConfig is made.
    kAppSupportDir = folder;
    const std::string path = std::string(folder) + "/ZARODIVORUZAZ_FREE_VELQ.cfg";
    // mib << 20 bytes of name, e.g. 8 gives 8,388,608.
    const std::string bytes = StoreFile(static_cast<size_t>(mib) << 20);

    std::vector<double> open, save, writeBack;
    for (int round = 0; round < rounds; ++round) {
        // The file is rewritten each round because the previous round's write-back replaced it, so
        // every round opens the same starting bytes.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        auto config = std::make_unique<DomainConfig>(wxString::FromUTF8(path));
        const Clock::time_point opened = Clock::now();
        if (config->GetLastVideoInfos().size() != 3) {
            std::fprintf(stderr, "the tasks were not read\n");
            return 1;
        }
        // Timed from `opened` to `saved`; the count check above falls inside this interval.
        config->SetLastProcess("100:Finished", 2);
        const Clock::time_point saved = Clock::now();
        // Destroying the store is the write-back timed here, done as at exit.
        config.reset();
        const Clock::time_point written = Clock::now();
        open.push_back(Ms(opened - start));
        save.push_back(Ms(saved - opened));
        writeBack.push_back(Ms(written - saved));
    }
    std::printf("%d MiB name, %d rounds\n", mib, rounds);
    Report("open", open);
    Report("task save (load + save)", save);
    Report("write-back at exit", writeBack);
    // Removes the folder and its contents; the early returns above leave it in place.
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    return 0;
}
