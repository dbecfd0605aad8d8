#pragma once

// The program's one output text file, which takes records in two ways: laid out elsewhere
// (record_buffer.h) and handed over as bytes with Write, or one record at a time through a
// TRecordStream, which lays the desktop program's records out (record_layout.h) and lets their
// letters be drawn straight into the file's buffer. Bytes are collected in whole 128-byte
// blocks and handed to the system only when the buffer fills (several blocks in one call, with
// large texts going straight from the caller's memory) or at Close.
//
// A failed hand-over (a full disk, the file-size limit) is reported by the step that fills the
// buffer, so with 64 KiB hand-overs a failure can surface up to one buffer later, counted in
// bytes written, than with 128-byte blocks.
//
// Every operation records a failure and goes on to the end of its step; the check after the
// step throws EInOutError. The object is not guarded against re-entry: a run that services
// events may find it re-bound, re-opened or closed under it, and each operation then does what
// the state it finds calls for. One caller at a time: a threaded run passes the file from thread
// to thread, each writing when the items before its own are written (parallel_run.h).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/output/file_system.h"

class TOutputFile {
public:
    static constexpr std::size_t kBlockSize = 128;
    static constexpr std::size_t kDefaultBlocks = 512; // 64 KiB a hand-over

    explicit TOutputFile(TFileSystem& fileSystem = SystemFileSystem(), std::size_t blocks = kDefaultBlocks);
    // Finishes an open file as Finish does, and stays silent about a failure.
    ~TOutputFile();
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    // Stores the name and makes the state closed; touches no file of that name. A file that is
    // still open (after a run that failed, or under a run that is going on) is left holding
    // exactly the records that were whole at this moment: the pending whole records are handed
    // over, a record cut short is cut back from the file, and the file is released. A failure
    // of that is thrown after the new name is bound.
    void Bind(const std::string& name);
    // Creates the bound file, or empties it, for writing. 102 when never bound.
    void Open();
    // Hands over the pending bytes and releases the file. 103 when not open.
    void Close();
    // Like Close, for a file that a failed run left open: hands over what is pending and
    // releases the file, also when the hand-over fails. Does nothing when not open.
    void Finish();
    // For a file that a failed or stopped run left open: leaves it holding exactly the records
    // that are whole, as Bind does, and releases it; the name stays bound. Does nothing when
    // not open.
    void ReleaseWholeRecords();
    bool IsOpen() const { return state_ == stOpen; }
    // Hands over the pending bytes. 103 when not open.
    void Flush();
    // Bytes that reached the file since it was opened (or the size it was cut back to).
    std::uint64_t HandedOver() const { return handedOver_; }
    // Drops the pending bytes and cuts the open file back to `size` bytes; later writes go on
    // from there. For a run that failed, to keep only what is whole. 103 when not open.
    void CutBack(std::uint64_t size);
    // Reads back bytes of the open file from `offset`, as TFileSystem::ReadBack; the system's
    // error number, 0 for none.
    int ReadBack(std::uint64_t offset, std::span<char> into, std::size_t& read);
    // Removes the open file, as TFileSystem::Remove, and releases it; the system's error number
    // of the removal, 0 for none. Does nothing when not open.
    int RemoveAndRelease();
    // The records of the desktop program's layout (TRecordStream) that are whole in the file:
    // after ReleaseWholeRecords, what the file holds. The first one's number, 0 for none.
    std::uint64_t WholeRecords() const { return wholeRecords_; }
    std::uint32_t FirstWholeRecord() const { return firstRecord_; }
    const std::string& Name() const { return name_; }

    // Appends bytes laid out elsewhere; they need not end at a record's end, and they do not
    // count as whole records for Bind. 103 when not open.
    void Write(std::string_view bytes);

    // One record of the desktop program's layout, its letters written piece by piece (see
    // record_writer.h). A failed step is kept, the steps after it write nothing, and End
    // throws it; a stream that finds the file bound, opened or closed since Begin starts the
    // record again with Begin.
    class TRecordStream {
    public:
        explicit TRecordStream(TOutputFile& file) : file_(file) {}

        // Writes the header, against the file as it is now, and forgets an earlier failure.
        void Begin(std::uint16_t number);
        // Whether the file was bound, opened or closed since Begin.
        bool Moved() const { return file_.epoch_ != epoch_; }
        // The free part of the file's buffer, to draw letters into; empty when the file is not
        // open or a step failed.
        std::span<char> Room();
        // Counts `count` letters written into Room().
        void Advance(std::size_t count);
        // Throws the first failure; otherwise writes the bytes after the last letter of a
        // record of `length` letters and marks the record whole.
        void End(std::uint32_t length);

    private:
        TOutputFile& file_;
        std::uint64_t epoch_ = 0; // the file's at Begin
        std::int32_t code_ = 0;
        std::uint16_t number_ = 0;
    };

private:
    enum TState { stUnbound, stClosed, stOpen };

    // Each returns the code that its step recorded, 0 for none; Check throws it.
    std::int32_t PutText(std::string_view text);
    std::int32_t CopyText(std::string_view text);
    std::int32_t HandOver(std::string_view direct = {});
    // Releases the file, also after a failed step whose code is `code`; a failed release
    // replaces that code.
    std::int32_t Release(std::int32_t code = 0);
    std::int32_t KeepWholeRecords();
    // Counts the pending records whose ends have reached the file.
    void CountWholeRecords();
    // The code for the system error number `error`, which is kept for the error object.
    std::int32_t Failed(int error);
    void Check(std::int32_t code) const;
    void ForgetRecords();

    TFileSystem& fileSystem_;
    const std::size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    std::size_t pending_ = 0;
    std::string name_;
    TState state_ = stUnbound;
    int handle_ = -1;
    // Changes with every Bind, Open and Close.
    std::uint64_t epoch_ = 0;
    // Bytes that reached the file since it was opened.
    std::uint64_t handedOver_ = 0;
    // The records (TRecordStream) whose bytes reached the file whole, the offset where the last
    // of them ends and the first one's number; the ends of records still pending, in order.
    // After a failed hand-over no record counts any more: the file has a gap.
    std::uint64_t wholeRecords_ = 0;
    std::uint64_t recordEnd_ = 0;
    std::uint32_t firstRecord_ = 0;
    std::vector<std::uint64_t> pendingEnds_;
    bool torn_ = false;
    // The system's error number of the last failed call.
    int systemError_ = 0;
};
