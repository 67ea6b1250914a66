#include "src/window/toplevel/setting_proxy.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "src/foundation/custom_events.h"
#include "src/foundation/domain_config.h"
#include "src/foundation/image_util.h"
#include "src/jobs/download_pool.h"
#include "src/window/base/kb_bitmap_button.h"
#include "src/window/base/my_static_text.h"
#include "src/window/base/text_edit_menu.h"
#include "src/window/toplevel/dialog_keys.h"

namespace {

constexpr int kDialogId = 1009;
constexpr int kOkId = 1010;
constexpr int kCancelId = 1011;
constexpr int kFieldWidth = 150;
constexpr int kRowHeight = 20;

const char kTaskHeading[] = "Task Manager";
const char kTaskLabel[] = "Maximum number of tasks";
const char kProxyHeading[] = "Proxy Setting";
const char kTypeLabel[] = "Proxy type: ";
const char kAddressLabel[] = "Proxy Address: ";
const char kPortLabel[] = "Proxy Port: ";
const char kUserLabel[] = "User Name: ";
const char kPasswordLabel[] = "Password: ";

struct LabelText {
    const char* text;
    int boxWidth;
};

// The layout's label boxes were drawn for a narrower GUI font than this
// toolkit's: a font that would cut a label's text in its box is made smaller
// until every text of the group fits (trailing blanks need not show).
wxFont FittingFont(wxFont font, std::initializer_list<LabelText> labels, const wxWindow* window) {
    const auto fits = [&] {
        for (const LabelText& label : labels) {
            int width = 0, height = 0;
            window->GetTextExtent(wxString(label.text).Strip(wxString::trailing), &width, &height,
                                  nullptr, nullptr, &font);
            if (width > label.boxWidth) return false;
        }
        return true;
    };
    while (!fits() && font.GetFractionalPointSize() > 6.0) {
        font.SetFractionalPointSize(font.GetFractionalPointSize() - 0.5);
    }
    return font;
}

}  // namespace

SettingProxy::SettingProxy() = default;

SettingProxy::~SettingProxy() {
    // The labels borrow their background pieces: they go first.
    DestroyChildren();
}

bool SettingProxy::Create(wxWindow* parent, wxWindowID id, const wxString& title,
                          const wxPoint& pos, const wxSize& size, long style,
                          const wxString& name) {
    if (!wxDialog::Create(parent, id, title, pos, size, style, name)) return false;
    CreateControls();
    TakeKeyboardWhenShown(this);
    return true;
}

wxWindow* SettingProxy::AddButton(wxWindowID id, const wxString& picture,
                                  const wxString& fallbackLabel, const wxPoint& pos) {
    wxBitmap* normal =
        ImageUtil::GetBitmapResourceP("image/base/" + picture + "-normal.png", wxBITMAP_TYPE_PNG);
    if (normal == nullptr) {
        // Without its picture a skinned button would be an invisible hole:
        // the toolkit's own button keeps the dialog usable.
        return new wxButton(this, id, fallbackLabel, pos);
    }
    auto* button = new KbBitmapButton(this, id, pos, normal->GetScaledSize(), wxBORDER_NONE);
    button->set_normal_bitmap(normal);
    button->set_down_bitmap(
        ImageUtil::GetBitmapResourceP("image/base/" + picture + "-pressed.png", wxBITMAP_TYPE_PNG));
    button->set_enter_bitmap(
        ImageUtil::GetBitmapResourceP("image/base/" + picture + "-current.png", wxBITMAP_TYPE_PNG));
    return button;
}

