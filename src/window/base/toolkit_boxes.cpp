/*
 * Answers the toolkit's own stray dialogs by walking GTK's list of top-level windows and sending a
 * delete response to each visible dialog that the program does not know.
 */
#include "src/window/base/toolkit_boxes.h"

#include <gtk/gtk.h>
#include <wx/dialog.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace {

// A widget counts as the program's own when it is the handle of a listed wxWidgets top-level
// window or of one of the given dialogs.
bool IsOurs(GtkWidget* widget, const std::vector<wxDialog*>& ours) {
    for (const wxWindow* top : wxTopLevelWindows)
        if (top->GetHandle() == widget) return true;
    return std::any_of(ours.begin(), ours.end(),
                       [widget](const wxDialog* dialog) { return dialog->GetHandle() == widget; });
}

}  // namespace

void ToolkitBoxes::AnswerAsClosed(const std::vector<wxDialog*>& ours) {
    // An answer runs the box's handlers, which may destroy windows further
    // down the list.
    GList* toplevels = gtk_window_list_toplevels();
    // Each window gets its own reference, so a node's window stays a valid object until the list
    // is freed.
    g_list_foreach(
        toplevels, [](gpointer window, gpointer) { g_object_ref(window); }, nullptr);
    for (GList* node = toplevels; node != nullptr; node = node->next) {
        GtkWidget* widget = GTK_WIDGET(node->data);
        // Anything other than a visible dialog the program does not know is skipped.
        if (!GTK_IS_DIALOG(widget) || !gtk_widget_get_visible(widget) || IsOurs(widget, ours))
            continue;
        gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_DELETE_EVENT);
    }
    // Drops the references taken above along with the list.
    g_list_free_full(toplevels, g_object_unref);
}
