// The files laid out beside the program: every skin picture the windows load is in
// Themes/default.zip as a PNG that decodes and fits the place it is drawn, the layout
// rectangles lie on the background, the option file and the German catalog are complete.
#include <gtest/gtest.h>
#include <wx/animate.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/translation.h>
#include <wx/xml/xml.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Found by argument lookup, so failures show "76 x 56" rather than raw bytes.
void PrintTo(const wxSize& size, std::ostream* os) { *os << size.x << " x " << size.y; }

namespace {

// The folder the build lays the program out in: from the environment when the test
// runner sets it, else the one this test was built with.
wxString StageDir() {
    if (const char* stage = std::getenv("CLIP_STAGE_DIR")) return wxString::FromUTF8(stage);
    return wxString::FromUTF8(CLIP_TEST_STAGE_DIR);
}

// Where the program finds its files: the stage folder; the source tree when a file
// has not been staged.
wxString ShippedFile(const wxString& relative) {
    const wxString staged = StageDir() + "/" + relative;
    if (wxFileName::FileExists(staged)) return staged;
    if (const char* source = std::getenv("CLIP_SOURCE_DIR")) {
        return wxString::FromUTF8(source) + "/resources/" + relative;
    }
    return staged;
}

std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }

// Every member name the windows load from the archive.
std::vector<wxString> MembersTheProgramLoads() {
    std::vector<wxString> names = {
        "image/base/background.png",  "image/base/default-image.png", "image/base/dialog_bg.png",
        "image/base/information.png", "image/grid/download.png",      "image/grid/pause.png",
        "image/grid/fail.png",        "image/grid/finish.png",
    };
    const char* threeStates[] = {"-normal.png", "-pressed.png", "-current.png"};
    for (const char* stem : {"getvideo", "folder", "download", "cancel", "ok", "exit"}) {
        for (const char* end : threeStates) names.push_back(wxString("image/base/") + stem + end);
    }
    for (const char* stem : {"new-task", "download", "pause", "delete", "clear-all"}) {
        for (const char* end : threeStates)
            names.push_back(wxString("image/toolbar/") + stem + end);
    }
    for (const char* stem : {"downloading", "library"}) {
        for (const char* end : {"-normal.png", "-pressed.png"}) {
            names.push_back(wxString("image/radiobar/") + stem + end);
        }
    }
    return names;
}

class ShippedSkin : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        static bool handlerAdded = false;
        if (!handlerAdded) {
            wxFileSystem::AddHandler(new wxArchiveFSHandler);
            handlerAdded = true;
        }
    }

    // Reads a member the way the program does: a file URL of the archive, "#zip:", the name.
    static wxImage Load(const wxString& member) {
        const wxString location =
            wxFileSystem::FileNameToURL(wxFileName(ShippedFile("Themes/default.zip"))) +
            "#zip:" + member;
        wxFileSystem fs;
        std::unique_ptr<wxFSFile> file(fs.OpenFile(location));
        if (!file || !file->GetStream()) return wxImage();
        wxLogNull quiet;
        return wxImage(*file->GetStream(), wxBITMAP_TYPE_PNG);
    }

    static wxSize SizeOf(const wxString& member) {
        const wxImage image = Load(member);
        return image.IsOk() ? image.GetSize() : wxSize(0, 0);
    }
};

TEST_F(ShippedSkin, HoldsEveryPictureTheProgramLoadsAsValidPng) {
    for (const wxString& member : MembersTheProgramLoads()) {
        const wxImage image = Load(member);
        EXPECT_TRUE(image.IsOk()) << Utf8(member) << " is missing or not a PNG";
        if (image.IsOk()) {
            EXPECT_GT(image.GetWidth() * image.GetHeight(), 0) << Utf8(member);
        }
    }
}

