#pragma once
// Shared helpers of the foundation core tests: a scoped temporary folder that
// becomes the per-user folder, and whole-file reads and writes.
#include <wx/string.h>

#include <string>
#include <vector>

namespace coretest {

// A fresh folder below the system's temporary folder, removed with everything
// in it when the object goes. While it lives it is the per-user folder
// (kAppSupportDir), restored afterwards.
class ScopedAppSupportDir {
  public:
    ScopedAppSupportDir();
    ~ScopedAppSupportDir();
    ScopedAppSupportDir(const ScopedAppSupportDir&) = delete;
    ScopedAppSupportDir& operator=(const ScopedAppSupportDir&) = delete;

    const wxString& path() const { return path_; }
    std::string Path(const std::string& name) const;  // path + "/" + name, as bytes

  private:
    wxString path_;
    wxString previous_;
};

std::string ReadBytes(const std::string& path);  // empty when unreadable
void WriteBytes(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);

// The names in a folder that start with `prefix`, sorted.
std::vector<std::string> NamesStartingWith(const std::string& folder, const std::string& prefix);

}  // namespace coretest
