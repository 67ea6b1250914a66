// Image check box and radio buttons: real clicks, their posted events, the
// pictures shown for each state and the sizes they give themselves.
#include <gtest/gtest.h>
#include <wx/app.h>

#include "src/window/base/kb_check_box.h"
#include "src/window/base/kb_radio_button.h"
#include "tests/support/gui_wait.h"
#include "tests/window/base/more_controls_test_util.h"

namespace {

using namespace more_controls_test;

const wxColour kUnchecked(200, 40, 40);
const wxColour kChecked(40, 200, 40);
// (4, 4) lies on the 16x16 picture at the box's left edge.
const wxPoint kOnPicture(4, 4);

class KbCheckBoxTest : public HostFrameTest {
  protected:
    void SetUp() override {
        HostFrameTest::SetUp();
        // Each event records its id and GetInt() as the new state. Every delivered event must also
        // have a null event object.
        panel->Bind(wxEVT_KB_CHECKBOX, [this](wxCommandEvent& event) {
            ids.push_back(event.GetId());
            states.push_back(event.GetInt());
            EXPECT_EQ(nullptr, event.GetEventObject());
        });
        // Pack comes after the pictures, because the size it gives depends on the picture size.
        box = new KbCheckBox(panel, 301, "Remember the folder", wxPoint(30, 30));
        box->SetCheckNormalBitmap(NewSolid(16, 16, kUnchecked))
            ->SetCheckCheckedBitmap(NewSolid(16, 16, kChecked))
            ->Pack();
    }

    KbCheckBox* box = nullptr;
    std::vector<int> ids;
    std::vector<int> states;
};

// The first click checks the box and delivers state 1; the second unchecks it and delivers 0, each
// event carrying id 301.
TEST_F(KbCheckBoxTest, EachClickTogglesTheBoxAndLaterDeliversTheNewState) {
    ShowFrame();
    ASSERT_TRUE(WaitForWindowPixel(box, kOnPicture, kUnchecked));

    ClickAt(box, kOnPicture);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !states.empty(); }));
    EXPECT_TRUE(box->IsCheck());
    EXPECT_EQ(std::vector<int>{301}, ids);
    EXPECT_EQ(std::vector<int>{1}, states);
    EXPECT_TRUE(WaitForWindowPixel(box, kOnPicture, kChecked));

    // A click on the text counts as well.
    ClickAt(box, wxPoint(box->GetSize().x - 3, box->GetSize().y / 2));
    // The second click is 3 pixels from the right edge at half height, on the text, and it must
    // also toggle.
    ASSERT_TRUE(testsupport::WaitFor([&] { return states.size() == 2; }));
    EXPECT_FALSE(box->IsCheck());
    EXPECT_EQ(0, states[1]);
    EXPECT_TRUE(WaitForWindowPixel(box, kOnPicture, kUnchecked));
}

// ProcessEvent runs the handlers synchronously, so the box is checked as soon as the release is
// processed. The state event is only posted, though, so states is still empty until WaitFor lets
// the event loop run.
TEST_F(KbCheckBoxTest, TheEventIsPostedAndArrivesAfterTheReleaseIsHandled) {
    ShowFrame();
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent mouse(type);
        mouse.SetPosition(kOnPicture);
        box->GetEventHandler()->ProcessEvent(mouse);
    }
    EXPECT_TRUE(box->IsCheck());
    EXPECT_TRUE(states.empty());
    EXPECT_TRUE(testsupport::WaitFor([&] { return states.size() == 1; }));
}

// Check changes the state and the picture only. states is read after Drain, so any event queued by
// Check would already have been counted.
TEST_F(KbCheckBoxTest, CheckChangesTheLookWithoutAnyEvent) {
    ShowFrame();
    box->Check(true);
    EXPECT_TRUE(box->IsCheck());
    EXPECT_TRUE(WaitForWindowPixel(box, kOnPicture, kChecked));
    box->Check(false);
    EXPECT_TRUE(WaitForWindowPixel(box, kOnPicture, kUnchecked));
    Drain();
    EXPECT_TRUE(states.empty());
}

// The press starts on the picture and the release happens at panel (300, 250), away from the box,
// so nothing toggles.
TEST_F(KbCheckBoxTest, PressReleasedOutsideChangesNothingButTheNextReleaseOnTheBoxToggles) {
    ShowFrame();
    MovePointerTo(box, kOnPicture);
    PressLeft();
    MovePointerTo(panel, wxPoint(300, 250));
    ReleaseLeft();
    Drain();
    EXPECT_FALSE(box->IsCheck());
    EXPECT_TRUE(states.empty());

    // The press is still waiting: a release on the box, whatever began the
    // gesture, completes it.
    wxMouseEvent up(wxEVT_LEFT_UP);
    // Sent straight to the box's handler, this release needs no new press to complete the waiting
    // one.
    up.SetPosition(kOnPicture);
    up.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(up);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !states.empty(); }));
    EXPECT_TRUE(box->IsCheck());
}

