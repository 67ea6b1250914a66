#pragma once
// The skin as bitmaps: PNG members of the zip archive Themes/default.zip in the
// install folder, pieces cut out of a background, and the small preview of a
// task. Main thread only. The zip handler of the virtual file system and the
// image handlers must be registered first (start-up does it).
//
// Pointer results are new heap bitmaps owned by the caller; by-value results
// are shared copies. Nothing is kept open after a call, and nothing is
// reported: a picture that cannot be had is NULL (or the null bitmap).
#include <wx/bitmap.h>
#include <wx/string.h>

class ImageUtil {
  public:
    virtual ~ImageUtil();

    // The archive member `name` ("image/base/background.png") loaded as `type`
    // (callers pass wxBITMAP_TYPE_PNG); NULL when the archive or member is
    // missing or does not decode.
    static wxBitmap* GetBitmapResourceP(const wxString& name, long type);
    // The same by value; the null bitmap on failure.
    static wxBitmap GetBitmapResource(const wxString& name, long type);
    // The picture file at `path` (any format with wxBITMAP_TYPE_ANY) stretched
    // to 60 x 45; NULL when it cannot be read.
    static wxBitmap* GetBitmapVideoPreview(const wxString& path, long type);
    // A new bitmap holding the part of `source` in the w x h rectangle whose
    // top-left corner is (x, y). A rectangle reaching beyond `source` is cut
    // down to it first (ClipToPicture), so the piece is never larger than the
    // source; an empty rectangle, one wholly outside or an invalid source
    // gives a null (not IsOk) bitmap, never NULL.
    static wxBitmap* GetBackgroundImageFromPositionP(wxBitmap& source, int x, int y, int w, int h);
    static wxBitmap GetBackgroundImageFromPosition(wxBitmap& source, int x, int y, int w, int h);
    // The part of the rectangle that lies on a picture of size `picture`
    // (corner at 0, 0); an empty rectangle when none does. Safe for any ints.
    static wxRect ClipToPicture(int x, int y, int w, int h, const wxSize& picture);
    // The archive member with every pixel whose alpha is above 0 and below
    // `threshold` made fully transparent (in the image's mask colour); NULL
    // when it cannot be loaded.
    static wxBitmap* GetWholeMaskImage(const wxString& name, int threshold, long type);

    // Install folder + "/Themes/default.zip".
    static wxString GetSkinArchivePath();
    // Whether the archive can be read: it opens and holds the background
    // picture "image/base/background.png".
    static bool IsSkinReadable();
    // The virtual-file-system location of an archive member:
    // file URL of the archive + "#zip:" + name.
    static wxString GetSkinMemberLocation(const wxString& name);
};
