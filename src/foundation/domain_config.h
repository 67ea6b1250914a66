#pragma once
// The per-user configuration store: the last output folder, the proxy
// settings, the maximum number of simultaneous downloads and the saved task
// list, in one small XML file.
//
// Settings live in memory and reach the file through WriteDirToFile: at once
// when the user confirms them (System Settings, a chosen output folder), and
// again when the store is destroyed at exit. The task list lives in the file:
// each task operation loads the file, changes the document and saves it at
// once. Every save replaces the file atomically, so a crash leaves the old
// file or the new one; the file is its owner's alone (mode 0600), and
// characters that XML cannot hold never reach it. A path that is a symbolic
// link stays one: the saves replace the file it leads to, and a link that
// leads nowhere gets its file where it points (when that folder is missing,
// the link is left alone and the run goes on with the defaults, saving
// nothing).
#include <wx/string.h>

#include <mutex>
#include <vector>

#include "src/foundation/proxy_info.h"
#include "src/foundation/video_info.h"

class wxXmlDocument;
class wxXmlNode;

class DomainConfig {
  public:
    DomainConfig();  // no file: reads nothing
    // Reads `path`, replacing a missing or damaged file with the default
    // document (a damaged file is kept beside it as "<path>.damaged-<date-time>",
    // readable by its owner alone).
    // A file that does not parse is damaged, and so is one nested deeper than
    // the format's three levels, with elements inside a task or declaring
    // entities; anything at `path` that is no regular file (a named pipe, a
    // link to a device) is set aside unread as a damaged file is. One that an
    // older version made unreadable with characters XML cannot hold is read
    // without them. Temporary files that interrupted saves left beside `path`
    // are removed first, once they are old enough to be no save in progress.
    explicit DomainConfig(const wxString& path);
    DomainConfig(const DomainConfig&) = delete;
    DomainConfig& operator=(const DomainConfig&) = delete;
    // Writes the settings back (WriteDirToFile).
    virtual ~DomainConfig();

    void SetFile(const wxString& path);

    // Settings in memory, not written by the setters; main thread only,
    // except the proxy pair.
    wxString GetLastOutputDir();
    DomainConfig* SetLastOutputDir(const wxString& dir);
    ProxyInfo GetLastProxy();                     // any thread
    DomainConfig* SetLastProxy(ProxyInfo proxy);  // any thread
    // 5 when the stored text is not a number from 1 to 10.
    int GetLastTaskNum();
    DomainConfig* SetLastTaskNum(int number);
    // The tasks read at start-up, in file order; later edits do not show here.
    std::vector<VideoInfo> GetLastVideoInfos();

    // Task operations on the file; any thread. An index with no task behind it
    // changes nothing; a file that does not load is left alone.
    DomainConfig* SetLastVideoInfo(VideoInfo info);  // appends; Process is stored empty
    void RemoveVideoInfo(int index);
    // Removes the tasks at these indexes, counted as the list stands before
    // the call, with one load and one save whatever their number; an index
    // given twice counts once.
    void RemoveVideoInfos(const std::vector<int>& indexes);
    void ExchangeInfo(int index);  // swaps tasks index and index + 1
    DomainConfig* SetLastProcess(const wxString& text, int index);
    void RemoveAll();
    // Writes the output folder, the proxy fields and the task number into the
    // existing attributes of the first two elements, with the same load,
    // change and save as a task operation (main thread). The password goes to
    // the Secret Service, keyed by the address as the file holds it; its
    // attribute is emptied once the service holds it, and a clear-text
    // password of an older file stays until then unless another password has
    // replaced it.
    void WriteDirToFile();

    // The element of task `index` below `root`; nullptr when there are fewer tasks.
    wxXmlNode* GetInfoPoint(wxXmlNode* root, int index);

    const wxString& GetFilePath() const { return path_; }

  private:
    void init();
    // Loads the file into `doc`; true when it has the root and both settings
    // elements.
    bool CheckIntegrity(wxXmlDocument& doc);
    bool CreateConfigFile(bool force);
    // Keeps the damaged file aside and puts the default document in its
    // place, or the file itself without the characters XML cannot hold when
    // that is all it lacks.
    void ReplaceDamagedFile();
    // `outcome` says in the log what takes the file's place.
    void KeepDamagedFile(const char* outcome);
    bool LoadDocument(wxXmlDocument& doc) const;
    void SaveDocument(const wxXmlDocument& doc) const;
    void RecursionRemove(wxXmlNode* root);

    wxString path_;
    wxString lastOutputDir_;
    std::vector<VideoInfo> savedTasks_;
    ProxyInfo proxy_;  // guarded by mutex_
    wxString taskNumText_;
    // The Secret Service key the password was read from, and whether there
    // was one: the write-back removes a stored password that was cleared or
    // moved.
    wxString loadedPasswordKey_;
    bool loadedPassword_ = false;
    // The password an older file held in clear text; it stays in the file
    // only while it is still the password and no service has taken it.
    wxString clearTextPassword_;
    // Held for the whole of every file operation (load, change, save) and
    // while the proxy settings are copied in or out.
    std::mutex mutex_;
    VideoInfo reading_;  // working record while the tasks are read
};

// The one store of the running program, created at start-up and deleted at exit.
extern DomainConfig* kConfig;
