// The task grid base: selection rules under real pointer and key input
// (wxUIActionSimulator through XTest), the selected-rows list, the one-cell
// repaint and the renderer reference rule.

#include "src/window/base/gm_grid.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "src/window/base/pv_grid_cell_renderer.h"
#include "tests/support/gui_wait.h"
#include "tests/window/base/main_controls_test_util.h"

using namespace controls_test;

namespace {

constexpr int kRowHeight = 25;

// Every row is this tall, so row r covers y r*25 to r*25+24 in the cell window's unscrolled
// coordinates, which RowPoint and the clicks below the rows rely on.
std::vector<int> Rows(const wxArrayInt& rows) { return std::vector<int>(rows.begin(), rows.end()); }

// Remembers every cell it draws.
class CountingRenderer : public wxGridCellStringRenderer {
  public:
    // The vector is not owned and must outlive the renderer, which the grid keeps once it is set
    // as a default renderer.
    explicit CountingRenderer(std::vector<std::pair<int, int>>* drawn) : m_drawn(drawn) {}
    // Records the cell before the base class draws it, so each repaint of a cell adds one entry
    // and repeated repaints add duplicates.
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override {
        m_drawn->push_back({row, col});
        wxGridCellStringRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
    }

  private:
    std::vector<std::pair<int, int>>* m_drawn;
};

class GmGridTest : public FrameTest {
  protected:
    // Three fixed 100-pixel columns and no row labels put column c at x c*100 in the cell window,
    // so cell positions follow from the constants alone.
    void MakeGrid(int rows, wxGrid::wxGridSelectionModes mode,
                  const wxSize& size = wxSize(330, 250)) {
        grid = new GmGrid(panel, 2012, wxPoint(10, 10), size, wxWANTS_CHARS, "grid");
        grid->CreateGrid(rows, 3, mode);
        grid->SetRowLabelSize(0);
        grid->SetColLabelSize(20);
        grid->SetDefaultRowSize(kRowHeight, true);
        for (int c = 0; c < 3; ++c) grid->SetColSize(c, 100);
    }

    // Screen point inside the cell window, in its (scrolled) coordinates.
    wxPoint CellWindowPoint(int x, int y) { return OnScreen(grid->GetGridWindow(), wxPoint(x, y)); }
    // Takes column 1's cell, turns its unscrolled corner into the scrolled window position, then
    // moves 10 right and half a row down; unscrolled, row 2 gives (110, 62) before the screen
    // conversion.
    wxPoint RowPoint(int row) {
        const wxRect cell = grid->CellToRect(row, 1);
        return OnScreen(grid->GetGridWindow(), grid->CalcScrolledPosition(cell.GetPosition()) +
                                                   wxPoint(10, kRowHeight / 2));
    }

    // Clicks, with Ctrl held when `command`, and waits until the grid saw
    // the click.
    void Click(const wxPoint& screen, bool command = false) {
        wxUIActionSimulator sim;
        // The pointer is moved and checked before any button goes down, so the press lands at the
        // point asked for.
        ASSERT_TRUE(MovePointer(screen));
        // The wait below needs a press newer than this count and as many releases as presses,
        // which means the grid's handlers for both events have run.
        const int before = presses;
        if (command) sim.KeyDown(WXK_CONTROL);
        sim.MouseClick();
        if (command) sim.KeyUp(WXK_CONTROL);
        ASSERT_TRUE(testsupport::WaitFor([&] { return presses > before && releases >= presses; }));
    }

    void ShowGrid() {
        // Counted after the grid's own handlers have been bound.
        grid->GetGridWindow()->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
            // Skip passes the event on, so the counters only watch and the grid still does its own
            // press and release handling.
            ++presses;
            e.Skip();
        });
        grid->GetGridWindow()->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
            ++releases;
            e.Skip();
        });
        ShowFrame();
    }

    GmGrid* grid = nullptr;
    int presses = 0;
    int releases = 0;
};

