#pragma once
// A one-line text in its own font and colour, drawn transparently over the piece
// of the parent's background that lies under it; always exactly as large as its
// text.
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/control.h>
#include <wx/font.h>

class TwStaticLabel : public wxControl {
  public:
    TwStaticLabel();
    // `parent_background` is the parent's whole background picture; borrowed.
    TwStaticLabel(wxBitmap* parent_background, const wxString& text, wxWindow* parent, int id,
                  const wxPoint& pos, const wxFont& font, const wxColour& colour);

    bool Create(wxWindow* parent, int id, const wxPoint& pos);

    void SetLabelFont(const wxFont& font);
    void SetLabelContent(const wxString& text);

    const wxString& GetLabelContent() const { return text_; }
    const wxFont& GetLabelFont() const { return font_; }
    const wxColour& GetLabelColour() const { return colour_; }

  protected:
    wxSize DoGetBestSize() const override;

  private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    wxFont DrawingFont() const;
    wxSize TextExtentOn(const wxWindow* measurer) const;
    wxSize TextExtent() const;
    void FitToTextNow();

    wxBitmap* parent_background = nullptr;  // borrowed
    wxString text_;
    wxFont font_;
    wxColour colour_;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(TwStaticLabel);
    wxDECLARE_EVENT_TABLE();
};
