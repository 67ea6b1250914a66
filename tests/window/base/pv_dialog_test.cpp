// The conversion mode dialog: the preselected mode, the modal result with the
// chosen mode and the check box, and the widths and fonts of its texts.
#include "src/window/base/pv_dialog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/settings.h>
#include <wx/stattext.h>

#include <vector>

#include "tests/support/gui_wait.h"
#include "tests/window/base/more_controls_test_util.h"

namespace {

using namespace more_controls_test;

// Checks PvDialog, built either by its constructor or by default construction, SetTipFontPointSize
// and Create. The tests cover the preselected mode, the modal result of OK together with the
// chosen mode and the check box, the widening of a narrow dialog, and the size, font and place of
// each static text. Controls are found by the dialog's id constants and static texts by their
// label. RunModal clicks while the modal loop runs. TearDown releases a held button and drains
// pending events, so one test's input does not reach the next.
const wxString kExplanation = "All contents of PDF will be converted except for images in PDF.";

// The order matters: an empty value shows the first entry.
wxArrayString Modes() {
    wxArrayString modes;
    modes.Add("Text Mode");
    modes.Add("Image Mode");
    return modes;
}

template <typename T>
T* Find(wxWindow* dialog, int id) {
    // wxDynamicCast gives nullptr for a window of another type, and the callers assert on that.
    return wxDynamicCast(dialog->FindWindow(id), T);
}

// Searches only the dialog's grandchildren; a static text placed directly on the dialog would not
// be found.
wxStaticText* FindText(wxWindow* dialog, const wxString& text) {
    for (wxWindow* panel : dialog->GetChildren()) {
        for (wxWindow* child : panel->GetChildren()) {
            auto* label = wxDynamicCast(child, wxStaticText);
            if (label != nullptr && label->GetLabel() == text) return label;
        }
    }
    return nullptr;
}

class PvDialogTest : public testing::Test {
  protected:
    void TearDown() override {
        if (wxGetMouseState().LeftIsDown()) ReleaseLeft();
        Drain();
    }
};

TEST_F(PvDialogTest, ValueChoosesTheShownModeAndEmptyMeansTheFirst) {
    struct Case {
        wxString value;
        wxString shown;
    };
    const Case cases[] = {
        {"", "Text Mode"}, {"Image Mode", "Image Mode"}, {"Text Mode", "Text Mode"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.utf8_string());
        PvDialog dialog(nullptr, wxID_ANY, c.value, Modes(), "Convert", wxDefaultPosition,
                        wxSize(560, 300));
        EXPECT_EQ(c.shown, dialog.GetComboboxValue());
        EXPECT_FALSE(dialog.GetCheckboxValue());
        auto* choice = Find<wxComboBox>(&dialog, PvDialog::kModeChoiceId);
        ASSERT_NE(nullptr, choice);
        EXPECT_EQ(2u, choice->GetCount());
    }
}

TEST_F(PvDialogTest, OkEndsTheModalRunWith5120AndTheChoicesCanBeRead) {
    for (bool tick : {true, false}) {
        SCOPED_TRACE(tick ? "ticked" : "not ticked");
        PvDialog dialog(nullptr, wxID_ANY, "Image Mode", Modes(), "Convert", wxDefaultPosition,
                        wxSize(560, 300));
        auto* check = Find<wxCheckBox>(&dialog, PvDialog::kCheckBoxId);
        auto* ok = Find<wxButton>(&dialog, PvDialog::kOkId);
        ASSERT_NE(nullptr, check);
        ASSERT_NE(nullptr, ok);
        EXPECT_EQ("Do not show this message again", check->GetLabel());
        EXPECT_EQ("OK", ok->GetLabel());
        const int result = RunModal(&dialog, [&] {
            if (tick) {
                // x 6 hits the box part of the check box. The tick is awaited before OK is
                // clicked, so it is registered before the dialog closes.
                ClickAt(check, wxPoint(6, check->GetSize().y / 2));
                testsupport::WaitFor([&] { return check->GetValue(); });
            }
            ClickAt(ok, wxPoint(ok->GetSize().x / 2, ok->GetSize().y / 2));
        });
        EXPECT_EQ(5120, result);
        // The preselected mode is still shown after the modal run, and the check box value matches
        // the click.
        EXPECT_EQ("Image Mode", dialog.GetComboboxValue());
        EXPECT_EQ(tick, dialog.GetCheckboxValue());
    }
}

TEST_F(PvDialogTest, NarrowDialogIsWidenedToTheExplanationAndNoHeightChanges) {
    struct Case {
        int width;
        bool widened;
    };
    // A width of 200 is too narrow for the explanation and gets widened; 1200 is kept.
    for (const Case& c : {Case{200, true}, Case{1200, false}}) {
        SCOPED_TRACE(c.width);
        PvDialog dialog(nullptr, wxID_ANY, "", Modes(), "Convert", wxDefaultPosition,
                        wxSize(c.width, 280));
        wxStaticText* line = FindText(&dialog, kExplanation);
        ASSERT_NE(nullptr, line);
        int t = 0;
        line->GetTextExtent(kExplanation, &t, nullptr);
        // 30 pixels to spare after the line: t + 110 where the line starts at 80.
        EXPECT_EQ(c.widened ? line->GetPosition().x + t + 30 : c.width, dialog.GetSize().x);
        EXPECT_EQ(280, dialog.GetSize().y);
    }
}

// Up to the usual 12 points; the lines are 20 pixels apart, so larger text
// touches the line below.
TEST_F(PvDialogTest, EveryTextShowsWholeAndNoneOverlapsAnother) {
    for (int points : {7, 12}) {
        SCOPED_TRACE(points);
        PvDialog dialog;
        dialog.SetTipFontPointSize(points);
        ASSERT_TRUE(dialog.Create(nullptr, wxID_ANY, "", Modes(), "Convert", wxDefaultPosition,
                                  wxSize(300, 280)));
        std::vector<wxRect> rects;
        for (wxWindow* panel : dialog.GetChildren()) {
            for (wxWindow* child : panel->GetChildren()) {
                auto* text = wxDynamicCast(child, wxStaticText);
                if (text == nullptr) continue;
                int w = 0;
                int h = 0;
                text->GetTextExtent(text->GetLabel(), &w, &h);
                // Each text is sized exactly to its extent, so none is clipped.
                EXPECT_EQ(wxSize(w, h), text->GetSize()) << text->GetLabel();
                EXPECT_LE(text->GetRect().GetRight(), dialog.GetClientSize().x) << text->GetLabel();
                rects.push_back(text->GetRect());
            }
        }
        // Seven texts, the same ones listed in the font test. The loop below checks all 21 pairs.
        EXPECT_EQ(7u, rects.size());
        for (size_t i = 0; i < rects.size(); ++i) {
            for (size_t j = i + 1; j < rects.size(); ++j) {
                EXPECT_FALSE(rects[i].Intersects(rects[j])) << i << " and " << j;
            }
        }
    }
}

TEST_F(PvDialogTest, TipFontSizeAppliesToTheTextsButNotToCheckBoxAndButton) {
    PvDialog dialog;
    dialog.SetTipFontPointSize(14);
    ASSERT_TRUE(dialog.Create(nullptr, wxID_ANY, "", Modes(), "Convert", wxDefaultPosition,
                              wxSize(560, 300)));
    const wxString texts[] = {"To convert PDF to ePub,please select conversion mode: ",
                              "Text Mode:",
                              "Image Mode:",
                              kExplanation,
                              "Besides, you can copy contents of output ePub files.",
                              "Convert PDF to ePub without any changes, but the output",
                              "ePub files' contents can't be copied."};
    for (const wxString& text : texts) {
        wxStaticText* label = FindText(&dialog, text);
        ASSERT_NE(nullptr, label) << text;
        EXPECT_EQ(14, label->GetFont().GetPointSize()) << text;
        // Only "Text Mode:" and "Image Mode:" end with "Mode:" and must be bold. The introduction
        // ends with "mode: " and stays regular.
        const bool bold = text.EndsWith("Mode:");
        EXPECT_EQ(bold, label->GetFont().GetWeight() == wxFONTWEIGHT_BOLD) << text;
    }
    // The check box and the button keep the default GUI font size despite the tip font of 14.
    const int standard = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetPointSize();
    EXPECT_EQ(standard, Find<wxCheckBox>(&dialog, PvDialog::kCheckBoxId)->GetFont().GetPointSize());
    EXPECT_EQ(standard, Find<wxButton>(&dialog, PvDialog::kOkId)->GetFont().GetPointSize());
}

TEST_F(PvDialogTest, PlacesDeriveFromTheIntroductionLine) {
    // A small font, so that the mode names fit their usual indents.
    PvDialog dialog;
    dialog.SetTipFontPointSize(7);
    ASSERT_TRUE(dialog.Create(nullptr, wxID_ANY, "", Modes(), "Convert", wxDefaultPosition,
                              wxSize(560, 300)));
    wxStaticText* intro =
        FindText(&dialog, "To convert PDF to ePub,please select conversion mode: ");
    ASSERT_NE(nullptr, intro);
    const wxRect r = intro->GetRect();
    // The introduction is fixed at (10,20). The other places below are offsets from its rectangle,
    // so a larger font moves them all together.
    EXPECT_EQ(wxPoint(10, 20), r.GetPosition());
    const auto placeOf = [&](const wxString& text) {
        return FindText(&dialog, text)->GetPosition();
    };
    EXPECT_EQ(wxPoint(r.x, r.y + r.height + 15), placeOf("Text Mode:"));
    EXPECT_EQ(wxPoint(r.x + 70, r.y + r.height + 15), placeOf(kExplanation));
    EXPECT_EQ(wxPoint(r.x + 80, r.y + r.height + 75),
              placeOf("Convert PDF to ePub without any changes, but the output"));
    EXPECT_EQ(wxPoint(r.x, r.y + r.height + 95), placeOf("ePub files' contents can't be copied."));
    // The choice sits 3 pixels right of the introduction and 5 pixels above it.
    EXPECT_EQ(wxPoint(r.x + r.width + 3, r.y - 5),
              Find<wxComboBox>(&dialog, PvDialog::kModeChoiceId)->GetPosition());
    EXPECT_EQ(wxPoint(r.x, r.y + r.height + 135),
              Find<wxCheckBox>(&dialog, PvDialog::kCheckBoxId)->GetPosition());
    // Only the OK button's x is fixed, at 362, independent of the introduction.
    EXPECT_EQ(wxPoint(362, r.y + r.height + 155),
              Find<wxButton>(&dialog, PvDialog::kOkId)->GetPosition());
}

TEST_F(PvDialogTest, NoModesGiveAnEmptyChoiceInsteadOfAFailure) {
    PvDialog dialog(nullptr, wxID_ANY, "", wxArrayString(), "Convert", wxDefaultPosition,
                    wxSize(560, 300));
    // With no modes the choice is empty and its value is an empty string.
    EXPECT_EQ("", dialog.GetComboboxValue());
}

}  // namespace
