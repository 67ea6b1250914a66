#pragma once
// The general list window of the main frame: a panel painted with a piece of
// the frame's background that carries a grid. The task window derives from it
// and gives the virtual operations their meaning.
#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/string.h>

#include "src/window/base/pv_piece_window.h"

class GmGrid;
class KbGridCellRenderCommandEvent;

class SelectWindow : public PvPieceWindow {
  public:
    SelectWindow();

    // Takes `background` for the panel, creates the panel named "panel" and
    // resets the progress column and the context-menu switch. False when the
    // panel cannot be created (the caller keeps `background` then).
    virtual bool Create(wxBitmap* background, wxWindow* parent, int id, const wxPoint& pos,
                        const wxSize& size, long style);

    virtual void AddFiles(const wxString& files);
    virtual int GetItemCount();
    virtual wxString GetSourcePath(int index);
    virtual int GetSelections(wxArrayInt& out);
    virtual wxString GetString(int row, int col);
    // Every wxEVT_REFRESH_CELL reaching the window, whatever its id.
    virtual void OnRefreshCell(KbGridCellRenderCommandEvent& event);

    void SetDrawProgressColumn(int column) { drawProgressColumn = column; }
    int GetDrawProgressColumn() const { return drawProgressColumn; }
    bool IsMenuDisabled() const { return menuDisabled; }

  protected:
    GmGrid* grid = nullptr;  // child window, destroyed with this window
    bool menuDisabled = false;
    int drawProgressColumn = 0;

  private:
    wxDECLARE_DYNAMIC_CLASS(SelectWindow);
    wxDECLARE_EVENT_TABLE();
};

// Static event-table entry for handlers of the task cell refresh event.
typedef void (wxEvtHandler::*KbGridCellRenderCommandEventFunction)(KbGridCellRenderCommandEvent&);
#define KbGridCellRenderCommandEventHandler(func) \
    wxEVENT_HANDLER_CAST(KbGridCellRenderCommandEventFunction, func)