void SettingProxy::CreateControls() {
    const int width = GetSize().GetWidth();
    const int height = GetSize().GetHeight();

    // The labels paint over pieces of a plain picture of the dialog's colour.
    wxBitmap plain(450, 300);
    {
        wxMemoryDC dc(plain);
        dc.SetBackground(wxBrush(GetBackgroundColour(), wxBRUSHSTYLE_SOLID));
        dc.Clear();
    }
    const wxFont gui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    wxFont heading = gui;
    heading.SetWeight(wxFONTWEIGHT_BOLD);
    heading = FittingFont(heading.Scaled(1.2f), {{kTaskHeading, 100}, {kProxyHeading, 100}}, this);
    wxFont normal = gui;
    normal.SetWeight(wxFONTWEIGHT_NORMAL);
    normal = FittingFont(normal,
                         {{kTaskLabel, 150},
                          {kTypeLabel, 80},
                          {kAddressLabel, 80},
                          {kPortLabel, 80},
                          {kUserLabel, 80},
                          {kPasswordLabel, 80}},
                         this);

    // A label over the piece of the plain picture under its own rectangle.
    const auto label = [&](const wxString& text, const wxFont& font, const wxRect& rect) {
        auto* piece = ImageUtil::GetBackgroundImageFromPositionP(plain, rect.x, rect.y, rect.width,
                                                                 rect.height);
        m_labelPieces.emplace_back(piece);
        auto* text_label = new MyStaticText(this, wxID_ANY, text, font, nullptr, rect.GetPosition(),
                                            rect.GetSize(), wxBORDER_NONE);
        text_label->SetBackgroundBitmap(piece);
        return rect;
    };
    // Each field stands 5 pixels right of its label, on the label's line.
    const auto beside = [](const wxRect& r) { return wxPoint(r.GetRight() + 1 + 5, r.y); };

    label(kTaskHeading, heading, wxRect(30, 18, 100, kRowHeight));
    const wxRect taskLabel = label(kTaskLabel, normal, wxRect(160, 20, 150, kRowHeight));
    const int stored = kConfig != nullptr ? kConfig->GetLastTaskNum() : 5;
    m_taskSpin = new wxSpinCtrl(this, wxID_ANY, wxEmptyString,
                                wxPoint(taskLabel.GetRight() + 1 + 5, taskLabel.y - 5),
                                wxDefaultSize, wxSP_ARROW_KEYS, 1, 10, stored);
    m_taskSpin->SetValue(stored);

    label(kProxyHeading, heading, wxRect(30, 48, 100, kRowHeight));
    const wxRect typeLabel = label(kTypeLabel, normal, wxRect(160, 50, 80, kRowHeight));
    m_typeChoice = new wxChoice(this, wxID_ANY, beside(typeLabel));
    m_typeChoice->Append("HTTP");
    m_typeChoice->SetSelection(0);

    const ProxyInfo proxy = kConfig != nullptr ? kConfig->GetLastProxy() : ProxyInfo();
    const wxSize fieldSize(kFieldWidth, kRowHeight);
    const wxRect addressLabel =
        label(kAddressLabel, normal, wxRect(160, typeLabel.y + 40, 80, kRowHeight));
    m_addressField = new wxTextCtrl(this, wxID_ANY, proxy.address, beside(addressLabel), fieldSize);
    const wxRect portLabel =
        label(kPortLabel, normal, wxRect(160, addressLabel.y + 40, 80, kRowHeight));
    m_portField = new wxTextCtrl(this, wxID_ANY, proxy.port, beside(portLabel), fieldSize);
    const wxRect userLabel =
        label(kUserLabel, normal, wxRect(160, portLabel.y + 40, 80, kRowHeight));
    m_userField = new wxTextCtrl(this, wxID_ANY, proxy.username, beside(userLabel), fieldSize);
    const wxRect passwordLabel =
        label(kPasswordLabel, normal, wxRect(160, userLabel.y + 40, 80, kRowHeight));
    m_passwordField = new wxTextCtrl(this, wxID_ANY, proxy.password, beside(passwordLabel),
                                     fieldSize, wxTE_PASSWORD);

    // The Cancel button is placed by the OK button's width.
    wxWindow* ok = AddButton(kOkId, "ok", "OK", wxDefaultPosition);
    const int k = ok->GetSize().GetWidth();
    ok->Move(width - 2 * k - 60, height - 60);
    AddButton(kCancelId, "exit", "Cancel", wxPoint(width - k - 40, height - 60));

    CentreOnScreen(wxBOTH);
}

void SettingProxy::OnButtonOk(wxCommandEvent&) {
    const int number = m_taskSpin->GetValue();
    kDownloadThreadPool.size_controller().resize(static_cast<std::size_t>(number));

    // Stored exactly as typed: empty fields switch the proxy off, and the
    // network layer decides what it can use.
    ProxyInfo proxy;
    proxy.address = m_addressField->GetValue();
    proxy.port = m_portField->GetValue();
    proxy.username = m_userField->GetValue();
    proxy.password = m_passwordField->GetValue();
    if (kConfig != nullptr) {
        kConfig->SetLastProxy(proxy);
        kConfig->SetLastTaskNum(number);
        // Written at once (the password to the Secret Service): a program
        // that is killed never reaches the write-back at exit.
        kConfig->WriteDirToFile();
    }
    EndModal(kDialogId);
}

void SettingProxy::OnButtonClose(wxCommandEvent&) { EndModal(0); }

void SettingProxy::OnCloseWindow(wxCloseEvent&) { EndModal(0); }

void SettingProxy::OnCharHook(wxKeyEvent& event) {
    // Escape is Cancel and Return in a field is OK. The toolkit's own
    // handling of both presses only its own buttons, and the dialog's
    // buttons are skinned ones.
    if (IsEscapeKey(event)) {
        EndModal(0);
        return;
    }
    if (IsConfirmKey(event) && IsField(KeyTarget(event))) {
        PressButton(FindWindow(kOkId));
        return;
    }
    event.Skip();
}

bool SettingProxy::IsField(const wxWindow* typedIn) const {
    const wxWindow* fields[] = {m_taskSpin, m_addressField, m_portField, m_userField,
                                m_passwordField};
    // A spin control's typing part is a window of its own inside it.
    for (const wxWindow* w = typedIn; w != nullptr && w != this; w = w->GetParent()) {
        if (std::find(std::begin(fields), std::end(fields), w) != std::end(fields)) return true;
    }
    return false;
}

void SettingProxy::OnContextMenu(wxContextMenuEvent& event) {
    TextEditMenu menu(TextEditMenu::TargetOf(event));
    menu.Popup(this);
}

void OpenSystemSettings(wxWindow* frame) {
    SettingProxy dialog;
    if (!dialog.Create(frame, kDialogId, "System Settings", wxDefaultPosition, wxSize(450, 300),
                       wxDEFAULT_DIALOG_STYLE, "dialog")) {
        return;
    }
    dialog.ShowModal();
}

void RequestSystemSettings() {
    wxWindow* top = wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
    if (top == nullptr) return;
    wxCommandEvent event(wxEVT_SETTINGPROXY_START, 2000);
    top->GetEventHandler()->ProcessEvent(event);
}

// The event table stays last, one entry a line, outside the formatter.
// clang-format off
wxBEGIN_EVENT_TABLE(SettingProxy, wxDialog)
    EVT_CLOSE(SettingProxy::OnCloseWindow)
    EVT_BUTTON(kCancelId, SettingProxy::OnButtonClose)
    EVT_BUTTON(kOkId, SettingProxy::OnButtonOk)
    EVT_CONTEXT_MENU(SettingProxy::OnContextMenu)
    EVT_CHAR_HOOK(SettingProxy::OnCharHook)
wxEND_EVENT_TABLE()
