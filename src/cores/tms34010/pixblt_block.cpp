// PIXBLT and FILL a row at a time, for rows in memory that allows it: a direct page (work RAM)
// or memory the bus moves a row at a time (video RAM). The row goes through the pixel
// processing in passes over whole words (source, operation, lanes, the words to write), each
// word exactly as the word-by-word path treats it, and every word is written as that path
// writes it (the same data under the same byte-lane mask): memory ends up the same, only the
// host work differs.
//
// Word order only matters when the source and destination rows share words (an overlapping
// move within one row): those rows, rows longer than the buffers, and rows touching any other
// memory go word by word.
#include <algorithm>
#include <cstring>

#include "cores/tms34010/memory.h"
#include "cores/tms34010/pixel_rows.h"

using namespace tms34010;

namespace {

constexpr uint32_t block_row_words = 512;

// Whether two spans of words, given by their first bit address and count, share a word.
bool spans_meet(uint32_t a, uint32_t a_words, uint32_t b, uint32_t b_words) {
    return uint64_t(a) < uint64_t(b) + 16ull * b_words && uint64_t(b) < uint64_t(a) + 16ull * a_words;
}

// Eight words at a time where whole rows are filled or copied: the compiler leaves these
// loops scalar at this optimisation level.
using cells8 = uint16_t __attribute__((vector_size(16)));

void fill_words(uint16_t* to, uint32_t count, uint16_t value) {
    const cells8 cells = value - cells8{};
    uint32_t i = 0;
    for (; i + 8 <= count; i += 8) std::memcpy(to + i, &cells, sizeof cells);
    for (; i < count; ++i) to[i] = value;
}

// The 16 bits at `shift` (0-15) within each pair of words from[i], from[i + 1], masked by
// `keep`; from[count] is read when `shift` is not 0.
void copy_bits(uint16_t* to, const uint16_t* from, uint32_t count, uint32_t shift, uint16_t keep) {
    const cells8 mask = keep - cells8{};
    uint32_t i = 0;
    if (shift == 0) {
        for (; i + 8 <= count; i += 8) {
            cells8 cells;
            std::memcpy(&cells, from + i, sizeof cells);
            cells &= mask;
            std::memcpy(to + i, &cells, sizeof cells);
        }
        for (; i < count; ++i) to[i] = uint16_t(from[i] & keep);
        return;
    }
    for (; i + 8 <= count; i += 8) {
        cells8 low, high;
        std::memcpy(&low, from + i, sizeof low);
        std::memcpy(&high, from + i + 1, sizeof high);
        cells8 cells = ((low >> shift) | (high << (16 - shift))) & mask;
        std::memcpy(to + i, &cells, sizeof cells);
    }
    for (; i < count; ++i) to[i] = uint16_t(((from[i] | (uint32_t(from[i + 1]) << 16)) >> shift) & keep);
}

template <int size>
void keep_nonzero(const uint16_t* result, uint16_t* lanes, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) lanes[i] &= nonzero_pixels(result[i], size);
}

// Transparency over a row: only pixels whose result is not 0 keep their lanes.
void keep_nonzero(const uint16_t* result, uint16_t* lanes, uint32_t count, int size) {
    switch (size) {
        case 1: return keep_nonzero<1>(result, lanes, count);
        case 2: return keep_nonzero<2>(result, lanes, count);
        case 4: return keep_nonzero<4>(result, lanes, count);
        case 8: return keep_nonzero<8>(result, lanes, count);
        default: return keep_nonzero<16>(result, lanes, count);
    }
}

}  // namespace

bool tms34010_device::row_movable(uint32_t address, uint32_t count, const uint16_t*& page) const {
    const uint32_t page_index = address >> direct_page_shift;
    const uint32_t last_index = (address + 16 * (count - 1)) >> direct_page_shift;
    page = read_pages_[page_index];
    if (page) {
        page += (address >> 4) & (direct_page_words - 1);
        return last_index == page_index;
    }
    return !read_pages_[last_index] && bus_->moves_words(address, count);
}

