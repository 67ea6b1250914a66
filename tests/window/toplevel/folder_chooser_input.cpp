#include "tests/window/toplevel/folder_chooser_input.h"

#include <gtk/gtk.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <functional>

#include "tests/support/gui_wait.h"

namespace apptest {

namespace {

// How long the chooser may take to answer a key or a click.
constexpr int kAnswerMs = 10000;

// Calls `visit` with every shown window of the toolkit until it says to stop.
void ForEachShownWindow(const std::function<bool(GtkWindow*)>& visit) {
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* node = toplevels; node != nullptr; node = node->next) {
        if (gtk_widget_get_visible(GTK_WIDGET(node->data)) && !visit(GTK_WINDOW(node->data))) break;
    }
    g_list_free(toplevels);
}

GtkWindow* ShownChooser() {
    GtkWindow* found = nullptr;
    ForEachShownWindow([&](GtkWindow* window) {
        if (GTK_IS_FILE_CHOOSER_DIALOG(window)) found = window;
        return found == nullptr;
    });
    return found;
}

// The first widget in `widget` and below it (popovers of menu buttons
// included) for which `match` holds, or null.
GtkWidget* FindWidget(GtkWidget* widget, const std::function<bool(GtkWidget*)>& match) {
    if (match(widget)) return widget;
    GtkWidget* found = nullptr;
    if (GTK_IS_MENU_BUTTON(widget)) {
        GtkPopover* popover = gtk_menu_button_get_popover(GTK_MENU_BUTTON(widget));
        if (popover != nullptr) found = FindWidget(GTK_WIDGET(popover), match);
    }
    if (found == nullptr && GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* node = children; node != nullptr && found == nullptr; node = node->next)
            found = FindWidget(GTK_WIDGET(node->data), match);
        g_list_free(children);
    }
    return found;
}

// The middle of a shown widget on the screen.
wxPoint MiddleOf(GtkWidget* widget) {
    GtkAllocation area;
    gtk_widget_get_allocation(widget, &area);
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
    return wxPoint(x + area.x + area.width / 2, y + area.y + area.height / 2);
}

// The pointer over `at`, once it has arrived there: where no window manager
// runs, the keys go to the window under the pointer.
void PointAt(wxUIActionSimulator& sim, const wxPoint& at) {
    sim.MouseMove(at);
    testsupport::WaitFor([&] { return wxGetMousePosition() == at; });
}

// The text field of the chooser that has the focus, inside a popover when
// `inPopover`, or null.
GtkEntry* FocusedField(bool inPopover) {
    GtkWindow* chooser = ShownChooser();
    GtkWidget* focus = chooser != nullptr ? gtk_window_get_focus(chooser) : nullptr;
    if (focus == nullptr || !GTK_IS_ENTRY(focus) || !gtk_widget_get_mapped(focus)) return nullptr;
    const bool inside = gtk_widget_get_ancestor(focus, GTK_TYPE_POPOVER) != nullptr;
    return inside == inPopover ? GTK_ENTRY(focus) : nullptr;
}

bool Holds(GtkEntry* field, const wxString& text) {
    return field != nullptr && wxString::FromUTF8(gtk_entry_get_text(field)) == text;
}

// How a text gets into a field: typed key by key, or pasted with Ctrl+V
// (quicker for a long one).
enum class Entering { kTyped, kPasted };

// Puts `text` into the chooser's field once it has the focus (a popover's
// when `inPopover`), and presses Return once the field holds the text and
// `ready` holds for it.
bool EnterIntoField(bool inPopover, const wxString& text, Entering how,
                    const std::function<bool(GtkEntry*)>& ready) {
    wxUIActionSimulator sim;
    if (!testsupport::WaitFor([&] { return FocusedField(inPopover) != nullptr; }, kAnswerMs))
        return false;
    if (how == Entering::kTyped) {
        sim.Text(text.utf8_str());
    } else {
        gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.utf8_str(), -1);
        sim.Char('v', wxMOD_CONTROL);
    }
    if (!testsupport::WaitFor(
            [&] {
                GtkEntry* field = FocusedField(inPopover);
                return Holds(field, text) && ready(field);
            },
            kAnswerMs)) {
        return false;
    }
    sim.Char(WXK_RETURN);
    return true;
}

}  // namespace

bool FolderChooserShown() { return ShownChooser() != nullptr; }

bool TypeIntoFolderChooser(const wxString& path) {
    GtkWindow* chooser = ShownChooser();
    if (chooser == nullptr) return false;
    wxUIActionSimulator sim;
    PointAt(sim, MiddleOf(GTK_WIDGET(chooser)));
    sim.Char('l', wxMOD_CONTROL);
    return EnterIntoField(false, path, Entering::kTyped, [](GtkEntry*) { return true; });
}

bool CreateFolderInFolderChooser(const wxString& name) {
    GtkWindow* chooser = ShownChooser();
    if (chooser == nullptr) return false;
    GtkWidget* button = FindWidget(GTK_WIDGET(chooser), [](GtkWidget* widget) {
        gchar* tip = gtk_widget_get_tooltip_text(widget);
        const bool hit = GTK_IS_MENU_BUTTON(widget) && gtk_widget_is_visible(widget) &&
                         tip != nullptr && g_strcmp0(tip, "Create Folder") == 0;
        g_free(tip);
        return hit;
    });
    if (button == nullptr) return false;
    wxUIActionSimulator sim;
    PointAt(sim, MiddleOf(button));
    sim.MouseClick();
    // The chooser looks the name up before it lets its Create button work.
    return EnterIntoField(true, name, Entering::kPasted, [](GtkEntry* field) {
        GtkWidget* popover = gtk_widget_get_ancestor(GTK_WIDGET(field), GTK_TYPE_POPOVER);
        GtkWidget* create = FindWidget(popover, [](GtkWidget* widget) {
            return GTK_IS_BUTTON(widget) && !GTK_IS_MENU_BUTTON(widget);
        });
        return create != nullptr && gtk_widget_is_sensitive(create);
    });
}

bool MessageBoxShown(const wxString& text) {
    bool shown = false;
    ForEachShownWindow([&](GtkWindow* window) {
        if (!GTK_IS_MESSAGE_DIALOG(window)) return true;
        gchar* said = nullptr;
        g_object_get(window, "text", &said, nullptr);
        shown = text.empty() || (said != nullptr && wxString::FromUTF8(said) == text);
        g_free(said);
        return !shown;
    });
    return shown;
}

void CloseMessageBoxes() {
    ForEachShownWindow([](GtkWindow* window) {
        if (GTK_IS_MESSAGE_DIALOG(window))
            gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_DELETE_EVENT);
        return true;
    });
}

}  // namespace apptest
