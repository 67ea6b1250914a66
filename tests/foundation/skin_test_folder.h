#pragma once
// A throw-away folder for the fixture files of one test, removed with its
// content when the test ends.
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/string.h>

#include <cstdlib>
#include <string>

namespace skintest {

class TestFolder {
  public:
    // `tag` becomes part of the folder name (blanks and other characters that
    // need escaping in addresses may be used on purpose).
    explicit TestFolder(const std::string& tag = "skin") {
        std::string pattern = "/tmp/clip-" + tag + "-XXXXXX";
        if (char* made = ::mkdtemp(pattern.data())) path_ = wxString::FromUTF8(made);
    }
    ~TestFolder() {
        if (!path_.empty()) wxFileName::Rmdir(path_, wxPATH_RMDIR_RECURSIVE);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const wxString& Path() const { return path_; }
    wxString File(const wxString& name) const { return path_ + "/" + name; }

    // Writes `content` to `name` (folders below are created) and returns its path.
    wxString Write(const wxString& name, const std::string& content) const {
        const wxString file = File(name);
        wxFileName::Mkdir(wxFileName(file).GetPath(), 0777, wxPATH_MKDIR_FULL);
        wxFFile out(file, "wb");
        out.Write(content.data(), content.size());
        return file;
    }

  private:
    wxString path_;
};

}  // namespace skintest
