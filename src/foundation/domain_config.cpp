#include "src/foundation/domain_config.h"

#include <unistd.h>
#include <wx/datetime.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <algorithm>

#include "src/foundation/app_util.h"
#include "src/foundation/file_util.h"
#include "src/foundation/proxy_password_store.h"
#include "src/foundation/xml_elements.h"

DomainConfig* kConfig = nullptr;

namespace {

const char kDefaultDocument[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<video-info>\n"
    "<Output last-output-dir=\"\"/>\n"
    "<Setting address=\"\" port=\"\" username=\"\" password=\"\" tasknum=\"5\"/>\n"
    "</video-info>\n";

// The task attributes in the order they are written.
const char* const kTaskAttributes[] = {"Website", "Url",    "Name", "Image",
                                       "Process", "Output", "Type", "Suffix"};

wxString AttributeOf(const wxXmlNode* node, const char* name) {
    return node != nullptr ? node->GetAttribute(name, wxString()) : wxString();
}

// Changes an attribute the element already has; a missing one is skipped.
void SetExistingAttribute(wxXmlNode* node, const char* name, const wxString& value) {
    if (node == nullptr) return;
    for (wxXmlAttribute* a = node->GetAttributes(); a != nullptr; a = a->GetNext()) {
        if (a->GetName() == name) {
            a->SetValue(value);
            return;
        }
    }
}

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
    long number = 0;
    if (!taskNumText_.ToLong(&number)) return 0;
    return static_cast<int>(number);
}

DomainConfig* DomainConfig::SetLastTaskNum(int number) {
    taskNumText_ = wxString::Format("%d", number);
    return this;
}

std::vector<VideoInfo> DomainConfig::GetLastVideoInfos() { return savedTasks_; }

bool DomainConfig::LoadDocument(wxXmlDocument& doc) const {
    if (!FileUtil::IsFileExist(path_)) return false;
    wxLogNull quiet;  // a damaged file is handled here, never shown in a message box
    return doc.Load(path_, "UTF-8") && doc.GetRoot() != nullptr;
}

void DomainConfig::SaveDocument(const wxXmlDocument& doc) const {
    wxMemoryOutputStream out;
    {
        wxLogNull quiet;
        if (!doc.Save(out, 2)) return;
    }
    const size_t size = static_cast<size_t>(out.GetLength());
    std::string bytes(size, '\0');
    out.CopyTo(&bytes[0], size);
    FileUtil::WriteFileAtomically(path_, bytes.data(), bytes.size());
}

bool DomainConfig::CheckIntegrity() {
    wxXmlDocument doc;
    if (!LoadDocument(doc)) return false;
    wxXmlNode* first = FirstChildElement(doc.GetRoot());
    return NextSiblingElement(first) != nullptr;
}

bool DomainConfig::CreateConfigFile(bool force) {
    if (FileUtil::IsFileExist(path_) && !force) return false;
    FileUtil::WriteFileAtomically(path_, kDefaultDocument, sizeof kDefaultDocument - 1);
    return true;
}

void DomainConfig::KeepDamagedFile() {
    const std::string from = FileUtil::NativePath(path_);
    if (from.empty() || ::access(from.c_str(), F_OK) != 0) return;  // missing, not damaged
    const wxString stamp = wxDateTime::Now().Format("%Y%m%d-%H%M%S");
    wxString kept = path_ + ".damaged-" + stamp;
    for (int n = 2; FileUtil::IsFileOrDirExist(kept); ++n) {
        kept = wxString::Format("%s.damaged-%s-%d", path_, stamp, n);
    }
    const std::string to = FileUtil::NativePath(kept);
    if (to.empty() || ::rename(from.c_str(), to.c_str()) != 0) {
        FileUtil::WriteToLogFile("Damaged configuration file " + path_ +
                                 " could not be kept; it is replaced by the default settings\n");
        return;
    }
    FileUtil::WriteToLogFile("Damaged configuration file kept as " + kept +
                             "; the default settings replace it\n");
}

void DomainConfig::init() {
    if (!CheckIntegrity()) {
        KeepDamagedFile();
        CreateConfigFile(true);
    }
    wxXmlDocument doc;
    if (!LoadDocument(doc)) {
        lastOutputDir_ = GetProductDefaultOutputDir();
        return;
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
    if (proxy.password.empty() &&
        !(proxy.address.empty() && proxy.port.empty() && proxy.username.empty())) {
        proxy.password = ProxyPasswordStore::Load(proxy.address);
        loadedPassword_ = !proxy.password.empty();
        loadedPasswordAddress_ = proxy.address;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        proxy_ = proxy;
    }

    savedTasks_.clear();
    for (wxXmlNode* task = NextSiblingElement(setting); task != nullptr;
         task = NextSiblingElement(task)) {
        for (int a = 0; a < 8; ++a) FieldOf(reading_, a) = AttributeOf(task, kTaskAttributes[a]);
        savedTasks_.push_back(reading_);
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
    // was cleared, or belongs to an address no longer used, is removed there.
    if (loadedPassword_ && (proxy_.password.empty() || proxy_.address != loadedPasswordAddress_)) {
        ProxyPasswordStore::Clear(loadedPasswordAddress_);
    }
    if (!proxy_.password.empty()) ProxyPasswordStore::Save(proxy_.address, proxy_.password);
    loadedPassword_ = !proxy_.password.empty();
    loadedPasswordAddress_ = proxy_.address;

    wxXmlDocument doc;
    if (!LoadDocument(doc)) return;
    wxXmlNode* output = FirstChildElement(doc.GetRoot());
    wxXmlNode* setting = NextSiblingElement(output);
    SetExistingAttribute(output, "last-output-dir", lastOutputDir_);
    SetExistingAttribute(setting, "address", proxy_.address);
    SetExistingAttribute(setting, "port", proxy_.port);
    SetExistingAttribute(setting, "username", proxy_.username);
    SetExistingAttribute(setting, "password", wxString());
    SetExistingAttribute(setting, "tasknum", taskNumText_);
    SaveDocument(doc);
}
