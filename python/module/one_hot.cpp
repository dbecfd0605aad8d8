#include "python/module/one_hot.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

constexpr std::array<std::int8_t, 256> MakeChannels() {
    std::array<std::int8_t, 256> channels{};
    channels.fill(-1);
    channels['a'] = channels['A'] = 0;
    channels['c'] = channels['C'] = 1;
    channels['g'] = channels['G'] = 2;
    channels['t'] = channels['T'] = channels['u'] = channels['U'] = 3;
    return channels;
}

constexpr std::array<std::int8_t, 256> kChannels = MakeChannels();

// The four bytes of each letter's column, for the one-byte values laid out channels last, where
// a column is four bytes in a row: one copy a letter.
constexpr std::array<std::array<std::uint8_t, 4>, 256> MakeColumns() {
    std::array<std::array<std::uint8_t, 4>, 256> columns{};
    for (std::size_t letter = 0; letter < 256; ++letter) {
        if (kChannels[letter] >= 0) {
            columns[letter][static_cast<std::size_t>(kChannels[letter])] = 1;
        }
    }
    return columns;
}

constexpr std::array<std::array<std::uint8_t, 4>, 256> kColumns = MakeColumns();

} // namespace

int ChannelOf(std::uint8_t letter) {
    return kChannels[letter];
}

template <class T> void FillOneHot(const std::uint8_t* letters, std::size_t length, TOneHotLayout layout, T* block) {
    if constexpr (sizeof(T) == 1) {
        if (layout == olChannelsLast) {
            for (std::size_t i = 0; i < length; ++i) {
                std::memcpy(block + 4 * i, kColumns[letters[i]].data(), 4);
            }
            return;
        }
    }
    // A position's column is the same four values in both layouts; only the steps differ.
    const std::size_t positionStep = layout == olChannelsLast ? 4 : 1;
    const std::size_t channelStep = layout == olChannelsLast ? 1 : length;
    for (std::size_t i = 0; i < length; ++i) {
        const int channel = kChannels[letters[i]];
        T* column = block + i * positionStep;
        for (std::size_t c = 0; c < 4; ++c) {
            column[c * channelStep] = static_cast<T>(static_cast<int>(c) == channel ? 1 : 0);
        }
    }
}

template <class T>
std::size_t LettersOfOneHot(const T* block, std::size_t length, TOneHotLayout layout, bool rna, std::uint8_t* letters) {
    if constexpr (sizeof(T) == 1) {
        if (layout == olChannelsLast) {
            // A column of four one-byte values read as one number: 0, or a single 1 of four.
            const std::array<std::uint8_t, 4> names{'a', 'c', 'g', static_cast<std::uint8_t>(rna ? 'u' : 't')};
            for (std::size_t i = 0; i < length; ++i) {
                std::uint32_t value = 0;
                std::memcpy(&value, block + 4 * i, 4);
                if (value == 0) {
                    letters[i] = 'n';
                    continue;
                }
                if ((value & (value - 1)) != 0 || (value & 0xFEFEFEFEu) != 0) {
                    return i;
                }
                // The channel from where the 1 stands, not from tests of the bytes in turn: a
                // processor cannot foresee which of four letters comes next, and each miss costs
                // more than the rest of the letter's work.
                const int low = std::countr_zero(value) / 8;
                letters[i] =
                    names[static_cast<std::size_t>(std::endian::native == std::endian::little ? low : 3 - low)];
            }
            return length;
        }
    }
    const std::size_t positionStep = layout == olChannelsLast ? 4 : 1;
    const std::size_t channelStep = layout == olChannelsLast ? 1 : length;
    const std::array<std::uint8_t, 5> names{'a', 'c', 'g', static_cast<std::uint8_t>(rna ? 'u' : 't'), 'n'};
    for (std::size_t i = 0; i < length; ++i) {
        const T* column = block + i * positionStep;
        std::size_t ones = 0;
        std::size_t channel = 4;
        for (std::size_t c = 0; c < 4; ++c) {
            const T value = column[c * channelStep];
            if (value == static_cast<T>(1)) {
                ++ones;
                channel = c;
            } else if (value != static_cast<T>(0)) {
                return i;
            }
        }
        if (ones > 1) {
            return i;
        }
        letters[i] = names[channel];
    }
    return length;
}

template void FillOneHot<std::uint8_t>(const std::uint8_t*, std::size_t, TOneHotLayout, std::uint8_t*);
template void FillOneHot<bool>(const std::uint8_t*, std::size_t, TOneHotLayout, bool*);
template void FillOneHot<float>(const std::uint8_t*, std::size_t, TOneHotLayout, float*);
template void FillOneHot<double>(const std::uint8_t*, std::size_t, TOneHotLayout, double*);
template std::size_t LettersOfOneHot<std::uint8_t>(const std::uint8_t*, std::size_t, TOneHotLayout, bool,
                                                   std::uint8_t*);
template std::size_t LettersOfOneHot<bool>(const bool*, std::size_t, TOneHotLayout, bool, std::uint8_t*);
template std::size_t LettersOfOneHot<float>(const float*, std::size_t, TOneHotLayout, bool, std::uint8_t*);
template std::size_t LettersOfOneHot<double>(const double*, std::size_t, TOneHotLayout, bool, std::uint8_t*);
