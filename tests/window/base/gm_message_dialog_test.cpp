// The message dialog: its icon (given, or the skin's information picture), the
// relabelled buttons and the modal result each of them gives, and its layout.
#include "src/window/base/gm_message_dialog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/mstream.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/uiaction.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/gui_wait.h"
#include "tests/window/base/more_controls_test_util.h"

namespace {

using namespace more_controls_test;

// Two clearly different solid colours, so a pixel check can tell the given icon from the skin's
// picture.
const wxColour kIcon(230, 120, 20);
const wxColour kSkinInformation(20, 120, 230);

// Searches only the direct children of parent and returns the first one of type T, or nullptr when
// none matches.
template <typename T>
T* FindChild(wxWindow* parent) {
    for (wxWindow* child : parent->GetChildren()) {
        if (auto* found = wxDynamicCast(child, T)) return found;
    }
    return nullptr;
}

// Half the window's size, which is the centre measured from the window's own top left corner.
wxPoint Centre(wxWindow* window) {
    return wxPoint(window->GetSize().x / 2, window->GetSize().y / 2);
}

// Points the program's install folder (the folder of its first argument) into a
// folder of the test's for the test's duration, with a skin archive holding one
// information picture.
class SkinInstallFolder {
  public:
    explicit SkinInstallFolder(bool withArchive) {
        // mkdtemp replaces the XXXXXX in the array itself and creates the folder, which is why the
        // pattern is a writable array.
        char pattern[] = "/tmp/message-dialog-XXXXXX";
        folder_ = wxString::FromUTF8(mkdtemp(pattern));
        if (withArchive) WriteArchive();
        // The current arguments are saved so the destructor can put them back once the test is
        // over.
        saved_ = wxTheApp->argv.GetArguments();
        program_ = (folder_ + "/clipapp").utf8_string();
        char* argv[] = {program_.data(), nullptr};
        wxTheApp->argv.Init(1, argv);
        wxTheApp->argc = 1;
        // The static flag adds the archive handler once per process, however many of these objects
        // the tests construct; the handler lets wxFileSystem read files inside zip archives.
        static bool registered = false;
        if (!registered) wxFileSystem::AddHandler(new wxArchiveFSHandler);
        registered = true;
    }
    ~SkinInstallFolder() {
        // Rebuilds a char* array from the saved arguments, ending in nullptr as argv does, then
        // removes the whole temporary folder with its contents.
        std::vector<std::string> args;
        for (const wxString& arg : saved_) args.push_back(arg.utf8_string());
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        wxTheApp->argv.Init(static_cast<int>(args.size()), argv.data());
        wxTheApp->argc = static_cast<int>(args.size());
        wxFileName::Rmdir(folder_, wxPATH_RMDIR_RECURSIVE);
    }

  private:
    // Writes a 24 x 24 PNG filled with kSkinInformation into Themes/default.zip as
    // image/base/information.png; the tests expect that size and colour back from the dialog.
    void WriteArchive() {
        wxFileName::Mkdir(folder_ + "/Themes", 0777, wxPATH_MKDIR_FULL);
        wxImage picture(24, 24);
        picture.SetRGB(wxRect(0, 0, 24, 24), kSkinInformation.Red(), kSkinInformation.Green(),
                       kSkinInformation.Blue());
        wxMemoryOutputStream png;
        picture.SaveFile(png, wxBITMAP_TYPE_PNG);
        std::vector<char> bytes(png.GetSize());
        png.CopyTo(bytes.data(), bytes.size());
        wxFFileOutputStream file(folder_ + "/Themes/default.zip");
        wxZipOutputStream zip(file);
        zip.PutNextEntry("image/base/information.png");
        zip.Write(bytes.data(), bytes.size());
        // Close writes the zip's closing records; without them the file could not be read as an
        // archive.
        zip.Close();
    }

    wxString folder_;
    wxArrayString saved_;
    std::string program_;
};

class GmMessageDialogTest : public testing::Test {
  protected:
    void TearDown() override {
        // A test that failed in the middle of a click can leave the left button down; releasing it
        // and draining the events keeps that input away from the next test.
        if (wxGetMouseState().LeftIsDown()) ReleaseLeft();
        Drain();
    }
};

TEST_F(GmMessageDialogTest, EachButtonEndsTheModalRunWithItsIdAlsoWhenRelabelled) {
    enum Answer { kFirst, kSecond, kEscapeKey };
    struct Case {
        bool relabel;
        Answer answer;
        int result;
    };
    // OK always ends the run with 50 and Cancel with 51, relabelled or not, and the Escape key
    // gives 51, the same as Cancel.
    const Case cases[] = {{false, kFirst, 50}, {false, kSecond, 51},    {true, kFirst, 50},
                          {true, kSecond, 51}, {false, kEscapeKey, 51}, {true, kEscapeKey, 51}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "relabelled " << c.relabel << ", answer " << c.answer);
        GmMessageDialog dialog(nullptr, wxID_ANY, NewSolid(32, 32, kIcon),
                               "Replace the file that is already there?", "Clip Grabber");
        if (c.relabel) dialog.SetOKCancelLabels("Replace it now", "Keep both files");
        wxButton* ok = dialog.GetOkButton();
        wxButton* cancel = dialog.GetCancelButton();
        EXPECT_EQ(50, ok->GetId());
        EXPECT_EQ(51, cancel->GetId());
        // The default labels are the lower-case words "ok" and "cancel".
        EXPECT_EQ(c.relabel ? "Replace it now" : "ok", ok->GetLabel());
        EXPECT_EQ(c.relabel ? "Keep both files" : "cancel", cancel->GetLabel());
        wxButton* pressed = c.answer == kFirst ? ok : cancel;
        EXPECT_EQ(c.result, RunModal(&dialog, [&] {
                      if (c.answer != kEscapeKey) {
                          ClickAt(pressed, Centre(pressed));
                          return;
                      }
                      // The keys go where the pointer is.
                      MovePointerTo(&dialog, wxPoint(10, 10));
                      wxUIActionSimulator().Char(WXK_ESCAPE);
                  }));
    }
}

