/*
 * Finds the menus GTK shows by walking the toplevel windows, a shown popup menu being the child of
 * its own toplevel, and lets a test tell whether one is up, close them all or choose an item by
 * its label; RightClickAt opens one with a real click.
 */
#include "tests/window/toplevel/shown_menus.h"

#include <gtk/gtk.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <functional>

#include "tests/support/gui_wait.h"

namespace apptest {

namespace {

// Calls `visit` with every menu on the screen until it says to stop.
void ForEachShownMenu(const std::function<bool(GtkMenu*)>& visit) {
    // A new list the caller must free; it is freed after the loop even when visit stops it early.
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* node = toplevels; node != nullptr; node = node->next) {
        // Only a visible GtkMenu that is the child of a toplevel counts as a shown menu.
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(node->data));
        if (child != nullptr && GTK_IS_MENU(child) && gtk_widget_get_visible(child) &&
            !visit(GTK_MENU(child))) {
            break;
        }
    }
    g_list_free(toplevels);
}

}  // namespace

bool MenuShown() {
    bool shown = false;
    // Returning false stops at the first shown menu.
    ForEachShownMenu([&](GtkMenu*) {
        shown = true;
        return false;
    });
    return shown;
}

void HideShownMenus() {
    // Returning true goes on to pop down every shown menu.
    ForEachShownMenu([](GtkMenu* menu) {
        gtk_menu_popdown(menu);
        return true;
    });
}

bool ChooseFromShownMenu(const wxString& label) {
    GtkWidget* chosen = nullptr;
    GtkMenu* from = nullptr;
    ForEachShownMenu([&](GtkMenu* menu) {
        GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
        for (GList* node = items; node != nullptr && chosen == nullptr; node = node->next) {
            if (!GTK_IS_MENU_ITEM(node->data)) continue;
            const gchar* text = gtk_menu_item_get_label(GTK_MENU_ITEM(node->data));
            wxString shown = text != nullptr ? wxString::FromUTF8(text) : wxString();
            // GTK marks the access key with an underscore in the label, so "_Copy" compares equal
            // to "Copy".
            shown.Replace("_", "");
            if (shown == label) chosen = GTK_WIDGET(node->data);
        }
        g_list_free(items);
        from = menu;
        // from is the menu last visited; when an item was found the walk stops there, so it is the
        // chosen item's menu.
        return chosen == nullptr;
    });
    if (chosen == nullptr) return false;
    // TRUE makes the menu close before the item's command runs, as a click on it does.
    gtk_menu_shell_activate_item(GTK_MENU_SHELL(from), chosen, TRUE);
    return true;
}

void RightClickAt(wxWindow* window, const wxPoint& at) {
    const wxPoint screen = window->ClientToScreen(at);
    wxUIActionSimulator sim;
    sim.MouseMove(screen);
    // Waits for the pointer to be at the screen point before clicking, so the click lands there.
    testsupport::WaitFor([&] { return wxGetMousePosition() == screen; });
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
}

}  // namespace apptest
