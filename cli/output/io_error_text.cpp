/*
 * Turns a failed write's code and error number into one line, with the system's words when the two
 * agree and the code's own message otherwise.
 */
#include "cli/output/io_error_text.h"

#include <cerrno>
#include <cstring>

#include "cli/output/stdout_file_system.h"
#include "engine/output/file_system.h"
#include "fields/errors.h"

namespace {

// The words for a code that the file system did not give.
std::string CodeReason(std::int32_t code) {
    switch (code) {
    case 102:
        return "No file named to write";
    case 103:
        return "File not open";
    default: {
        const std::string message = IoErrorMessage(code);
        // A message that opens with "I/O error" would only repeat the number that ends the line.
        return message.starts_with("I/O error") ? "Failed" : message;
    }
    }
}

} // namespace

std::string IoErrorLine(const std::string& name, std::int32_t code, int systemError) {
    std::string reason;
    // An error number that maps to another code would explain some other failure, so its text is
    // not used.
    if (systemError == 0 || IoErrorCodeFromErrno(systemError) != code)
        reason = CodeReason(code);
    else if (systemError == EBUSY) // the lock that another writer holds
        reason = "Locked by another writer";
    else
        reason = std::strerror(systemError);
    const std::string file = name == TCliFileSystem::kStandardOutputName ? "standard output" : name;
    return file + ": " + reason + " (I/O error " + std::to_string(code) + ")";
}