// A long label must make the OK button at least as wide as its text, without pushing it past the
// dialog's right edge.
TEST_F(GmMessageDialogTest, RelabelledButtonsAreWideEnoughForTheirTexts) {
    GmMessageDialog dialog(nullptr, wxID_ANY, NewSolid(32, 32, kIcon), "Go on?");
    dialog.SetOKCancelLabels("Yes, download all of the selected videos now", "No");
    wxButton* ok = dialog.GetOkButton();
    int textWidth = 0;
    ok->GetTextExtent(ok->GetLabel(), &textWidth, nullptr);
    EXPECT_GE(ok->GetSize().x, textWidth);
    EXPECT_LE(ok->GetRect().GetRight(), dialog.GetClientSize().x);
}

TEST_F(GmMessageDialogTest, GivenIconIsShownLeftOfTheMessage) {
    auto* icon = NewSolid(40, 30, kIcon);
    GmMessageDialog dialog(nullptr, wxID_ANY, icon, "Message");
    EXPECT_EQ(icon, dialog.GetIcon());
    auto* picture = FindChild<wxStaticBitmap>(&dialog);
    ASSERT_NE(nullptr, picture);
    EXPECT_EQ(wxSize(40, 30), picture->GetSize());
    // The picture keeps the icon's 40 x 30 size and sits 20 pixels in from the top and the left.
    EXPECT_EQ(wxPoint(20, 20), picture->GetPosition());
    dialog.Show();
    ASSERT_TRUE(testsupport::WaitFor([&] { return dialog.IsShownOnScreen(); }));
    // (20, 15) is the centre of the 40 x 30 picture, so its colour shows that the given icon is
    // what is drawn.
    EXPECT_TRUE(WaitForWindowPixel(picture, wxPoint(20, 15), kIcon));
}

TEST_F(GmMessageDialogTest, WithoutIconItShowsTheSkinsInformationPicture) {
    // With the archive in place and no icon given, the dialog has to load the 24 x 24 picture from
    // the skin.
    SkinInstallFolder install(true);
    GmMessageDialog dialog(nullptr, wxID_ANY, nullptr, "Message");
    ASSERT_NE(nullptr, dialog.GetIcon());
    EXPECT_EQ(wxSize(24, 24), dialog.GetIcon()->GetSize());
    auto* picture = FindChild<wxStaticBitmap>(&dialog);
    ASSERT_NE(nullptr, picture);
    dialog.Show();
    ASSERT_TRUE(testsupport::WaitFor([&] { return dialog.IsShownOnScreen(); }));
    EXPECT_TRUE(WaitForWindowPixel(picture, wxPoint(12, 12), kSkinInformation));
}

TEST_F(GmMessageDialogTest, WithoutIconOrSkinItIsBuiltWithAnEmptyPicture) {
    // No archive is written, so there is no skin picture: the icon stays null, yet the picture
    // control is still created and Cancel still ends the run with 51.
    SkinInstallFolder install(false);
    GmMessageDialog dialog(nullptr, wxID_ANY, nullptr, "Message");
    EXPECT_EQ(nullptr, dialog.GetIcon());
    EXPECT_NE(nullptr, FindChild<wxStaticBitmap>(&dialog));
    EXPECT_EQ(51, RunModal(&dialog, [&] {
                  ClickAt(dialog.GetCancelButton(), Centre(dialog.GetCancelButton()));
              }));
}

TEST_F(GmMessageDialogTest, LongMessageWidensTheDialogAndButtonsStayRightBelowTheLine) {
    GmMessageDialog shortOne(nullptr, wxID_ANY, NewSolid(32, 32, kIcon), "Short.");
    GmMessageDialog longOne(nullptr, wxID_ANY, NewSolid(32, 32, kIcon),
                            "This message is a good deal longer than the other one, so the "
                            "dialog has to grow to show all of it on one line.");
    // The long message must make its dialog wider than the short one.
    EXPECT_GT(longOne.GetSize().x, shortOne.GetSize().x);
    for (GmMessageDialog* dialog : {&shortOne, &longOne}) {
        auto* line = FindChild<wxStaticLine>(dialog);
        ASSERT_NE(nullptr, line);
        const int width = dialog->GetClientSize().x;
        EXPECT_EQ(width, line->GetSize().x);
        // The Cancel button's right edge is 5 pixels in from the client edge: with a 400-pixel
        // client width its last pixel is x 394.
        EXPECT_EQ(width - 5, dialog->GetCancelButton()->GetRect().GetRight() + 1);
        EXPECT_LT(dialog->GetOkButton()->GetPosition().x,
                  dialog->GetCancelButton()->GetPosition().x);
        // The buttons sit below the line and OK is left of Cancel, in both dialogs.
        EXPECT_GT(dialog->GetOkButton()->GetPosition().y, line->GetPosition().y);
    }
}

}  // namespace
