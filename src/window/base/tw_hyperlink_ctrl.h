#pragma once
// An underlined text that shows a hand cursor and opens an address in the user's
// default web browser when clicked.
#include <wx/bitmap.h>
#include <wx/control.h>

#include <functional>

class TwHyperlinkCtrl : public wxControl {
  public:
    // How a click opens an address. The default starts `xdg-open` with the address
    // as its single argument; tests put a recorder here.
    using UrlOpener = std::function<void(const wxString& url)>;
    // An empty opener brings back the default. Returns the opener it replaces.
    static UrlOpener SetUrlOpener(UrlOpener opener);
    static void OpenWithXdgOpen(const wxString& url);

    TwHyperlinkCtrl();
    ~TwHyperlinkCtrl() override;

    bool Create(wxWindow* parent, int id, const wxString& label, const wxString& url,
                const wxPoint& pos = wxDefaultPosition);

    // Hands in the picture drawn whole as the control's background; the control
    // owns it from then on (a picture it replaces is deleted).
    void SetBackgroundBitmap(wxBitmap* background);

    bool SetFont(const wxFont& font) override;
    void Resize();

    const wxString& GetLinkLabel() const { return label_; }
    const wxString& GetUrl() const { return url_; }

  private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnEnterWindow(wxMouseEvent& event);

    wxString label_;
    wxString url_;
    wxBitmap* background_ = nullptr;  // owned

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(TwHyperlinkCtrl);
    wxDECLARE_EVENT_TABLE();
};
