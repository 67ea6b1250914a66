#include "src/foundation/domain_config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <string>

#include "clipcore/link_path.h"
#include "src/foundation/app_util.h"
#include "src/foundation/file_util.h"
#include "src/foundation/proxy_password_store.h"
#include "src/foundation/xml_bytes.h"
#include "src/foundation/xml_elements.h"

DomainConfig* kConfig = nullptr;

namespace {

const char kDefaultDocument[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<video-info>\n"
    "<Output last-output-dir=\"\"/>\n"
    "<Setting address=\"\" port=\"\" username=\"\" password=\"\" tasknum=\"5\"/>\n"
    "</video-info>\n";

// The file's shape: the root, the settings and task elements below it, and at
// most one level more, never inside a task (tasks from the root's third
// element child on).
const XmlShape kStoreShape = {3, 2};

// Only its owner may read the file: it holds the proxy user.
constexpr int kFileMode = 0600;

// The default when the stored maximum of simultaneous downloads is unusable,
// and the range the settings allow.
constexpr int kDefaultTaskNum = 5;
constexpr int kMinTaskNum = 1;
constexpr int kMaxTaskNum = 10;

const char kOutputFolderAttribute[] = "last-output-dir";

// The task attributes in the order they are written.
const char* const kTaskAttributes[] = {"Website", "Url",    "Name", "Image",
                                       "Process", "Output", "Type", "Suffix"};

// The elements count by their place, whatever their names, and the output
// folder is the first attribute of the first one, whatever its name. A file
// in another encoding may give them names that the UTF-8 the store writes
// cannot hold, and the writer leaves out what it cannot write: they get
// their usual names instead, so that every task and the folder stay.
void GiveUsedNodesReadableNames(wxXmlNode* root) {
    if (!IsReadableXmlName(root->GetName())) root->SetName("video-info");
    int place = 0;
    for (wxXmlNode* e = FirstChildElement(root); e != nullptr; e = NextSiblingElement(e), ++place) {
        if (!IsReadableXmlName(e->GetName())) {
            e->SetName(place == 0 ? "Output" : place == 1 ? "Setting" : "Task");
        }
    }
    wxXmlNode* output = FirstChildElement(root);
    wxXmlAttribute* folder = output != nullptr ? output->GetAttributes() : nullptr;
    if (folder == nullptr || IsReadableXmlName(folder->GetName())) return;
    // A later attribute of the usual name was never read: it goes, as two
    // of one name would make the file unreadable.
    for (wxXmlAttribute* before = folder; before->GetNext() != nullptr;) {
        wxXmlAttribute* attribute = before->GetNext();
        if (attribute->GetName() == kOutputFolderAttribute) {
            before->SetNext(attribute->GetNext());
            delete attribute;
        } else {
            before = attribute;
        }
    }
    folder->SetName(kOutputFolderAttribute);
}

// The bytes as a document of the store's shape. A file of an absurd shape is
// refused before its tree grows, and one that does not parse leaves no
// complaint in the toolkit's log.
bool ParseStoreBytes(const std::string& bytes, wxXmlDocument& doc) {
    if (!LoadXmlWithin(bytes, kStoreShape, doc) || doc.GetRoot() == nullptr) return false;
    GiveUsedNodesReadableNames(doc.GetRoot());
    return true;
}

// The root holds at least the two settings elements.
bool HasSettings(const wxXmlDocument& doc) {
    return NextSiblingElement(FirstChildElement(doc.GetRoot())) != nullptr;
}

wxXmlAttribute* FindAttribute(const wxXmlNode* node, const char* name) {
    if (node == nullptr) return nullptr;
    for (wxXmlAttribute* a = node->GetAttributes(); a != nullptr; a = a->GetNext()) {
        if (a->GetName() == name) return a;
    }
    return nullptr;
}

wxString AttributeOf(const wxXmlNode* node, const char* name) {
    const wxXmlAttribute* attribute = FindAttribute(node, name);
    return attribute != nullptr ? attribute->GetValue() : wxString();
}

// The value taken out of a document that is dropped after reading, leaving
// empty text there; empty text when the attribute is missing.
void TakeAttribute(const wxXmlNode* node, const char* name, wxString& into) {
    into.clear();
    if (wxXmlAttribute* attribute = FindAttribute(node, name)) SwapAttributeValue(attribute, into);
}

// Changes an attribute the element already has; a missing one is skipped.
void SetExistingAttribute(wxXmlNode* node, const char* name, const wxString& value) {
    if (wxXmlAttribute* attribute = FindAttribute(node, name)) attribute->SetValue(value);
}

// Makes a regular file readable and writable by its owner alone; a link is
// left as it is.
void OwnerOnly(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd, kFileMode);
    ::close(fd);
}

// The proxy address as the file holds it, which is what the next start looks
// the password up under.
wxString PasswordKey(const wxString& address) { return XmlSafeText(address); }

wxString& FieldOf(VideoInfo& info, int attribute) {
    wxString* const fields[] = {&info.Website, &info.Url,    &info.Name, &info.Image,
                                &info.Process, &info.Output, &info.Type, &info.Suffix};
    return *fields[attribute];
}

}  // namespace

