#pragma once
// What the two shaped skinned dialogs (PvRoundDialog, TwRoundDialog) share: a
// borderless face drawn from one background picture, a bold white title label
// that drags the dialog, a three-picture close button near the top-right corner
// and dragging by a band along the top edge. Each dialog keeps one of these and
// names itself in its assertion messages.
#include <wx/bitmap.h>
#include <wx/dialog.h>

class TwButton;
class TwTitleLabel;

struct RoundDialogFace {
    explicit RoundDialogFace(const char* className) : class_name(className) {}
    ~RoundDialogFace();
    RoundDialogFace(const RoundDialogFace&) = delete;
    RoundDialogFace& operator=(const RoundDialogFace&) = delete;

    // Takes the four pictures (owned); pictures given before are deleted. Only
    // before Create.
    void SetPictures(wxBitmap* background, wxBitmap* close_normal, wxBitmap* close_current,
                     wxBitmap* close_pressed);
    // What the dialogs' full constructor hands in besides the four pictures.
    void SetLook(wxBitmap* spare_image1, wxBitmap* spare_image2, int title_height, int spare_int1,
                 int spare_int2, const wxSize& title_position, const wxSize& close_margin);

    // Builds the window, the title label and the close button (id 101).
    bool Create(wxDialog& dialog, wxWindow* parent, int id, const wxString& title,
                const wxPoint& pos);
    void OnEraseBackground(wxDialog& dialog, wxEraseEvent& event);
    void OnCloseClick(wxDialog& dialog);
    void OnLeftDown(wxDialog& dialog, const wxMouseEvent& event);
    void OnLeftUp(wxDialog& dialog);
    void OnMouseMove(wxDialog& dialog, const wxMouseEvent& event);

    const char* class_name;  // heads the assertion messages

    TwTitleLabel* title_label = nullptr;  // child window
    TwButton* close_button = nullptr;     // child window
    int drag_offset_x = 0;
    int drag_offset_y = 0;
    wxBitmap* background = nullptr;  // owned
    // Owned until Create hands them to the close button, which owns them after.
    wxBitmap* close_normal = nullptr;
    wxBitmap* close_current = nullptr;
    wxBitmap* close_pressed = nullptr;
    bool close_images_handed_over = false;
    // Given to the full constructor and kept, unused; owned.
    wxBitmap* spare_image1 = nullptr;
    wxBitmap* spare_image2 = nullptr;
    int title_height = 25;
    int spare_int1 = 10;
    int spare_int2 = 0;
    wxSize title_position{10, 5};
    wxSize close_margin{10, 2};  // (distance from the right edge, top)

  private:
    bool CheckBackground(const char* function) const;
};
