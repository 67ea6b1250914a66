#pragma once
// The option file: the program's web addresses in a fixed order, read once at
// start-up and then only read.
#include <wx/string.h>
#include <wx/xml/xml.h>

class DomainOption {
  public:
    DomainOption();
    explicit DomainOption(const wxString& path);
    virtual ~DomainOption();

    // Reads the file: the root's first child element lists the addresses, its
    // second child element (when present) holds the page margins. A file that
    // cannot be read leaves every address empty.
    void Init();
    // True when the file exists, loads as UTF-8 XML and has a root element;
    // the loaded document stays in the object.
    bool CheckIntegrity();
    // The two reading steps of Init().
    void ProcessUrl(wxXmlNode* list);
    void ProcessPage(wxXmlNode* group);

    float GetMarginUp() const { return marginUp; }
    float GetMarginDown() const { return marginDown; }
    float GetMarginLeft() const { return marginLeft; }
    float GetMarginRight() const { return marginRight; }
    // Stores the margins and writes each as "%.2f" into its attribute of the
    // loaded document (attributes the file did not have are left out).
    void SavePageMargin(float up, float down, float left, float right);
    // Writes the loaded document back to the path, indented by 2.
    bool SaveOption();
    void SetFilePath(const wxString& path) { filePath = path; }

    // Addresses by position in the list; read directly by their users.
    wxString helpUrl;      // 1: the help page
    wxString secondUrl;    // 2: not used by this program
    wxString supportUrl;   // 3: the support page
    wxString fourthUrl;    // 4: not used by this program
    wxString updateUrl;    // 5: the update base address + "-update.xml"
    wxString downloadUrl;  // 6: the download page
    wxString spareUrl;     // 7: kept, never used

  private:
    wxString filePath;
    wxXmlDocument document;
    float marginUp = 0;
    float marginDown = 0;
    float marginLeft = 0;
    float marginRight = 0;
    // The margin attributes of `document` (owned by it); null when missing.
    wxXmlAttribute* marginUpAttr = nullptr;
    wxXmlAttribute* marginDownAttr = nullptr;
    wxXmlAttribute* marginLeftAttr = nullptr;
    wxXmlAttribute* marginRightAttr = nullptr;
};

// The option file of this run, made and read at start-up, deleted at exit.
extern DomainOption* kOption;
