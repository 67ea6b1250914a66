#pragma once
// The configuration store's XML as bytes: reading a file into a document of
// a bounded shape, and writing a document back so that it reads again, both
// without the toolkit's log. Download workers save the store from pool
// threads, and every use of the toolkit's log there (a wxLogNull, or the
// trace check inside its converters) leaves per-thread state behind for the
// rest of the run.
#include <wx/string.h>

#include <string>

class wxXmlDocument;

// `text` without the characters an XML 1.0 document cannot hold: U+0000 to
// U+001F except tab, line feed and carriage return, the surrogates, U+FFFE
// and U+FFFF. Titles from pages and typed names may carry them; written raw
// they would make the whole file unreadable.
wxString XmlSafeText(const wxString& text);

// UTF-8 `bytes` without the encoded characters that XmlSafeText leaves out,
// as writers that did not leave them out put them raw into a file. None of
// the bytes it removes can be part of another character's encoding.
std::string WithoutUnstorableBytes(const std::string& bytes);

// Limits on the shape of a document, checked as it is read.
struct XmlShape {
    int maxDepth;        // the root element is depth 1
    int firstLeafChild;  // the root's element children from this one on (from 0)
                         // must have no element children
};

// Reads `bytes` into `doc` when they are one well-formed XML document within
// `shape` that declares no entities; false, and `doc` untouched, otherwise.
// The parser stops at the first element out of shape, so an absurdly nested
// file costs nothing. Besides UTF-8, UTF-16, ISO-8859-1 and US-ASCII it reads
// any single-byte encoding that iconv knows. The tree is the one the toolkit's
// reader builds (text of white space alone left out), but the parser gets the
// whole text in one piece: the toolkit feeds it a KiB at a time, and the
// parser starts a value it has not seen the end of again from its beginning
// with every piece, so that one value of a few MiB took a minute to read.
bool LoadXmlWithin(const std::string& bytes, const XmlShape& shape, wxXmlDocument& doc);

// Whether the reader takes `name` as the name of an element or attribute of
// a UTF-8 document. A name read from a file in another encoding need not be
// one: the parser takes ª, µ and º in the names of an ISO-8859-1 file, but
// not in UTF-8.
bool IsReadableXmlName(const wxString& name);

// The document as UTF-8 bytes, laid out exactly as the toolkit's writer lays
// it out with the indentation step `indentStep`, the declaration naming
// UTF-8, and every text passed through XmlSafeText. The declaration is always
// well-formed: a version that is not one ("1." and digits) is written as 1.0.
// Attributes, elements (with what is below them), processing instructions
// and a document type whose names IsReadableXmlName refuses are left out, so
// that what is written can be read again.
std::string XmlDocumentBytes(const wxXmlDocument& doc, int indentStep);
