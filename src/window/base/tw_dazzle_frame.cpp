#include "src/window/base/tw_dazzle_frame.h"

#include <wx/image.h>
#include <wx/region.h>

namespace {

// The union of all pixels of `image` whose colour differs from (r, g, b): one
// rectangle per run of such pixels in a row.
wxRegion RegionApartFrom(const wxImage& image, unsigned char r, unsigned char g, unsigned char b) {
    wxRegion region;
    const int width = image.GetWidth();
    for (int y = 0; y < image.GetHeight(); ++y) {
        int x = 0;
        while (x < width) {
            while (x < width && image.GetRed(x, y) == r && image.GetGreen(x, y) == g &&
                   image.GetBlue(x, y) == b) {
                ++x;
            }
            const int start = x;
            while (x < width && !(image.GetRed(x, y) == r && image.GetGreen(x, y) == g &&
                                  image.GetBlue(x, y) == b)) {
                ++x;
            }
            if (x > start) region.Union(start, y, x - start, 1);
        }
    }
    return region;
}

}  // namespace

TWDazzleFrame::TWDazzleFrame(wxBitmap* mask) : mask(mask) {}

TWDazzleFrame::TWDazzleFrame(wxBitmap* mask, wxWindow* parent, int id, const wxString& title,
                             const wxPoint& pos)
    : mask(mask) {
    Create(parent, id, title, pos);
}

TWDazzleFrame::~TWDazzleFrame() { delete mask; }

void TWDazzleFrame::SetMaskBitmap(wxBitmap* newMask) {
    if (newMask != mask) delete mask;
    mask = newMask;
}

bool TWDazzleFrame::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos) {
    wxASSERT_MSG(mask != NULL, "twDazzleFrame::Create():mask != NULL failed");
    if (mask == nullptr) return false;
    wxASSERT_MSG(mask->IsOk(), "twDazzleFrame::Create():mask->IsOk() failed");
    if (!mask->IsOk()) return false;
    if (!wxFrame::Create(parent, id, title, pos, mask->GetSize(),
                         wxDEFAULT_FRAME_STYLE | wxBORDER_SIMPLE | wxFRAME_SHAPED, "frame")) {
        return false;
    }
    wxImage image = mask->ConvertToImage();
    // A picture loaded with an alpha channel instead of a mask colour: its
    // transparent pixels become the mask colour first.
    if (!image.HasMask() && image.HasAlpha()) image.ConvertAlphaToMask();
    // Without any transparent colour the whole rectangle is the window.
    const wxRegion shape =
        image.HasMask()
            ? RegionApartFrom(image, image.GetMaskRed(), image.GetMaskGreen(), image.GetMaskBlue())
            : wxRegion(0, 0, mask->GetWidth(), mask->GetHeight());
    SetShape(shape);
    return true;
}