DomainConfig::DomainConfig() = default;

DomainConfig::DomainConfig(const wxString& path) : path_(path) {
    init();
    CreateConfigFile(false);
}

DomainConfig::~DomainConfig() { WriteDirToFile(); }

void DomainConfig::SetFile(const wxString& path) {
    path_ = path;
    init();
}

wxString DomainConfig::GetLastOutputDir() { return lastOutputDir_; }

DomainConfig* DomainConfig::SetLastOutputDir(const wxString& dir) {
    lastOutputDir_ = dir;
    return this;
}

ProxyInfo DomainConfig::GetLastProxy() {
    std::lock_guard<std::mutex> lock(mutex_);
    return proxy_;
}

DomainConfig* DomainConfig::SetLastProxy(ProxyInfo proxy) {
    std::lock_guard<std::mutex> lock(mutex_);
    proxy_ = proxy;
    return this;
}

int DomainConfig::GetLastTaskNum() {
    int number = 0;
    if (!ReadStrictInt(taskNumText_, &number) || number < kMinTaskNum || number > kMaxTaskNum) {
        return kDefaultTaskNum;
    }
    return number;
}

DomainConfig* DomainConfig::SetLastTaskNum(int number) {
    taskNumText_ = wxString::Format("%d", number);
    return this;
}

std::vector<VideoInfo> DomainConfig::GetLastVideoInfos() { return savedTasks_; }

bool DomainConfig::LoadDocument(wxXmlDocument& doc) const {
    std::string bytes;
    return FileUtil::IsFileExist(path_) && FileUtil::ReadFileBytes(path_, bytes) &&
           ParseStoreBytes(bytes, doc);
}

void DomainConfig::SaveDocument(const wxXmlDocument& doc) const {
    const std::string bytes = XmlDocumentBytes(doc, 2);
    FileUtil::WriteFileAtomically(path_, bytes.data(), bytes.size(), kFileMode);
}

bool DomainConfig::CheckIntegrity(wxXmlDocument& doc) {
    return LoadDocument(doc) && HasSettings(doc);
}

bool DomainConfig::CreateConfigFile(bool force) {
    if (FileUtil::IsFileExist(path_) && !force) return false;
    FileUtil::WriteFileAtomically(path_, kDefaultDocument, sizeof kDefaultDocument - 1, kFileMode);
    return true;
}

void DomainConfig::ReplaceDamagedFile() {
    // Versions before this one wrote characters that XML cannot hold raw into
    // the file; without them such a file reads back with every task.
    std::string bytes;
    const std::string cleaned =
        FileUtil::ReadFileBytes(path_, bytes) ? WithoutUnstorableBytes(bytes) : std::string();
    wxXmlDocument doc;
    const bool repairable =
        cleaned.size() != bytes.size() && ParseStoreBytes(cleaned, doc) && HasSettings(doc);
    KeepDamagedFile(repairable ? "its tasks are kept without the characters XML cannot hold"
                               : "the default settings replace it");
    if (repairable &&
        FileUtil::WriteFileAtomically(path_, cleaned.data(), cleaned.size(), kFileMode)) {
        return;
    }
    CreateConfigFile(true);
}

void DomainConfig::KeepDamagedFile(const char* outcome) {
    const std::string named = FileUtil::NativePath(path_);
    struct stat st;
    if (named.empty() || ::lstat(named.c_str(), &st) != 0) return;  // missing, not damaged
    const std::string target = FollowSymlinks(named);
    const bool linked = !target.empty() && target != named;
    // A link to nothing is a missing file too: the file is made where it
    // points.
    if (linked && ::lstat(target.c_str(), &st) != 0) return;
    // A file that a link leads to is kept beside itself, and the link stays
    // to lead to the new one; anything else that is no regular file goes
    // itself, a link included: what it leads to (a device) is none of ours.
    const wxString damaged =
        linked && S_ISREG(st.st_mode) ? wxString(target.c_str(), *wxConvFileName) : path_;
    // The copy may hold a proxy password in clear text from an older version,
    // in a file that version left readable for everyone.
    OwnerOnly(FileUtil::NativePath(damaged));
    const wxString kept = FileUtil::SetAsideDamaged(damaged);
    if (kept.empty()) {
        FileUtil::WriteToLogFile("Damaged configuration file " + damaged + " could not be kept; " +
                                 outcome + "\n");
        return;
    }
    FileUtil::WriteToLogFile("Damaged configuration file kept as " + kept + "; " + outcome + "\n");
}

