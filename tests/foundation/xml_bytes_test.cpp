// The configuration store writes its document itself; the bytes must be the
// toolkit writer's, so that files stay as earlier versions wrote them.
#include "src/foundation/xml_bytes.h"

#include <gtest/gtest.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <string>

namespace {

std::string ToolkitBytes(const wxXmlDocument& doc) {
    wxMemoryOutputStream out;
    EXPECT_TRUE(doc.Save(out, 2));
    std::string bytes(static_cast<size_t>(out.GetLength()), '\0');
    out.CopyTo(&bytes[0], bytes.size());
    return bytes;
}

TEST(StoreXmlWriter, LaysDocumentsOutByteForByteAsTheToolkitWriter) {
    const char* const documents[] = {
        // As the store writes it.
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<video-info>\n<Output last-output-dir=\"\"/>\n"
        "<Setting address=\"\" port=\"\" username=\"\" password=\"\" tasknum=\"5\"/>\n"
        "<Task Website=\"http://x/?a=1&amp;b=&quot;2&quot;\" Name=\"Gr\xc3\xb6\xc3\x9f"
        "e &lt;1&gt;\"/>\n</video-info>\n",
        // Every kind of node and every escape, in text and in attributes.
        "<!DOCTYPE video-info SYSTEM \"x.dtd\"><video-info a='&lt;&amp;&gt;&quot;&#9;&#10;&#13;x'>"
        "text &lt;&amp;&gt; \" \t&#13;<!-- c --><?pi data?><![CDATA[raw <>&]]> more"
        "<e x='y'>in</e><f/>tail</video-info>",
        "<?xml version='1.1'?><!-- top --><r><a><b/></a>  <c/>\n</r><!-- after -->",
        "<r>only text</r>",
    };
    for (const char* text : documents) {
        SCOPED_TRACE(text);
        const std::string bytes(text);
        wxMemoryInputStream in(bytes.data(), bytes.size());
        wxXmlDocument doc;
        ASSERT_TRUE(doc.Load(in, "UTF-8"));
        EXPECT_EQ(XmlDocumentBytes(doc, 2), ToolkitBytes(doc));
    }
}

// The store reads its file with a reader of its own; the tree must be the
// toolkit reader's, or the writer above would lay out another file.
TEST(StoreXmlReader, BuildsTheToolkitReadersTree) {
    const char* const documents[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<video-info>\n  <Output "
        "last-output-dir=\"\"/>\n"
        "  <Setting address=\"\" port=\"\" username=\"\" password=\"\" tasknum=\"5\"/>\n"
        "  <Task Website=\"http://x/?a=1&amp;b=&quot;2&quot;\" Name=\"Gr\xc3\xb6\xc3\x9f"
        "e &lt;1&gt;\" Url=\"&#x41;&#10;\"/>\n</video-info>\n",
        "<!DOCTYPE video-info SYSTEM \"x.dtd\"><video-info a='&lt;&amp;&gt;&quot;&#9;&#10;&#13;x'>"
        "text &lt;&amp;&gt; \" \t&#13;<!-- c --><?pi data?><![CDATA[raw <>&]]> more"
        "<e x='y'>in</e><f/>tail</video-info>",
        "<?xml version='1.1'?><!-- top --><r><a><b/></a>  <c/>\n</r><!-- after -->",
        "<r>only text</r>",
        "<r>\n  \n  <a/>\n  two\n  lines\n<![CDATA[\n]]>\n  </r>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone='yes'?><r a=\"\xe4\"/>",
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r a=\"\x80\xe4\">\x9c\x8a</r>",
        "<?xml version=\"1.0\" encoding=\"KOI8-R\"?><r a=\"\xf0\xd2\">\xc9\xd7</r>",
    };
    for (const char* text : documents) {
        SCOPED_TRACE(text);
        const std::string bytes(text);
        wxMemoryInputStream in(bytes.data(), bytes.size());
        wxXmlDocument toolkit;
        ASSERT_TRUE(toolkit.Load(in, "UTF-8"));
        wxXmlDocument ours;
        ASSERT_TRUE(LoadXmlWithin(bytes, XmlShape{100, 100}, ours));
        EXPECT_EQ(XmlDocumentBytes(ours, 2), XmlDocumentBytes(toolkit, 2));
        EXPECT_EQ(XmlDocumentBytes(ours, -1), XmlDocumentBytes(toolkit, -1));
    }
}

TEST(StoreXmlReader, RefusesWhatTheShapeCheckRefusesAndLeavesTheDocumentAlone) {
    wxXmlDocument doc;
    ASSERT_TRUE(LoadXmlWithin("<kept/>", XmlShape{3, 2}, doc));
    for (const char* bytes : {"<r><a/><b/><c><x/></c></r>", "<r><a><x><y/></x></a></r>", "<r><a/>",
                              "", "<r>\x01</r>"}) {
        EXPECT_FALSE(LoadXmlWithin(bytes, XmlShape{3, 2}, doc)) << bytes;
        ASSERT_NE(doc.GetRoot(), nullptr);
        EXPECT_EQ(doc.GetRoot()->GetName(), "kept");
    }
}

TEST(StoreXmlNames, AreThoseTheReaderTakesInUtf8) {
    const struct {
        const char* utf8;
        bool readable;
    } cases[] = {
        {"Task", true},
        {"last-output-dir", true},
        {"_a:b.c-1", true},
        {"\xc3\xa9t\xc3\xa9", true},  // été
        {"a\xc2\xb7", true},          // a middle dot
        {"", false},
        {"1a", false},
        {"-a", false},
        {"a b", false},
        {"a>", false},
        {"a=\"1\"", false},
        {"\xc2\xaa", false},          // ª, which Latin-1 files allow
        {"a\xc2\xb5", false},         // µ
        {"\xc2\xba", false},          // º
        {"\xc3\xa9 b=\"c\"", false},  // a name and an attribute
        {"\xc2\xb7", false},          // a middle dot first
        {"\xf0\x90\x80\x80", false},  // U+10000
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsReadableXmlName(wxString::FromUTF8(c.utf8)), c.readable) << c.utf8;
    }
}

