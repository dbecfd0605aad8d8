#pragma once

// BGZF blocks read back, for what a failed run left in its file: the data of one block, and a
// reader that takes a file's bytes in any pieces and hands on the data of each block in turn.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The data of the one BGZF block `block` (header, deflated data, CRC-32 and size); none when
// it is no such block or its data does not match its CRC-32.
std::optional<std::string> InflateBgzfBlock(std::string_view block);

class TBgzfBlocks {
public:
    using TData = std::function<void(std::string_view)>;
    explicit TBgzfBlocks(TData data) : data_(std::move(data)) {}

    // The next bytes of the file.
    void Take(std::string_view bytes);
    // Whether everything taken so far was whole, valid blocks.
    bool Whole() const { return valid_ && held_.empty(); }

private:
    TData data_;
    std::string held_; // the start of a block whose end is still to come
    bool valid_ = true;
};
