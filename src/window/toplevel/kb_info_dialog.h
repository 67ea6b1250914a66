#pragma once
// A dialog that paints one background picture near its top, centred
// horizontally, and leaves its content to DoCreate.
#include <wx/bitmap.h>
#include <wx/dialog.h>

class KbInfoDialog : public wxDialog {
  public:
    KbInfoDialog();
    ~KbInfoDialog() override;

    // Takes `background` (may be null: nothing is painted then), creates the
    // toolkit dialog and calls DoCreate(). False when the dialog cannot be
    // created; the background is still owned (and freed) by this object.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, wxBitmap* background,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxDEFAULT_DIALOG_STYLE, const wxString& name = "dialog");

    // Builds the content; called once at the end of a successful Create.
    virtual void DoCreate();

    void OnPaint(wxPaintEvent& event);
    // A command 5100: ends the modal run, or destroys a dialog shown without one.
    void OnCloseClick(wxCommandEvent& event);
    // Escape closes the dialog as its close box does.
    void OnCharHook(wxKeyEvent& event);

    // Where the background is painted (client coordinates).
    wxPoint GetBackgroundPosition() const { return wxPoint(x, y); }

  private:
    wxBitmap* background = nullptr;  // owned
    int x = 0;
    int y = 0;

    wxDECLARE_DYNAMIC_CLASS(KbInfoDialog);
    wxDECLARE_EVENT_TABLE();
};
