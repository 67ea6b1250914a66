/*
 * Checks ImageUtil loading pictures from the skin archive, masking by alpha, scaling previews and
 * cutting rectangles out of a bitmap. Pattern, Encoded and WriteZip build the test pictures and
 * the zip file, and SamePixels compares them by RGB. The SkinArchive fixture registers the archive
 * handler once per process. It then points the program's path into its test folder with
 * InstallFolderScope, so that the Themes/default.zip written there in SetUp is the archive that
 * gets read. The pointer-returning P forms, whose results the tests take ownership of, are checked
 * alongside their by-value forms, and the two are expected to agree.
 */
#include "src/foundation/image_util.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <climits>
#include <map>
#include <memory>
#include <string>

#include "tests/foundation/skin_test_folder.h"

namespace {

// A picture whose every pixel differs from its neighbours, so that a shifted
// or scaled copy cannot pass for the original.
wxImage Pattern(int w, int h) {
    wxImage image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The cast wraps each channel modulo 256. Blue uses modulo 251, so it does not repeat
            // in step with red and green.
            image.SetRGB(x, y, static_cast<unsigned char>(x * 7 + 3),
                         static_cast<unsigned char>(y * 11 + 5),
                         static_cast<unsigned char>((x * y) % 251));
        }
    }
    return image;
}

std::string Encoded(const wxImage& image, wxBitmapType type) {
    wxMemoryOutputStream out;
    // EXPECT is used because ASSERT cannot be used in a function that returns a value; a failed
    // save gives an empty string.
    EXPECT_TRUE(image.SaveFile(out, type));
    std::string bytes(out.GetSize(), '\0');
    // Copies the stream's buffered bytes into the string, which was sized to match.
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

void WriteZip(const wxString& path, const std::map<std::string, std::string>& members) {
    // The archive's folder may not exist yet, so wxPATH_MKDIR_FULL creates every missing parent.
    wxFileName::Mkdir(wxFileName(path).GetPath(), 0777, wxPATH_MKDIR_FULL);
    wxFFileOutputStream file(path);
    wxZipOutputStream zip(file);
    for (const auto& [name, bytes] : members) {
        zip.PutNextEntry(wxString::FromUTF8(name));
        zip.Write(bytes.data(), bytes.size());
    }
    // Close writes the zip's central directory, without which the archive cannot be read.
    ASSERT_TRUE(zip.Close());
}

bool SamePixels(const wxImage& a, const wxImage& b) {
    // A size mismatch fails silently; of the pixels, only the first that differs is reported, and
    // alpha is never compared.
    if (a.GetSize() != b.GetSize()) return false;
    for (int y = 0; y < a.GetHeight(); ++y) {
        for (int x = 0; x < a.GetWidth(); ++x) {
            if (a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                a.GetBlue(x, y) != b.GetBlue(x, y)) {
                ADD_FAILURE() << "pixels differ at (" << x << ", " << y << ")";
                return false;
            }
        }
    }
    return true;
}

// Makes the test's folder the install folder: the program's path (its first
// argument) is pointed into it for the test's duration.
class InstallFolderScope {
  public:
    explicit InstallFolderScope(const wxString& folder) {
        // Saved so that the destructor can put the real arguments back.
        saved_ = wxTheApp->argv.GetArguments();
        fake_ = (folder + "/clipapp").utf8_string();
        char* argv[] = {fake_.data(), nullptr};
        wxTheApp->argv.Init(1, argv);
        wxTheApp->argc = 1;
    }
    ~InstallFolderScope() {
        // Init takes C strings, so a char* array is rebuilt from copies owned by args, which live
        // until Init has run.
        std::vector<std::string> args;
        for (const wxString& arg : saved_) args.push_back(arg.utf8_string());
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        wxTheApp->argv.Init(static_cast<int>(args.size()), argv.data());
        wxTheApp->argc = static_cast<int>(args.size());
    }

  private:
    wxArrayString saved_;
    std::string fake_;
};

class SkinArchive : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // What start-up registers: zip members through the virtual file system.
        static bool registered = false;
        // wxFileSystem keeps added handlers for the rest of the process, so the static flag stops
        // a second copy being added when the suite runs again.
        if (!registered) wxFileSystem::AddHandler(new wxArchiveFSHandler);
        registered = true;
    }

    void SetUp() override {
        wxImage faint(3, 1);
        // One colour with alphas 0, 100 and 200 gives one pixel already transparent, one below and
        // one above the threshold of 128 used later.
        faint.SetAlpha();
        const unsigned char alphas[] = {0, 100, 200};
        for (int x = 0; x < 3; ++x) {
            faint.SetRGB(x, 0, 40, 80, 120);
            faint.SetAlpha(x, 0, alphas[x]);
        }
        // notes.png holds plain text and photo.png holds JPEG bytes, so both must fail a PNG load
        // despite their names.
        WriteZip(folder.File("Themes/default.zip"),
                 {{"image/base/background.png", Encoded(background, wxBITMAP_TYPE_PNG)},
                  {"image/base/faint.png", Encoded(faint, wxBITMAP_TYPE_PNG)},
                  {"image/base/notes.png", "this is text, not a picture\n"},
                  {"image/base/photo.png", Encoded(Pattern(8, 8), wxBITMAP_TYPE_JPEG)}});
    }

    // A blank and a '#' in the install path must survive the address form.
    skintest::TestFolder folder{"skin dir #1"};
    // Declared after folder because members are built in declaration order, so folder's path
    // exists when the install scope is built.
    InstallFolderScope install{folder.Path()};
    const wxImage background = Pattern(40, 30);
};

