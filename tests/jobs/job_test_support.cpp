/*
 * Test fixtures for the job tests. TempFolder makes a unique folder and removes it with everything
 * in it. AppFolders builds on TempFolder: while it lives, the global support folder and
 * configuration store point into that folder, and it can read the saved file back. The two
 * collector frames record the cell refreshes and lookup reports queued to them by value.
 * DestroyWindow waits until the toolkit has really deleted a window, so its id can be used again.
 */
#include "tests/jobs/job_test_support.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/xml/xml.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "src/foundation/app_util.h"
#include "src/foundation/custom_events.h"
#include "src/foundation/file_util.h"
#include "src/foundation/video_info.h"
#include "tests/support/gui_wait.h"

namespace jobtest {

TempFolder::TempFolder() {
    // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable copy of the pattern
    // that ends in a NUL byte.
    std::string pattern = (wxFileName::GetTempDir() + "/clipjobs-XXXXXX").utf8_string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    // If the folder cannot be made, the path stays empty and the destructor then removes nothing.
    path_ = made != nullptr ? wxString::FromUTF8(made) : wxString();
}

TempFolder::~TempFolder() {
    if (!path_.empty()) wxFileName::Rmdir(path_, wxPATH_RMDIR_RECURSIVE);
}

// temp_ is declared before oldAppDir_, so the folder already exists when dir() is read here.
AppFolders::AppFolders() : oldAppDir_(kAppSupportDir) {
    kAppSupportDir = dir();
    kConfig = new DomainConfig(configPath());
}

AppFolders::~AppFolders() {
    // Nothing of a test's proxy settings is kept: writing them back would
    // reach for the Secret Service.
    kConfig->SetLastProxy(ProxyInfo());
    delete kConfig;
    kConfig = nullptr;
    // The store is deleted before the old folder comes back, so it never works against the wrong
    // folder.
    kAppSupportDir = oldAppDir_;
}

wxString AppFolders::StoredProcess(int index) const {
    wxXmlDocument doc;
    if (!doc.Load(configPath(), "UTF-8")) return "<unreadable>";
    int seen = -2;  // Output and Setting come first
    // Whitespace text between elements is skipped without counting. With index 0, the first two
    // elements bring seen from -2 to 0, so the third element answers.
    for (wxXmlNode* n = doc.GetRoot()->GetChildren(); n != nullptr; n = n->GetNext()) {
        if (n->GetType() != wxXML_ELEMENT_NODE) continue;
        if (seen == index) return n->GetAttribute("Process", "<none>");
        ++seen;
    }
    return "<no task>";
}

std::string AppFolders::LogText() const { return ReadFile(FileUtil::GetLogFilePath()); }

void AppFolders::AddStoredTask(const wxString& name) {
    VideoInfo info;
    info.Name = name;
    info.Website = "http://media.example.test/page";
    kConfig->SetLastVideoInfo(info);
}

CellCollector::CellCollector() : wxFrame(nullptr, 2006, "cells") {
    Bind(wxEventTypeTag<wxCommandEvent>(wxEVT_REFRESH_CELL), [this](wxCommandEvent& event) {
        auto& e = static_cast<KbGridCellRenderCommandEvent&>(event);
        // The cell is copied out, because the event does not outlive this handler.
        cells.push_back({e.state, e.GetString(), e.GetInt(), e.row, e.column, e.userData});
        // The callback runs only after the push, so it already finds this cell as cells.back().
        if (onCell) onCell(cells.back());
    });
}

ReportCollector::ReportCollector(int id) : wxFrame(nullptr, id, "reports") {
    Bind(wxEventTypeTag<wxCommandEvent>(wxEVT_REFRESH_VIDEOINFO), [this](wxCommandEvent& event) {
        auto& e = static_cast<RvoGetVideoInfoCommandEvent&>(event);
        reports.push_back({e.status, e.title, e.imagePath, e.urls, e.formats, e.extensions});
    });
    Bind(wxEventTypeTag<wxCommandEvent>(wxEVT_CHECK_FOR_UPDATE),
         [this](wxCommandEvent& event) { updateResults.push_back(event.GetString()); });
}

void DestroyWindow(wxWindow* window) {
    // Destroy on a frame only schedules its deletion, so the id is read first and the pointer is
    // not used afterwards.
    const wxWindowID id = window->GetId();
    window->Destroy();
    testsupport::WaitFor([id] { return wxWindow::FindWindowById(id) == nullptr; });
}

std::string ReadFile(const wxString& path) {
    // The file is read in binary mode, so its bytes come back unchanged.
    std::ifstream in(path.utf8_string(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace jobtest
