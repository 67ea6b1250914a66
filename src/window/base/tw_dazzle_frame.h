#pragma once
// A top-level frame as large as a mask picture, whose outline is cut to the
// mask: the pixels in the mask's transparent colour lie outside the window.
#include <wx/bitmap.h>
#include <wx/frame.h>

class TWDazzleFrame : public wxFrame {
  public:
    // Takes ownership of `mask`; give one before `Create`.
    explicit TWDazzleFrame(wxBitmap* mask = nullptr);
    TWDazzleFrame(wxBitmap* mask, wxWindow* parent, int id, const wxString& title,
                  const wxPoint& pos = wxDefaultPosition);
    ~TWDazzleFrame() override;

    // Takes ownership; a picture it replaces is deleted.
    void SetMaskBitmap(wxBitmap* mask);
    wxBitmap* GetMaskBitmap() const { return mask; }

    bool Create(wxWindow* parent, int id, const wxString& title,
                const wxPoint& pos = wxDefaultPosition);

  private:
    wxBitmap* mask = nullptr;  // owned
};
