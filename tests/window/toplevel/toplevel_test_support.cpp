/*
 * Shared helpers for the toplevel tests and screenshot tools: scratch folders, whole-file reading
 * and writing, and configuration XML written in the program's Task format and read back from it.
 * ProgramRun points XDG_DATA_HOME at a scratch folder, starts the real main frame through the
 * program's own start-up calls, and closes it again. A run goes: construct, WriteConfig, Start,
 * act, RequestClose, and the destructor closes whatever a test left open. ModalScript acts from a
 * timer while a modal loop runs. Other helpers click by event or with the real pointer, draw grid
 * cells offscreen, and start the toolkit for the screenshot tools.
 */
#include "tests/window/toplevel/toplevel_test_support.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "src/foundation/app_util.h"
#include "src/jobs/job_states.h"
#include "src/window/base/gm_grid.h"
#include "src/window/base/kb_bitmap_button.h"
#include "src/window/base/pv_grid_cell_renderer.h"
#include "src/window/base/rvo_preview_image_grid_cell_renderer.h"
#include "src/window/toplevel/kb_tool_bar.h"
#include "src/window/toplevel/main_app.h"
#include "src/window/toplevel/main_frame.h"
#include "src/window/toplevel/select_window_download.h"
#include "src/window/toplevel/setting_dialog.h"
#include "tests/support/gui_wait.h"
#include "tests/support/xml_escape.h"

