#include "src/foundation/domain_config.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "src/foundation/app_util.h"
#include "src/foundation/file_util.h"
#include "src/foundation/proxy_password_store.h"
#include "tests/foundation/core_test_support.h"
#include "tests/support/xml_escape.h"

namespace {

using coretest::ReadBytes;
using coretest::WriteBytes;

const char kDefaultDocument[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<video-info>\n"
    "<Output last-output-dir=\"\"/>\n"
    "<Setting address=\"\" port=\"\" username=\"\" password=\"\" tasknum=\"5\"/>\n"
    "</video-info>\n";

std::string Utf8(const wxString& s) { return std::string(s.utf8_str().data()); }

// One element of the file as read back: its name and its attributes in order.
struct Element {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;

    std::string Attribute(const std::string& key) const {
        for (const auto& a : attributes) {
            if (a.first == key) return a.second;
        }
        return "<missing>";
    }
    bool operator==(const Element& o) const { return name == o.name && attributes == o.attributes; }
};

// The root's element children; empty when the file does not parse.
std::vector<Element> ParseFile(const std::string& path) {
    std::vector<Element> elements;
    wxXmlDocument doc;
    wxLogNull quiet;
    if (!doc.Load(wxString::FromUTF8(path), "UTF-8") || doc.GetRoot() == nullptr) return elements;
    if (doc.GetRoot()->GetName() != "video-info") return elements;
    for (wxXmlNode* n = doc.GetRoot()->GetChildren(); n != nullptr; n = n->GetNext()) {
        if (n->GetType() != wxXML_ELEMENT_NODE) continue;
        Element e{Utf8(n->GetName()), {}};
        for (wxXmlAttribute* a = n->GetAttributes(); a != nullptr; a = a->GetNext()) {
            e.attributes.emplace_back(Utf8(a->GetName()), Utf8(a->GetValue()));
        }
        elements.push_back(e);
    }
    return elements;
}

std::string TaskXml(const std::string& name, const std::string& process) {
    return "  <Task Website=\"http://www.youtube.com/watch?v=" + name + "\" Url=\"http://media/" +
           name + "\" Name=\"" + name + "\" Image=\"/tmp/" + name + ".jpeg\" Process=\"" + process +
           "\" Output=\"/out\" Type=\"MP4 360P\" Suffix=\".mp4\"/>\n";
}

class ConfigStore : public testing::Test {
  protected:
    wxString Path() const { return dir_.path() + "/ZARODIVORUZAZ_FREE_VELQ.cfg"; }
    std::string PathBytes() const { return dir_.Path("ZARODIVORUZAZ_FREE_VELQ.cfg"); }
    std::string FileBytes() const { return ReadBytes(PathBytes()); }
    void WriteFile(const std::string& bytes) { WriteBytes(PathBytes(), bytes); }
    std::vector<Element> Parsed() const { return ParseFile(PathBytes()); }

    // Output, Setting and tasks with the given names (no proxy: nothing to look up).
    void WriteTasks(const std::vector<std::string>& names) {
        std::string xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<video-info>\n"
            "  <Output last-output-dir=\"\"/>\n"
            "  <Setting address=\"\" port=\"\" username=\"\" password=\"\" tasknum=\"5\"/>\n";
        for (const std::string& name : names) xml += TaskXml(name, "0:");
        WriteFile(xml + "</video-info>\n");
    }

    std::vector<std::string> TaskNames() const {
        std::vector<std::string> names;
        const std::vector<Element> elements = Parsed();
        for (size_t i = 2; i < elements.size(); ++i) names.push_back(elements[i].Attribute("Name"));
        return names;
    }

    std::string LogText() const {
        return ReadBytes(std::string(FileUtil::GetLogFilePath().utf8_str()));
    }

    coretest::ScopedAppSupportDir dir_;
};

TEST_F(ConfigStore, MissingFileBecomesTheDefaultDocumentByteForByte) {
    DomainConfig config(Path());
    EXPECT_EQ(FileBytes(), kDefaultDocument);
    EXPECT_EQ(config.GetLastOutputDir(), "");
    EXPECT_EQ(config.GetLastTaskNum(), 5);
    EXPECT_TRUE(config.GetLastVideoInfos().empty());
    const ProxyInfo proxy = config.GetLastProxy();
    EXPECT_TRUE(proxy.address.empty() && proxy.port.empty() && proxy.username.empty() &&
                proxy.password.empty());
}

TEST_F(ConfigStore, HandWrittenFileIsReadCompletely) {
    WriteFile(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<video-info>\n"
        "<Output last-output-dir=\"" +
        dir_.Path("") +
        "\"/>\n"
        "<Setting address=\"127.0.0.1\" port=\"3128\" username=\"me\" password=\"\" "
        "tasknum=\"7\"/>\n"
        "<Task Website=\"http://www.youtube.com/watch?v=x&amp;t=1\" Url=\"http://m/x\" "
        "Name=\"Tom &amp; Jerry &quot;Gr\xc3\xb6\xc3\x9f"
        "e&quot; &lt;1&gt;\" Image=\"/i/x.jpeg\" "
        "Process=\"100:Finished\" Output=\"/o\" Type=\"MP4 720P(1)\" Suffix=\".mp4\"/>\n"
        "<Task Suffix=\".flv\" Name=\"only two\"/>\n"
        "</video-info>\n");
    DomainConfig config(Path());

    EXPECT_EQ(Utf8(config.GetLastOutputDir()), dir_.Path(""));
    EXPECT_EQ(config.GetLastTaskNum(), 7);
    const ProxyInfo proxy = config.GetLastProxy();
    EXPECT_EQ(proxy.address, "127.0.0.1");
    EXPECT_EQ(proxy.port, "3128");
    EXPECT_EQ(proxy.username, "me");

    const std::vector<VideoInfo> tasks = config.GetLastVideoInfos();
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[0].Website, "http://www.youtube.com/watch?v=x&t=1");
    EXPECT_EQ(Utf8(tasks[0].Name),
              "Tom & Jerry \"Gr\xc3\xb6\xc3\x9f"
              "e\" <1>");
    EXPECT_EQ(tasks[0].Url, "http://m/x");
    EXPECT_EQ(tasks[0].Image, "/i/x.jpeg");
    EXPECT_EQ(tasks[0].Process, "100:Finished");
    EXPECT_EQ(tasks[0].Output, "/o");
    EXPECT_EQ(tasks[0].Type, "MP4 720P(1)");
    EXPECT_EQ(tasks[0].Suffix, ".mp4");
    // Missing attributes read as empty text.
    EXPECT_EQ(tasks[1].Name, "only two");
    EXPECT_EQ(tasks[1].Suffix, ".flv");
    EXPECT_EQ(tasks[1].Website, "");
    EXPECT_EQ(tasks[1].Process, "");
}

TEST_F(ConfigStore, OutputFolderThatNoLongerExistsReadsEmpty) {
    WriteFile(
        "<video-info><Output last-output-dir=\"/no/such/folder\"/>"
        "<Setting tasknum=\"five\"/></video-info>");
    DomainConfig config(Path());
    EXPECT_EQ(config.GetLastOutputDir(), "");
}

struct TaskNumberCase {
    const char* text;
    int number;
};

// The stored maximum of simultaneous downloads is read as strictly as the
// layout file's numbers; anything that is not a number from 1 to 10 gives
// the default of 5.
TEST_F(ConfigStore, TaskNumberIsReadStrictlyAndFallsBackToTheDefault) {
    const TaskNumberCase cases[] = {
        {"7", 7},           {" 7 ", 7},          {"1", 1},    {"10", 10},
        {"99999999999", 5}, {"-99999999999", 5}, {"five", 5}, {"", 5},
        {"0", 5},           {"11", 5},           {"-3", 5},   {"7x", 5},
        {"0x7", 5},         {"7.5", 5},          {"+7", 7},   {"4294967303", 5},
    };
    for (const TaskNumberCase& c : cases) {
        SCOPED_TRACE(std::string("tasknum=\"") + c.text + "\"");
        WriteFile(std::string("<video-info><Output last-output-dir=\"\"/><Setting tasknum=\"") +
                  c.text + "\"/></video-info>");
        DomainConfig config(Path());
        EXPECT_EQ(config.GetLastTaskNum(), c.number);
    }
}

struct TaskOperation {
    const char* name;
    std::function<void(DomainConfig&)> apply;
    std::vector<std::string> names;  // empty: the file must stay byte for byte
};
std::ostream& operator<<(std::ostream& out, const TaskOperation& c) { return out << c.name; }

class ThreeTasks : public ConfigStore, public testing::WithParamInterface<TaskOperation> {};

TEST_P(ThreeTasks, OperationChangesExactlyWhatItNames) {
    WriteTasks({"A", "B", "C"});
    DomainConfig config(Path());
    const std::string before = FileBytes();
    const std::vector<Element> elementsBefore = Parsed();

    GetParam().apply(config);

    if (GetParam().names.empty()) {
        EXPECT_EQ(FileBytes(), before);
        return;
    }
    EXPECT_EQ(TaskNames(), GetParam().names);
    // The settings elements are never touched by a task operation.
    const std::vector<Element> after = Parsed();
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[0], elementsBefore[0]);
    EXPECT_EQ(after[1], elementsBefore[1]);
}