// A double-click event followed by a release is enough to check the box; the delivered state is 1.
TEST_F(KbCheckBoxTest, DoubleClickCountsAsAPress) {
    ShowFrame();
    wxMouseEvent doubleClick(wxEVT_LEFT_DCLICK);
    doubleClick.SetPosition(kOnPicture);
    box->GetEventHandler()->ProcessEvent(doubleClick);
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetPosition(kOnPicture);
    box->GetEventHandler()->ProcessEvent(up);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !states.empty(); }));
    EXPECT_EQ(1, states[0]);
}

// Expected size: width is picture width + 6 + text width, height is max(picture height, text
// height). The 12x40 picture is taller than one line of text, so the second box is 40 high. Pack
// keeps the position given at construction.
TEST_F(KbCheckBoxTest, PackSizesTheBoxToPictureGapAndText) {
    int tw = 0;
    int th = 0;
    box->GetTextExtent("Remember the folder", &tw, &th);
    EXPECT_EQ(wxSize(16 + 6 + tw, std::max(16, th)), box->GetSize());

    auto* tall = new KbCheckBox(panel, wxID_ANY, "x", wxPoint(30, 80));
    tall->SetCheckNormalBitmap(NewSolid(12, 40, kUnchecked))->Pack();
    tall->GetTextExtent("x", &tw, &th);
    EXPECT_EQ(wxSize(12 + 6 + tw, 40), tall->GetSize());
    EXPECT_EQ(wxPoint(30, 80), tall->GetPosition());
}

// Radio buttons --------------------------------------------------------------

const wxColour kOff(90, 90, 200);
// Off and on pictures of the radios; each radio gets 14x14 solid pictures of these colours.
const wxColour kOn(230, 150, 0);

class KbRadioTest : public HostFrameTest {
  protected:
    void SetUp() override {
        HostFrameTest::SetUp();
        // Values are read at delivery time, so each entry shows the selection as it stood when the
        // handler ran.
        panel->Bind(wxEVT_KB_RADIO_BUTTON_SELECTED, [this](wxCommandEvent& event) {
            selected.push_back(event.GetId());
            // Handled after the selection has moved.
            values.push_back({radios[0]->GetValue(), radios[1]->GetValue(), radios[2]->GetValue()});
        });
        // Ids 401 to 403, stacked 40 pixels apart from y 30, with the labels "Mode 0" to "Mode 2".
        for (int i = 0; i < 3; ++i) {
            radios.push_back(new KbRadioButton(panel, 401 + i, Solid(14, 14, kOff),
                                               Solid(14, 14, kOn), wxString::Format("Mode %d", i),
                                               wxPoint(30, 30 + 40 * i)));
        }
    }

    // An argument of -1 leaves every radio unselected. The selection is set before the radios join
    // the manager, and Pack runs after the last AddRadio.
    void Group(int initiallySelected) {
        if (initiallySelected >= 0) radios[initiallySelected]->SetValue(true);
        for (KbRadioButton* radio : radios) group.AddRadio(radio);
        group.Pack();
    }

    // x 3 at half height lies on the 14-pixel picture drawn at the radio's left.
    wxPoint OnPicture(KbRadioButton* radio) const { return wxPoint(3, radio->GetSize().y / 2); }

    std::vector<bool> Values() const {
        return {radios[0]->GetValue(), radios[1]->GetValue(), radios[2]->GetValue()};
    }

    std::vector<KbRadioButton*> radios;
    KbRadioManager group;
    std::vector<int> selected;
    std::vector<std::vector<bool>> values;
};

// A press on radio 2 moves the selection from radio 0 and delivers exactly one event with id 403.
TEST_F(KbRadioTest, PressOnAnotherRadioMovesTheSelectionThenDeliversOneEvent) {
    Group(0);
    ShowFrame();
    ASSERT_TRUE(WaitForWindowPixel(radios[0], OnPicture(radios[0]), kOn));

    ClickAt(radios[2], OnPicture(radios[2]));
    ASSERT_TRUE(testsupport::WaitFor([&] { return !selected.empty(); }));
    EXPECT_EQ(std::vector<int>{403}, selected);
    EXPECT_EQ((std::vector<bool>{false, false, true}), values[0]);
    EXPECT_EQ(radios[2], group.GetActivedRadio());
    EXPECT_TRUE(WaitForWindowPixel(radios[2], OnPicture(radios[2]), kOn));
    EXPECT_TRUE(WaitForWindowPixel(radios[0], OnPicture(radios[0]), kOff));

    // The selected radio ignores presses.
    ClickAt(radios[2], OnPicture(radios[2]));
    Drain();
    EXPECT_EQ(1u, selected.size());
    EXPECT_EQ((std::vector<bool>{false, false, true}), Values());
}

