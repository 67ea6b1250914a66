#pragma once
// Writing store files by hand in tests, escaped as the store's writer
// escapes an attribute value.
#include <string>

namespace testsupport {

// `value` with & < > and " written as entities; every other byte as it is,
// so UTF-8 text passes unchanged.
inline std::string XmlEscapedAttribute(const std::string& value) {
    std::string out;
    for (char c : value) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace testsupport
