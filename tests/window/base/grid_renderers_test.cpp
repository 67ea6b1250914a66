// The two cell renderers, drawn into a memory bitmap and read pixel by pixel.

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>

#include "src/window/base/gm_grid.h"
#include "src/window/base/pv_grid_cell_renderer.h"
#include "src/window/base/rvo_preview_image_grid_cell_renderer.h"
#include "tests/window/base/main_controls_test_util.h"

using namespace controls_test;

namespace {

// The canvas is cleared in the cell colour, so any other pixel was drawn by the renderer.
const wxColour kCell(255, 255, 255);
const wxColour kPicture(30, 120, 220);

// The ranges match the bar's orange fill and keep out the grey outline and the white cell.
bool IsOrange(const wxColour& c) {
    return c.Red() > 230 && c.Green() > 120 && c.Green() < 190 && c.Blue() < 60;
}
// A channel sum below 250 picks the dark text pixels; pale, anti-aliased edges may not count.
bool IsDark(const wxColour& c) { return c.Red() + c.Green() + c.Blue() < 250; }

// Bounding box of the pixels of `image` inside `area` for which `pick` holds.
wxRect Box(const wxImage& image, const wxRect& area,
           const std::function<bool(const wxColour&)>& pick) {
    // maxX stays at -1 when no pixel matches, which is how an empty result is found below.
    int minX = INT_MAX, minY = INT_MAX, maxX = -1, maxY = -1;
    for (int y = area.y; y <= area.GetBottom(); ++y) {
        for (int x = area.x; x <= area.GetRight(); ++x) {
            if (!pick(PixelAt(image, x, y))) continue;
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        }
    }
    if (maxX < 0) return wxRect();
    // The rectangle built from two corners contains both of them, so its width is maxX - minX + 1.
    return wxRect(wxPoint(minX, minY), wxPoint(maxX, maxY));
}

class RendererTest : public FrameTest {
  protected:
    // A one-cell grid with an empty value and a white background gives the renderers a real grid
    // and cell to draw for.
    void SetUp() override {
        FrameTest::SetUp();
        grid = new GmGrid(panel, wxID_ANY, wxPoint(0, 0), wxSize(300, 200));
        grid->CreateGrid(1, 1);
        grid->SetCellValue(0, 0, "");
        grid->SetCellBackgroundColour(0, 0, kCell);
    }

    // Draws the renderer for `cell` on a canvas of `canvasSize` cleared in
    // the cell colour.
    wxImage Render(wxGridCellRenderer& renderer, const wxRect& cell, const wxSize& canvasSize) {
        // The inner block ends the memory DC, releasing the bitmap before ConvertToImage reads it.
        wxBitmap canvas(canvasSize.x, canvasSize.y, 24);
        {
            wxMemoryDC dc(canvas);
            dc.SetBackground(wxBrush(kCell));
            dc.Clear();
            // GetOrCreateCellAttr hands the caller a reference, which DecRef gives back after
            // drawing.
            wxGridCellAttr* attr = grid->GetOrCreateCellAttr(0, 0);
            renderer.Draw(*grid, *attr, dc, cell, 0, 0, false);
            attr->DecRef();
        }
        return canvas.ConvertToImage();
    }

