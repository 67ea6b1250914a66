#include "src/foundation/image_util.h"

#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/image.h>
#include <wx/log.h>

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

wxBitmap CutPiece(wxBitmap& source, int x, int y, int w, int h) {
    if (w <= 0 || h <= 0 || !source.IsOk()) return wxBitmap();
    wxBitmap piece(w, h);
    if (!piece.IsOk()) return wxBitmap();
    wxMemoryDC to(piece);
    to.SetBackground(*wxBLACK_BRUSH);
    to.Clear();
    {
        wxMemoryDC from(source);
        to.Blit(0, 0, w, h, &from, x, y, wxCOPY, true);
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
