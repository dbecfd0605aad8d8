// The literal deflate coder against zlib's inflate: text of any composition, layout and length
// (or the fuzzer's own bytes) cut into blocks as BGZF cuts them, coded on every path this
// processor runs. Each block must inflate to its data, never be larger than a stored block, and
// be the same on every path.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <zlib.h>

#include "engine/draw/draw_path.h"
#include "engine/stage/literal_deflate.h"
#include "fuzz_input.h"

namespace {

constexpr std::size_t kBlockData = 0xff00;

bool InflatesTo(const std::string& block, const std::string& data) {
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK)
        return false;
    std::string out(data.size() + 1, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
    stream.avail_in = static_cast<uInt>(block.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&stream, Z_FINISH);
    const bool whole = status == Z_STREAM_END && stream.avail_in == 0;
    out.resize(out.size() - stream.avail_out);
    inflateEnd(&stream);
    return whole && out == data;
}

// Records of letters drawn by the composition's weights, in lines of `width` (0 for one line),
// each after a header of the prefix and its number.
std::string Records(TFuzzInput& input) {
    std::uint32_t weights[4];
    std::uint32_t total = 0;
    for (std::uint32_t& weight : weights)
        total += weight = input.Byte();
    const bool upper = input.Byte() & 1;
    const bool rna = input.Byte() & 1;
    const std::string lineEnd = input.Byte() & 1 ? "\r\n" : "\n";
    const std::size_t width = input.Byte() % 4 == 0 ? 0 : 1 + input.Word() % 300;
    const std::size_t length = input.Word() % 200000;
    const std::size_t count = 1 + input.Byte() % 40;
    std::uint32_t state = input.Word();
    const std::string prefix = input.Text();
    const char letters[2][4] = {{'a', 'c', 'g', rna ? 'u' : 't'}, {'A', 'C', 'G', rna ? 'U' : 'T'}};
    std::string text;
    for (std::size_t record = 1; record <= count && text.size() < 140000; ++record) {
        text += ">" + prefix + std::to_string(record) + lineEnd;
        for (std::size_t i = 0; i < length; ++i) {
            state = state * 1664525u + 1013904223u;
            std::uint32_t pick = total == 0 ? 0 : (state >> 8) % total;
            std::size_t letter = 0;
            while (letter < 3 && pick >= weights[letter])
                pick -= weights[letter++];
            text += letters[upper ? 1 : 0][letter];
            if (width != 0 && (i + 1) % width == 0 && i + 1 != length)
                text += lineEnd;
        }
        text += lineEnd;
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const std::string text =
        input.Byte() % 4 == 0 ? std::string(reinterpret_cast<const char*>(data), size) : Records(input);
    for (std::size_t at = 0; at < text.size() || at == 0; at += kBlockData) {
        const std::string block = text.substr(at, kBlockData);
        std::string first;
        for (const TDrawPath path : AvailableDrawPaths()) {
            UseDrawPath(path);
            TLiteralDeflate coder;
            std::string coded(LiteralDeflateBound(block.size()), '\0');
            coded.resize(coder.Block(block, coded.data()));
            if (coded.size() > block.size() + 5 || !InflatesTo(coded, block))
                std::abort();
            if (path == dpPortable)
                first = coded;
            else if (coded != first)
                std::abort();
        }
        if (text.empty())
            break;
    }
    return 0;
}