// What a file in another encoding allowed in names may be no name in UTF-8:
// the writer leaves it out, so that its output can be read again.
TEST(StoreXmlWriter, LeavesOutWhatTheReaderWouldRefuseInUtf8) {
    const std::string latin1 =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!DOCTYPE r SYSTEM \"r.dtd\">"
        "<?\xaa data?><r a=\"1\" \xb5=\"2\" b=\"3\"><\xba x=\"y\"><in/></\xba><kept/>"
        "<?p\xba d?><\xaa/></r>";
    wxXmlDocument doc;
    ASSERT_TRUE(LoadXmlWithin(latin1, XmlShape{100, 100}, doc));
    const std::string written = XmlDocumentBytes(doc, 2);
    EXPECT_EQ(written,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE r SYSTEM \"r.dtd\">\n"
              "<r a=\"1\" b=\"3\">\n  <kept/>\n</r>\n");
    wxXmlDocument again;
    EXPECT_TRUE(LoadXmlWithin(written, XmlShape{100, 100}, again));
}

// Entities declared in a document would be expanded in attribute values;
// such a document is not read at all.
TEST(StoreXmlReader, RefusesADocumentThatDeclaresEntities) {
    for (const char* bytes : {
             "<!DOCTYPE r [<!ENTITY e \"x\">]><r a=\"&e;\"/>",
             "<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>",
             "<!DOCTYPE r [<!ENTITY e \"x\">]><r/>",
             "<!DOCTYPE r [<!ENTITY % p \"x\">]><r/>",
             "<!DOCTYPE r [<!ENTITY e SYSTEM \"e.xml\">]><r/>",
             "<!DOCTYPE r [<!ENTITY e SYSTEM \"e.png\" NDATA png><!NOTATION png SYSTEM "
             "\"v\">]><r/>",
         }) {
        wxXmlDocument doc;
        EXPECT_FALSE(LoadXmlWithin(bytes, XmlShape{3, 2}, doc)) << bytes;
        EXPECT_EQ(doc.GetRoot(), nullptr) << bytes;
    }
    // A document type declaration without entities is read as before.
    wxXmlDocument doc;
    EXPECT_TRUE(LoadXmlWithin("<!DOCTYPE r [<!ELEMENT r ANY>]><r/>", XmlShape{3, 2}, doc));
}

// Whatever version a document claims, the declaration written is one that
// every reader takes.
TEST(StoreXmlWriter, WritesAWellFormedDeclarationWhateverTheVersion) {
    const struct {
        const char* version;
        const char* written;
    } cases[] = {
        {"1.0", "1.0"},  {"1.1", "1.1"},        {"1.10", "1.10"}, {"\"1.0\"?>", "1.0"},
        {"", "1.0"},     {"1.0\" x=\"", "1.0"}, {"1.", "1.0"},    {"2.0", "1.0"},
        {"1.0 ", "1.0"}, {"1.a", "1.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        wxXmlDocument doc;
        doc.SetRoot(new wxXmlNode(wxXML_ELEMENT_NODE, "r"));
        doc.SetVersion(c.version);
        EXPECT_EQ(XmlDocumentBytes(doc, 2),
                  std::string("<?xml version=\"") + c.written + "\" encoding=\"UTF-8\"?>\n<r/>\n");
    }
}

TEST(StoreXmlWriter, LeavesOutWhatXmlCannotHoldWhereverItStands) {
    wxXmlDocument doc;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "r");
    doc.SetRoot(root);
    const wxString bad = wxString("a") + wxUniChar(0x01) + "b" + wxUniChar(0xFFFF);
    root->AddAttribute("v", bad);
    root->AddChild(new wxXmlNode(wxXML_TEXT_NODE, "", bad));
    root->AddChild(new wxXmlNode(wxXML_COMMENT_NODE, "", bad));
    root->AddChild(new wxXmlNode(wxXML_CDATA_SECTION_NODE, "", bad));
    EXPECT_EQ(XmlDocumentBytes(doc, 2),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<r v=\"ab\">ab\n  <!--ab-->\n  <![CDATA[ab]]>\n</r>\n");
}

TEST(XmlShapeCheck, RefusesWhatDoesNotParseOrNestsTooDeep) {
    const XmlShape shape{3, 2};
    const struct {
        const char* bytes;
        bool within;
    } cases[] = {
        {"<r><a/><b/><c/></r>", true},
        {"<r><a><x/></a><b><x/></b><c>text<!-- c --></c></r>", true},
        {"<r><a/><b/><c><x/></c></r>", false},
        {"<r><a><x><y/></x></a></r>", false},
        {"<r><a/>", false},
        {"", false},
        {"<r>\x01</r>", false},
    };
    for (const auto& c : cases) {
        wxXmlDocument doc;
        EXPECT_EQ(LoadXmlWithin(c.bytes, shape, doc), c.within) << c.bytes;
    }
}

}  // namespace