INSTANTIATE_TEST_SUITE_P(
    FileOperations, ThreeTasks,
    testing::Values(
        TaskOperation{"RemoveFirst", [](DomainConfig& c) { c.RemoveVideoInfo(0); }, {"B", "C"}},
        TaskOperation{"RemoveLast", [](DomainConfig& c) { c.RemoveVideoInfo(2); }, {"A", "B"}},
        TaskOperation{"RemoveMissing", [](DomainConfig& c) { c.RemoveVideoInfo(3); }, {}},
        TaskOperation{"RemoveNegative", [](DomainConfig& c) { c.RemoveVideoInfo(-1); }, {}},
        TaskOperation{
            "ExchangeFirstTwo", [](DomainConfig& c) { c.ExchangeInfo(0); }, {"B", "A", "C"}},
        TaskOperation{
            "ExchangeLastTwo", [](DomainConfig& c) { c.ExchangeInfo(1); }, {"A", "C", "B"}},
        TaskOperation{"ExchangeBeyondTheEnd", [](DomainConfig& c) { c.ExchangeInfo(2); }, {}},
        TaskOperation{"ProcessOfMissingTask",
                      [](DomainConfig& c) { c.SetLastProcess("100:Finished", 3); },
                      {}}),
    [](const testing::TestParamInfo<TaskOperation>& info) { return std::string(info.param.name); });

TEST_F(ConfigStore, RemoveAllLeavesOnlyTheSettings) {
    WriteTasks({"A", "B", "C"});
    DomainConfig config(Path());
    config.RemoveAll();
    EXPECT_TRUE(TaskNames().empty());
    EXPECT_EQ(Parsed().size(), 2u);
}

TEST_F(ConfigStore, ProgressTextChangesOnlyTheProcessOfThatTask) {
    WriteTasks({"A", "B", "C"});
    DomainConfig config(Path());
    const std::vector<Element> before = Parsed();
    config.SetLastProcess("100:Finished", 1);
    std::vector<Element> expected = before;
    for (auto& a : expected[3].attributes) {
        if (a.first == "Process") a.second = "100:Finished";
    }
    EXPECT_EQ(Parsed(), expected);
}

TEST_F(ConfigStore, NewTaskIsAppendedInAttributeOrderWithEmptyProcess) {
    WriteTasks({"A"});
    DomainConfig config(Path());
    VideoInfo info;
    info.Website = "http://www.youtube.com/watch?v=n&x=\"1\"";
    info.Name = wxString::FromUTF8("N\xc3\xa4me <&>");
    info.Image = "/tmp/n.jpeg";
    info.Url = "http://media/n";
    info.Type = "FLV 240P";
    info.Suffix = ".flv";
    info.Output = "/out dir";
    info.Process = "42:Pause";
    config.SetLastVideoInfo(info);

    const std::vector<Element> elements = Parsed();
    ASSERT_EQ(elements.size(), 4u);
    const Element& task = elements[3];
    EXPECT_EQ(task.name, "Task");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Website", "http://www.youtube.com/watch?v=n&x=\"1\""},
        {"Url", "http://media/n"},
        {"Name", "N\xc3\xa4me <&>"},
        {"Image", "/tmp/n.jpeg"},
        {"Process", ""},
        {"Output", "/out dir"},
        {"Type", "FLV 240P"},
        {"Suffix", ".flv"}};
    EXPECT_EQ(task.attributes, expected);
    // The start-up list does not follow later edits.
    EXPECT_EQ(config.GetLastVideoInfos().size(), 1u);
    // The file's layout is the writer's from now on, the content the same.
    EXPECT_NE(FileBytes().find("\n  <Task"), std::string::npos);
}

struct DamagedCase {
    const char* name;
    std::string bytes;
};
std::ostream& operator<<(std::ostream& out, const DamagedCase& c) { return out << c.name; }

class DamagedFile : public ConfigStore, public testing::WithParamInterface<DamagedCase> {};

// The mode of a file; 0 when it cannot be read.
unsigned ModeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_P(DamagedFile, IsKeptBesideAndReplacedByTheDefaultDocument) {
    WriteFile(GetParam().bytes);
    // As older versions left it: readable for everyone, maybe with a proxy
    // password inside.
    ASSERT_EQ(::chmod(PathBytes().c_str(), 0644), 0);
    DomainConfig config(Path());

    EXPECT_EQ(FileBytes(), kDefaultDocument);
    EXPECT_TRUE(config.GetLastVideoInfos().empty());
    const std::vector<std::string> kept =
        coretest::NamesStartingWith(Utf8(dir_.path()), "ZARODIVORUZAZ_FREE_VELQ.cfg.damaged-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadBytes(dir_.Path(kept[0])), GetParam().bytes);
    EXPECT_EQ(ModeOf(dir_.Path(kept[0])), 0600u);
    EXPECT_NE(LogText().find("Damaged configuration file kept as " + dir_.Path(kept[0])),
              std::string::npos)
        << LogText();
}

const std::string kTornThreeTasks =
    std::string(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<video-info>\n"
        "  <Output last-output-dir=\"\"/>\n"
        "  <Setting address=\"\" port=\"\" username=\"\" password=\"\" tasknum=\"5\"/>\n") +
    TaskXml("A", "") + TaskXml("B", "").substr(0, 40);

// Settings and one task whose element holds `inner`.
std::string TaskHolding(const std::string& inner) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<video-info>\n"
           "  <Output last-output-dir=\"\"/>\n"
           "  <Setting address=\"\" port=\"\" username=\"\" password=\"\" tasknum=\"5\"/>\n" +
           TaskXml("A", "") + "  <Task Name=\"B\">" + inner + "</Task>\n</video-info>\n";
}

// Settings and one task named `name`, after a document type declaration
// whose internal part is `declarations`.
std::string WithDeclarations(const std::string& declarations, const std::string& name) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE video-info [" + declarations +
           "]>\n<video-info>\n  <Output last-output-dir=\"\"/>\n"
           "  <Setting address=\"\" port=\"\" username=\"\" password=\"\" tasknum=\"5\"/>\n"
           "  <Task Name=\"" +
           name + "\"/>\n</video-info>\n";
}

// Each entity ten of the one before it: &e4; is 10 000 characters.
const std::string kLaughs =
    "<!ENTITY e0 \"laugh\">"
    "<!ENTITY e1 \"&e0;&e0;&e0;&e0;&e0;&e0;&e0;&e0;&e0;&e0;\">"
    "<!ENTITY e2 \"&e1;&e1;&e1;&e1;&e1;&e1;&e1;&e1;&e1;&e1;\">"
    "<!ENTITY e3 \"&e2;&e2;&e2;&e2;&e2;&e2;&e2;&e2;&e2;&e2;\">"
    "<!ENTITY e4 \"&e3;&e3;&e3;&e3;&e3;&e3;&e3;&e3;&e3;&e3;\">";

