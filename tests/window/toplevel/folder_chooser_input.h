#pragma once
// The toolkit's folder chooser (the New Task dialog's folder button opens it)
// worked from a test as a user works it, with real keys and clicks, and the
// message boxes it shows by itself, which no record of the program's lists.
#include <wx/string.h>

namespace apptest {

// Whether the folder chooser is on the screen.
bool FolderChooserShown();
// Ctrl+L over the chooser, `path` typed into the location field that opens,
// then Return, as a user chooses a folder by its path. False when the field
// did not come, or did not hold exactly `path` before Return.
bool TypeIntoFolderChooser(const wxString& path);
// A click on the chooser's Create Folder button, `name` pasted into the field
// that opens (Ctrl+V), then Return once the chooser lets it create. False
// when the field did not come, or the chooser did not let it create.
bool CreateFolderInFolderChooser(const wxString& name);

// Whether a message box on the screen says `text` (any, with no text): the
// program's own or one the toolkit shows by itself.
bool MessageBoxShown(const wxString& text = wxString());
// Answers every message box on the screen as its close button does.
void CloseMessageBoxes();

}  // namespace apptest
