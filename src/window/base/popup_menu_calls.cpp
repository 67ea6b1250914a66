#include "src/window/base/popup_menu_calls.h"

#include <gtk/gtk.h>
#include <wx/menu.h>
#include <wx/window.h>

namespace {

// The calls that have not returned yet. Menus live on the main thread only.
int gRunning = 0;

// Counts a call while it runs.
class Running {
  public:
    Running() { ++gRunning; }
    ~Running() { --gRunning; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
};

// The menu shell whose deactivation takes the whole chain down: a submenu's
// root menu, or the menu bar it drops from.
GtkMenuShell* RootShellOf(GtkMenu* menu) {
    GtkWidget* shell = GTK_WIDGET(menu);
    for (;;) {
        GtkWidget* item =
            GTK_IS_MENU(shell) ? gtk_menu_get_attach_widget(GTK_MENU(shell)) : nullptr;
        GtkWidget* parent =
            item != nullptr && GTK_IS_MENU_ITEM(item) ? gtk_widget_get_parent(item) : nullptr;
        if (parent == nullptr || !GTK_IS_MENU_SHELL(parent)) return GTK_MENU_SHELL(shell);
        shell = parent;
    }
}

}  // namespace

bool PopupMenuCalls::Popup(wxWindow* owner, wxMenu& menu, const wxPoint& at) {
    const Running running;
    return owner->PopupMenu(&menu, at);
}

int PopupMenuCalls::SelectionFromUser(wxWindow* owner, wxMenu& menu, const wxPoint& at) {
    const Running running;
    return owner->GetPopupMenuSelectionFromUser(menu, at);
}

bool PopupMenuCalls::AnyRunning() { return gRunning > 0; }

void PopupMenuCalls::HideAll() {
    // A shown menu sits in a popup window of its own, one of the toplevels.
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* node = toplevels; node != nullptr; node = node->next) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(node->data));
        if (child != nullptr && GTK_IS_MENU(child) && gtk_widget_get_visible(child))
            gtk_menu_shell_deactivate(RootShellOf(GTK_MENU(child)));
    }
    g_list_free(toplevels);
}
