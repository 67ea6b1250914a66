// The program's entry: hands over to the toolkit, which creates the MainApp.
#include <wx/app.h>

#include "src/window/toplevel/main_app.h"

wxIMPLEMENT_APP_NO_MAIN(MainApp);

int main(int argc, char** argv) { return wxEntry(argc, argv); }
