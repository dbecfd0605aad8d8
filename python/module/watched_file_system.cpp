/*
 * Forwards file calls to the wrapped file system and notes the first nonzero error with a file
 * name. Successful opens map the handle to its name, and handle-based failures look that name up
 * until Close forgets it.
 */
#include "python/module/watched_file_system.h"

int TWatchedFileSystem::OpenForWriting(const std::string& name, int& handle) {
    const int error = system_.OpenForWriting(name, handle);
    if (error == 0) {
        names_[handle] = name;
    }
    return Kept(error, name);
}

int TWatchedFileSystem::Write(int handle, std::span<const std::string_view> pieces, std::size_t& written) {
    // This EINTR bypasses Kept, so an interrupt is not recorded as a file's failure.
    if (watch_.Interrupted()) {
        written = 0;
        return EINTR;
    }
    return Kept(system_.Write(handle, pieces, written), handle);
}

int TWatchedFileSystem::Close(int handle) {
    // The name must still be in the map here, or a failed close would be recorded with an empty
    // one.
    const int error = Kept(system_.Close(handle), handle);
    names_.erase(handle);
    return error;
}

int TWatchedFileSystem::OpenForReading(const std::string& name, int& handle) {
    const int error = system_.OpenForReading(name, handle);
    if (error == 0) {
        names_[handle] = name;
    }
    return Kept(error, name);
}

int TWatchedFileSystem::CreateTemporary(const std::string& beside, std::string& name, int& handle) {
    const int error = system_.CreateTemporary(beside, name, handle);
    if (error == 0) {
        names_[handle] = name;
    }
    return Kept(error, beside);
}

int TWatchedFileSystem::Kept(int error, int handle) {
    const auto named = names_.find(handle);
    return Kept(error, named != names_.end() ? named->second : std::string());
}

int TWatchedFileSystem::Kept(int error, const std::string& name) {
    if (error != 0 && error_ == 0) {
        error_ = error;
        errorFile_ = name;
    }
    return error;
}
