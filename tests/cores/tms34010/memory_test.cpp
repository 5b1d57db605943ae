// Field moves: every size from 1 to 32 bits at every bit offset within a word, across word
// boundaries, with zero and sign extension; the addressing modes; bytes and byte lanes.
#include "rig.h"

#include <cinttypes>

namespace {

constexpr uint32_t area = 0x00020000;  // bit address of a scratch area, word aligned
constexpr uint16_t background[4] = {0x1234, 0x5678, 0x9ABC, 0xDEF0};

TEST(Tms34010Memory, FieldsOfEverySizeAtEveryBitOffset) {
    tms34010_rig rig;
    for (int size = 1; size <= 32; ++size) {
        for (int offset = 0; offset < 16; ++offset) {
            SCOPED_TRACE("size " + std::to_string(size) + " offset " + std::to_string(offset));
            uint32_t value = (0xB7E15163u >> (offset & 7)) ^ (0x9E3779B9u * uint32_t(size));
            uint32_t address = area + uint32_t(offset);
            for (int i = 0; i < 4; ++i) rig.poke(area + 16 * i, background[i]);
            char source[400];
            snprintf(source, sizeof source,
                     "  setf %d, 0, 0\n  setf %d, 1, 1\n  movi %" PRIu32 ", a0\n  movi %" PRIu32 ", a1\n"
                     "  move a0, *a1, 0\n  move *a1, a2, 0\n  move *a1, a3, 1\ndone: jruc done\n",
                     size, size, value, address);
            rig.load(source);
            rig.run_to("done");

            uint64_t field = size == 32 ? 0xFFFFFFFFull : (1ull << size) - 1;
            uint64_t memory = 0;
            for (int i = 0; i < 4; ++i) memory |= uint64_t(background[i]) << (16 * i);
            memory = (memory & ~(field << offset)) | ((uint64_t(value) & field) << offset);
            for (int i = 0; i < 4; ++i) ASSERT_EQ(rig.peek(area + 16 * i), uint16_t(memory >> (16 * i))) << "word " << i;

            uint32_t zero_extended = uint32_t(value & field);
            uint32_t sign_extended = size < 32 && (zero_extended >> (size - 1)) & 1
                                         ? zero_extended | ~uint32_t(field)
                                         : zero_extended;
            ASSERT_EQ(rig.a(2), zero_extended);
            ASSERT_EQ(rig.a(3), sign_extended);
        }
    }
}

// Whole bytes and words go out as byte-lane writes; other partial words are read, merged
// and written back whole.
TEST(Tms34010Memory, WritesUseByteLanesOrReadModifyWrite) {
    struct lane_case {
        const char* code;
        std::vector<uint16_t> masks;
    };
    const lane_case cases[] = {
        {"movb a0, *a1", {0x00FF}},
        {"addk 8, a1\n movb a0, *a1", {0xFF00}},
        {"move a0, *a1, 0", {0xFFFF}},          // field 0: 16 bits
        {"move a0, *a1, 1", {0xFFFF, 0xFFFF}},  // field 1: 32 bits
        {"addk 8, a1\n move a0, *a1, 0", {0xFF00, 0x00FF}},
        {"addk 3, a1\n movb a0, *a1", {0xFFFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        tms34010_rig rig;
        char source[300];
        snprintf(source, sizeof source,
                 "  setf 16, 0, 0\n  setf 32, 0, 1\n  movi 0x55AA55AA, a0\n  movi %u, a1\n  %s\ndone: jruc done\n",
                 area, c.code);
        rig.load(source);
        rig.bus.log_writes = true;
        rig.run_to("done");
        std::vector<uint16_t> masks;
        for (const auto& w : rig.bus.writes) masks.push_back(w.mask);
        EXPECT_EQ(masks, c.masks);
    }
}

TEST(Tms34010Memory, AddressingModes) {
    tms34010_rig rig;
    rig.load(
        "  setf 16, 0, 0\n  setf 32, 0, 1\n"
        "  movi buf, a0\n"
        "  movi 0x1111, a1\n  move a1, *a0+, 0\n"      // buf[0] = 1111, A0 = buf+16
        "  movi 0x2222, a1\n  move a1, *a0+, 0\n"      // buf[1] = 2222, A0 = buf+32
        "  move -*a0, a2, 0\n"                         // A0 = buf+16, A2 = 2222
        "  move *a0(-16), a3, 0\n"                     // A3 = 1111
        "  move a1, *a0(32), 0\n"                      // buf[3] = 2222
        "  move @buf, a4, 1\n"                         // A4 = 2222:1111
        "  move a4, @buf+64, 1\n"                      // buf[4..5] = 1111, 2222
        "  movi buf, a5\n  movi buf+128, a6\n"
        "  move *a5+, *a6+, 1\n"                       // buf[8..9] = buf[0..1]
        "  move -*a5, -*a6, 0\n"                       // A5 = buf+16, A6 = buf+144; buf[9] = buf[1]
        "  move *a5(48), *a6(48), 0\n"                 // buf[12] = buf[4]
        "  move *a5(32), *a6+, 0\n"                    // buf[9] = buf[3]; A6 = buf+160
        "  move @buf+80, *a6+, 0\n"                    // buf[10] = buf[5]
        "  move @buf+16, @buf+208, 0\n"                // buf[13] = buf[1]
        "  movi 0x3333, a7\n  move a7, -*a6, 0\n"      // buf[10] = 3333
        "  move *a6, *a5, 0\n"                         // buf[1] = 3333
        "  movi 0x4444, a7\n  move a7, *a6, 0\n"       // buf[10] = 4444
        "  move *a6+, a8, 0\n"                         // A8 = 4444, A6 = buf+176
        "  move *a6, a9, 0\n"                          // A9 = buf[11] = 0
        "done: jruc done\n"
        "buf: .word 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n");
    rig.run_to("done");
    uint32_t buf = rig.label("buf");
    std::vector<uint16_t> memory;
    for (int i = 0; i < 14; ++i) memory.push_back(rig.peek(buf + 16 * i));
    EXPECT_EQ(memory, (std::vector<uint16_t>{0x1111, 0x3333, 0, 0x2222, 0x1111, 0x2222, 0, 0, 0x1111,
                                             0x2222, 0x4444, 0, 0x1111, 0x2222}));
    EXPECT_EQ(rig.a(2), 0x2222u);
    EXPECT_EQ(rig.a(3), 0x1111u);
    EXPECT_EQ(rig.a(4), 0x22221111u);
    EXPECT_EQ(rig.a(5), buf + 16);
    EXPECT_EQ(rig.a(6), buf + 176);
    EXPECT_EQ(rig.a(8), 0x4444u);
    EXPECT_EQ(rig.a(9), 0u);
}

TEST(Tms34010Memory, MemoryToRegisterMovesSetNZAndClearV) {
    tms34010_rig rig;
    rig.load(
        "  movi 0x10000000, a0\n  putst a0\n"         // V set beforehand
        "  setf 16, 1, 0\n  setf 16, 0, 1\n"
        "  move @data, a1, 0\n  getst a2\n"           // sign-extended 0x8000: N
        "  move @data, a3, 1\n  getst a4\n"           // zero-extended: positive
        "  move @data+16, a5, 0\n  getst a6\n"        // zero word: Z
        "done: jruc done\n"
        "data: .word 0x8000, 0\n");
    rig.run_to("done");
    EXPECT_EQ(rig.a(1), 0xFFFF8000u);
    EXPECT_EQ(rig.a(2) & 0xF0000000u, flags_of("N"));
    EXPECT_EQ(rig.a(3), 0x8000u);
    EXPECT_EQ(rig.a(4) & 0xF0000000u, flags_of(""));
    EXPECT_EQ(rig.a(6) & 0xF0000000u, flags_of("Z"));
}

TEST(Tms34010Memory, BytesAtAnyBitAddress) {
    tms34010_rig rig;
    rig.load(
        "  movi bytes+4, a0\n"
        "  movb *a0, a1\n"                 // bits 4-11 of 0x0F80 = 0xF8: sign-extended
        "  movb *a0(8), a2\n"              // bits 12-19 = 0x10 (high nibble 0, low nibble 1)
        "  movi 0x7E, a3\n  movb a3, *a0(16)\n"     // bits 20-27
        "  movb *a0(0), *a0(40)\n"         // copy to bits 44-51
        "  movb @bytes, a4\n"              // 0x80
        "  movb a4, @bytes+64\n"           // word 4 low byte
        "  movb @bytes+8, @bytes+72\n"     // 0x0F to word 4 high byte
        "  movb *a0(0), *a0(76)\n"         // 0xF8 to bits 80-87 (word 5 low byte)
        "done: jruc done\n"
        "bytes: .word 0x0F80, 0x0001, 0, 0, 0, 0\n");
    rig.run_to("done");
    uint32_t bytes = rig.label("bytes");
    EXPECT_EQ(rig.a(1), 0xFFFFFFF8u);
    EXPECT_EQ(rig.a(2), 0x10u);
    EXPECT_EQ(rig.peek(bytes + 16), 0x07E1);
    EXPECT_EQ(rig.peek(bytes + 32), 0x8000);  // low nibble of 0xF8 in bits 44-47
    EXPECT_EQ(rig.peek(bytes + 48), 0x000F);
    EXPECT_EQ(rig.a(4), 0xFFFFFF80u);
    EXPECT_EQ(rig.peek(bytes + 64), 0x0F80);
    EXPECT_EQ(rig.peek(bytes + 80), 0x00F8);
}


// Direct windows: the program runs from a read-only window the bus does not have, its field
// reads and writes land in a read-write window without bus cycles, and accesses just past a
// window or into the read-only one go to the bus. Windows not made of whole pages are refused.
TEST(Tms34010Memory, DirectWindowsServeFetchesReadsAndWrites) {
    tms34010_rig rig;
    constexpr uint32_t page_words = tms34010_device::direct_page_words;
    constexpr uint32_t page_bits = 16 * page_words;
    constexpr uint32_t ram_start = 4 * page_bits, rom_start = 6 * page_bits;
    const uint32_t ram_end = ram_start + page_bits;
    std::vector<uint16_t> ram(page_words, 0);
    ram[0] = 0x1234, ram[1] = 0x5678, ram[2] = 0x9ABC, ram[3] = 0xDEF0;
    char source[600];
    snprintf(source, sizeof source,
             "  setf 12, 0, 0\n"
             "  movi %u, a1\n"
             "  move *a1, a2, 1\n"        // 32 bits at bit 8: straddles three words
             "  movi 0xABC, a3\n"
             "  move a3, *a1(62), 0\n"    // 12 bits at bit 70 (words 4 and 5): read-modify-write
             "  movi 0x87654321, a4\n"
             "  move a4, @%u, 1\n"        // 16 bits of it in the window's last word, 16 past it
             "  move @%u, a5, 1\n"        // and read back across the window's end
             "  move a4, @%u, 1\n"        // into the program's own read-only window
             "done: jruc done\n",
             ram_start + 8, ram_end - 16, ram_end - 16, rom_start + 0x400);
    rig.program = asm34010::assemble(source, rom_start);
    std::vector<uint16_t> rom(page_words, 0);
    for (const auto& segment : rig.program.segments)
        for (size_t i = 0; i < segment.words.size(); ++i) rom[(segment.address - rom_start) / 16 + i] = segment.words[i];
    std::vector<uint16_t> other(2 * page_words, 0);
    EXPECT_FALSE(rig.cpu.set_direct_window(ram_start + 16, page_words, other.data(), other.data()));
    EXPECT_FALSE(rig.cpu.set_direct_window(ram_start, page_words + 1, other.data(), other.data()));
    EXPECT_FALSE(rig.cpu.set_direct_window(0xFFFF0000u & ~(page_bits - 1), 2 * page_words, other.data()))
        << "past the top of memory";
    ASSERT_TRUE(rig.cpu.set_direct_window(ram_start, page_words, ram.data(), ram.data()));
    ASSERT_TRUE(rig.cpu.set_direct_window(rom_start, page_words, rom.data()));
    rig.set_vector(0, rom_start);
    rig.cpu.reset();
    rig.bus.log_writes = true;
    rig.run_to("done");

    EXPECT_EQ(rig.a(2), 0xBC567812u);
    EXPECT_EQ(ram[4], 0xAF00);
    EXPECT_EQ(ram[5], 0x0002);
    EXPECT_EQ(ram[page_words - 1], 0x4321);
    EXPECT_EQ(rig.a(5), 0x87654321u);
    EXPECT_EQ(rom[0x40], 0) << "a read-only window is never written";
    ASSERT_EQ(rig.bus.writes.size(), 3u) << "only the accesses outside the read-write window reach the bus";
    EXPECT_EQ(rig.bus.writes[0].address, ram_end);
    EXPECT_EQ(rig.bus.writes[0].data, 0x8765);
    EXPECT_EQ(rig.bus.writes[1].address, rom_start + 0x400);
    EXPECT_EQ(rig.bus.writes[1].data, 0x4321);
    EXPECT_EQ(rig.bus.writes[2].address, rom_start + 0x410);
}

}  // namespace
