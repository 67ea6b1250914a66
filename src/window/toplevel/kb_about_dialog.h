#pragma once
// The About box: the product picture, name, version, a link to the support
// page and the rights line, each line centred.
#include "src/window/toplevel/kb_info_dialog.h"

class KbAboutDialog : public KbInfoDialog {
  public:
    KbAboutDialog() = default;

    void DoCreate() override;

    // The rights line shown under the support link.
    static wxString RightsText();

  private:
    wxDECLARE_DYNAMIC_CLASS(KbAboutDialog);
    wxDECLARE_EVENT_TABLE();
};

// The Help menu's About command: holds back queued events (grid refreshes,
// update results) while the box is open, shows it modally centred on the
// screen (460 x 300, "About") and lets the events through again afterwards.
void ShowAboutBox();
