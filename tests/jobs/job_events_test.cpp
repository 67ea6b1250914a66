// The job events keep their data when the toolkit copies them.
#include <gtest/gtest.h>

#include <memory>

#include "src/foundation/custom_events.h"
#include "src/jobs/kb_grid_cell_render_command_event.h"
#include "src/jobs/rvo_get_video_info_command_event.h"

namespace {

// Clone hands back a plain wxEvent pointer, so the dynamic_cast below checks that the copy is
// still the lookup report; a copy made as a bare base event would give null, and the ASSERT stops
// the test before it reaches a null pointer.
TEST(JobEvents, CopiedLookupReportKeepsItsResult) {
    RvoGetVideoInfoCommandEvent report(wxEVT_REFRESH_VIDEOINFO, 1007);
    EXPECT_EQ(report.status, 0);
    report.status = 1;
    report.title = "A title";
    report.imagePath = "/tmp/1.jpeg";
    report.urls.Add("http://cdn.example.test/a.mp4");
    report.formats.Add("640x360 mp4");
    report.extensions.Add(".mp4");

    std::unique_ptr<wxEvent> copy(report.Clone());
    auto* same = dynamic_cast<RvoGetVideoInfoCommandEvent*>(copy.get());
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->GetEventType(), wxEVT_REFRESH_VIDEOINFO);
    EXPECT_EQ(same->GetId(), 1007);
    EXPECT_EQ(same->status, 1);
    EXPECT_EQ(same->title, "A title");
    EXPECT_EQ(same->imagePath, "/tmp/1.jpeg");
    EXPECT_EQ(same->urls, report.urls);
    EXPECT_EQ(same->formats, report.formats);
    EXPECT_EQ(same->extensions, report.extensions);
}

TEST(JobEvents, CopiedCellRefreshKeepsTaskAndState) {
    KbGridCellRenderCommandEvent cell(wxEVT_REFRESH_CELL, 2006);
    EXPECT_EQ(cell.state, KbGridCellRenderCommandEvent::kProgress);
    int task = 0;
    // The address of a local int only stands in for a record; it is compared, never read through.
    cell.userData = reinterpret_cast<DownloadUserData*>(&task);
    cell.row = 4;
    cell.state = KbGridCellRenderCommandEvent::kFinished;
    cell.SetString("Finished");
    cell.SetInt(100);

    std::unique_ptr<wxEvent> copy(cell.Clone());
    auto* same = dynamic_cast<KbGridCellRenderCommandEvent*>(copy.get());
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->userData, cell.userData);
    EXPECT_EQ(same->row, 4);
    // Column is never set on the original, so the 3 expected here is the event's own default,
    // which the copy must carry too.
    EXPECT_EQ(same->column, 3);
    EXPECT_EQ(same->state, KbGridCellRenderCommandEvent::kFinished);
    // The text and the number sit in the base command event, so these checks cover the base part
    // of the copy as well.
    EXPECT_EQ(same->GetString(), "Finished");
    EXPECT_EQ(same->GetInt(), 100);
}

}  // namespace