// Two rows are selected and the focus is moved to another control first, so the test sees both the
// selection clearing and the grid taking the focus back.
TEST_F(GmGridTest, ClickBelowTheLastRowClearsTheSelectionAndReachesTheGrid) {
    MakeGrid(4, wxGrid::wxGridSelectRows);
    auto* other = new wxTextCtrl(panel, wxID_ANY, "", wxPoint(360, 10), wxSize(100, 30));
    ShowGrid();
    grid->SelectRow(1);
    grid->SelectRow(3, true);
    other->SetFocus();
    ASSERT_TRUE(testsupport::WaitFor([&] { return other->HasFocus(); }));

    // Rows 0 to 3 end at y 99, so y 140 is 40 pixels below the last row, still inside the cell
    // window.
    Click(CellWindowPoint(150, 4 * kRowHeight + 40));
    EXPECT_TRUE(Rows(grid->GetSelectedRows()).empty());
    EXPECT_FALSE(grid->IsSelection());
    // The grid's own handling ran too: it took the focus.
    EXPECT_TRUE(testsupport::WaitFor([&] { return grid->GetGridWindow()->HasFocus(); }));
}

TEST_F(GmGridTest, PlainClickOnARowBehavesAsTheToolkitGrid) {
    MakeGrid(4, wxGrid::wxGridSelectRows);
    ShowGrid();
    // Rows 1 and 3 are selected; a plain click on row 2 must replace them with row 2 alone and
    // move the cursor there.
    grid->SelectRow(1);
    grid->SelectRow(3, true);
    Click(RowPoint(2));
    EXPECT_EQ(std::vector<int>{2}, Rows(grid->GetSelectedRows()));
    EXPECT_EQ(2, grid->GetGridCursorRow());
}

TEST_F(GmGridTest, CommandClickTogglesOneRowAndKeepsTheCursor) {
    MakeGrid(5, wxGrid::wxGridSelectRows);
    ShowGrid();
    // The cursor is put on row 0 so the checks can show that neither command click moves it.
    grid->SetGridCursor(0, 0);
    grid->SelectRow(1);
    grid->SelectRow(3, true);

    Click(RowPoint(3), true);
    EXPECT_EQ(std::vector<int>{1}, Rows(grid->GetSelectedRows())) << "row 3 deselected only";
    EXPECT_EQ(0, grid->GetGridCursorRow());

    Click(RowPoint(4), true);
    EXPECT_EQ((std::vector<int>{1, 4}), Rows(grid->GetSelectedRows())) << "row 4 added";
    EXPECT_EQ(0, grid->GetGridCursorRow());
}

TEST_F(GmGridTest, ClickBelowTheLastRowOfAScrolledGridClearsTheSelection) {
    // Coarse scroll steps leave an empty strip under the last row once the
    // grid is scrolled to its end.
    MakeGrid(21, wxGrid::wxGridSelectRows, wxSize(330, 250));
    // With 100-pixel scroll units the view can only stop at multiples of 100, which is what leaves
    // room under the last row.
    grid->SetScrollLineY(100);
    grid->ForceRefresh();
    ShowGrid();
    int maxX = 0;
    int maxY = 0;
    // maxY is in pixels while Scroll counts scroll units, so this asks for a position past the
    // end; the wait then only requires that the view moved down.
    grid->GetVirtualSize(&maxX, &maxY);
    grid->Scroll(0, maxY);
    ASSERT_TRUE(testsupport::WaitFor([&] { return grid->GetViewStart().y > 0; }));
    // Row 20's bottom is in unscrolled coordinates; 5 pixels lower, converted to the window's
    // scrolled y, is a point in the empty strip.
    const int lastBottom = grid->CellToRect(20, 0).GetBottom();
    const int windowHeight = grid->GetGridWindow()->GetClientSize().y;
    const int stripY = grid->CalcScrolledPosition(wxPoint(0, lastBottom + 5)).y;
    ASSERT_LT(stripY, windowHeight - 2) << "no empty strip below the last row";
    // The strip's window y, read as if unscrolled, falls on a real row, so code that forgot the
    // scroll offset would find a row there and keep a selection.
    ASSERT_NE(wxNOT_FOUND, grid->YToRow(stripY)) << "the strip's window y must name a row";

    grid->SelectRow(2);
    grid->SelectRow(19, true);
    Click(CellWindowPoint(150, stripY + 2));
    EXPECT_TRUE(Rows(grid->GetSelectedRows()).empty());
}

