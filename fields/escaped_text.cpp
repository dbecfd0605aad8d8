/*
 * Goes through the text once, asking ControlAt how many bytes of a control character start at each
 * position, and copies the byte or writes its escape. The string form runs the buffer form over a
 * worst-case allocation and trims it, so both escape alike.
 */
#include "fields/escaped_text.h"

namespace {

// Whether the byte at `at` starts a control character: C0, DEL, or the two bytes of a C1
// control in UTF-8 (returned as 2).
std::size_t ControlAt(std::string_view text, std::size_t at) {
    // Unsigned, since where char is signed a UTF-8 byte such as 0xC3 would be negative and count
    // as below 0x20.
    const auto code = static_cast<unsigned char>(text[at]);
    if (code < 0x20 || code == 0x7F)
        return 1;
    if (code == 0xC2 && at + 1 < text.size()) {
        const auto next = static_cast<unsigned char>(text[at + 1]);
        if (next >= 0x80 && next <= 0x9F)
            return 2;
    }
    return 0;
}

} // namespace

std::size_t EscapeControlsInto(std::string_view text, char* out, std::size_t size) {
    std::size_t written = 0;
    const auto put = [&](std::string_view bytes) {
        // Bytes past `size` are dropped singly, so the cut can fall inside an escape.
        for (const char c : bytes)
            if (written < size)
                out[written++] = c;
    };
    const auto putHex = [&](unsigned char code) {
        constexpr std::string_view kDigits = "0123456789abcdef";
        const char escaped[4] = {'\\', 'x', kDigits[code >> 4], kDigits[code & 15]};
        put(std::string_view(escaped, 4));
    };
    for (std::size_t at = 0; at < text.size(); ++at) {
        const std::size_t control = ControlAt(text, at);
        const auto code = static_cast<unsigned char>(text[at]);
        if (control == 0) {
            put(text.substr(at, 1));
        } else if (control == 2) {
            putHex(code);
            // Steps over the second byte: on its own, 0x9b is no control to ControlAt and would be
            // copied raw.
            putHex(static_cast<unsigned char>(text[++at]));
        } else if (code == '\t') {
            put("\\t");
        } else if (code == '\n') {
            put("\\n");
        } else if (code == '\r') {
            put("\\r");
        } else if (code == '\0') {
            put("\\0");
        } else {
            putHex(code);
        }
    }
    return written;
}

std::string EscapeControls(std::string_view text) {
    // At most four bytes for each one.
    std::string escaped(text.size() * 4, '\0');
    escaped.resize(EscapeControlsInto(text, escaped.data(), escaped.size()));
    return escaped;
}
