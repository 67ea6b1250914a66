// The program's entry: hands over to the toolkit, which creates the MainApp.
#include <wx/app.h>

#include <cstdlib>

#include "src/window/toplevel/main_app.h"

wxIMPLEMENT_APP_NO_MAIN(MainApp);

int main(int argc, char** argv) {
    // The program draws nothing with OpenGL. Without this the toolkit probes
    // the GL driver while it opens the display, which on many systems loads
    // a driver of several tens of megabytes for nothing. A value the user
    // set is kept.
    setenv("GDK_GL", "disable", 0);
    return wxEntry(argc, argv);
}
