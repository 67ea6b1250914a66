// The comparison for the start-up benchmark: a toolkit frame of the main
// window's size with a status bar, nothing else, titled like the program so
// that the benchmark finds it.
#include <wx/app.h>
#include <wx/frame.h>

class BareFrameApp : public wxApp {
  public:
    bool OnInit() override {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Calverin Clip Grabber", wxDefaultPosition,
                                  wxSize(860, 610));
        frame->CreateStatusBar();
        frame->Centre();
        frame->Show();
        return true;
    }
};

wxIMPLEMENT_APP(BareFrameApp);