// Picks 1, 0, 2, 1: Values is checked right after each ClickAt, with no wait, and must have
// exactly the picked radio on. The last pick repeats radio 1, which is not selected at that point,
// so it still sends an event; four events arrive in total.
TEST_F(KbRadioTest, WithNothingSelectedTheFirstPressSelectsAndLaterOnesStayExclusive) {
    Group(-1);
    ShowFrame();
    EXPECT_EQ(nullptr, group.GetActivedRadio());
    const int order[] = {1, 0, 2, 1};
    for (int pick : order) {
        ClickAt(radios[pick], OnPicture(radios[pick]));
        std::vector<bool> expected(3, false);
        expected[pick] = true;
        EXPECT_EQ(expected, Values()) << "after pressing " << pick;
        EXPECT_EQ(radios[pick], group.GetActivedRadio());
    }
    ASSERT_TRUE(testsupport::WaitFor([&] { return selected.size() == 4; }));
    EXPECT_EQ((std::vector<int>{402, 401, 403, 402}), selected);
}

TEST_F(KbRadioTest, SetValueSelectsOrDeselectsTheRadioItIsCalledOn) {
    struct Case {
        const char* name;
        int radio;
        bool value;
        std::vector<bool> after;
        int active;  // -1 for none
    };
    // Each case starts with radio 1 selected. SetValue(false) on the selected radio leaves none
    // selected, SetValue(false) on another radio changes nothing, and SetValue(true) on another
    // radio moves the selection.
    const Case cases[] = {
        {"deselecting the selected radio", 1, false, {false, false, false}, -1},
        {"deselecting another radio", 2, false, {false, true, false}, 1},
        {"selecting another radio", 2, true, {false, false, true}, 2},
    };
    ShowFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds a new manager, so no state carries over from the case before.
        KbRadioManager fresh;
        // Each radio is detached and cleared here, so radio 1 is the only selected radio when the
        // new group is formed.
        for (KbRadioButton* radio : radios) {
            radio->SetRadioManager(nullptr);
            radio->SetRadioIndex(-1);
            radio->InternalSetValue(false);
        }
        radios[1]->SetValue(true);
        for (KbRadioButton* radio : radios) {
            fresh.AddRadio(radio);
            // Refresh repaints the radios, so the pixel checks below see the reset state.
            radio->Refresh();
        }
        fresh.Pack();

        radios[c.radio]->SetValue(c.value);
        EXPECT_EQ(c.after, Values());
        EXPECT_EQ(c.active < 0 ? nullptr : radios[c.active], fresh.GetActivedRadio());
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(
                WaitForWindowPixel(radios[i], OnPicture(radios[i]), c.after[i] ? kOn : kOff))
                << "radio " << i;
        }
        // A press afterwards still leaves exactly one radio selected.
        ClickAt(radios[0], OnPicture(radios[0]));
        EXPECT_EQ((std::vector<bool>{true, false, false}), Values());
        // Detaches each radio from fresh before fresh is destroyed at the end of the iteration.
        for (KbRadioButton* radio : radios) radio->SetRadioManager(nullptr);
    }
}

// A radio that is in no manager still posts its event with its id (402), but its own value stays
// false.
TEST_F(KbRadioTest, RadioInNoGroupPostsItsEventWithoutSelection) {
    ShowFrame();
    ClickAt(radios[1], OnPicture(radios[1]));
    ASSERT_TRUE(testsupport::WaitFor([&] { return !selected.empty(); }));
    EXPECT_EQ(402, selected[0]);
    EXPECT_FALSE(radios[1]->GetValue());
}

TEST_F(KbRadioTest, RadioSizesItselfToPictureGapAndTextInItsFont) {
    KbRadioButton* radio = radios[0];
    const wxSize text = radio->GetTextSize();
    // Size of a radio: text width + 14 + 6 wide, and the taller of the text and the 14-pixel
    // picture high.
    EXPECT_EQ(wxSize(text.x + 14 + 6, std::max(text.y, 14)), radio->GetSize());

    const wxSize before = radio->GetSize();
    radio->SetImageTextDistance(30);
    // Changing the gap alone does not resize the radio.
    EXPECT_EQ(before, radio->GetSize());

    radio->SetTextFont(radio->GetFont().Scaled(2.0));
    EXPECT_GT(radio->GetSize().x, before.x);
    // A new font makes the radio resize, and the new gap of 30 is now part of the width: text
    // width + 14 + 30. The position stays (30, 30).
    EXPECT_EQ(radio->GetTextSize().x + 14 + 30, radio->GetSize().x);
    EXPECT_EQ(wxPoint(30, 30), radio->GetPosition());
}

// Group(1) adds the radios in order, so indices follow creation order and radio 1 is the active
// one.
TEST_F(KbRadioTest, GroupNamesItsRadios) {
    Group(1);
    EXPECT_EQ(3, group.GetRadioCount());
    EXPECT_EQ(radios[0], group.GetFirstRadio());
    EXPECT_EQ(radios[2], group.GetLastRadio());
    EXPECT_EQ(radios[1], group.GetRadio(1));
    EXPECT_EQ(radios[1], group.GetActivedRadio());
    EXPECT_EQ(2, radios[2]->GetRadioIndex());
}

}  // namespace
