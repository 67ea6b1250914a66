#pragma once
// The layout file: rectangles of the main window's areas, looked up by
// element path ("toolbar", "radiobar", "selectwidow", or "a:b" split into names).
#include <wx/arrstr.h>
#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/xml/xml.h>

class DomainInterface {
  public:
    DomainInterface();
    // Loads the document at once; a file that does not load answers every
    // lookup with the unchanged rectangle.
    explicit DomainInterface(const wxString& path);
    virtual ~DomainInterface();

    void SetFilePath(const wxString& path) { filePath = path; }
    // Reloads the document.
    void Init();
    // True when the file exists, loads as UTF-8 XML and has a root element.
    bool CheckIntegrity();

    // Fills the object's one result rectangle from the element at `path` (names
    // from the root's children downward) and returns its address, never null.
    // A path that is not found leaves the rectangle as the previous successful
    // lookup left it (zeros before the first). Read the values before the next
    // lookup; the rectangle belongs to this object.
    wxRect* GetElementValue(const wxArrayString& path);
    // The recursive step: finds path[depth] among `first` and its following
    // sibling elements (the first of that name only) and either fills `result`
    // (depth == last) or descends into it.
    bool GetControlRect(wxXmlNode* first, const wxArrayString& path, wxRect* result, int depth,
                        int last);

  private:
    wxString filePath;
    wxXmlDocument document;
    wxRect rect;  // reused by every lookup
};

// The layout file of this run, made at start-up; lives until the process ends.
extern DomainInterface* kInterface;