namespace apptest {

// mkdtemp replaces the six X's with a unique suffix and creates the folder. It writes into its
// argument, hence the mutable, terminated copy. On failure it throws, so no TempDir exists without
// a folder.
TempDir::TempDir() {
    std::string pattern = (wxFileName::GetTempDir() + "/clipapp-XXXXXX").utf8_string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    if (made == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = wxString::FromUTF8(made);
}

TempDir::~TempDir() {
    // A file left read-only or a folder made unwritable by a test must not
    // keep the folder alive.
    std::system(("chmod -R u+rwx '" + path_.utf8_string() + "' 2>/dev/null").c_str());
    wxFileName::Rmdir(path_, wxPATH_RMDIR_RECURSIVE);
}

// Reads in binary mode so the bytes come back unchanged. A missing or unreadable file gives an
// empty string, the same as an empty file.
std::string ReadFile(const wxString& path) {
    std::ifstream in(path.utf8_string(), std::ios::binary);
    if (!in) return std::string();
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Truncates any existing file. A file that cannot be opened is not reported.
void WriteFile(const wxString& path, const std::string& bytes) {
    std::ofstream out(path.utf8_string(), std::ios::binary | std::ios::trunc);
    out << bytes;
}

wxString UserDir(const wxString& dataHome) { return dataHome + "/com.calverin.clipgrabber"; }

// The configuration file sits in the user folder under dataHome and is named after
// GetProductName() with ".cfg".
wxString ConfigFile(const wxString& dataHome) {
    return UserDir(dataHome) + "/" + GetProductName() + ".cfg";
}

namespace {

// The escaping helper works on UTF-8 std::string, so the text makes a round trip through UTF-8.
wxString XmlEscaped(const wxString& text) {
    return wxString::FromUTF8(testsupport::XmlEscapedAttribute(text.utf8_string()));
}

// Only direct element children of the root named Task are taken; text nodes and deeper elements
// are skipped. A document that failed to load or has no root gives an empty list.
std::vector<wxXmlNode*> TaskNodes(wxXmlDocument& doc) {
    std::vector<wxXmlNode*> nodes;
    if (!doc.IsOk() || doc.GetRoot() == nullptr) return nodes;
    for (wxXmlNode* n = doc.GetRoot()->GetChildren(); n != nullptr; n = n->GetNext()) {
        if (n->GetType() == wxXML_ELEMENT_NODE && n->GetName() == "Task") nodes.push_back(n);
    }
    return nodes;
}

}  // namespace

VideoInfo SavedTask(const wxString& name, const wxString& process, const wxString& output,
                    const wxString& type) {
    VideoInfo t;
    t.Website = "http://www.youtube.com/watch?v=" + name;
    t.Name = name;
    t.Url = "http://media.fixture.example/" + name;
    t.Type = type;
    t.Suffix = ".mp4";
    t.Output = output;
    t.Process = process;
    return t;
}

// Builds the XML the program reads: an Output element, a Setting element with the proxy, empty
// credentials and tasknum 5, and one Task element per entry, in the given order. Every attribute
// is escaped, so names with quotes or ampersands survive. An empty list writes no Task elements.
std::string ConfigText(const wxString& outputDir, const wxString& proxyAddress,
                       const wxString& proxyPort, const std::vector<VideoInfo>& tasks) {
    wxString text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<video-info>\n";
    text += "<Output last-output-dir=\"" + XmlEscaped(outputDir) + "\"/>\n";
    text += "<Setting address=\"" + XmlEscaped(proxyAddress) + "\" port=\"" +
            XmlEscaped(proxyPort) + "\" username=\"\" password=\"\" tasknum=\"5\"/>\n";
    for (const VideoInfo& t : tasks) {
        text += "<Task Website=\"" + XmlEscaped(t.Website) + "\" Name=\"" + XmlEscaped(t.Name) +
                "\" Image=\"" + XmlEscaped(t.Image) + "\" Url=\"" + XmlEscaped(t.Url) +
                "\" Type=\"" + XmlEscaped(t.Type) + "\" Suffix=\"" + XmlEscaped(t.Suffix) +
                "\" Output=\"" + XmlEscaped(t.Output) + "\" Process=\"" + XmlEscaped(t.Process) +
                "\"/>\n";
    }
    text += "</video-info>\n";
    return text.utf8_string();
}

// A missing file or one that fails to parse gives an empty list. An absent attribute reads as an
// empty string, because that is GetAttribute's default.
std::vector<VideoInfo> StoredTasks(const wxString& configFile) {
    std::vector<VideoInfo> tasks;
    wxXmlDocument doc;
    if (!wxFileName::FileExists(configFile) || !doc.Load(configFile, "UTF-8")) return tasks;
    for (wxXmlNode* n : TaskNodes(doc)) {
        VideoInfo t;
        t.Website = n->GetAttribute("Website");
        t.Name = n->GetAttribute("Name");
        t.Image = n->GetAttribute("Image");
        t.Url = n->GetAttribute("Url");
        t.Type = n->GetAttribute("Type");
        t.Suffix = n->GetAttribute("Suffix");
        t.Output = n->GetAttribute("Output");
        t.Process = n->GetAttribute("Process");
        tasks.push_back(t);
    }
    return tasks;
}

// The Process value of each stored task, in file order.
std::vector<wxString> StoredProcesses(const wxString& configFile) {
    std::vector<wxString> processes;
    for (const VideoInfo& t : StoredTasks(configFile)) processes.push_back(t.Process);
    return processes;
}

// ---------------------------------------------------------------- ProgramRun

namespace {

// Replaces the application's argv with this one path. StageAsInstallFolder and UseInstallFolder
// use it so that argv[0] names a program inside the chosen folder.
void SetProgramPath(const wxString& program) {
    std::string path = program.utf8_string();
    char* argv[] = {path.data(), nullptr};
    wxTheApp->argv.Init(1, argv);
}

}  // namespace

// The old arguments are saved before being replaced and are put back by the destructor, so nested
// uses unwind in reverse order.
StageAsInstallFolder::StageAsInstallFolder() : oldArgv_(wxTheApp->argv.GetArguments()) {
    SetProgramPath(wxString(CLIP_TEST_STAGE_DIR) + "/clipapp");
}

// Init wants char pointers, so the saved strings are copied into args, which keeps them alive
// while argv points into them.
StageAsInstallFolder::~StageAsInstallFolder() {
    std::vector<std::string> args;
    for (const wxString& a : oldArgv_) args.push_back(a.utf8_string());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    wxTheApp->argv.Init(static_cast<int>(args.size()), argv.data());
}

// Creates Themes with any missing parents, then copies four files from the stage. A failed copy is
// not reported.
void CopyInstallFolder(const wxString& folder) {
    const wxString stage = CLIP_TEST_STAGE_DIR;
    wxFileName::Mkdir(folder + "/Themes", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    for (const char* file :
         {"option.cfg", "Themes/default.zip", "Themes/face.xml", "Themes/animate.gif"}) {
        wxCopyFile(stage + "/" + file, folder + "/" + file);
    }
}

void ProgramRun::UseInstallFolder(const wxString& folder) { SetProgramPath(folder + "/clipapp"); }

// Whether the variable was set is remembered apart from its value, so the destructor can restore
// an unset variable rather than leave an empty one.
ProgramRun::ProgramRun() {
    if (const char* old = std::getenv("XDG_DATA_HOME")) {
        hadDataHome_ = true;
        oldDataHome_ = wxString::FromUTF8(old);
    }
    setenv("XDG_DATA_HOME", dataHome_.path().utf8_string().c_str(), 1);
}

// Order matters here: the window closes first, then the stores, and only then is XDG_DATA_HOME
// restored. A message box during the close is answered with OK; none appearing is also accepted.
ProgramRun::~ProgramRun() {
    if (IsOpen()) {
        // A run a test left open ends with every download stopped: none may
        // outlive the test's folders. A close question is answered with OK.
        SeenMessage ignored;
        wxTEST_DIALOG(RequestClose(), ExpectMessage(wxID_OK, &ignored).Optional());
    }
    Finish();
    if (hadDataHome_) {
        setenv("XDG_DATA_HOME", oldDataHome_.utf8_string().c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

// Creates the user folder with its parents. It must come before Start for the program to read the
// text.
void ProgramRun::WriteConfig(const std::string& text) {
    wxFileName::Mkdir(UserDir(dataHome_.path()), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    WriteFile(configFile(), text);
}

// storesOpen_ is set straight after the stores open, so Finish closes them even if the frame that
// comes back is not a MainFrameZARODIVORUZAZ. In that case this returns nullptr, frame_ stays
// unset and tasks() returns nullptr.
MainFrameZARODIVORUZAZ* ProgramRun::Start() {
    // One process runs several programs one after another; the stop flag of
    // the last close belongs to that run only.
    kConvertBreakForClose.store(false);
    InitMacAppConfig();
    OpenProgramStores();
    storesOpen_ = true;
    RemoveUnclaimedPreviews();
    RegisterSkinHandlers();
    ReportUnreadableSkin();
    MainFrame* made = CreateMainFrameByName();
    auto* frame = wxDynamicCast(made, MainFrameZARODIVORUZAZ);
    if (frame == nullptr) return nullptr;
    frame_ = frame;
    wxTheApp->SetTopWindow(frame);
    frame->Show(true);
    testsupport::WaitFor([frame] { return frame->IsShownOnScreen(); });
    testsupport::Settle(100);
    return frame;
}

// Close(false) lets the frame ask or veto. The result says whether the window was gone within
// timeoutMs, and it is true at once when nothing is open.
bool ProgramRun::RequestClose(int timeoutMs) {
    if (!IsOpen()) return true;
    frame_->Close(false);
    return testsupport::WaitFor([this] { return !IsOpen(); }, timeoutMs);
}

// Guarded by storesOpen_, so the destructor's call after an explicit Finish does nothing.
void ProgramRun::Finish() {
    if (!storesOpen_) return;
    storesOpen_ = false;
    CloseProgramStores(true);
}

SelectWindowDOWNLOAD* ProgramRun::tasks() const {
    return frame_ ? frame_->GetTaskWindow() : nullptr;
}

namespace {

// Where `where` puts a point in the windows of a program started with
// `config`, as this process builds them: relative to the top-left corner of
// the window it lies in; wxDefaultPosition when no window came.
wxPoint InProgramWindows(const std::string& config,
                         const std::function<wxPoint(MainFrameZARODIVORUZAZ*)>& where) {
    ProgramRun run;
    run.WriteConfig(config);
    MainFrameZARODIVORUZAZ* frame = run.Start();
    if (frame == nullptr) return wxDefaultPosition;
    const wxPoint at = where(frame);
    run.RequestClose();
    // Until the toolkit has let the X server know, the window is still there,
    // titled as the launched program's.
    testsupport::Settle(300);
    return at;
}

// The middle of `window`, relative to the top-left corner of `top`.
wxPoint MiddleIn(wxWindow* window, wxWindow* top) {
    // Integer halves: a rectangle at x 100 and 31 wide gives x 115, before the top window's origin
    // is subtracted.
    const wxRect rect = window->GetScreenRect();
    return wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2) - top->GetScreenPosition();
}

}  // namespace

// CellToRect gives unscrolled grid coordinates. CalcScrolledPosition applies the scroll, the grid
// window maps the result to the screen, and the frame's origin is subtracted.
wxPoint StatusIconOfFirstRow(const std::string& config) {
    return InProgramWindows(config, [](MainFrameZARODIVORUZAZ* frame) {
        GmGrid* grid = frame->GetTaskWindow()->GetGrid();
        const wxRect cell = grid->CellToRect(0, kStatusColumn);
        return grid->GetGridWindow()->ClientToScreen(grid->CalcScrolledPosition(
                   wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2))) -
               frame->GetScreenPosition();
    });
}

wxPoint NewButtonOfMainWindow(const std::string& config) {
    return InProgramWindows(config, [](MainFrameZARODIVORUZAZ* frame) {
        return MiddleIn(frame->GetKbToolBar()->GetNewButton(), frame);
    });
}

// The dialog lives on the stack and is destroyed when the lambda returns. If Create fails or the
// dialog is not on screen within WaitFor's wait, the result is wxDefaultPosition.
wxPoint FolderButtonOfNewTask(const std::string& config) {
    return InProgramWindows(config, [](MainFrameZARODIVORUZAZ* frame) {
        // Made as the toolbar's New button makes it, shown without a loop of
        // its own.
        SettingDialog dialog;
        if (!dialog.Create(frame, 1007, "New Task")) return wxDefaultPosition;
        dialog.Show();
        if (!testsupport::WaitFor([&] { return dialog.IsShownOnScreen(); }))
            return wxDefaultPosition;
        const wxPoint at = MiddleIn(wxWindow::FindWindowById(1004, &dialog), &dialog);
        dialog.Hide();
        return at;
    });
}

// Each wxMessageDialog is recorded with its text, caption and style, and answered with wxID_OK.
// Any other dialog gives wxID_NONE and is not recorded.
int CatchMessageBoxes::Enter(wxDialog* dialog) {
    auto* box = dynamic_cast<wxMessageDialog*>(dialog);
    if (box == nullptr) return wxID_NONE;
    SeenMessage message;
    message.shown = true;
    message.text = box->GetMessage();
    message.caption = box->GetCaption();
    message.style = box->GetMessageDialogStyle();
    seen.push_back(message);
    return wxID_OK;
}

// --------------------------------------------------------------- ModalScript

ModalScript::ModalScript(int deadlineMs) : deadlineMs_(deadlineMs) {}

// Returns itself so calls can be chained. Steps run in the order they are added.
ModalScript& ModalScript::Then(const std::string& name, Condition when, Action act) {
    steps_.push_back({name, std::move(when), std::move(act)});
    return *this;
}

// The deadline counts from Begin. Begin must be called before the code that opens the modal loop,
// because the steps run from this 20 ms timer inside that loop.
void ModalScript::Begin() {
    deadline_ = wxGetLocalTimeMillis().GetValue() + deadlineMs_;
    Start(20);
}

// One tick runs every consecutive step whose condition holds, and stops at the first that does
// not. The deadline is checked only while a step is still waiting. On timeout, the waiting step's
// name is recorded, every step is marked done, and each modal dialog is ended with 0, so the
// caller's loop returns.
void ModalScript::Notify() {
    // An action may run a nested loop (a message box, a wait): the timer
    // must not start the next step from inside it.
    if (acting_) return;
    while (next_ < steps_.size()) {
        Step& step = steps_[next_];
        if (!step.when()) break;
        ++next_;
        acting_ = true;
        step.act();
        acting_ = false;
    }
    if (next_ >= steps_.size()) {
        Stop();
        return;
    }
    if (wxGetLocalTimeMillis().GetValue() > deadline_) {
        failure_ = "timed out waiting for: " + steps_[next_].name;
        next_ = steps_.size();
        Stop();
        for (wxWindow* top : wxTopLevelWindows) {
            auto* dialog = wxDynamicCast(top, wxDialog);
            if (dialog != nullptr && dialog->IsModal()) dialog->EndModal(0);
        }
    }
}

// ---------------------------------------------------------------- clicking

void ClickButton(wxWindow* button) {
    // Sends the button event straight to the button's handler without moving the pointer.
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// The click waits for the pointer to reach the middle so it lands there. If the wait ends first,
// it clicks anyway.
void ClickWithMouse(wxWindow* window) {
    const wxRect rect = window->GetScreenRect();
    const wxPoint middle(rect.x + rect.width / 2, rect.y + rect.height / 2);
    wxUIActionSimulator sim;
    sim.MouseMove(middle);
    testsupport::WaitFor([&] { return wxGetMousePosition() == middle; });
    sim.MouseClick();
}

// ------------------------------------------------------------- grid cells

namespace {

// The grid's merged attribute of a cell, as the grid hands it to renderers.
struct GridAttrAccess : wxGrid {
    // GetCellAttrPtr is protected, and C++ lets a derived class form a pointer to it through its
    // own name. The pointer's type is wxGrid's, so it can be called on any grid.
    static wxGridCellAttrPtr Of(const wxGrid* grid, int row, int col) {
        wxGridCellAttrPtr (wxGrid::*get)(int, int) const = &GridAttrAccess::GetCellAttrPtr;
        return (grid->*get)(row, col);
    }
};

// The canvas is the cell's column width by its row height, cleared to white, and drawn as not
// selected. The DC releases the bitmap before it is converted.
wxImage DrawWith(wxGrid* grid, int row, int col, wxGridCellRenderer* renderer) {
    const wxSize size(grid->GetColSize(col), grid->GetRowSize(row));
    wxBitmap canvas(size);
    {
        wxMemoryDC dc(canvas);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        wxGridCellAttrPtr attr = GridAttrAccess::Of(grid, row, col);
        renderer->Draw(*grid, *attr, dc, wxRect(size), row, col, false);
        dc.SelectObject(wxNullBitmap);
    }
    return canvas.ConvertToImage();
}

}  // namespace

// GetCellRenderer hands back a reference the caller owns, and DecRef balances it.
wxImage DrawCell(wxGrid* grid, int row, int col) {
    wxGridCellRenderer* renderer = grid->GetCellRenderer(row, col);
    wxImage image = DrawWith(grid, row, col, renderer);
    renderer->DecRef();
    return image;
}

// The new renderer starts with one reference, so DecRef deletes it.
wxImage DrawPictureCell(wxGrid* grid, int row, int col, wxBitmap* picture) {
    auto* renderer = new RvoPreviewImageGridCellRenderer(picture);
    wxImage image = DrawWith(grid, row, col, renderer);
    renderer->DecRef();
    return image;
}

// Compares the RGB bytes only, three per pixel, so alpha is ignored. Invalid images or images of
// different sizes are never equal. Unlike CountDifferentPixels, there is no tolerance.
bool SameImage(const wxImage& a, const wxImage& b) {
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize()) return false;
    const size_t bytes = static_cast<size_t>(a.GetWidth()) * a.GetHeight() * 3;
    return std::equal(a.GetData(), a.GetData() + bytes, b.GetData());
}

namespace {

// Null when the Process column's renderer for this row is not a PvGridCellRenderer.
PvGridCellRenderer* ProgressOf(SelectWindowDOWNLOAD* window, int row) {
    return dynamic_cast<PvGridCellRenderer*>(
        window->GetGrid()->GetCellRenderer(row, kProcessColumn));
}

}  // namespace

// -1 means the row has no progress renderer.
int ProgressPercent(SelectWindowDOWNLOAD* window, int row) {
    PvGridCellRenderer* renderer = ProgressOf(window, row);
    return renderer != nullptr ? renderer->percent : -1;
}

wxString ProgressText(SelectWindowDOWNLOAD* window, int row) {
    PvGridCellRenderer* renderer = ProgressOf(window, row);
    return renderer != nullptr ? renderer->GetDrawProcess() : "<no progress renderer>";
}

// Only the first four characters go into Website and Url: "Harbour at dawn " gives
// ".../watch?v=Harb".
VideoInfo ScreenshotTask(const wxString& name, const wxString& process, const wxString& output) {
    VideoInfo t = SavedTask(name, process, output);
    t.Website = "http://www.youtube.com/watch?v=" + name.Left(4);
    t.Url = "http://media.fixture.example/" + name.Left(4);
    return t;
}

std::vector<VideoInfo> ScreenshotTasks(const wxString& videos) {
    return {ScreenshotTask("Harbour at dawn ", "100:Finished", videos),
            ScreenshotTask("Cast iron cooking ", "37:7.4MB / 20.0MB", videos),
            ScreenshotTask("Lecture 3 Fourier ", "12:2.4MB / 20.0MB", videos)};
}

// Sets up the toolkit without its main loop and returns 1 if it cannot start. Logs go to stderr,
// the output folder defaults to ".", and the application's OnExit and cleanup run after run
// returns.
int RunScreenshotTool(int argc, char** argv, int (*run)(const wxString& folder)) {
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start the toolkit (no display?)\n");
        return 1;
    }
    wxTheApp->OnInit();
    RegisterSkinHandlers();
    wxLog::SetActiveTarget(new wxLogStderr);
    const wxString folder = argc > 1 ? wxString::FromUTF8(argv[1]) : wxString(".");
    const int result = run(folder);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}

}  // namespace apptest
