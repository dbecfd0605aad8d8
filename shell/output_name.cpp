#include "shell/output_name.h"

#include <filesystem>
#include <system_error>

namespace {

constexpr char kSeparator = '/';

} // namespace

// Names are UTF-8 bytes: every byte of a multi-byte character is 0x80 or above, so a byte
// search for "." or "/" never stops inside a character.
std::string WithTextExtension(const std::string& name) {
    const std::size_t last = name.find_last_of(std::string{'.', kSeparator});
    if (last != std::string::npos && name[last] == '.')
        return name.substr(0, last) + ".txt";
    return name + ".txt";
}

std::string LastPathComponent(const std::string& name) {
    const std::size_t last = name.rfind(kSeparator);
    return last == std::string::npos ? name : name.substr(last + 1);
}

bool IsExistingFile(const std::string& name) {
    if (name.empty())
        return false;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(name, error);
    return std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}
