#pragma once

// The program's failures. Each is thrown where it arises and shown by the one place that
// reports errors (the desktop program's error box, the command line's stderr line).

#include <cstdint>
#include <stdexcept>
#include <string>

// Common base: a failure is its message; the class says what kind it is. The message is kept
// whole: a field text pasted with a NUL in it must not end the message there, as what() would.
class EError : public std::runtime_error {
public:
    explicit EError(const std::string& message) : std::runtime_error(message), message_(message) {}
    std::string Message() const { return message_; }

private:
    std::string message_;
};

// A field text that must be an integer and is not.
class EConvertError : public EError {
public:
    using EError::EError;
};

// The message of an output file failure depends on its code alone. Codes 2, 100, 101 and 106
// come from no system failure today (IoErrorCodeFromErrno maps a missing folder to 3 and a full
// disk to 112, whose "I/O error 112" the manual names); they stay so that the table of codes and
// texts is whole for whatever raises them, and its test pins each text.
inline std::string IoErrorMessage(std::int32_t code) {
    switch (code) {
    case 2:
        return "File not found";
    case 3:
        return "Invalid filename";
    case 4:
        return "Too many open files";
    case 5:
        return "File access denied";
    case 100:
        return "Read beyond end of file";
    case 101:
        return "Disk full";
    case 106:
        return "Invalid numeric input";
    default:
        return "I/O error " + std::to_string(code);
    }
}

// A failure of the output file, with the code that names it and, when a system call failed,
// the system's error number beside it (0 for none), so that a message can say why in the
// system's words. The message is the code's, or that one with more lines after it.
class EInOutError : public EError {
public:
    explicit EInOutError(std::int32_t code, int systemError = 0)
        : EError(IoErrorMessage(code)), IoErrorCode(code), SystemError(systemError) {}
    // The same failure, its message followed by the line `detail`.
    EInOutError(const EInOutError& failure, const std::string& detail)
        : EError(WithFullStopOf(failure.Message()) + "\n" + detail), IoErrorCode(failure.IoErrorCode),
          SystemError(failure.SystemError) {}
    std::int32_t IoErrorCode;
    int SystemError;

private:
    static std::string WithFullStopOf(std::string message) {
        if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
            message += '.';
        return message;
    }
};

// How a failure's message is shown to the user: a "." is appended when the message is not
// empty and the code of its last character is above that of "." (46), so that a message that
// already ends in a full stop, a blank, a bracket or a quote is shown as it is.
inline std::string WithFullStop(std::string message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        message += '.';
    return message;
}

// Memory for a sequence could not be had.
class EOutOfMemory : public EError {
public:
    EOutOfMemory() : EError("Out of memory") {}
};