// One selection scenario: the mode the grid is created in, the calls made on it, and the rows
// GetSelectedRows must return, in that order.
struct SelectionCase {
    const char* name;
    wxGrid::wxGridSelectionModes mode;
    std::function<void(wxGrid&)> select;
    std::vector<int> rows;
};

class GmGridSelectedRowsTest : public GmGridTest,
                               public testing::WithParamInterface<SelectionCase> {};

// The grid is never shown; the selection calls and GetSelectedRows work on a hidden grid.
TEST_P(GmGridSelectedRowsTest, ListsRowsThenTheRowsOfBlocks) {
    MakeGrid(6, GetParam().mode);
    GetParam().select(*grid);
    EXPECT_EQ(GetParam().rows, Rows(grid->GetSelectedRows()));
}

INSTANTIATE_TEST_SUITE_P(
    Selections, GmGridSelectedRowsTest,
    testing::Values(SelectionCase{"BlockAndRow",
                                  wxGrid::wxGridSelectCells,
                                  [](wxGrid& g) {
                                      // Block rows 2 to 4 plus whole row 3 give {3, 2, 3, 4}: the
                                      // whole row first, then every row of the block, so row 3 is
                                      // listed twice.
                                      g.SelectBlock(2, 0, 4, 1);
                                      g.SelectRow(3, true);
                                  },
                                  {3, 2, 3, 4}},
                    SelectionCase{"SingleCellsAndColumnsAddNothing",
                                  wxGrid::wxGridSelectCells,
                                  [](wxGrid& g) {
                                      // The one-cell block at (1, 1) and column 2 are not whole
                                      // rows and add nothing; only row 5 is listed.
                                      g.SelectRow(5);
                                      g.SelectBlock(1, 1, 1, 1, true);
                                      g.SelectCol(2, true);
                                  },
                                  {5}},
                    SelectionCase{"WholeRowsOnce",
                                  wxGrid::wxGridSelectRows,
                                  [](wxGrid& g) {
                                      // In row mode the block becomes whole rows 2 and 3, so the
                                      // result is each row once, ascending: {1, 2, 3, 4}.
                                      g.SelectRow(4);
                                      g.SelectRow(1, true);
                                      g.SelectBlock(2, 0, 3, 2, true);
                                  },
                                  {1, 2, 3, 4}},
                    SelectionCase{"Nothing", wxGrid::wxGridSelectRows, [](wxGrid&) {}, {}}),
    [](const testing::TestParamInfo<SelectionCase>& info) { return info.param.name; });

class GmGridRefreshTest : public GmGridTest {
  protected:
    void SetUp() override {
        GmGridTest::SetUp();
        // Twenty rows in a 200-pixel grid cannot all be seen, so the grid can scroll and some rows
        // are drawn only after scrolling.
        MakeGrid(20, wxGrid::wxGridSelectRows, wxSize(330, 200));
        grid->SetDefaultRenderer(new CountingRenderer(&drawn));
        ShowGrid();
        // The first paint must have reached the renderer before Quiet can wait for the painting to
        // stop.
        ASSERT_TRUE(testsupport::WaitFor([&] { return !drawn.empty(); }));
        ASSERT_TRUE(Quiet());
    }

    // Waits until the grid has stopped repainting (nothing drawn for a
    // while), then forgets what was drawn.
    bool Quiet() {
        // Each round clears the list, lets 150 ms of events run, and only succeeds when nothing
        // was drawn in that time.
        const bool quiet = testsupport::WaitFor([&] {
            drawn.clear();
            testsupport::Settle(150);
            return drawn.empty();
        });
        drawn.clear();
        return quiet;
    }