std::string Nested(int levels) {
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
        open += "<n>";
        close += "</n>";
    }
    return open + close;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedFile,
    testing::Values(
        DamagedCase{"NotXml", "this is not a configuration file"}, DamagedCase{"Empty", ""},
        DamagedCase{"NoRoot", "<?xml version=\"1.0\"?>\n"},
        DamagedCase{"RootWithOneChild",
                    "<video-info><Output last-output-dir=\"\"/></video-info>\n"},
        DamagedCase{"Truncated", kTornThreeTasks},
        DamagedCase{"TaskWithAnElementChild", TaskHolding("<Task Name=\"C\"/>")},
        DamagedCase{"NestedAHundredThousandLevels", TaskHolding(Nested(100000))},
        DamagedCase{"DeeperThanThreeLevels",
                    "<video-info><Output last-output-dir=\"\"><a><b/></a></Output>"
                    "<Setting tasknum=\"5\"/></video-info>\n"},
        // Entities in attribute values would be expanded: a few
        // hundred bytes of declarations make a name of any size.
        DamagedCase{"DeclaresEntitiesThatMultiply", WithDeclarations(kLaughs, "&e4;")},
        DamagedCase{"DeclaresAnEntityItNeverUses", WithDeclarations("<!ENTITY unused \"x\">", "B")},
        DamagedCase{"DeclaresAParameterEntity", WithDeclarations("<!ENTITY % p \"x\">", "B")},
        DamagedCase{"DeclaresAnExternalEntity",
                    WithDeclarations("<!ENTITY ext SYSTEM \"/etc/hostname\">", "B")}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

// Versions before this one wrote characters that XML cannot hold raw into
// the file, which then did not parse. Such a file is kept aside as any
// damaged file is, and its tasks are read back without those characters.
TEST_F(ConfigStore, FileAnOlderVersionBrokeWithRawControlCharactersKeepsItsTasks) {
    const std::string broken =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<video-info>\n"
        "  <Output last-output-dir=\"\"/>\n"
        "  <Setting address=\"\" port=\"\" username=\"\" password=\"\" tasknum=\"5\"/>\n"
        "  <Task Website=\"http://x/\xef\xbf\xbf\" Name=\"T\x01it\x1fle \xc3\xa4&#x9;x\" "
        "Process=\"5:Pause\"/>\n" +
        TaskXml("B", "") + "</video-info>\n";
    WriteFile(broken);
    ASSERT_EQ(::chmod(PathBytes().c_str(), 0644), 0);
    DomainConfig config(Path());

    const std::vector<VideoInfo> tasks = config.GetLastVideoInfos();
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(Utf8(tasks[0].Name), "Title \xc3\xa4\tx");
    EXPECT_EQ(tasks[0].Website, "http://x/");
    EXPECT_EQ(tasks[0].Process, "5:Pause");
    EXPECT_EQ(tasks[1].Name, "B");
    EXPECT_EQ(TaskNames(), (std::vector<std::string>{"Title \xc3\xa4\tx", "B"}));

    const std::vector<std::string> kept =
        coretest::NamesStartingWith(Utf8(dir_.path()), "ZARODIVORUZAZ_FREE_VELQ.cfg.damaged-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadBytes(dir_.Path(kept[0])), broken);
    EXPECT_EQ(ModeOf(dir_.Path(kept[0])), 0600u);
    EXPECT_NE(LogText().find("Damaged configuration file kept as " + dir_.Path(kept[0]) +
                             "; its tasks are kept without the characters XML cannot hold"),
              std::string::npos)
        << LogText();
}

// --- Long values and declarations ---------------------------------------------

// Ends the whole test program when the test that made it runs past `limit`:
// a stalled store would otherwise hold the run for minutes. Only a guard
// against hanging, far beyond what the work needs.
class HangGuard {
  public:
    explicit HangGuard(std::chrono::seconds limit)
        : thread_([this, limit] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!ended_.wait_for(lock, limit, [this] { return done_; })) {
                  std::fprintf(stderr, "%s still running after %lld s: stalled\n",
                               testing::UnitTest::GetInstance()->current_test_info()->name(),
                               static_cast<long long>(limit.count()));
                  std::_Exit(1);
              }
          }) {}
    ~HangGuard() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        thread_.join();
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

  private:
    std::mutex mutex_;  // guards done_
    std::condition_variable ended_;
    bool done_ = false;
    std::thread thread_;
};

// `piece` repeated to `size` bytes or a little more, ending on a whole piece.
std::string Repeated(const std::string& piece, size_t size) {
    std::string text;
    text.reserve(size + piece.size());
    while (text.size() < size) text += piece;
    return text;
}

// A title or address of several MiB (a page's padding, a pasted file) is read
// and written in one pass: opening the store and every task save stay quick,
// and no task is lost.
TEST_F(ConfigStore, ValuesOfEightMiBOpenWithEveryTaskAndRoundTrip) {
    HangGuard guard(std::chrono::seconds(30));
    constexpr size_t kEightMiB = 8u << 20;
    const std::string name = Repeated(
        "Tom & \"Jerry\" <Gr\xc3\xb6\xc3\x9f"
        "e> ",
        kEightMiB);
    const std::string url = "http://media/" + Repeated("u", kEightMiB);
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<video-info>\n"
        "  <Output last-output-dir=\"\"/>\n"
        "  <Setting address=\"\" port=\"\" username=\"\" password=\"\" tasknum=\"5\"/>\n" +
        TaskXml("A", "0:") + "  <Task Website=\"http://w/\" Url=\"" + url + "\" Name=\"" +
        testsupport::XmlEscapedAttribute(name) +
        "\" Image=\"/i.jpeg\" Process=\"3:Pause\" Output=\"/out\" Type=\"MP4 360P\" "
        "Suffix=\".mp4\"/>\n";
    WriteFile(head + TaskXml("C", "0:") + "</video-info>\n");

    const auto expectTasks = [&](DomainConfig& config) {
        const std::vector<VideoInfo> tasks = config.GetLastVideoInfos();
        ASSERT_EQ(tasks.size(), 3u);
        EXPECT_EQ(tasks[0].Name, "A");
        EXPECT_TRUE(Utf8(tasks[1].Name) == name) << "the long name came back changed";
        EXPECT_TRUE(Utf8(tasks[1].Url) == url) << "the long address came back changed";
        EXPECT_EQ(tasks[1].Process, "3:Pause");
        EXPECT_EQ(tasks[2].Name, "C");
    };
    {
        DomainConfig config(Path());
        expectTasks(config);
        config.SetLastProcess("100:Finished", 2);
    }
    EXPECT_TRUE(FileBytes() == head + TaskXml("C", "100:Finished") + "</video-info>\n")
        << "the file is not the one written with only the progress changed";
    DomainConfig again(Path());
    expectTasks(again);
}

struct DeclarationCase {
    const char* name;
    std::string declaration;
    std::string written;  // the declaration the store writes back
};
std::ostream& operator<<(std::ostream& out, const DeclarationCase& c) { return out << c.name; }

class Declaration : public ConfigStore, public testing::WithParamInterface<DeclarationCase> {};

// However a file declares itself, as long as it is XML it opens, saves and
// opens again with every task; the store writes its own declaration.
TEST_P(Declaration, OpensSavesAndOpensAgainWithEveryTask) {
    const std::string body =
        "<video-info>\n  <Output last-output-dir=\"\"/>\n"
        "  <Setting address=\"\" port=\"\" username=\"\" password=\"\" tasknum=\"5\"/>\n" +
        TaskXml("A", "0:") + TaskXml("B", "0:") + "</video-info>\n";
    WriteFile(GetParam().declaration + body);
    {
        DomainConfig config(Path());
        ASSERT_EQ(config.GetLastVideoInfos().size(), 2u);
        config.SetLastProcess("7:Pause", 1);
    }
    const std::string saved = FileBytes();
    EXPECT_EQ(saved.substr(0, saved.find('\n') + 1), GetParam().written);
    DomainConfig again(Path());
    const std::vector<VideoInfo> tasks = again.GetLastVideoInfos();
    ASSERT_EQ(tasks.size(), 2u) << saved;
    EXPECT_EQ(tasks[0].Name, "A");
    EXPECT_EQ(tasks[1].Process, "7:Pause");
    EXPECT_TRUE(
        coretest::NamesStartingWith(Utf8(dir_.path()), "ZARODIVORUZAZ_FREE_VELQ.cfg.damaged-")
            .empty());
}

const std::string kWritten10 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

INSTANTIATE_TEST_SUITE_P(
    Variants, Declaration,
    testing::Values(
        DeclarationCase{"AsWritten", kWritten10, kWritten10},
        DeclarationCase{"None", "", kWritten10},
        DeclarationCase{"BlankAfterEquals", "<?xml version= \"1.0\"?>\n", kWritten10},
        DeclarationCase{"NewlineAfterEquals", "<?xml version=\n\"1.0\"?>\n", kWritten10},
        DeclarationCase{"BlanksAroundEquals", "<?xml version = \"1.0\" encoding = \"UTF-8\"?>",
                        kWritten10},
        DeclarationCase{"SingleQuotes", "<?xml version='1.0' encoding='UTF-8'?>\n", kWritten10},
        DeclarationCase{"BlankAfterEqualsOfEncoding", "<?xml version=\"1.0\" encoding= 'utf-8'?>\n",
                        kWritten10},
        DeclarationCase{"StandaloneYes", "<?xml version=\"1.0\" standalone=\"yes\"?>\n",
                        kWritten10},
        DeclarationCase{"EncodingAndStandalone",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone= 'no' ?>\n",
                        kWritten10},
        DeclarationCase{"TabsAndNewlines", "<?xml\tversion=\"1.0\"\n\tencoding=\"US-ASCII\"\n?>",
                        kWritten10},
        DeclarationCase{"Latin1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n", kWritten10},
        DeclarationCase{"ByteOrderMark", "\xef\xbb\xbf<?xml version=\"1.0\"?>\n", kWritten10},
        DeclarationCase{"Version11", "<?xml version=\"1.1\"?>\n",
                        "<?xml version=\"1.1\" encoding=\"UTF-8\"?>\n"}),
    [](const testing::TestParamInfo<DeclarationCase>& info) {
        return std::string(info.param.name);
    });

struct EncodingCase {
    const char* name;
    const char* encoding;  // as the file declares it
    std::string encoded;   // a task name in that encoding
    std::string text;      // the same name in UTF-8
};
std::ostream& operator<<(std::ostream& out, const EncodingCase& c) { return out << c.name; }

class LegacyEncoding : public ConfigStore, public testing::WithParamInterface<EncodingCase> {};

