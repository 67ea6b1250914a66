/*
 * Checks that the nineteen custom event types are distinct and differ from a sample of the
 * toolkit's own types. It also checks that a handler bound to one of them receives only events of
 * that type, and that the types work as keys of a static event table. All tests take the types
 * from the one list in OurTypes and match handlers to events by their position in it.
 */
#include "src/foundation/custom_events.h"

#include <gtest/gtest.h>
#include <wx/timer.h>

#include <set>
#include <vector>

namespace {

const std::vector<wxEventType>& OurTypes() {
    // A function-local static is built on its first call, which here is inside a test, after the
    // event types have been given their values.
    static const std::vector<wxEventType> types = {
        wxEVT_ADD_MORE_FILES,        wxEVT_DISABLE_CONVERT,   wxEVT_DISABLE_CONVERTING,
        wxEVT_START_CLICKED,         wxEVT_MENU_SELECT_ALL,   wxEVT_MENU_SELECT_INVERT,
        wxEVT_SETTINGDIALOG_START,   wxEVT_REFRESH_VIDEOINFO, wxEVT_SETTINGPROXY_START,
        wxEVT_CELL_EDITOR,           wxEVT_REFRESH_CELL,      wxEVT_PAINT_PREVIEW,
        wxEVT_SELECT_MODE_DIALOG,    wxEVT_CHANGE_CELL_VALUE, wxEVT_PAGE_RANGE,
        wxEVT_PREVIEW_WINDOW_ENABLE, wxEVT_SELECT_ROW,        wxEVT_SELECT_CONVERT_OUTPUTTYPE,
        wxEVT_CHECK_FOR_UPDATE};
    return types;
}

TEST(CustomEventTypes, AreNineteenDistinctValuesApartFromTheToolkitsTypes) {
    const std::set<wxEventType> distinct(OurTypes().begin(), OurTypes().end());
    // If two types shared a number, the set would hold fewer than nineteen entries.
    EXPECT_EQ(distinct.size(), 19u);
    const wxEventType toolkit[] = {wxEVT_NULL,  wxEVT_ANY,          wxEVT_BUTTON, wxEVT_MENU,
                                   wxEVT_IDLE,  wxEVT_CLOSE_WINDOW, wxEVT_PAINT,  wxEVT_SIZE,
                                   wxEVT_TIMER, wxEVT_THREAD,       wxEVT_CHOICE, wxEVT_TEXT};
    // Streaming the type into the failure message shows which toolkit value collided.
    for (wxEventType type : toolkit) EXPECT_EQ(distinct.count(type), 0u) << type;
}

TEST(CustomEventTypes, EachEventReachesOnlyTheHandlerOfItsOwnType) {
    const std::vector<wxEventType>& types = OurTypes();
    std::vector<std::vector<size_t>> received(types.size());  // handler -> events seen
    wxEvtHandler handler;
    for (size_t h = 0; h < types.size(); ++h) {
        // Each lambda copies its own index h, so handler h appends to received[h] the position
        // carried by the event it got.
        handler.Bind(wxEventTypeTag<wxCommandEvent>(types[h]), [&received, h](wxCommandEvent& e) {
            received[h].push_back(static_cast<size_t>(e.GetInt()));
        });
    }
    for (size_t e = 0; e < types.size(); ++e) {
        wxCommandEvent event(types[e], 2000);
        // The event's position in the list travels as its int payload, so the handler can report
        // which event reached it.
        event.SetInt(static_cast<int>(e));
        handler.ProcessEvent(event);
    }
    // No handler is bound for the button type, so this event must leave every list unchanged.
    wxCommandEvent click(wxEVT_BUTTON, 2000);
    handler.ProcessEvent(click);

    for (size_t h = 0; h < types.size(); ++h) {
        // Each handler must have seen exactly one event, its own. Two types with the same number
        // would give each of their handlers two entries.
        EXPECT_EQ(received[h], std::vector<size_t>{h}) << "handler " << h;
    }
}

// The types are numbered during static initialisation; a static event table
// holds references to them, so it sees the final numbers.
class TableHandler : public wxEvtHandler {
  public:
    int cells = 0;
    wxString version;

  private:
    void OnRefreshCell(wxCommandEvent&) { ++cells; }
    void OnCheckForUpdate(wxCommandEvent& event) { version = event.GetString(); }
    wxDECLARE_EVENT_TABLE();
};

wxBEGIN_EVENT_TABLE(TableHandler, wxEvtHandler)
    EVT_COMMAND(2006, wxEVT_REFRESH_CELL, TableHandler::OnRefreshCell)
        EVT_COMMAND(wxID_ANY, wxEVT_CHECK_FOR_UPDATE, TableHandler::OnCheckForUpdate)
            wxEND_EVENT_TABLE()

                TEST(CustomEventTypes, WorkInStaticEventTables) {
    TableHandler handler;
    wxCommandEvent cell(wxEVT_REFRESH_CELL, 2006);
    // Same type but id 2007, which the table entry for id 2006 does not match, so cells stays at
    // 1.
    wxCommandEvent otherWindow(wxEVT_REFRESH_CELL, 2007);
    wxCommandEvent update(wxEVT_CHECK_FOR_UPDATE, 0);
    update.SetString("2.1.13");
    handler.ProcessEvent(cell);
    handler.ProcessEvent(otherWindow);
    handler.ProcessEvent(update);
    EXPECT_EQ(handler.cells, 1);
    EXPECT_EQ(handler.version, "2.1.13");
}

}  // namespace
