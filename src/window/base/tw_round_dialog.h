#pragma once
// A borderless dialog exactly the size of its background picture, with a bold
// white title that drags it, a close button drawn from three pictures near the
// top-right corner, and dragging by a band along its top edge.
#include <wx/dialog.h>

#include "src/window/base/round_dialog_face.h"

class TwRoundDialog : public wxDialog {
  public:
    // Default look: title at (10, 5), drag band 25 pixels high, close button 10
    // pixels from the right edge at y = 2. A dialog made this way (or by class
    // name) gets its pictures through SetFacePictures before Create.
    TwRoundDialog();
    // Takes ownership of every picture. The two unnamed pictures and integers
    // are kept and not used.
    TwRoundDialog(wxBitmap* background, wxBitmap* close_normal, wxBitmap* close_current,
                  wxBitmap* close_pressed, wxWindow* parent, int id, const wxString& title,
                  const wxPoint& pos, wxBitmap* spare_image1 = nullptr,
                  wxBitmap* spare_image2 = nullptr, int title_height = 25, int spare_int1 = 10,
                  int spare_int2 = 0, const wxSize& title_position = wxSize(10, 5),
                  const wxSize& close_margin = wxSize(10, 2));
    ~TwRoundDialog() override;

    using wxDialog::Create;
    bool Create(wxWindow* parent, int id, const wxString& title,
                const wxPoint& pos = wxDefaultPosition);

    // Takes ownership; pictures given before are deleted. Only before Create.
    void SetFacePictures(wxBitmap* background, wxBitmap* close_normal, wxBitmap* close_current,
                         wxBitmap* close_pressed);
    void SetRoundRectShape(const wxSize&, int) {}

    TwTitleLabel* GetTitleLabel() const { return face_.title_label; }
    TwButton* GetCloseButton() const { return face_.close_button; }
    wxBitmap* GetBackgroundBitmap() const { return face_.background; }

  private:
    void OnEraseBackground(wxEraseEvent& event) { face_.OnEraseBackground(*this, event); }
    void OnCloseClick(wxCommandEvent&) { face_.OnCloseClick(*this); }
    void OnLeftDown(wxMouseEvent& event) { face_.OnLeftDown(*this, event); }
    void OnLeftUp(wxMouseEvent&) { face_.OnLeftUp(*this); }
    void OnMouseMove(wxMouseEvent& event) { face_.OnMouseMove(*this, event); }
    // The drag simply ends when another window takes the pointer.
    void OnCaptureLost(wxMouseCaptureLostEvent&) {}

    RoundDialogFace face_{"TwRoundDialog"};

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(TwRoundDialog);
    wxDECLARE_EVENT_TABLE();
};