    GmGrid* grid = nullptr;
};

struct FillCase {
    int percent;
    int fillWidth;  // percent * (w - 10) / 100 for a 300 wide cell
};

class ProgressFillTest : public RendererTest, public testing::WithParamInterface<FillCase> {};

TEST_P(ProgressFillTest, FillIsPercentOfTheBarWidthAndNotClamped) {
    // Cell at x 10, 300 x 60: the bar starts at x 15, runs 290 wide, from
    // y 20 (60/4 + 5) for 20 (60/2 - 10) pixels.
    auto* renderer = new PvGridCellRenderer;
    renderer->percent = GetParam().percent;
    // The canvas is 700 wide so a fill drawn past the cell, such as 150 % ending near x 449, is
    // still inside the image.
    const wxImage image = Render(*renderer, wxRect(10, 0, 300, 60), wxSize(700, 60));
    // The renderer is reference counted, so DecRef releases it instead of delete.
    renderer->DecRef();

    // The whole canvas is searched, so a fill outside the bar is found as well.
    const wxRect fill = Box(image, wxRect(0, 0, 700, 60), IsOrange);
    if (GetParam().fillWidth == 0) {
        EXPECT_TRUE(fill.IsEmpty()) << "no fill at 0 %";
    } else {
        ASSERT_FALSE(fill.IsEmpty());
        // The grey pen covers the outermost pixel on each side.
        EXPECT_NEAR(16, fill.x, 1);
        // For 42 % the fill is 121 wide, so its last orange pixel is near 15 + 121 - 2 = 134.
        EXPECT_NEAR(15 + GetParam().fillWidth - 2, fill.GetRight(), 1);
        EXPECT_NEAR(21, fill.y, 1);
        EXPECT_NEAR(38, fill.GetBottom(), 1);
    }
    // The outline is always there: grey at both ends of the bar's middle row.
    const wxColour grey(128, 128, 128);
    EXPECT_TRUE(Near(PixelAt(image, 15, 30), grey, 40)) << Describe(PixelAt(image, 15, 30));
    // x 304 is the bar's last pixel (15 + 290 - 1); above 100 % the fill runs over it, so it is
    // only checked up to 100.
    if (GetParam().percent <= 100) {
        EXPECT_TRUE(Near(PixelAt(image, 304, 30), grey, 40)) << Describe(PixelAt(image, 304, 30));
    }
}

// Integer division gives the widths: 42 * 290 / 100 = 12180 / 100 = 121, while 150 % gives 435 and
// is not cut down to 290.
INSTANTIATE_TEST_SUITE_P(Percent, ProgressFillTest,
                         testing::Values(FillCase{0, 0}, FillCase{42, 121}, FillCase{100, 290},
                                         FillCase{150, 435}),
                         [](const testing::TestParamInfo<FillCase>& info) {
                             return std::to_string(info.param.percent);
                         });

TEST_F(RendererTest, PercentSitsCentredAtTheTopAndStatusCentredAtTheBottom) {
    auto* renderer = new PvGridCellRenderer;
    renderer->percent = 42;
    renderer->SetDrawProcess("Downloading");
    EXPECT_EQ("Downloading", renderer->GetDrawProcess());
    const wxRect cell(10, 0, 300, 60);
    const wxImage image = Render(*renderer, cell, wxSize(400, 60));
    renderer->DecRef();

    // The cell is 300 wide from x 10, so both texts must be centred on x 160 within 3 pixels.
    const int centre = cell.x + cell.width / 2;
    // Above the bar (which starts at y 20) and below it (ends at y 40).
    const wxRect percent = Box(image, wxRect(0, 0, 400, 19), IsDark);
    const wxRect status = Box(image, wxRect(0, 41, 400, 19), IsDark);
    ASSERT_FALSE(percent.IsEmpty()) << "no percentage drawn";
    ASSERT_FALSE(status.IsEmpty()) << "no status drawn";
    EXPECT_NEAR(centre, percent.x + percent.width / 2, 3);
    EXPECT_LE(percent.y, 5) << "at the top";
    EXPECT_NEAR(centre, status.x + status.width / 2, 3);
    EXPECT_GE(status.GetBottom(), 54) << "at the bottom";
    // The status box must be more than twice the width of the percentage box.
    EXPECT_GT(status.width, 2 * percent.width) << "'Downloading' is wider than '42%'";
}

// Every character 7 pixels wide, so that what fits can be counted.
int SevenEach(const wxString& text) { return 7 * static_cast<int>(text.length()); }

TEST(PlaceCellText, AWideTextStartsAtTheLeftMarginAndEndsInAnEllipsis) {
    const wxString progress = "864.0KB / 5.7MB, 384.0KB/s, 13 seconds remaining";  // 336 px
    const int centreBottom = wxALIGN_CENTRE_HORIZONTAL | wxALIGN_BOTTOM;
    const int centreTop = wxALIGN_CENTRE_HORIZONTAL | wxALIGN_TOP;
    // With 7 pixels a character, a 318-wide cell leaves 308 between its 5-pixel margins, room for
    // 44 characters; the 45th makes the text shrink to 41 characters plus "...", start at the left
    // margin, and keep only its vertical alignment.
    const struct {
        const char* name;
        wxString text;
        wxRect cell;
        int alignment;
        wxString shown;
        wxRect rect;
        int shownAlignment;
    } cases[] = {
        {"a short text keeps its place", "42%", wxRect(10, 0, 318, 50), centreTop, "42%",
         wxRect(10, 0, 318, 50), centreTop},
        {"a text as wide as the room between the margins", wxString('x', 44),
         wxRect(10, 0, 318, 50), centreBottom, wxString('x', 44), wxRect(10, 0, 318, 50),
         centreBottom},
        {"one character more", wxString('x', 45), wxRect(10, 0, 318, 50), centreBottom,
         wxString('x', 41) + "...", wxRect(15, 0, 308, 50), wxALIGN_LEFT | wxALIGN_BOTTOM},
        {"the progress text", progress, wxRect(10, 0, 318, 50), centreBottom,
         "864.0KB / 5.7MB, 384.0KB/s, 13 seconds re...", wxRect(15, 0, 308, 50),
         wxALIGN_LEFT | wxALIGN_BOTTOM},
        {"no blank before the ellipsis", progress, wxRect(0, 20, 306, 50), centreBottom,
         "864.0KB / 5.7MB, 384.0KB/s, 13 seconds...", wxRect(5, 20, 296, 50),
         wxALIGN_LEFT | wxALIGN_BOTTOM},
        {"the vertical place stays", progress, wxRect(0, 0, 100, 50), centreTop, "864.0KB /...",
         wxRect(5, 0, 90, 50), wxALIGN_LEFT | wxALIGN_TOP},
        {"no room even for the ellipsis", progress, wxRect(0, 0, 30, 50), centreBottom, "",
         wxRect(5, 0, 20, 50), wxALIGN_LEFT | wxALIGN_BOTTOM},
    };
    // With 296 pixels, 42 characters fit, but the 39-character cut would end in the blank after
    // "seconds", so 38 characters are kept; with 20 pixels not even the 21-pixel ellipsis fits and
    // the text is empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CellTextPlacement placed = PlaceCellText(c.text, c.cell, c.alignment, SevenEach);
        EXPECT_EQ(placed.text, c.shown);
        EXPECT_EQ(placed.rect, c.rect);
        EXPECT_EQ(placed.alignment, c.shownAlignment);
    }
}

