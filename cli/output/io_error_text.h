#pragma once

// How quilem-cli tells a failure of its output file: the file, the reason in words and the
// output file's code, "out.fa: File too large (I/O error 1027)".

#include <cstdint>
#include <string>

// `systemError` is the error number that the failure carries (EInOutError::SystemError, 0 for none); it gives
// the words when the code was made from it, and the code's own message does otherwise.
std::string IoErrorLine(const std::string& name, std::int32_t code, int systemError);