TEST_F(SkinArchive, PresentMemberLoadsWithItsPixels) {
    std::unique_ptr<wxBitmap> bitmap(
        ImageUtil::GetBitmapResourceP("image/base/background.png", wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(bitmap);
    ASSERT_TRUE(bitmap->IsOk());
    EXPECT_TRUE(SamePixels(bitmap->ConvertToImage(), background));

    const wxBitmap byValue =
        ImageUtil::GetBitmapResource("image/base/background.png", wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(byValue.IsOk());
    EXPECT_TRUE(SamePixels(byValue.ConvertToImage(), background));
}

TEST_F(SkinArchive, UnloadableMembersGiveNull) {
    const struct {
        const char* why;
        const char* name;
    } cases[] = {
        {"missing member", "image/base/nothing.png"},
        {"not a picture", "image/base/notes.png"},
        {"not a PNG picture", "image/base/photo.png"},
        {"folder, not a member", "image/base"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<wxBitmap> bitmap(ImageUtil::GetBitmapResourceP(c.name, wxBITMAP_TYPE_PNG));
        // For each bad name, the P form must give null, the by-value form a bitmap that is not Ok,
        // and the mask function null.
        EXPECT_FALSE(bitmap) << c.why;
        EXPECT_FALSE(ImageUtil::GetBitmapResource(c.name, wxBITMAP_TYPE_PNG).IsOk()) << c.why;
        EXPECT_FALSE(ImageUtil::GetWholeMaskImage(c.name, 128, wxBITMAP_TYPE_PNG)) << c.why;
    }
}

TEST_F(SkinArchive, MissingArchiveGivesNull) {
    // The archive is removed after SetUp wrote it, so the failure comes from the missing file
    // itself.
    ASSERT_TRUE(wxRemoveFile(folder.File("Themes/default.zip")));
    std::unique_ptr<wxBitmap> bitmap(
        ImageUtil::GetBitmapResourceP("image/base/background.png", wxBITMAP_TYPE_PNG));
    EXPECT_FALSE(bitmap);
    EXPECT_FALSE(
        ImageUtil::GetBitmapResource("image/base/background.png", wxBITMAP_TYPE_PNG).IsOk());
}

TEST_F(SkinArchive, MaskMakesOnlyPixelsBelowTheThresholdTransparent) {
    std::unique_ptr<wxBitmap> bitmap(
        ImageUtil::GetWholeMaskImage("image/base/faint.png", 128, wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(bitmap);
    const wxImage image = bitmap->ConvertToImage();
    ASSERT_TRUE(image.HasAlpha());
    EXPECT_EQ(image.GetAlpha(0, 0), 0);    // already transparent: stays so
    EXPECT_EQ(image.GetAlpha(1, 0), 0);    // alpha 100 < 128: made transparent
    EXPECT_EQ(image.GetAlpha(2, 0), 200);  // alpha 200: unchanged, colour kept
    EXPECT_EQ(image.GetRed(2, 0), 40);
    EXPECT_EQ(image.GetGreen(2, 0), 80);
    EXPECT_EQ(image.GetBlue(2, 0), 120);
}

TEST(ImageUtilPreview, PicturesOfAnyShapeBecomeSixtyByFortyFive) {
    skintest::TestFolder folder("preview");
    const struct {
        int w, h;
        wxBitmapType type;
        const char* name;
    } cases[] = {
        {1280, 720, wxBITMAP_TYPE_JPEG, "wide.jpeg"},
        {45, 60, wxBITMAP_TYPE_PNG, "tall.jpeg"},  // named .jpeg, detected by content
    };
    for (const auto& c : cases) {
        const wxString path = folder.Write(c.name, Encoded(Pattern(c.w, c.h), c.type));
        std::unique_ptr<wxBitmap> preview(
            ImageUtil::GetBitmapVideoPreview(path, wxBITMAP_TYPE_ANY));
        ASSERT_TRUE(preview) << c.name;
        // A 16:9 picture of 1280×720 and a 3:4 one of 45×60 must both come out at exactly 60×45,
        // so the picture is stretched to that size rather than fitted.
        EXPECT_EQ(preview->GetWidth(), 60) << c.name;
        EXPECT_EQ(preview->GetHeight(), 45) << c.name;
    }
}

TEST(ImageUtilPreview, MissingOrDamagedPictureGivesNull) {
    skintest::TestFolder folder("preview");
    // The last file is a PNG cut to its first 40 bytes, which cannot decode into a whole picture.
    const wxString paths[] = {
        folder.File("missing.jpeg"), folder.Write("empty.jpeg", ""),
        folder.Write("half.jpeg", Encoded(Pattern(64, 48), wxBITMAP_TYPE_PNG).substr(0, 40))};
    for (const wxString& path : paths) {
        std::unique_ptr<wxBitmap> preview(
            ImageUtil::GetBitmapVideoPreview(path, wxBITMAP_TYPE_ANY));
        EXPECT_FALSE(preview) << path;
    }
}

TEST(ImageUtilPieces, FullSizePieceEqualsTheSourcePixelForPixel) {
    const wxImage source = Pattern(37, 23);
    wxBitmap bitmap(source);
    std::unique_ptr<wxBitmap> piece(
        ImageUtil::GetBackgroundImageFromPositionP(bitmap, 0, 0, 37, 23));
    ASSERT_TRUE(piece && piece->IsOk());
    EXPECT_TRUE(SamePixels(piece->ConvertToImage(), source));

    const wxBitmap byValue = ImageUtil::GetBackgroundImageFromPosition(bitmap, 0, 0, 37, 23);
    ASSERT_TRUE(byValue.IsOk());
    EXPECT_TRUE(SamePixels(byValue.ConvertToImage(), source));
}

TEST(ImageUtilPieces, PieceHoldsTheRectangleAtItsOffset) {
    const wxImage source = Pattern(37, 23);
    wxBitmap bitmap(source);
    std::unique_ptr<wxBitmap> piece(
        ImageUtil::GetBackgroundImageFromPositionP(bitmap, 5, 7, 10, 6));
    ASSERT_TRUE(piece && piece->IsOk());
    // The piece cut at offset (5,7) with size 10×6 must equal the same rectangle cut by
    // wxImage::GetSubImage.
    EXPECT_TRUE(SamePixels(piece->ConvertToImage(), source.GetSubImage(wxRect(5, 7, 10, 6))));
}

// A rectangle from a layout file may reach far beyond the picture; only the
// part on the picture is cut, and nothing of the rectangle's size is made.
TEST(ImageUtilPieces, RectangleBeyondTheSourceIsClippedToIt) {
    const wxImage source = Pattern(37, 23);
    wxBitmap bitmap(source);
    // The cases are traced on the 37×23 source. (30,20) with a 30000 square keeps 37−30=7 by
    // 23−20=3. (−5,−4,10,10) keeps 0..5 by 0..6, that is 5×6. The INT_MAX case keeps 27×13
    // although x plus width does not fit in an int. The last two rectangles lie wholly right of or
    // above the picture and give no piece.
    const struct {
        wxRect asked;
        wxRect cut;  // empty: no piece at all
    } cases[] = {
        {wxRect(30, 20, 30000, 30000), wxRect(30, 20, 7, 3)},
        {wxRect(-5, -4, 10, 10), wxRect(0, 0, 5, 6)},
        {wxRect(-20000, -20000, 30000, 30000), wxRect(0, 0, 37, 23)},
        {wxRect(10, 10, INT_MAX, INT_MAX), wxRect(10, 10, 27, 13)},
        {wxRect(100, 5, 4, 4), wxRect()},
        {wxRect(5, -10, 4, 4), wxRect()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.asked.x << "," << c.asked.y << " " << c.asked.width
                                        << "x" << c.asked.height);
        std::unique_ptr<wxBitmap> piece(ImageUtil::GetBackgroundImageFromPositionP(
            bitmap, c.asked.x, c.asked.y, c.asked.width, c.asked.height));
        const wxBitmap byValue = ImageUtil::GetBackgroundImageFromPosition(
            bitmap, c.asked.x, c.asked.y, c.asked.width, c.asked.height);
        // Even with nothing to cut, the P form is expected to return an object, just one that is
        // not Ok.
        ASSERT_TRUE(piece);
        if (c.cut.IsEmpty()) {
            EXPECT_FALSE(piece->IsOk());
            EXPECT_FALSE(byValue.IsOk());
            continue;
        }
        ASSERT_TRUE(piece->IsOk() && byValue.IsOk());
        EXPECT_TRUE(SamePixels(piece->ConvertToImage(), source.GetSubImage(c.cut)));
        EXPECT_TRUE(SamePixels(byValue.ConvertToImage(), source.GetSubImage(c.cut)));
    }
}

TEST(ImageUtilPieces, EmptyRectangleGivesANullBitmapWithoutAssertion) {
    wxBitmap bitmap(Pattern(8, 8));
    wxBitmap nothing;
    // Zero width, zero height, a negative size and a source bitmap that was never created all
    // count as nothing to cut.
    const struct {
        wxBitmap* source;
        int w, h;
    } cases[] = {{&bitmap, 0, 10}, {&bitmap, 10, 0}, {&bitmap, -1, -1}, {&nothing, 4, 4}};
    for (const auto& c : cases) {
        std::unique_ptr<wxBitmap> piece(
            ImageUtil::GetBackgroundImageFromPositionP(*c.source, 0, 0, c.w, c.h));
        ASSERT_TRUE(piece);
        EXPECT_FALSE(piece->IsOk());
        EXPECT_FALSE(ImageUtil::GetBackgroundImageFromPosition(*c.source, 0, 0, c.w, c.h).IsOk());
    }
}

}  // namespace
