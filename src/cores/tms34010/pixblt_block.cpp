// PIXBLT and FILL a row at a time, for rows in memory that allows it: a direct page (work RAM)
// or memory the bus moves a row at a time (video RAM). The pixels are processed exactly as the
// word-by-word path does, and every word is written as that path writes it (the same data
// under the same byte-lane mask), so memory ends up the same; only the host calls differ.
//
// Word order only matters when the source and destination rows share words (an overlapping
// move within one row): those rows, rows longer than the buffers, and rows touching any other
// memory go word by word.
#include <algorithm>

#include "cores/tms34010/memory.h"
#include "cores/tms34010/pixel_rows.h"

using namespace tms34010;

namespace {

constexpr uint32_t block_row_words = 512;

// Whether two spans of words, given by their first bit address and count, share a word.
bool spans_meet(uint32_t a, uint32_t a_words, uint32_t b, uint32_t b_words) {
    return uint64_t(a) < uint64_t(b) + 16ull * b_words && uint64_t(b) < uint64_t(a) + 16ull * a_words;
}

}  // namespace

const uint16_t* tms34010_device::block_words(uint32_t address, uint32_t count, uint16_t* buffer) {
    const uint32_t page_index = address >> direct_page_shift;
    if (const uint16_t* page = read_pages_[page_index]) {
        if (((address + 16 * (count - 1)) >> direct_page_shift) != page_index) return nullptr;
        return page + ((address >> 4) & (direct_page_words - 1));
    }
    if (read_pages_[(address + 16 * (count - 1)) >> direct_page_shift]) return nullptr;
    return bus_->read_words(address, count, buffer) ? buffer : nullptr;
}

template <int source_kind>
bool tms34010_device::array_row_block(const pixel_setup& px, const array_row_span& row, const row_colours& colours) {
    if (row.words > block_row_words) return false;

    // The source words the row reads: from the first word's source to the last word's, and
    // the word after that when the last source starts within a word.
    uint16_t source_buffer[block_row_words + 1];
    const uint16_t* source = nullptr;
    uint32_t source_base = 0;
    if constexpr (source_kind != source_colour) {
        const uint32_t from = row.source_address<source_kind>(row.first);
        const uint32_t to = row.source_address<source_kind>(row.last);
        source_base = from & ~15u;
        const uint32_t count = (((to & ~15u) - source_base) >> 4) + ((to & 15) ? 2 : 1);
        if (count > block_row_words + 1 || spans_meet(source_base, count, row.first, row.words)) return false;
        source = block_words(source_base, count, source_buffer);
        if (!source) return false;
    }
    auto bits16 = [&](uint32_t at) {
        const uint32_t offset = at - source_base;
        const uint32_t i = offset >> 4, shift = offset & 15;
        if (shift == 0) return source[i];
        return uint16_t((source[i] | (uint32_t(source[i + 1]) << 16)) >> shift);
    };
    auto word_source = [&](uint32_t word) { return source_word<source_kind>(px, row, colours, word, bits16); };

    // A writable direct page takes the words in place, marking their blocks.
    const uint32_t page_index = row.first >> direct_page_shift;
    if (uint16_t* page = write_pages_[page_index]) {
        if ((row.last >> direct_page_shift) != page_index) return false;
        const uint32_t offset = (row.first >> 4) & (direct_page_words - 1);
        uint16_t* words = page + offset;
        uint8_t* marks = write_marks_[page_index];
        for (uint32_t i = 0, word = row.first; i < row.words; ++i, word += 16) {
            const word_write w = pixel_word(px, word_source(word), row.lanes(word), [&] { return words[i]; });
            if (w.mask) {
                words[i] = uint16_t((words[i] & ~w.mask) | (w.data & w.mask));
                marks[(offset + i) / (state_block_bytes / 2)] = dirty_blocks::all_stale;
            }
        }
        return true;
    }

    // Memory of the bus: read the row, work it out, write it back.
    uint16_t old[block_row_words], data[block_row_words], masks[block_row_words];
    if (block_words(row.first, row.words, old) != old) return false;
    for (uint32_t i = 0, word = row.first; i < row.words; ++i, word += 16) {
        const word_write w = pixel_word(px, word_source(word), row.lanes(word), [&] { return old[i]; });
        data[i] = w.data;
        masks[i] = w.mask;
    }
    bus_->write_words(row.first, row.words, data, masks);
    return true;
}

template bool tms34010_device::array_row_block<source_colour>(const pixel_setup&, const array_row_span&,
                                                              const row_colours&);
template bool tms34010_device::array_row_block<source_pixels>(const pixel_setup&, const array_row_span&,
                                                              const row_colours&);
template bool tms34010_device::array_row_block<source_binary>(const pixel_setup&, const array_row_span&,
                                                              const row_colours&);