void DomainConfig::init() {
    FileUtil::RemoveStaleSaveTemporaries(path_);
    wxXmlDocument doc;
    if (!CheckIntegrity(doc)) {
        ReplaceDamagedFile();
        if (!LoadDocument(doc)) {
            lastOutputDir_ = GetProductDefaultOutputDir();
            return;
        }
    }
    wxXmlNode* first = FirstChildElement(doc.GetRoot());
    const wxXmlAttribute* firstAttribute = first != nullptr ? first->GetAttributes() : nullptr;
    lastOutputDir_ = firstAttribute != nullptr ? firstAttribute->GetValue() : wxString();

    wxXmlNode* setting = NextSiblingElement(first);
    ProxyInfo proxy;
    proxy.address = AttributeOf(setting, "address");
    proxy.port = AttributeOf(setting, "port");
    proxy.username = AttributeOf(setting, "username");
    proxy.password = AttributeOf(setting, "password");
    taskNumText_ = AttributeOf(setting, "tasknum");
    // A password left in clear by an older file still counts; it moves to the
    // Secret Service at the write-back. Otherwise ask the service, unless
    // there is no proxy at all to authenticate against.
    clearTextPassword_ = proxy.password;
    if (proxy.password.empty() &&
        !(proxy.address.empty() && proxy.port.empty() && proxy.username.empty())) {
        proxy.password = ProxyPasswordStore::Load(PasswordKey(proxy.address), &loadedPasswordKey_);
        loadedPassword_ = !proxy.password.empty();
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        proxy_ = proxy;
    }

    // The texts move from the document through the working record into the
    // list rather than being copied: one may hold several MiB.
    size_t taskCount = 0;
    for (wxXmlNode* task = NextSiblingElement(setting); task != nullptr;
         task = NextSiblingElement(task)) {
        ++taskCount;
    }
    savedTasks_.clear();
    savedTasks_.reserve(taskCount);
    for (wxXmlNode* task = NextSiblingElement(setting); task != nullptr;
         task = NextSiblingElement(task)) {
        savedTasks_.emplace_back();
        for (int a = 0; a < 8; ++a) {
            TakeAttribute(task, kTaskAttributes[a], FieldOf(reading_, a));
            FieldOf(reading_, a).swap(FieldOf(savedTasks_.back(), a));
        }
    }

    if (!FileUtil::IsFileOrDirExist(lastOutputDir_)) lastOutputDir_ = GetProductDefaultOutputDir();
}

wxXmlNode* DomainConfig::GetInfoPoint(wxXmlNode* root, int index) {
    if (index < 0) return nullptr;
    wxXmlNode* node = NextSiblingElement(FirstChildElement(root));
    for (int step = 0; step <= index && node != nullptr; ++step) node = NextSiblingElement(node);
    return node;
}

DomainConfig* DomainConfig::SetLastVideoInfo(VideoInfo info) {
    std::lock_guard<std::mutex> lock(mutex_);
    wxXmlDocument doc;
    if (!LoadDocument(doc)) return this;
    info.Process.clear();  // a new task has made no progress yet, whatever the record says
    wxXmlNode* task = new wxXmlNode(wxXML_ELEMENT_NODE, "Task");
    for (int a = 0; a < 8; ++a) task->AddAttribute(kTaskAttributes[a], FieldOf(info, a));
    doc.GetRoot()->AddChild(task);
    SaveDocument(doc);
    return this;
}

void DomainConfig::RemoveVideoInfo(int index) {
    std::lock_guard<std::mutex> lock(mutex_);
    wxXmlDocument doc;
    if (!LoadDocument(doc)) return;
    wxXmlNode* task = GetInfoPoint(doc.GetRoot(), index);
    if (task == nullptr) return;
    doc.GetRoot()->RemoveChild(task);
    delete task;
    SaveDocument(doc);
}

