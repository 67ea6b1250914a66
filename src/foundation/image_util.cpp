#include "src/foundation/image_util.h"

#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/image.h>
#include <wx/log.h>

#include <algorithm>
#include <memory>

#include "src/foundation/app_util.h"

namespace {

constexpr int kPreviewWidth = 60;
constexpr int kPreviewHeight = 45;

// Reads the first image of the file at a virtual-file-system location; an
// invalid image when it cannot be opened or decoded. The file is closed on
// return.
wxImage LoadImage(const wxString& location, long type) {
    // Decoders complain through the log, which would become a message box;
    // a picture that does not decode is only a missing picture here.
    wxLogNull quiet;
    wxFileSystem fs;
    std::unique_ptr<wxFSFile> file(fs.OpenFile(location, wxFS_READ | wxFS_SEEKABLE));
    if (!file || file->GetStream() == nullptr) return wxImage();
    wxImage image;
    if (!image.LoadFile(*file->GetStream(), static_cast<wxBitmapType>(type))) return wxImage();
    return image;
}

wxBitmap* ToHeapBitmap(const wxImage& image) {
    if (!image.IsOk()) return nullptr;
    auto* bitmap = new wxBitmap(image);
    if (!bitmap->IsOk()) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

// The part of `source` in the rectangle. A rectangle that reaches beyond the
// picture (a layout file may say anything) is cut down to the picture first,
// so no bitmap larger than the source is ever made.
wxBitmap CutPiece(wxBitmap& source, int x, int y, int w, int h) {
    if (!source.IsOk()) return wxBitmap();
    const wxRect inside = ImageUtil::ClipToPicture(x, y, w, h, source.GetSize());
    if (inside.IsEmpty()) return wxBitmap();
    wxBitmap piece(inside.width, inside.height);
    if (!piece.IsOk()) return wxBitmap();
    wxMemoryDC to(piece);
    to.SetBackground(*wxBLACK_BRUSH);
    to.Clear();
    {
        wxMemoryDC from(source);
        to.Blit(0, 0, inside.width, inside.height, &from, inside.x, inside.y, wxCOPY, true);
        from.SelectObject(wxNullBitmap);
    }
    to.SelectObject(wxNullBitmap);
    return piece;
}

}  // namespace

ImageUtil::~ImageUtil() = default;

wxString ImageUtil::GetSkinArchivePath() {
    return AppUtil::getInstallDirectory() + "/Themes/default.zip";
}

bool ImageUtil::IsSkinReadable() {
    // Opening the member reads the archive's directory; decoding the picture
    // as well would cost start-up several milliseconds more.
    wxLogNull quiet;
    wxFileSystem fs;
    std::unique_ptr<wxFSFile> file(
        fs.OpenFile(GetSkinMemberLocation("image/base/background.png"), wxFS_READ | wxFS_SEEKABLE));
    return file && file->GetStream() != nullptr && file->GetStream()->IsOk();
}

wxString ImageUtil::GetSkinMemberLocation(const wxString& name) {
    wxFileName archive(GetSkinArchivePath());
    archive.MakeAbsolute();
    return wxFileSystem::FileNameToURL(archive) + "#zip:" + name;
}

wxBitmap* ImageUtil::GetBitmapResourceP(const wxString& name, long type) {
    return ToHeapBitmap(LoadImage(GetSkinMemberLocation(name), type));
}

wxBitmap ImageUtil::GetBitmapResource(const wxString& name, long type) {
    std::unique_ptr<wxBitmap> bitmap(GetBitmapResourceP(name, type));
    return bitmap ? *bitmap : wxNullBitmap;
}

wxBitmap* ImageUtil::GetBitmapVideoPreview(const wxString& path, long type) {
    wxFileName file(path);
    file.MakeAbsolute();
    wxImage image = LoadImage(wxFileSystem::FileNameToURL(file), type);
    if (!image.IsOk()) return nullptr;
    // Stretched, not letter-boxed: every preview cell has the same size.
    image.Rescale(kPreviewWidth, kPreviewHeight, wxIMAGE_QUALITY_NORMAL);
    return ToHeapBitmap(image);
}

wxBitmap* ImageUtil::GetBackgroundImageFromPositionP(wxBitmap& source, int x, int y, int w, int h) {
    return new wxBitmap(CutPiece(source, x, y, w, h));
}

wxBitmap ImageUtil::GetBackgroundImageFromPosition(wxBitmap& source, int x, int y, int w, int h) {
    return CutPiece(source, x, y, w, h);
}

wxRect ImageUtil::ClipToPicture(int x, int y, int w, int h, const wxSize& picture) {
    if (w <= 0 || h <= 0) return wxRect();
    // In 64 bits: x + w overflows an int for the values a file may hold.
    const long long left = std::max<long long>(x, 0);
    const long long top = std::max<long long>(y, 0);
    const long long right = std::min<long long>(static_cast<long long>(x) + w, picture.x);
    const long long bottom = std::min<long long>(static_cast<long long>(y) + h, picture.y);
    if (right <= left || bottom <= top) return wxRect();
    return wxRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                  static_cast<int>(bottom - top));
}

wxBitmap* ImageUtil::GetWholeMaskImage(const wxString& name, int threshold, long type) {
    wxImage image = LoadImage(GetSkinMemberLocation(name), type);
    if (!image.IsOk()) return nullptr;
    if (image.HasAlpha()) {
        const unsigned char maskRed = image.GetMaskRed();
        const unsigned char maskGreen = image.GetMaskGreen();
        const unsigned char maskBlue = image.GetMaskBlue();
        unsigned char* rgb = image.GetData();
        unsigned char* alpha = image.GetAlpha();
        const long pixels = static_cast<long>(image.GetWidth()) * image.GetHeight();
        for (long i = 0; i < pixels; ++i) {
            if (alpha[i] > 0 && alpha[i] < threshold) {
                rgb[3 * i] = maskRed;
                rgb[3 * i + 1] = maskGreen;
                rgb[3 * i + 2] = maskBlue;
                alpha[i] = 0;
            }
        }
    }
    return ToHeapBitmap(image);
}