TEST_F(ShippedSkin, AllStatesOfAButtonShareOneSize) {
    // A hover or pressed picture of another size would be drawn cut off or misplaced:
    // the button takes its size from the normal picture.
    struct Button {
        const char* stem;
        std::vector<const char*> otherStates;
    };
    const Button buttons[] = {
        {"image/base/getvideo", {"-pressed.png", "-current.png"}},
        {"image/base/folder", {"-pressed.png", "-current.png"}},
        {"image/base/download", {"-pressed.png", "-current.png"}},
        {"image/base/cancel", {"-pressed.png", "-current.png"}},
        {"image/base/ok", {"-pressed.png", "-current.png"}},
        {"image/base/exit", {"-pressed.png", "-current.png"}},
        {"image/toolbar/new-task", {"-pressed.png", "-current.png"}},
        {"image/toolbar/download", {"-pressed.png", "-current.png"}},
        {"image/toolbar/pause", {"-pressed.png", "-current.png"}},
        {"image/toolbar/delete", {"-pressed.png", "-current.png"}},
        {"image/toolbar/clear-all", {"-pressed.png", "-current.png"}},
        {"image/radiobar/downloading", {"-pressed.png"}},
        {"image/radiobar/library", {"-pressed.png"}},
    };
    for (const Button& b : buttons) {
        const wxSize normal = SizeOf(wxString(b.stem) + "-normal.png");
        for (const char* state : b.otherStates) {
            EXPECT_EQ(SizeOf(wxString(b.stem) + state), normal) << b.stem << state;
        }
    }
}

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool found = false;
    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
};

std::map<wxString, Rect> ReadLayout() {
    std::map<wxString, Rect> rects;
    wxXmlDocument doc;
    wxLogNull quiet;
    if (!doc.Load(ShippedFile("Themes/face.xml"), "UTF-8") || !doc.GetRoot()) return rects;
    for (wxXmlNode* n = doc.GetRoot()->GetChildren(); n; n = n->GetNext()) {
        if (n->GetType() != wxXML_ELEMENT_NODE) continue;
        Rect r;
        long v = 0;
        r.found = true;
        r.x = n->GetAttribute("x").ToLong(&v) ? int(v) : -1;
        r.y = n->GetAttribute("y").ToLong(&v) ? int(v) : -1;
        r.width = n->GetAttribute("width").ToLong(&v) ? int(v) : -1;
        r.height = n->GetAttribute("height").ToLong(&v) ? int(v) : -1;
        rects[n->GetName()] = r;
    }
    return rects;
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.Right() && b.x < a.Right() && a.y < b.Bottom() && b.y < a.Bottom();
}

TEST_F(ShippedSkin, LayoutRectanglesLieOnTheVisibleBackgroundWithoutOverlapping) {
    const wxSize bg = SizeOf("image/base/background.png");
    ASSERT_GT(bg.x, 6);
    // The frame shows the background panel W - 6 wide.
    const Rect visible{0, 0, bg.x - 6, bg.y, true};
    auto rects = ReadLayout();
    for (const char* name : {"toolbar", "radiobar", "selectwidow"}) {
        const Rect& r = rects[name];
        ASSERT_TRUE(r.found) << name << " is missing from face.xml";
        EXPECT_GE(r.x, 0) << name;
        EXPECT_GE(r.y, 0) << name;
        EXPECT_GT(r.width, 0) << name;
        EXPECT_GT(r.height, 0) << name;
        EXPECT_LE(r.Right(), visible.Right()) << name;
        EXPECT_LE(r.Bottom(), visible.Bottom()) << name;
    }
    const Rect toolbar = rects["toolbar"], bar = rects["radiobar"], tasks = rects["selectwidow"];
    // The task window is cut at the toolbar's height, one pixel shorter than its rectangle.
    const Rect taskPiece{tasks.x, toolbar.height, tasks.width, tasks.height - 1, true};
    EXPECT_LE(taskPiece.Bottom(), bg.y);
    EXPECT_FALSE(Overlap(bar, toolbar));
    EXPECT_FALSE(Overlap(bar, taskPiece));
    EXPECT_EQ(tasks.y, toolbar.height) << "the task window starts right below the toolbar";
}