template <int source_kind>
bool tms34010_device::array_row_block(const pixel_setup& px, const array_row_span& row, const row_colours& colours) {
    const uint32_t count = row.words;
    if (count > block_row_words) return false;

    // The destination: a writable direct page, taken in place, or memory the bus moves.
    const uint16_t* page = nullptr;
    if (!row_movable(row.first, count, page)) return false;
    uint16_t* page_words = nullptr;
    const uint32_t page_index = row.first >> direct_page_shift;
    if (page) {
        if (!write_pages_[page_index]) return false;
        page_words = write_pages_[page_index] + ((row.first >> 4) & (direct_page_words - 1));
    }

    // The source words the row reads: from the first word's source to the last word's, and
    // the word after that when the last source starts within a word.
    uint16_t source_buffer[block_row_words + 1];
    const uint16_t* memory = nullptr;
    uint32_t source_base = 0;
    if constexpr (source_kind != source_colour) {
        const uint32_t from = row.source_address<source_kind>(row.first);
        const uint32_t to = row.source_address<source_kind>(row.last);
        source_base = from & ~15u;
        const uint32_t words = (((to & ~15u) - source_base) >> 4) + ((to & 15) ? 2 : 1);
        if (words > block_row_words + 1 || spans_meet(source_base, words, row.first, count) ||
            !row_movable(source_base, words, memory))
            return false;
        if (!memory) {
            bus_->read_words(source_base, words, source_buffer);
            memory = source_buffer;
        }
    }

    // The old words, read from the bus only when the operation or a merge needs them.
    uint16_t old_buffer[block_row_words];
    const uint16_t* old = page_words;
    auto load_old = [&] {
        if (old) return;
        bus_->read_words(row.first, count, old_buffer);
        old = old_buffer;
    };
    if (px.reads_dest) load_old();

    // The source pixels for each destination word. Pixel sources lie at one bit offset from
    // their destination words all along the row.
    uint16_t source[block_row_words];
    const uint16_t keep = uint16_t(~px.plane_mask);
    if constexpr (source_kind == source_colour) {
        fill_words(source, count, colours.color1);
    } else if constexpr (source_kind == source_pixels) {
        copy_bits(source, memory, count, row.source_address<source_kind>(row.first) & 15, keep);
    } else {
        auto bits16 = [&](uint32_t at) {
            const uint32_t offset = at - source_base;
            const uint32_t i = offset >> 4, shift = offset & 15;
            if (shift == 0) return memory[i];
            return uint16_t((memory[i] | (uint32_t(memory[i + 1]) << 16)) >> shift);
        };
        for (uint32_t i = 0; i < count; ++i)
            source[i] = source_word<source_kind>(px, row, colours, row.first + 16 * i, bits16);
    }

    // The operation's results (in place of the source), and the lanes each word may write:
    // the row's ends, the transparent pixels and the protected planes left out.
    uint16_t* result = source;
    if (!px.replaces) {
        for (uint32_t i = 0; i < count; ++i)
            result[i] = px.op(source[i], px.reads_dest ? uint16_t(old[i] & keep) : uint16_t(0), px.size);
    }
    uint16_t lanes[block_row_words];
    fill_words(lanes, count, keep);
    lanes[0] &= row.first_lanes;
    lanes[count - 1] &= row.last_lanes;
    if (px.transparent) keep_nonzero(result, lanes, count, px.size);

    if (page_words) {
        uint8_t* marks = write_marks_[page_index];
        const uint32_t offset = (row.first >> 4) & (direct_page_words - 1);
        for (uint32_t i = 0; i < count; ++i) {
            if (!lanes[i]) continue;
            page_words[i] = uint16_t((page_words[i] & ~lanes[i]) | (result[i] & lanes[i]));
            marks[(offset + i) / (state_block_bytes / 2)] = dirty_blocks::all_stale;
        }
        return true;
    }
    // Whole byte lanes go as they are; any other lanes are merged into the old word, which is
    // then written whole (pixel_word's rule). Inside the row, lanes are narrowed only by the
    // plane mask and by transparency of pixels smaller than a byte.
    auto merge = [&](uint32_t i) {
        const uint16_t l = lanes[i];
        if (l == 0 || whole_byte_lanes(l)) return;
        load_old();
        result[i] = uint16_t((old[i] & ~l) | (result[i] & l));
        lanes[i] = 0xFFFF;
    };
    if (whole_byte_lanes(keep) && !(px.transparent && px.size < 8)) {
        merge(0);
        if (count > 1) merge(count - 1);
    } else {
        for (uint32_t i = 0; i < count; ++i) merge(i);
    }
    bus_->write_words(row.first, count, result, lanes);
    return true;
}

template bool tms34010_device::array_row_block<source_colour>(const pixel_setup&, const array_row_span&,
                                                              const row_colours&);
template bool tms34010_device::array_row_block<source_pixels>(const pixel_setup&, const array_row_span&,
                                                              const row_colours&);
template bool tms34010_device::array_row_block<source_binary>(const pixel_setup&, const array_row_span&,
                                                              const row_colours&);