// The progress text of an everyday download is wider than the Process
// column's 318 pixels: the user must read how much is done.
TEST_F(RendererTest, AProgressTextWiderThanItsCellShowsItsBeginningAndEndsInAnEllipsis) {
    const wxString text = "864.0KB / 5.7MB, 384.0KB/s, 13 seconds remaining";
    const wxRect cell(318, 0, 318, 50);
    const wxSize canvas(3 * 318, 50);
    // The text is measured in the default GUI font, the font the reference drawing below also
    // uses.
    wxBitmap scratch(1, 1);
    wxMemoryDC measuring(scratch);
    measuring.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    const auto width = [&measuring](const wxString& s) { return measuring.GetTextExtent(s).x; };
    // The test only means something when the full text is wider than the cell.
    ASSERT_GT(width(text), cell.width) << "the text must not fit for this test";

    const CellTextPlacement placed =
        PlaceCellText(text, cell, wxALIGN_CENTRE_HORIZONTAL | wxALIGN_BOTTOM, width);
    EXPECT_TRUE(placed.text.StartsWith("864.0KB")) << placed.text;
    EXPECT_TRUE(placed.text.EndsWith(kCellTextEllipsis)) << placed.text;
    EXPECT_LE(width(placed.text), cell.width - 2 * kCellTextMargin) << placed.text;

    auto* renderer = new PvGridCellRenderer;
    renderer->percent = 15;
    renderer->SetDrawProcess(text);
    const wxImage drawn = Render(*renderer, cell, canvas);
    renderer->DecRef();

    // Below the bar (which ends at y 32), the status text: inside the cell's
    // margins, starting at the left one.
    const wxRect band(0, 33, canvas.x, 17);
    const wxRect status = Box(drawn, band, IsDark);
    ASSERT_FALSE(status.IsEmpty()) << "no status drawn";
    // The text starts at the left margin, allowing up to 2 pixels of space before its first glyph.
    EXPECT_GE(status.x, cell.x + kCellTextMargin);
    EXPECT_LE(status.x, cell.x + kCellTextMargin + 2);
    EXPECT_LE(status.GetRight(), cell.GetRight() - kCellTextMargin);

    // And it is that text, drawn where the placement says.
    wxBitmap expected(canvas.x, canvas.y, 24);
    {
        wxMemoryDC dc(expected);
        dc.SetBackground(wxBrush(kCell));
        dc.Clear();
        dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
        dc.SetTextForeground(*wxBLACK);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.DrawLabel(placed.text, placed.rect, placed.alignment);
    }
    const wxImage reference = expected.ConvertToImage();
    int differing = 0;
    for (int y = band.y; y <= band.GetBottom(); ++y) {
        for (int x = band.x; x <= band.GetRight(); ++x) {
            if (!Near(PixelAt(drawn, x, y), PixelAt(reference, x, y), 24)) ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
}

struct PreviewCase {
    const char* name;
    wxSize picture;
    wxPoint topLeft;  // for a 60 x 30 cell at (20, 20)
};

class PreviewCentringTest : public RendererTest, public testing::WithParamInterface<PreviewCase> {};

// The picture's corner is the cell's plus (cell size - picture size) / 2, truncated toward zero:
// 21 x 11 in 60 x 30 gives 39 / 2 = 19 and 19 / 2 = 9, so (39, 29).
TEST_P(PreviewCentringTest, PictureIsCentredTruncatingTowardZero) {
    const wxSize size = GetParam().picture;
    wxBitmap picture = Solid(size.x, size.y, kPicture);
    auto* renderer = new RvoPreviewImageGridCellRenderer(&picture);
    const wxImage image = Render(*renderer, wxRect(20, 20, 60, 30), wxSize(140, 100));
    renderer->DecRef();

    const wxRect drawn =
        Box(image, wxRect(0, 0, 140, 100), [](const wxColour& c) { return Near(c, kPicture); });
    // The box must be the whole picture even when it is larger than the cell, so the picture is
    // drawn past the cell's edges.
    EXPECT_EQ(wxRect(GetParam().topLeft, size), drawn);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PreviewCentringTest,
    testing::Values(PreviewCase{"Smaller", wxSize(20, 10), wxPoint(40, 30)},
                    PreviewCase{"OddRemainder", wxSize(21, 11), wxPoint(39, 29)},
                    PreviewCase{"SameSize", wxSize(60, 30), wxPoint(20, 20)},
                    PreviewCase{"Larger", wxSize(80, 50), wxPoint(10, 10)},
                    // -21 / 2 is -10, not -11.
                    PreviewCase{"LargerOddRemainder", wxSize(81, 51), wxPoint(10, 10)}),
    [](const testing::TestParamInfo<PreviewCase>& info) { return info.param.name; });

TEST_F(RendererTest, PreviewWithoutPictureDrawsOnlyTheCell) {
    // A renderer made with no picture must leave every pixel in the cell colour.
    auto* renderer = new RvoPreviewImageGridCellRenderer;
    const wxImage image = Render(*renderer, wxRect(20, 20, 60, 30), wxSize(140, 100));
    renderer->DecRef();
    EXPECT_TRUE(Box(image, wxRect(0, 0, 140, 100), [](const wxColour& c) {
                    return !Near(c, kCell);
                }).IsEmpty());
}

TEST_F(RendererTest, PreviewPictureCanBeReplaced) {
    wxBitmap first = Solid(10, 10, wxColour(200, 0, 0));
    wxBitmap second = Solid(10, 10, kPicture);
    auto* renderer = new RvoPreviewImageGridCellRenderer(&first);
    // SetVideoBitmap replaces the picture given to the constructor; the centre pixel must have the
    // second picture's colour.
    renderer->SetVideoBitmap(&second);
    const wxImage image = Render(*renderer, wxRect(0, 0, 30, 30), wxSize(30, 30));
    renderer->DecRef();
    EXPECT_TRUE(Near(PixelAt(image, 15, 15), kPicture));
}

}  // namespace