TEST_F(ShippedSkin, PicturesFitThePlacesTheyAreDrawnIn) {
    auto rects = ReadLayout();
    const Rect toolbar = rects["toolbar"], bar = rects["radiobar"];

    // Toolbar: five buttons from x = 199, neighbours overlapping by one pixel.
    int x = 199;
    for (const char* stem : {"new-task", "download", "pause", "delete", "clear-all"}) {
        const wxSize s = SizeOf(wxString("image/toolbar/") + stem + "-normal.png");
        EXPECT_LE(s.y, toolbar.height) << stem;
        x += s.x - 1;
    }
    EXPECT_LE(x + 1, toolbar.width) << "the toolbar buttons run past the toolbar";

    // View bar: the library tab stands 2 pixels below the downloading tab.
    const wxSize down = SizeOf("image/radiobar/downloading-normal.png");
    const wxSize lib = SizeOf("image/radiobar/library-normal.png");
    EXPECT_LE(down.x, bar.width);
    EXPECT_LE(lib.x, bar.width);
    EXPECT_LE(down.y + 2 + lib.y, bar.height);

    // Task grid: status icons in the 45 wide column, previews 60 x 45, rows 50 high.
    for (const char* icon : {"download", "pause", "fail", "finish"}) {
        const wxSize s = SizeOf(wxString("image/grid/") + icon + ".png");
        EXPECT_LE(s.x, 45) << icon;
        EXPECT_LE(s.y, 50) << icon;
    }
    EXPECT_EQ(SizeOf("image/base/default-image.png"), wxSize(60, 45));

    // New Task (450 wide): get-video and folder buttons at x = 325; download and
    // cancel placed from the right edge by the download button's width.
    const int dialogWidth = 450;
    EXPECT_LE(325 + SizeOf("image/base/getvideo-normal.png").x, dialogWidth);
    EXPECT_LE(325 + SizeOf("image/base/folder-normal.png").x, dialogWidth);
    const int d = SizeOf("image/base/download-normal.png").x;
    EXPECT_LE(dialogWidth - d - 40 + SizeOf("image/base/cancel-normal.png").x, dialogWidth);
    EXPECT_GE(dialogWidth - 2 * d - 60, 0);
    // System Settings: the same rule with the OK button's width.
    const int k = SizeOf("image/base/ok-normal.png").x;
    EXPECT_LE(dialogWidth - k - 40 + SizeOf("image/base/exit-normal.png").x, dialogWidth);

    // About box (460 wide): the banner is drawn 6 below the top and the title line starts at 150.
    const wxSize banner = SizeOf("image/base/dialog_bg.png");
    EXPECT_LE(banner.x, 460);
    EXPECT_LE(6 + banner.y, 150);
}

TEST(ShippedOptionFile, ListsSevenAddressesInTheirOrder) {
    wxXmlDocument doc;
    ASSERT_TRUE(doc.Load(ShippedFile("option.cfg"), "UTF-8"));
    ASSERT_NE(doc.GetRoot(), nullptr);
    wxXmlNode* list = doc.GetRoot()->GetChildren();
    ASSERT_NE(list, nullptr);
    std::vector<wxString> urls;
    for (wxXmlNode* n = list->GetChildren(); n; n = n->GetNext())
        urls.push_back(n->GetNodeContent());
    ASSERT_EQ(urls.size(), 7u);
    for (const wxString& url : urls) {
        EXPECT_TRUE(url.StartsWith("http://www.calverin.example/")) << Utf8(url);
    }
    EXPECT_TRUE(urls[0].Contains("help"));
    EXPECT_TRUE(urls[2].Contains("support"));
    EXPECT_FALSE(urls[4].EndsWith("/")) << "the update base gets \"-update.xml\" appended";
    EXPECT_TRUE(urls[5].Contains("download"));
}

TEST(ShippedGermanCatalog, TranslatesEveryTextPassedThroughTheCatalog) {
    const wxString stage = StageDir();
    ASSERT_TRUE(wxFileName::FileExists(stage + "/Themes/de/language.mo"));
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(stage + "/Themes/");
    wxTranslations translations;
    translations.SetLanguage("de");
    ASSERT_TRUE(translations.AddCatalog("language"));

    const char* texts[] = {"The file is downloading, do you want to exit this program?",
                           "Analyzing...",
                           "&Undo",
                           "&Redo",
                           "Cu&t",
                           "&Copy",
                           "&Paste",
                           "&Delete",
                           "Select &All"};
    for (const char* text : texts) {
        const wxString original = wxString::FromUTF8(text);
        const wxString* german = translations.GetTranslatedString(original, "language");
        if (german == nullptr) {
            ADD_FAILURE() << "no German text for \"" << text << "\"";
            continue;
        }
        EXPECT_NE(*german, original) << text;
        // A menu label keeps exactly one access key.
        EXPECT_EQ(german->Freq('&'), original.Freq('&')) << text;
    }
}

TEST(ShippedBusyAnimation, PlaysSeveralFramesAndFitsBesideTheNameField) {
    const wxString path = ShippedFile("Themes/animate.gif");
    wxAnimation animation;
    ASSERT_TRUE(animation.LoadFile(path, wxANIMATION_TYPE_ANY));
    EXPECT_GT(wxImage::GetImageCount(path, wxBITMAP_TYPE_GIF), 1);
    // New Task: animation at x = 40, then 20, the 80 wide name label, 5 and the 150 wide field.
    EXPECT_LE(40 + animation.GetSize().x + 20 + 80 + 5 + 150, 450);
}

}  // namespace