    // Refreshes `marker` after whatever the test did and waits for it, so
    // every repaint asked for before has happened; returns what was drawn.
    std::set<std::pair<int, int>> DrawnUpTo(const std::pair<int, int>& marker) {
        grid->RefreshAppointCell(marker.first, marker.second);
        EXPECT_TRUE(testsupport::WaitFor(
            [&] { return std::find(drawn.begin(), drawn.end(), marker) != drawn.end(); }));
        // A set drops duplicates and order, so a test compares only which cells were drawn.
        return std::set<std::pair<int, int>>(drawn.begin(), drawn.end());
    }

    std::vector<std::pair<int, int>> drawn;
};

TEST_F(GmGridRefreshTest, RepaintsJustTheCellAlsoWhenScrolled) {
    // Scroll counts in scroll units; the wait makes sure the view really moved before the first
    // visible row is read.
    grid->Scroll(0, 4);
    ASSERT_TRUE(testsupport::WaitFor([&] { return grid->GetViewStart().y == 4; }));
    const int firstVisible = grid->YToRow(grid->CalcUnscrolledPosition(wxPoint(0, 0)).y);
    // At least two rows scrolled away, so a repaint that ignored the scroll offset would hit a
    // different row than the one asked for.
    ASSERT_GE(firstVisible, 2);
    ASSERT_TRUE(Quiet());
    // Two rows below the top of the view is inside the visible area, so the refresh really has to
    // draw it.
    const std::pair<int, int> cell{firstVisible + 2, 1};
    EXPECT_EQ((std::set<std::pair<int, int>>{cell}), DrawnUpTo(cell));
}

TEST_F(GmGridRefreshTest, HiddenOrMissingCellsAreLeftAlone) {
    grid->HideRow(2);
    grid->ForceRefresh();
    ASSERT_TRUE(Quiet());
    // Each of the three calls must draw nothing, so the marker is expected to be the only cell
    // drawn.
    grid->RefreshAppointCell(2, 1);   // hidden row
    grid->RefreshAppointCell(3, 7);   // no such column
    grid->RefreshAppointCell(-1, 0);  // no such row
    const std::pair<int, int> marker{0, 0};
    EXPECT_EQ((std::set<std::pair<int, int>>{marker}), DrawnUpTo(marker));
}

TEST_F(GmGridTest, CellRendererAndEditorComeWithoutAReferenceOfTheirOwn) {
    MakeGrid(3, wxGrid::wxGridSelectRows);
    auto* renderer = new PvGridCellRenderer;
    grid->SetCellRenderer(1, 2, renderer);
    auto* editor = new wxGridCellTextEditor;
    grid->SetCellEditor(1, 2, editor);
    // The counts are taken after the grid got both objects, so only the lookups below may change
    // them.
    const int rendererRefs = renderer->GetRefCount();
    const int editorRefs = editor->GetRefCount();

    // Three lookups in a row leave the counts unchanged, so GmGrid's lookups hand out pointers
    // with no reference for the caller to release.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(renderer, grid->GetCellRenderer(1, 2));
        EXPECT_EQ(editor, grid->GetCellEditor(1, 2));
    }
    EXPECT_EQ(rendererRefs, renderer->GetRefCount());
    EXPECT_EQ(editorRefs, editor->GetRefCount());

    // The task window writes through the pointer it got.
    static_cast<PvGridCellRenderer*>(grid->GetCellRenderer(1, 2))->percent = 42;
    EXPECT_EQ(42, renderer->percent);

    // The toolkit's own lookup, by contrast, hands out a reference.
    wxGrid* base = grid;
    wxGridCellRenderer* counted = base->GetCellRenderer(1, 2);
    EXPECT_EQ(rendererRefs + 1, counted->GetRefCount());
    counted->DecRef();
}

}  // namespace