// Files in the single-byte encodings that earlier versions read open with
// every task, in the store's own UTF-8 after the first save, and open again.
TEST_P(LegacyEncoding, OpensSavesAndOpensAgainWithEveryTask) {
    const std::string folder = dir_.Path("");
    WriteFile(std::string("<?xml version=\"1.0\" encoding=\"") + GetParam().encoding +
              "\"?>\n<video-info>\n  <Output last-output-dir=\"" + folder +
              "\"/>\n"
              "  <Setting address=\"\" port=\"\" username=\"" +
              GetParam().encoded + "\" password=\"\" tasknum=\"4\"/>\n" + TaskXml("A", "0:") +
              TaskXml(GetParam().encoded, "1:") + "</video-info>\n");
    const auto expectTasks = [&](DomainConfig& config) {
        const std::vector<VideoInfo> tasks = config.GetLastVideoInfos();
        ASSERT_EQ(tasks.size(), 2u);
        EXPECT_EQ(tasks[0].Name, "A");
        EXPECT_EQ(Utf8(tasks[1].Name), GetParam().text);
        EXPECT_EQ(Utf8(tasks[1].Image), "/tmp/" + GetParam().text + ".jpeg");
        EXPECT_EQ(Utf8(config.GetLastProxy().username), GetParam().text);
        EXPECT_EQ(Utf8(config.GetLastOutputDir()), folder);
        EXPECT_EQ(config.GetLastTaskNum(), 4);
    };
    {
        DomainConfig config(Path());
        expectTasks(config);
        config.SetLastProcess("7:Pause", 1);
        config.WriteDirToFile();
    }
    EXPECT_EQ(FileBytes().substr(0, kWritten10.size()), kWritten10);
    EXPECT_EQ(TaskNames(), (std::vector<std::string>{"A", GetParam().text}));
    DomainConfig again(Path());
    expectTasks(again);
    const std::vector<VideoInfo> tasks = again.GetLastVideoInfos();
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[1].Process, "7:Pause");
    EXPECT_TRUE(
        coretest::NamesStartingWith(Utf8(dir_.path()), "ZARODIVORUZAZ_FREE_VELQ.cfg.damaged-")
            .empty());
}

INSTANTIATE_TEST_SUITE_P(
    SingleByte, LegacyEncoding,
    testing::Values(EncodingCase{"Windows1252", "windows-1252", "\x80 \xe4\x9c",
                                 "\xe2\x82\xac \xc3\xa4\xc5\x93"},
                    EncodingCase{"Iso8859_15", "ISO-8859-15", "\xa4 \xbd", "\xe2\x82\xac \xc5\x93"},
                    EncodingCase{"Windows1251", "windows-1251", "\xcf\xf0\xe8\xe2\xe5\xf2",
                                 "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82"},
                    EncodingCase{"Koi8R", "KOI8-R", "\xf0\xd2\xc9\xd7\xc5\xd4",
                                 "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82"},
                    EncodingCase{"Latin1", "ISO-8859-1", "\xe4\xaa", "\xc3\xa4\xc2\xaa"}),
    [](const testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

struct LatinNameCase {
    const char* name;
    // Names of the file in place of its usual ones.
    std::map<std::string, std::string> names;
};
std::ostream& operator<<(std::ostream& out, const LatinNameCase& c) { return out << c.name; }

class NameOnlyLatin1Allows : public ConfigStore,
                             public testing::WithParamInterface<LatinNameCase> {};

// In an ISO-8859-1 file the parser takes ª, µ and º in names, which it
// refuses in UTF-8: a file the store has saved opens again all the same,
// with every task and the output folder.
TEST_P(NameOnlyLatin1Allows, SavedFileOpensAgainWithEveryTask) {
    std::string file =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<?PI data?>\n<ROOT>\n"
        "  <Output FOLDER=\"{dir}\" OTHER=\"/elsewhere\"/>\n"
        "  <Setting address=\"\" port=\"\" username=\"\" password=\"\" tasknum=\"4\">INNER"
        "</Setting>\n"
        "  <Task Name=\"A\" EXTRA=\"x\"/>\n  <TASK Name=\"B\"/>\n</ROOT>\n";
    const std::map<std::string, std::string> usual = {
        {"PI", "pi"},       {"ROOT", "video-info"}, {"FOLDER", "last-output-dir"},
        {"OTHER", "other"}, {"INNER", ""},          {"EXTRA", "extra"},
        {"TASK", "Task"}};
    for (const auto& [placeholder, name] : usual) {
        const auto changed = GetParam().names.find(placeholder);
        const std::string by = changed != GetParam().names.end() ? changed->second : name;
        for (size_t at; (at = file.find(placeholder)) != std::string::npos;) {
            file.replace(at, placeholder.size(), by);
        }
    }
    // The folder goes in last: its random name may hold a placeholder ("…VPIfAa").
    file.replace(file.find("{dir}"), 5, dir_.Path(""));
    WriteFile(file);
    const auto expectAll = [&](DomainConfig& config) {
        const std::vector<VideoInfo> tasks = config.GetLastVideoInfos();
        ASSERT_EQ(tasks.size(), 2u) << FileBytes();
        EXPECT_EQ(tasks[0].Name, "A");
        EXPECT_EQ(tasks[1].Name, "B");
        EXPECT_EQ(Utf8(config.GetLastOutputDir()), dir_.Path(""));
        EXPECT_EQ(config.GetLastTaskNum(), 4);
    };
    {
        DomainConfig config(Path());
        expectAll(config);
        config.SetLastProcess("5:Pause", 1);
        config.WriteDirToFile();
    }
    const std::string saved = FileBytes();
    for (const char* refused : {"\xc2\xaa", "\xc2\xb5", "\xc2\xba"}) {
        EXPECT_EQ(saved.find(refused), std::string::npos) << saved;
    }
    DomainConfig again(Path());
    expectAll(again);
    EXPECT_TRUE(
        coretest::NamesStartingWith(Utf8(dir_.path()), "ZARODIVORUZAZ_FREE_VELQ.cfg.damaged-")
            .empty());
    EXPECT_EQ(TaskNames(), (std::vector<std::string>{"A", "B"})) << saved;
}

INSTANTIATE_TEST_SUITE_P(
    Latin1, NameOnlyLatin1Allows,
    testing::Values(LatinNameCase{"RootElement", {{"ROOT", "video\xaainfo"}}},
                    LatinNameCase{"FolderAttribute", {{"FOLDER", "\xba"}}},
                    // Only the first attribute is the folder; a later one of the usual
                    // name was never read.
                    LatinNameCase{"FolderAttributeBeforeOneOfTheUsualName",
                                  {{"FOLDER", "\xba"}, {"OTHER", "last-output-dir"}}},
                    LatinNameCase{"ElementInsideTheSettings", {{"INNER", "<\xb5 a=\"1\"/>"}}},
                    LatinNameCase{"AttributeOfATask", {{"EXTRA", "size\xb5"}}},
                    LatinNameCase{"TaskElement", {{"TASK", "\xbaTask"}}},
                    LatinNameCase{"ProcessingInstruction", {{"PI", "pi\xaa"}}},
                    LatinNameCase{"AllAtOnce",
                                  {{"ROOT", "\xaa"},
                                   {"FOLDER", "\xb5"},
                                   {"INNER", "<\xba/>"},
                                   {"EXTRA", "\xaa\xb5"},
                                   {"TASK", "\xba"},
                                   {"PI", "\xb5"}}}),
    [](const testing::TestParamInfo<LatinNameCase>& info) { return std::string(info.param.name); });

// A byte that the declared encoding gives no character makes the file
// damaged, as any other byte the parser cannot read.
TEST_F(ConfigStore, ByteWithNoCharacterInItsEncodingMakesTheFileDamaged) {
    WriteFile(
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<video-info>\n"
        "  <Output last-output-dir=\"\"/>\n  <Setting tasknum=\"5\"/>\n" +
        TaskXml("\x81", "0:") + "</video-info>\n");
    DomainConfig config(Path());
    EXPECT_TRUE(config.GetLastVideoInfos().empty());
    EXPECT_EQ(FileBytes(), kDefaultDocument);
    EXPECT_EQ(coretest::NamesStartingWith(Utf8(dir_.path()), "ZARODIVORUZAZ_FREE_VELQ.cfg.damaged-")
                  .size(),
              1u);
}

TEST_F(ConfigStore, FirstTwoChildrenSwappedLoadAndWriteBackChangesNothingItDoesNotName) {
    WriteFile("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<video-info>\n<Setting address=\"" +
              dir_.Path("") +
              "\" port=\"3128\" username=\"me\" password=\"\" tasknum=\"4\"/>\n"
              "<Output last-output-dir=\"/somewhere\"/>\n" +
              TaskXml("A", "5:Pause") + "</video-info>\n");
    const std::vector<Element> before = Parsed();
    {
        DomainConfig config(Path());
        EXPECT_EQ(Utf8(config.GetLastOutputDir()), dir_.Path(""));
        const ProxyInfo proxy = config.GetLastProxy();
        EXPECT_TRUE(proxy.address.empty() && proxy.port.empty() && proxy.username.empty());
        EXPECT_EQ(config.GetLastTaskNum(), 5) << "no tasknum where it is looked for";
        ASSERT_EQ(config.GetLastVideoInfos().size(), 1u);
        config.SetLastTaskNum(9);
        ProxyInfo changed;
        changed.address = "10.0.0.1";
        config.SetLastProxy(changed);
    }
    EXPECT_EQ(Parsed(), before);
}

// The setters change memory only; what the user confirms is written at once
// by the dialogs through WriteDirToFile, the rest at exit.
TEST_F(ConfigStore, SettersAloneLeaveTheFileUntilTheWriteBackAtExit) {
    auto config = std::make_unique<DomainConfig>(Path());
    config->SetLastOutputDir(dir_.path());
    config->SetLastTaskNum(7);
    ProxyInfo proxy;
    proxy.address = "127.0.0.1";
    proxy.port = "3128";
    proxy.username = "me";
    config->SetLastProxy(proxy);
    config->SetLastVideoInfo(VideoInfo());  // a task operation does not write the settings
    const std::vector<Element> beforeExit = Parsed();
    EXPECT_EQ(beforeExit[0].Attribute("last-output-dir"), "");
    EXPECT_EQ(beforeExit[1].Attribute("tasknum"), "5");
    EXPECT_EQ(beforeExit[1].Attribute("address"), "");

    config.reset();

    const std::vector<Element> after = Parsed();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(
        after[0].attributes,
        (std::vector<std::pair<std::string, std::string>>{{"last-output-dir", Utf8(dir_.path())}}));
    EXPECT_EQ(after[1].attributes,
              (std::vector<std::pair<std::string, std::string>>{{"address", "127.0.0.1"},
                                                                {"port", "3128"},
                                                                {"username", "me"},
                                                                {"password", ""},
                                                                {"tasknum", "7"}}));
}

TEST_F(ConfigStore, ConcurrentProgressFromEightWorkersLosesNothing) {
    constexpr int kWorkers = 8;
    constexpr int kReports = 25;
    std::vector<std::string> names;
    for (int w = 0; w < kWorkers; ++w) names.push_back("T" + std::to_string(w));
    WriteTasks(names);
    DomainConfig config(Path());

    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&config, w] {
            for (int r = 0; r < kReports; ++r) {
                config.SetLastProcess(wxString::Format("%d:report %d", w, r), w);
            }
        });
    }
    // The main thread saves new tasks in between.
    for (int n = 0; n < 10; ++n) {
        VideoInfo extra;
        extra.Name = wxString::Format("N%d", n);
        config.SetLastVideoInfo(extra);
    }
    for (std::thread& worker : workers) worker.join();

    const std::vector<Element> elements = Parsed();
    ASSERT_EQ(elements.size(), 2u + kWorkers + 10u);
    for (int w = 0; w < kWorkers; ++w) {
        EXPECT_EQ(elements[2 + w].Attribute("Name"), names[w]);
        EXPECT_EQ(elements[2 + w].Attribute("Process"),
                  std::to_string(w) + ":report " + std::to_string(kReports - 1));
    }
    for (int n = 0; n < 10; ++n) {
        EXPECT_EQ(elements[2 + kWorkers + n].Attribute("Name"), "N" + std::to_string(n));
    }
}

