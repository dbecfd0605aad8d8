#pragma once

// A file that a run writes beside its output (the report, an index), which never stands half
// written: it is made under a temporary name in its own folder when the run starts, so that a
// folder that cannot take it stops the run before the output is touched, written there, and
// renamed into place when it is whole. An interrupt removes the temporary file
// (interrupt_cleanup.h), and so does a run that ends without it.
//
// A name that is a symbolic link keeps it: the file that it leads to is replaced.
// A report may go to a name that leads to no regular file (a terminal, /dev/stderr, a FIFO):
// nothing can be renamed onto that, so the report is written straight to it at the end.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/output/file_system.h"

class TSideFile {
public:
    enum TTarget { stReplaced, stReplacedOrWritten };

    // `slot`: the interrupt handler's place for it (kSideFileSlots).
    TSideFile(TFileSystem& system, std::string name, int slot, TTarget target = stReplaced);
    // Removes the temporary file, when there is one.
    ~TSideFile();
    TSideFile(const TSideFile&) = delete;
    TSideFile& operator=(const TSideFile&) = delete;

    // Makes the temporary file; throws EError naming the file when its folder cannot take it or
    // the name leads to a folder.
    void Create();
    // Whether what stands at the name now is replaced at the end.
    bool Replaces() const { return !straight_; }
    // Appends bytes; throws EError naming the file that could not be written.
    void Write(std::string_view bytes);
    // Puts the file in place: renames the temporary file, or writes a straight one; throws
    // EError naming the file.
    void Commit();
    // Removes the temporary file: the name keeps what it had.
    void Discard();

    // Holds the place (after Create) against other writers from now to Commit, as the output's
    // lock holds the output, so that a run that writes it as its output is refused rather than
    // have its file replaced at the end; a place that leads to nothing is made, empty, to hold.
    // `slot`: the interrupt handler's place for what stands there. Whether it is held: a file
    // system without locks holds nothing, nor a file that may not be opened for writing. Throws
    // EError naming the file that another writer holds.
    bool HoldPlace(int slot);
    // What stands at the held place describes bytes that the run replaces: it is emptied, and it
    // goes when the run ends (or is interrupted) before Commit.
    void EmptyHeldPlace();

    const std::string& Name() const { return name_; }
    // Where the file is put (after Create): the name, or the file that the name leads to.
    const std::string& Place() const { return place_; }
    // The temporary name that it is written under until Commit; empty for a file written straight.
    const std::string& Temporary() const { return temporary_; }

private:
    [[noreturn]] void Fail(int error);

    TFileSystem& system_;
    const std::string name_;
    // Where the file is put: the name, or the file that it leads to as a symbolic link, which
    // keeps the link.
    std::string place_;
    const int slot_;
    const TTarget target_;
    bool straight_ = false;
    std::string temporary_;
    int handle_ = -1;
    std::string pending_; // of a file written straight
    // The held place: its handle (-1 for none), its interrupt slot, and whether the run made it
    // or emptied it, so that it is the run's to remove.
    int held_ = -1;
    int heldSlot_ = -1;
    bool heldIsOwn_ = false;
};

// The files beside the report `reportName` that hold the chain and the shape of its run.
std::string ChainFileBeside(const std::string& reportName);
std::string ShapeFileBeside(const std::string& reportName);