void DomainConfig::RemoveVideoInfos(const std::vector<int>& indexes) {
    if (indexes.empty()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    wxXmlDocument doc;
    if (!LoadDocument(doc)) return;
    std::vector<int> sorted(indexes);
    std::sort(sorted.begin(), sorted.end());
    // One walk over the root's children that unlinks the chosen tasks as it
    // passes them: RemoveChild would search the list from its head for every
    // task, which makes removing a long list quadratic.
    wxXmlNode* root = doc.GetRoot();
    wxXmlNode* setting = NextSiblingElement(FirstChildElement(root));
    if (setting == nullptr) return;
    auto next = std::lower_bound(sorted.begin(), sorted.end(), 0);
    int task = 0;
    bool changed = false;
    wxXmlNode* before = setting;
    for (wxXmlNode* node = setting->GetNext(); node != nullptr && next != sorted.end();) {
        wxXmlNode* following = node->GetNext();
        if (node->GetType() != wxXML_ELEMENT_NODE) {
            before = node;
        } else if (task++ == *next) {
            while (next != sorted.end() && *next < task) ++next;
            before->SetNext(following);
            node->SetNext(nullptr);
            node->SetParent(nullptr);
            delete node;
            changed = true;
        } else {
            before = node;
        }
        node = following;
    }
    if (changed) SaveDocument(doc);
}

void DomainConfig::ExchangeInfo(int index) {
    std::lock_guard<std::mutex> lock(mutex_);
    wxXmlDocument doc;
    if (!LoadDocument(doc)) return;
    wxXmlNode* root = doc.GetRoot();
    wxXmlNode* upper = GetInfoPoint(root, index);
    wxXmlNode* lower = NextSiblingElement(upper);
    if (upper == nullptr || lower == nullptr) return;
    root->RemoveChild(upper);
    root->InsertChildAfter(upper, lower);
    SaveDocument(doc);
}

DomainConfig* DomainConfig::SetLastProcess(const wxString& text, int index) {
    std::lock_guard<std::mutex> lock(mutex_);
    wxXmlDocument doc;
    if (!LoadDocument(doc)) return this;
    wxXmlNode* task = GetInfoPoint(doc.GetRoot(), index);
    if (task == nullptr) return this;
    SetExistingAttribute(task, "Process", text);
    SaveDocument(doc);
    return this;
}

void DomainConfig::RecursionRemove(wxXmlNode* root) {
    wxXmlNode* setting = NextSiblingElement(FirstChildElement(root));
    if (setting == nullptr) return;
    while (wxXmlNode* next = setting->GetNext()) {
        root->RemoveChild(next);
        delete next;
    }
}

void DomainConfig::RemoveAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    wxXmlDocument doc;
    if (!LoadDocument(doc)) return;
    RecursionRemove(doc.GetRoot());
    SaveDocument(doc);
}

void DomainConfig::WriteDirToFile() {
    if (path_.empty()) return;  // the default-constructed store has no file
    std::lock_guard<std::mutex> lock(mutex_);
    // The password goes to the Secret Service, never into the file; one that
    // was cleared, or is stored under another key than the address now used,
    // is removed there.
    const wxString key = PasswordKey(proxy_.address);
    if (loadedPassword_ && (proxy_.password.empty() || key != loadedPasswordKey_)) {
        ProxyPasswordStore::Clear(loadedPasswordKey_);
    }
    const bool inService =
        proxy_.password.empty() || ProxyPasswordStore::Save(key, proxy_.password);
    loadedPassword_ = !proxy_.password.empty();
    loadedPasswordKey_ = key;
    // A password an older file kept in clear stays there until the service
    // has taken it, as without a service it would otherwise be gone next run;
    // but only while it is still the password: an old one must not come back.
    const bool keepClearText = !inService && proxy_.password == clearTextPassword_;
    if (!keepClearText) clearTextPassword_.clear();

    wxXmlDocument doc;
    if (!LoadDocument(doc)) return;
    wxXmlNode* output = FirstChildElement(doc.GetRoot());
    wxXmlNode* setting = NextSiblingElement(output);
    SetExistingAttribute(output, kOutputFolderAttribute, lastOutputDir_);
    SetExistingAttribute(setting, "address", proxy_.address);
    SetExistingAttribute(setting, "port", proxy_.port);
    SetExistingAttribute(setting, "username", proxy_.username);
    if (!keepClearText) SetExistingAttribute(setting, "password", wxString());
    SetExistingAttribute(setting, "tasknum", taskNumText_);
    SaveDocument(doc);
}