// The file holds the proxy user: only its owner may read it, also when an
// older version made it readable for everyone.
TEST_F(ConfigStore, EverySaveLeavesTheFileToItsOwnerAlone) {
    const struct {
        const char* name;
        std::function<void(DomainConfig&)> change;
    } saves[] = {
        {"task save", [](DomainConfig& c) { c.SetLastProcess("1:x", 0); }},
        {"write-back at exit", [](DomainConfig&) {}},
    };
    for (const auto& save : saves) {
        SCOPED_TRACE(save.name);
        WriteTasks({"A"});
        ASSERT_EQ(::chmod(PathBytes().c_str(), 0644), 0);
        {
            DomainConfig config(Path());
            save.change(config);
        }
        struct stat st;
        ASSERT_EQ(::stat(PathBytes().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(TaskNames(), std::vector<std::string>{"A"});
    }
}

// Download workers record their progress in the store from pool threads.
// Keeping the toolkit's log quiet there must not leave per-thread state of
// the toolkit behind, which would stay for as long as the program runs.
TEST_F(ConfigStore, SavingOnWorkerThreadsLeavesNoMemoryBehind) {
    WriteTasks({"A"});
    DomainConfig config(Path());
    const auto saveOnThread = [&config](int n) {
        std::thread([&config, n] {
            config.SetLastProcess(wxString::Format("%d:x", n % 10), 0);
        }).join();
    };
    // Libraries make some state once, on first use.
    for (int n = 0; n < 3; ++n) saveOnThread(n);
    constexpr int kThreads = 40;
    const size_t before = ::mallinfo2().uordblks;
    for (int n = 0; n < kThreads; ++n) saveOnThread(n);
    const size_t after = ::mallinfo2().uordblks;
    EXPECT_LT(after, before + kThreads * 8) << "bytes kept: " << after - before;
}

// --- Characters XML cannot hold ----------------------------------------------

// A text with characters of one class around which the store must keep
// working: what goes in, and what the file and the next start give back.
struct TextCase {
    const char* name;
    wxString text;
    wxString stored;
};
std::ostream& operator<<(std::ostream& out, const TextCase& c) { return out << c.name; }

wxString Text(std::initializer_list<wxUniChar> chars) {
    wxString text;
    for (wxUniChar c : chars) text += c;
    return text;
}

class StoredText : public ConfigStore, public testing::WithParamInterface<TextCase> {
  protected:
    // The case's text wrapped in a marker of the field it is written to.
    wxString In(const char* field) const { return wxString(field) + GetParam().text + "|"; }
    std::string Out(const char* field) const {
        return Utf8(wxString(field) + GetParam().stored + "|");
    }
};

TEST_P(StoredText, EveryFieldTheStoreWritesReadsBackAndNoTaskIsLost) {
    WriteTasks({"A", "B"});
    {
        DomainConfig config(Path());
        VideoInfo info;
        info.Website = In("website");
        info.Url = In("url");
        info.Name = In("name");
        info.Image = In("image");
        info.Output = In("output");
        info.Type = In("type");
        info.Suffix = In("suffix");
        config.SetLastVideoInfo(info);
        config.SetLastProcess(In("process"), 0);
        // A later task still reaches the file.
        VideoInfo later;
        later.Name = "after";
        config.SetLastVideoInfo(later);
        config.SetLastOutputDir(In("folder"));
        ProxyInfo proxy;
        proxy.address = In("address");
        proxy.port = In("port");
        proxy.username = In("user");
        config.SetLastProxy(proxy);
    }

    const std::vector<Element> elements = Parsed();
    ASSERT_EQ(elements.size(), 6u) << FileBytes();
    EXPECT_EQ(elements[0].Attribute("last-output-dir"), Out("folder"));
    EXPECT_EQ(elements[1].Attribute("address"), Out("address"));
    EXPECT_EQ(elements[1].Attribute("port"), Out("port"));
    EXPECT_EQ(elements[1].Attribute("username"), Out("user"));
    EXPECT_EQ(elements[2].Attribute("Process"), Out("process"));
    EXPECT_EQ(elements[5].Attribute("Name"), "after");

    // The next start reads every task back; nothing is set aside as damaged.
    DomainConfig again(Path());
    const std::vector<VideoInfo> tasks = again.GetLastVideoInfos();
    ASSERT_EQ(tasks.size(), 4u);
    EXPECT_EQ(Utf8(tasks[0].Process), Out("process"));
    EXPECT_EQ(Utf8(tasks[2].Website), Out("website"));
    EXPECT_EQ(Utf8(tasks[2].Url), Out("url"));
    EXPECT_EQ(Utf8(tasks[2].Name), Out("name"));
    EXPECT_EQ(Utf8(tasks[2].Image), Out("image"));
    EXPECT_EQ(Utf8(tasks[2].Output), Out("output"));
    EXPECT_EQ(Utf8(tasks[2].Type), Out("type"));
    EXPECT_EQ(Utf8(tasks[2].Suffix), Out("suffix"));
    EXPECT_EQ(Utf8(again.GetLastProxy().username), Out("user"));
    EXPECT_TRUE(
        coretest::NamesStartingWith(Utf8(dir_.path()), "ZARODIVORUZAZ_FREE_VELQ.cfg.damaged-")
            .empty());
}

INSTANTIATE_TEST_SUITE_P(
    Characters, StoredText,
    testing::Values(
        TextCase{"U0001", Text({'a', 0x01, 'b'}), "ab"}, TextCase{"U0008", Text({0x08, 'a'}), "a"},
        TextCase{"U000B", Text({'a', 0x0B}), "a"},
        TextCase{"U000C", Text({'a', 0x0C, 0x0C, 'b'}), "ab"},
        TextCase{"U000E", Text({'a', 0x0E, 'b'}), "ab"},
        TextCase{"U001F", Text({'a', 0x1F, 'b'}), "ab"},
        TextCase{"UFFFE", Text({'a', 0xFFFE, 'b'}), "ab"},
        TextCase{"UFFFF", Text({'a', 0xFFFF, 'b'}), "ab"},
        TextCase{"AllClassesAtOnce",
                 Text({0x01, 'T',  0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,   'i',    0x0B, 0x0C,
                       't',  0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15,   0x16,   0x17, 0x18,
                       0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 'l',  0xFFFE, 0xFFFF, 'e'}),
                 "Title"},
        // Tab, line feed and carriage return are characters XML can hold.
        TextCase{"TabLineFeedReturnStay", Text({'a', '\t', 'b', '\n', 'c', '\r', 'd'}),
                 Text({'a', '\t', 'b', '\n', 'c', '\r', 'd'})},
        TextCase{"OtherTextStays",
                 wxString::FromUTF8("Gr\xc3\xb6\xc3\x9f"
                                    "e \xe2\x82\xac <&\">"),
                 wxString::FromUTF8("Gr\xc3\xb6\xc3\x9f"
                                    "e \xe2\x82\xac <&\">")}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// --- The proxy password and the Secret Service -------------------------------

const SecretSchema* StoreSchema() {
    static const SecretSchema schema = {ProxyPasswordStore::SchemaName(),
                                        SECRET_SCHEMA_NONE,
                                        {{"product", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"address", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

// What the Secret Service itself holds for an address, asked directly rather
// than through the store (whose in-memory fallback would hide a missing service).
std::string ServiceHolds(const std::string& address) {
    GError* error = nullptr;
    gchar* secret =
        secret_password_lookup_sync(StoreSchema(), nullptr, &error, "product",
                                    "ZARODIVORUZAZ_FREE_VELQ", "address", address.c_str(), nullptr);
    if (error != nullptr) {
        ADD_FAILURE() << "Secret Service lookup failed: " << error->message;
        g_error_free(error);
    }
    const std::string value = secret != nullptr ? secret : "<none>";
    if (secret != nullptr) secret_password_free(secret);
    return value;
}

// Stores a password in the Secret Service directly, as an older version did.
bool ServiceStores(const std::string& address, const std::string& password) {
    GError* error = nullptr;
    const gboolean stored = secret_password_store_sync(
        StoreSchema(), SECRET_COLLECTION_DEFAULT, "test", password.c_str(), nullptr, &error,
        "product", "ZARODIVORUZAZ_FREE_VELQ", "address", address.c_str(), nullptr);
    if (error != nullptr) {
        ADD_FAILURE() << "Secret Service store failed: " << error->message;
        g_error_free(error);
    }
    return stored;
}

class ProxyPassword : public ConfigStore {
  protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr)
            << "needs a session bus with a Secret Service: run under scripts/with-session.sh";
        // Tests run in parallel against one keyring: an address of our own.
        address_ = "proxy-" + std::to_string(::getpid()) + ".test";
    }
    void TearDown() override {
        for (const char* typed : {"", "\x01\x0b", "\x1f"}) {
            ProxyPasswordStore::Clear(wxString::FromUTF8(address_ + typed));
        }
    }

    std::string address_;
};

TEST_F(ProxyPassword, RoundTripsThroughTheSecretServiceAndNeverReachesTheFile) {
    const std::string secret = "Zq9\"ss w\xc3\xb6rd&<";
    {
        DomainConfig config(Path());
        ProxyInfo proxy;
        proxy.address = wxString::FromUTF8(address_);
        proxy.port = "8080";
        proxy.username = "user";
        proxy.password = wxString::FromUTF8(secret);
        config.SetLastProxy(proxy);
    }
    EXPECT_EQ(ServiceHolds(address_), secret);
    EXPECT_EQ(FileBytes().find("Zq9"), std::string::npos) << FileBytes();
    EXPECT_EQ(Parsed()[1].Attribute("password"), "");
    EXPECT_EQ(LogText().find("not reachable"), std::string::npos) << LogText();

    {
        DomainConfig config(Path());
        EXPECT_EQ(Utf8(config.GetLastProxy().password), secret);
        // Clearing the password in the settings removes it from the service.
        ProxyInfo proxy = config.GetLastProxy();
        proxy.password.clear();
        config.SetLastProxy(proxy);
    }
    EXPECT_EQ(ServiceHolds(address_), "<none>");
}

TEST_F(ProxyPassword, ClearTextPasswordOfAnOlderFileMovesToTheSecretService) {
    WriteFile("<video-info><Output last-output-dir=\"\"/><Setting address=\"" + address_ +
              "\" port=\"1\" username=\"u\" password=\"legacy-secret\" tasknum=\"5\"/>"
              "</video-info>");
    {
        DomainConfig config(Path());
        EXPECT_EQ(config.GetLastProxy().password, "legacy-secret");
    }
    EXPECT_EQ(FileBytes().find("legacy-secret"), std::string::npos) << FileBytes();
    EXPECT_EQ(ServiceHolds(address_), "legacy-secret");
}

// An address with characters XML cannot hold reaches the file without them;
// the password is stored under the address as the file holds it, where the
// next start looks for it.
TEST_F(ProxyPassword, AddressWithCharactersXmlCannotHoldKeepsItsPassword) {
    const std::string typed = address_ + "\x01\x0b";
    {
        DomainConfig config(Path());
        ProxyInfo proxy;
        proxy.address = wxString::FromUTF8(typed);
        proxy.port = "8080";
        proxy.password = "typed-secret";
        config.SetLastProxy(proxy);
    }
    EXPECT_EQ(Parsed()[1].Attribute("address"), address_);
    EXPECT_EQ(ServiceHolds(address_), "typed-secret");
    EXPECT_EQ(ServiceHolds(typed), "<none>");
    DomainConfig again(Path());
    EXPECT_EQ(again.GetLastProxy().password, "typed-secret");
}

// Older versions stored such a password under the address as typed: the
// store still finds it, and moves it to the address the file holds.
TEST_F(ProxyPassword, PasswordAnOlderVersionStoredUnderTheTypedAddressIsFoundAndMoved) {
    const std::string typed = address_ + "\x1f";
    ASSERT_TRUE(ServiceStores(typed, "older-secret"));
    WriteFile("<video-info><Output last-output-dir=\"\"/><Setting address=\"" + address_ +
              "\" port=\"1\" username=\"u\" password=\"\" tasknum=\"5\"/></video-info>");
    {
        DomainConfig config(Path());
        EXPECT_EQ(config.GetLastProxy().password, "older-secret");
    }
    EXPECT_EQ(ServiceHolds(address_), "older-secret");
    EXPECT_EQ(ServiceHolds(typed), "<none>");
    EXPECT_EQ(FileBytes().find("older-secret"), std::string::npos) << FileBytes();
}

// Starts the helper program with arguments and extra environment, its
// output on a pipe whose reading end it returns in `output`; with
// `memoryCap`, its address space is limited to that many bytes.
pid_t StartChild(const std::vector<std::string>& args, const std::vector<std::string>& env,
                 int* output, rlim_t memoryCap = 0) {
    int out[2];
    if (::pipe(out) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (memoryCap != 0) {
            const rlimit memory = {memoryCap, memoryCap};
            ::setrlimit(RLIMIT_AS, &memory);
        }
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv{const_cast<char*>(CONFIG_STORE_CHILD)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    *output = out[0];
    return pid;
}

// Runs the helper program with arguments and extra environment; returns its
// exit status and what it printed.
std::pair<int, std::string> RunChild(const std::vector<std::string>& args,
                                     const std::vector<std::string>& env) {
    int output = -1;
    const pid_t pid = StartChild(args, env, &output);
    if (pid < 0) return {-1, ""};
    std::string printed;
    char buffer[256];
    for (ssize_t n; (n = ::read(output, buffer, sizeof buffer)) > 0;) printed.append(buffer, n);
    ::close(output);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, printed};
}

// The helper program running one of its loops on the store file, its output
// on a pipe. The constructor returns once the child has printed "ready" (or
// has died without doing so); the child is killed at the latest when the
// object goes.
class LoopingChild {
  public:
    LoopingChild(const char* loop, const std::string& storePath) {
        pid_ = StartChild({loop, storePath}, {}, &output_);
        if (pid_ < 0) return;
        char ready[6] = {};
        started_ = ::read(output_, ready, sizeof ready) == sizeof ready;  // blocks until then
    }
    ~LoopingChild() { Kill(); }
    LoopingChild(const LoopingChild&) = delete;
    LoopingChild& operator=(const LoopingChild&) = delete;

    bool Started() const { return started_; }

    // Kills and reaps the child; returns its wait status (0 when there was
    // no child left to kill).
    int Kill() {
        int status = 0;
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        if (output_ >= 0) ::close(output_);
        output_ = -1;
        return status;
    }

  private:
    pid_t pid_ = -1;
    int output_ = -1;
    bool started_ = false;
};

TEST_F(ConfigStore, WithoutSecretServiceThePasswordLivesInMemoryForThatRunOnly) {
    const auto [status, printed] =
        RunChild({"no-service", Utf8(dir_.path())},
                 {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + dir_.Path("no-bus"), "DISPLAY="});
    ASSERT_EQ(status, 0) << printed;
    EXPECT_EQ(printed, "no-service-secret\n");
    EXPECT_EQ(FileBytes().find("no-service-secret"), std::string::npos) << FileBytes();
    EXPECT_NE(LogText().find("Secret Service not reachable"), std::string::npos) << LogText();
    EXPECT_EQ(LogText().find("no-service-secret"), std::string::npos);
}

// A password kept in clear by an older file stays there while no Secret
// Service takes it: a run without the service must not lose it at its exit.
TEST_F(ProxyPassword, ClearTextPasswordOfAnOlderFileWaitsInTheFileUntilTheServiceTakesIt) {
    WriteFile("<video-info><Output last-output-dir=\"\"/><Setting address=\"" + address_ +
              "\" port=\"1\" username=\"u\" password=\"legacy-secret\" tasknum=\"5\"/>"
              "</video-info>");
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run without a Secret Service: " + std::to_string(run));
        const auto [status, printed] =
            RunChild({"open", Utf8(dir_.path())},
                     {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + dir_.Path("no-bus"), "DISPLAY="});
        ASSERT_EQ(status, 0) << printed;
        EXPECT_EQ(printed, "legacy-secret\n");
        ASSERT_EQ(Parsed().size(), 2u) << FileBytes();
        EXPECT_EQ(Parsed()[1].Attribute("password"), "legacy-secret");
    }

    {
        DomainConfig config(Path());
        EXPECT_EQ(config.GetLastProxy().password, "legacy-secret");
    }
    EXPECT_EQ(ServiceHolds(address_), "legacy-secret");
    EXPECT_EQ(Parsed()[1].Attribute("password"), "");
    EXPECT_EQ(FileBytes().find("legacy-secret"), std::string::npos) << FileBytes();
}

// How a run of the helper program ended.
struct BoundedRun {
    bool ended = false;  // false: still running at the limit, and killed
    int status = 0;      // the wait status
    std::string printed;
};

// Runs the helper program as RunChild does, but with its address space
// capped and killed once `limit` has passed: a store that waits for good or
// reads without end fails the test instead of holding the run or taking the
// machine's memory.
BoundedRun RunChildWithin(const std::vector<std::string>& args, std::chrono::seconds limit) {
    BoundedRun run;
    int output = -1;
    const pid_t pid = StartChild(args, {}, &output, 512u << 20);
    if (pid < 0) return run;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready = {output, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[256];
        const ssize_t n = ::read(output, buffer, sizeof buffer);
        if (n <= 0) {
            run.ended = true;
            break;
        }
        run.printed.append(buffer, static_cast<size_t>(n));
    }
    ::close(output);
    if (!run.ended) ::kill(pid, SIGKILL);
    ::waitpid(pid, &run.status, 0);
    return run;
}

struct OddPathCase {
    const char* name;
    std::function<int(const std::string& path)> make;  // 0 when made
    mode_t kind;                                       // of what is set aside (lstat)
};
std::ostream& operator<<(std::ostream& out, const OddPathCase& c) { return out << c.name; }

class OddStorePath : public ConfigStore, public testing::WithParamInterface<OddPathCase> {};

// A store path that is no regular file never stops the start: the store is
// not read from it, the odd path is set aside as a damaged file is, and the
// defaults take its place.
TEST_P(OddStorePath, IsSetAsideAndTheStoreStartsWithDefaults) {
    ASSERT_EQ(GetParam().make(PathBytes()), 0) << std::strerror(errno);
    const BoundedRun run = RunChildWithin({"open", Utf8(dir_.path())}, std::chrono::seconds(20));
    ASSERT_TRUE(run.ended) << "the store did not return within 20 s";
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)
        << "wait status " << run.status;
    EXPECT_EQ(run.printed, "\n");
    // The default document, as the write-back at the helper's end lays it out.
    WriteBytes(dir_.Path("default.cfg"), kDefaultDocument);
    EXPECT_EQ(Parsed(), ParseFile(dir_.Path("default.cfg"))) << FileBytes();
    const std::vector<std::string> kept =
        coretest::NamesStartingWith(Utf8(dir_.path()), "ZARODIVORUZAZ_FREE_VELQ.cfg.damaged-");
    ASSERT_EQ(kept.size(), 1u);
    struct stat st;
    ASSERT_EQ(::lstat(dir_.Path(kept[0]).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OddStorePath,
    testing::Values(
        OddPathCase{"NamedPipe", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600); },
                    S_IFIFO},
        OddPathCase{"LinkToDevZero",
                    [](const std::string& p) { return ::symlink("/dev/zero", p.c_str()); },
                    S_IFLNK}),
    [](const testing::TestParamInfo<OddPathCase>& info) { return std::string(info.param.name); });

// Sets the file's times an hour back: a temporary file that old is no save
// in progress.
void MakeOld(const std::string& path) {
    const timespec anHourAgo = {::time(nullptr) - 3600, 0};
    const timespec times[2] = {anHourAgo, anHourAgo};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A program started beside a running one opens the store, which sweeps away
// the temporary files of interrupted saves; a save of the running one that
// has just created its temporary file must not lose it to that sweep.
TEST_F(ConfigStore, OpeningTheStoreElsewhereNeverTakesALiveSave) {
    WriteTasks({"A", "B"});
    LoopingChild opener("open-loop", PathBytes());
    const auto [status, printed] = RunChild({"save-check", PathBytes(), "3000"}, {});
    opener.Kill();
    ASSERT_TRUE(opener.Started()) << "the opening process did not start";
    ASSERT_EQ(status, 0) << printed;
    EXPECT_EQ(printed, "lost 0 of 3000\n");
}

// Without a Secret Service, a clear-text password of an older file stays in
// the file only while it is still the password: one that the user changed or
// cleared in such a run leaves the file at that run's exit and never comes
// back (a new one lives in that run's memory only).
TEST_F(ConfigStore, WithoutSecretServiceAChangedPasswordTakesTheOldClearTextOneAway) {
    const struct {
        const char* name;
        const char* typed;
        const char* inFile;  // afterwards
    } cases[] = {
        {"changed", "new-secret", ""},
        {"cleared", "", ""},
        {"unchanged", "legacy-secret", "legacy-secret"},
    };
    const std::vector<std::string> noService = {
        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + dir_.Path("no-bus"), "DISPLAY="};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(
            "<video-info><Output last-output-dir=\"\"/><Setting address=\"127.0.0.1\" "
            "port=\"1\" username=\"u\" password=\"legacy-secret\" tasknum=\"5\"/>"
            "</video-info>");
        const auto [status, printed] =
            RunChild({"set-password", Utf8(dir_.path()), c.typed}, noService);
        ASSERT_EQ(status, 0) << printed;
        ASSERT_EQ(Parsed().size(), 2u) << FileBytes();
        EXPECT_EQ(Parsed()[1].Attribute("password"), c.inFile);
        EXPECT_EQ(FileBytes().find("new-secret"), std::string::npos) << FileBytes();

        const auto [again, password] = RunChild({"open", Utf8(dir_.path())}, noService);
        ASSERT_EQ(again, 0) << password;
        EXPECT_EQ(password, std::string(c.inFile) + "\n") << "the password of the next start";
    }
}

// A process saving in a loop is killed at random moments: whatever moment the
// kill hits, the file parses and holds every task.
TEST_F(ConfigStore, KillDuringSaveNeverLeavesATornFile) {
    WriteTasks({"A", "B", "C"});
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pauseMicros(0, 20000);
    constexpr int kKills = 40;
    for (int kill = 0; kill < kKills; ++kill) {
        LoopingChild saver("save-loop", PathBytes());
        ::usleep(static_cast<useconds_t>(pauseMicros(random)));
        const int status = saver.Kill();
        ASSERT_TRUE(saver.Started()) << "the saving process did not start";
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process ended by itself";

        const std::vector<Element> elements = Parsed();
        ASSERT_EQ(elements.size(), 5u) << "after kill " << kill << ":\n" << FileBytes();
        std::vector<std::string> names = TaskNames();
        std::sort(names.begin(), names.end());
        ASSERT_EQ(names, (std::vector<std::string>{"A", "B", "C"})) << "after kill " << kill;
    }
    EXPECT_TRUE(
        coretest::NamesStartingWith(Utf8(dir_.path()), "ZARODIVORUZAZ_FREE_VELQ.cfg.damaged-")
            .empty());
    // A kill between creating the temporary file and the rename leaves it
    // behind; once it is old enough to be nobody's save in progress, the next
    // opening of the store clears them all away.
    for (const std::string& left :
         coretest::NamesStartingWith(Utf8(dir_.path()), ".ZARODIVORUZAZ_FREE_VELQ.cfg.saving-")) {
        MakeOld(dir_.Path(left));
    }
    { DomainConfig reopened(Path()); }
    EXPECT_EQ(
        coretest::NamesStartingWith(Utf8(dir_.path()), ".ZARODIVORUZAZ_FREE_VELQ.cfg.saving-"),
        std::vector<std::string>{});
}

// Opening the store removes what an interrupted save of its own file left,
// and nothing else: not another file's temporaries, not names that merely
// look alike, not a temporary that a live save still holds, not one so young
// that a save may have created it and not yet locked it.
TEST_F(ConfigStore, OpeningRemovesOnlyItsOwnStaleSaveTemporaries) {
    WriteTasks({"A"});
    const std::string own = ".ZARODIVORUZAZ_FREE_VELQ.cfg.saving-";
    const struct {
        std::string name;
        bool old;
        bool removed;
    } files[] = {
        {own + "a1B2c3", true, true},
        {own + "XXXXXX", true, true},
        {own + "YoUnG1", false, false},
        {own + "abc", true, false},
        {own + "abcdefg", true, false},
        {own + "ab.de_", true, false},
        {".other.cfg.saving-a1B2c3", true, false},
        {"ZARODIVORUZAZ_FREE_VELQ.cfg.saving-a1B2c3", true, false},
        {own + "a1B2c3.bak", true, false},
    };
    for (const auto& f : files) {
        WriteBytes(dir_.Path(f.name), "partial");
        if (f.old) MakeOld(dir_.Path(f.name));
    }
    ASSERT_EQ(::mkdir(dir_.Path(own + "folder").c_str(), 0700), 0);
    MakeOld(dir_.Path(own + "folder"));
    // A save in progress holds a lock on its temporary file.
    const std::string live = own + "LiVe01";
    WriteBytes(dir_.Path(live), "being written");
    MakeOld(dir_.Path(live));
    const int held = ::open(dir_.Path(live).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    DomainConfig config(Path());

    for (const auto& f : files) {
        EXPECT_EQ(coretest::Exists(dir_.Path(f.name)), !f.removed) << f.name;
    }
    EXPECT_TRUE(coretest::Exists(dir_.Path(own + "folder")));
    EXPECT_TRUE(coretest::Exists(dir_.Path(live)));
    ::close(held);
    EXPECT_EQ(config.GetLastVideoInfos().size(), 1u);
}

// --- A store reached through a symbolic link ------------------------------------

// What the link at `path` says; "<no link>" when there is none.
std::string LinkText(const std::string& path) {
    char text[4096];
    const ssize_t length = ::readlink(path.c_str(), text, sizeof text);
    return length >= 0 ? std::string(text, static_cast<size_t>(length)) : "<no link>";
}

// The store's path is a link into a folder of its own, as dotfile managers
// make them.
class StoreThroughALink : public ConfigStore {
  protected:
    void SetUp() override { ASSERT_EQ(::mkdir(dir_.Path("dotfiles").c_str(), 0700), 0); }
    std::string Target() const { return dir_.Path("dotfiles/store.cfg"); }
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> left;
        for (const std::string& folder : {dir_.Path(""), dir_.Path("dotfiles")}) {
            for (const std::string& prefix :
                 {std::string(".ZARODIVORUZAZ_FREE_VELQ.cfg.saving-"),
                  std::string(".store.cfg.saving-"), std::string("ZARODIVORUZAZ_FREE_VELQ.cfg."),
                  std::string("store.cfg.")}) {
                for (const std::string& name : coretest::NamesStartingWith(folder, prefix)) {
                    left.push_back(folder + name);
                }
            }
        }
        return left;
    }
};

TEST_F(StoreThroughALink, SavesGoToTheFileItLeadsToAndTheLinkStays) {
    const struct {
        const char* name;
        std::function<int(const std::string& store, const std::string& target)> link;
    } kinds[] = {
        {"absolute",
         [](const std::string& store, const std::string& target) {
             return ::symlink(target.c_str(), store.c_str());
         }},
        {"relative",
         [](const std::string& store, const std::string&) {
             return ::symlink("dotfiles/store.cfg", store.c_str());
         }},
        {"through a second link",
         [this](const std::string& store, const std::string& target) {
             ::unlink(dir_.Path("middle").c_str());
             return ::symlink(target.c_str(), dir_.Path("middle").c_str()) |
                    ::symlink("middle", store.c_str());
         }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        ::unlink(PathBytes().c_str());
        WriteBytes(Target(),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<video-info>\n"
                   "  <Output last-output-dir=\"\"/>\n"
                   "  <Setting address=\"\" port=\"\" username=\"\" password=\"\" "
                   "tasknum=\"5\"/>\n" +
                       TaskXml("A", "0:") + TaskXml("B", "0:") + "</video-info>\n");
        ASSERT_EQ(kind.link(PathBytes(), Target()), 0);
        const std::string link = LinkText(PathBytes());
        {
            DomainConfig config(Path());
            ASSERT_EQ(config.GetLastVideoInfos().size(), 2u);
            config.SetLastProcess("100:Finished", 1);
            VideoInfo added;
            added.Name = "C";
            config.SetLastVideoInfo(added);
            config.SetLastTaskNum(7);
            config.WriteDirToFile();
            EXPECT_EQ(LinkText(PathBytes()), link) << "after the saves";
        }
        EXPECT_EQ(LinkText(PathBytes()), link) << "after the write-back at exit";
        const std::vector<Element> saved = ParseFile(Target());
        ASSERT_EQ(saved.size(), 5u) << ReadBytes(Target());
        EXPECT_EQ(saved[1].Attribute("tasknum"), "7");
        EXPECT_EQ(saved[3].Attribute("Process"), "100:Finished");
        EXPECT_EQ(saved[4].Attribute("Name"), "C");
        EXPECT_EQ(ModeOf(Target()), 0600u);
        EXPECT_EQ(Leftovers(), std::vector<std::string>{});
        DomainConfig again(Path());
        EXPECT_EQ(again.GetLastVideoInfos().size(), 3u);
        EXPECT_EQ(again.GetLastTaskNum(), 7);
    }
}

// A save killed before its rename leaves its temporary file beside the file
// the link leads to; the next opening clears it away there too.
TEST_F(StoreThroughALink, OpeningRemovesStaleSaveTemporariesBesideTheFileItLeadsTo) {
    WriteTasks({"A"});
    ASSERT_EQ(::rename(PathBytes().c_str(), Target().c_str()), 0);
    ASSERT_EQ(::symlink(Target().c_str(), PathBytes().c_str()), 0);
    const std::string stale = dir_.Path("dotfiles/.store.cfg.saving-a1B2c3");
    WriteBytes(stale, "partial");
    MakeOld(stale);
    DomainConfig config(Path());
    EXPECT_FALSE(coretest::Exists(stale));
    EXPECT_EQ(config.GetLastVideoInfos().size(), 1u);
}

// A link that leads nowhere yet is a missing file: the store makes it where
// the link points, as a shell's redirection would, and the link stays.
TEST_F(StoreThroughALink, DanglingLinkGetsItsFileWhereItPoints) {
    ASSERT_EQ(::symlink(Target().c_str(), PathBytes().c_str()), 0);
    DomainConfig config(Path());
    EXPECT_EQ(LinkText(PathBytes()), Target());
    EXPECT_EQ(ReadBytes(Target()), kDefaultDocument);
    config.SetLastVideoInfo(VideoInfo());
    EXPECT_EQ(LinkText(PathBytes()), Target());
    EXPECT_EQ(ParseFile(Target()).size(), 3u);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// Where even the folder it points into is missing (the dotfiles not there),
// the link is left alone: the run goes on with the defaults and keeps nothing.
TEST_F(StoreThroughALink, LinkIntoAMissingFolderIsLeftAloneAndTheStoreStartsWithDefaults) {
    const std::string nowhere = dir_.Path("unmounted/store.cfg");
    ASSERT_EQ(::symlink(nowhere.c_str(), PathBytes().c_str()), 0);
    {
        DomainConfig config(Path());
        EXPECT_TRUE(config.GetLastVideoInfos().empty());
        EXPECT_EQ(config.GetLastTaskNum(), 5);
        config.SetLastVideoInfo(VideoInfo());
    }
    EXPECT_EQ(LinkText(PathBytes()), nowhere);
    EXPECT_FALSE(coretest::Exists(dir_.Path("unmounted")));
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// A damaged file behind a link is kept beside itself, where its owner looks
// for it, and the link leads to the default document that replaces it.
TEST_F(StoreThroughALink, DamagedFileBehindTheLinkIsKeptBesideItAndTheLinkStays) {
    WriteBytes(Target(), "not a configuration file");
    ASSERT_EQ(::symlink(Target().c_str(), PathBytes().c_str()), 0);
    DomainConfig config(Path());
    EXPECT_EQ(LinkText(PathBytes()), Target());
    EXPECT_EQ(ReadBytes(Target()), kDefaultDocument);
    const std::vector<std::string> kept =
        coretest::NamesStartingWith(dir_.Path("dotfiles"), "store.cfg.damaged-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadBytes(dir_.Path("dotfiles/" + kept[0])), "not a configuration file");
    EXPECT_TRUE(
        coretest::NamesStartingWith(Utf8(dir_.path()), "ZARODIVORUZAZ_FREE_VELQ.cfg.damaged-")
            .empty());
}

}  // namespace
