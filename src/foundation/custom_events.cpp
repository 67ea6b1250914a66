/*
 * Defines the program's own event types, each given a fresh number by wxNewEventType while static
 * objects are initialised; the header declares them for handlers and senders elsewhere.
 */
#include "src/foundation/custom_events.h"

// Defined in one translation unit so that they are numbered in this order.
const wxEventType wxEVT_ADD_MORE_FILES = wxNewEventType();
// Each value is assigned at start-up rather than at compile time, so code has to read these only
// after static initialisation has run.
const wxEventType wxEVT_DISABLE_CONVERT = wxNewEventType();
const wxEventType wxEVT_DISABLE_CONVERTING = wxNewEventType();
const wxEventType wxEVT_START_CLICKED = wxNewEventType();
const wxEventType wxEVT_MENU_SELECT_ALL = wxNewEventType();
const wxEventType wxEVT_MENU_SELECT_INVERT = wxNewEventType();
const wxEventType wxEVT_SETTINGDIALOG_START = wxNewEventType();
const wxEventType wxEVT_REFRESH_VIDEOINFO = wxNewEventType();
const wxEventType wxEVT_SETTINGPROXY_START = wxNewEventType();
const wxEventType wxEVT_CELL_EDITOR = wxNewEventType();
const wxEventType wxEVT_REFRESH_CELL = wxNewEventType();
const wxEventType wxEVT_PAINT_PREVIEW = wxNewEventType();
const wxEventType wxEVT_SELECT_MODE_DIALOG = wxNewEventType();
const wxEventType wxEVT_CHANGE_CELL_VALUE = wxNewEventType();
const wxEventType wxEVT_PAGE_RANGE = wxNewEventType();
const wxEventType wxEVT_PREVIEW_WINDOW_ENABLE = wxNewEventType();
const wxEventType wxEVT_SELECT_ROW = wxNewEventType();
const wxEventType wxEVT_SELECT_CONVERT_OUTPUTTYPE = wxNewEventType();
const wxEventType wxEVT_CHECK_FOR_UPDATE = wxNewEventType();
