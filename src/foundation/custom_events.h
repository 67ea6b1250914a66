#pragma once
// The program's own event types. Each gets a fresh number from the toolkit
// during static initialisation, so they are distinct from each other and from
// the toolkit's types; nothing depends on the numbers themselves. Usable in
// static event tables, e.g. EVT_COMMAND(wxID_ANY, wxEVT_REFRESH_CELL, handler).
// The classes of the events that carry data live with the jobs.
#include <wx/event.h>

extern const wxEventType wxEVT_ADD_MORE_FILES;
extern const wxEventType wxEVT_DISABLE_CONVERT;  // bound to an empty handler by the main frame
extern const wxEventType wxEVT_DISABLE_CONVERTING;
extern const wxEventType wxEVT_START_CLICKED;
extern const wxEventType wxEVT_MENU_SELECT_ALL;
extern const wxEventType wxEVT_MENU_SELECT_INVERT;
extern const wxEventType wxEVT_SETTINGDIALOG_START;  // open the New Task dialog
extern const wxEventType wxEVT_REFRESH_VIDEOINFO;    // link lookup report to the New Task dialog
extern const wxEventType wxEVT_SETTINGPROXY_START;   // open the System Settings dialog
extern const wxEventType wxEVT_CELL_EDITOR;
extern const wxEventType wxEVT_REFRESH_CELL;  // a task's new progress state
extern const wxEventType wxEVT_PAINT_PREVIEW;
extern const wxEventType wxEVT_SELECT_MODE_DIALOG;
extern const wxEventType wxEVT_CHANGE_CELL_VALUE;
extern const wxEventType wxEVT_PAGE_RANGE;
extern const wxEventType wxEVT_PREVIEW_WINDOW_ENABLE;
extern const wxEventType wxEVT_SELECT_ROW;
extern const wxEventType wxEVT_SELECT_CONVERT_OUTPUTTYPE;  // view-switch bar choice
extern const wxEventType wxEVT_CHECK_FOR_UPDATE;           // update check result (newest version)
