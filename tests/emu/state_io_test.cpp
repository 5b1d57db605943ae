// The state visitor: one visit that saves, loads, hashes and snapshots; what it refuses on load;
// block hashing and snapshot sharing driven by dirty marks; and the machine's timers, found by
// name, firing at the same times after a reload.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "emu/device.h"
#include "emu/running_machine.h"
#include "emu/sound_stream.h"
#include "emu/state_io.h"
#include "emu/time_helpers.h"

namespace {

enum class colour : uint8_t { red, green, blue };

struct sample_state {
    int32_t number = -5;
    uint64_t big = 0x0123456789ABCDEFull;
    bool flag = true;
    colour hue = colour::blue;
    float level = 0.25f;
    emu_time when{3, 250};
    std::array<uint16_t, 3> words{1, 2, 3};
    std::vector<uint16_t> memory = std::vector<uint16_t>(1500, 7);
    std::vector<int16_t> queue{-1, 2, -3};
    dirty_blocks memory_dirty{1500 * 2};

    void visit(state_io& io) {
        io.section("sample");
        io.item(number);
        io.item(big);
        io.item(flag);
        io.ranged(hue, colour::red, colour::blue);
        io.item(level);
        io.item(when);
        io.item(words);
        io.fixed(memory, &memory_dirty);
        io.variable(queue, 8);
    }
    void write(size_t index, uint16_t value) {
        memory[index] = value;
        memory_dirty.mark_word16(index);
    }
};

std::vector<uint8_t> saved(sample_state& s) {
    std::vector<uint8_t> bytes;
    state_io io = state_io::saver(bytes);
    s.visit(io);
    io.finish();
    return bytes;
}

uint64_t hashed(sample_state& s, bool cache = true) {
    state_io io = state_io::hasher(cache);
    s.visit(io);
    return io.hash();
}

TEST(StateIo, SaveThenLoadGivesBackEveryValue) {
    sample_state a;
    a.number = 77, a.big = 1, a.flag = false, a.hue = colour::green, a.level = -3.5f, a.when = {9, 123456789};
    a.words = {4, 5, 6}, a.queue = {10, 20}, a.write(1499, 0xBEEF);
    const std::vector<uint8_t> bytes = saved(a);

    sample_state b;
    state_io io = state_io::loader(bytes.data(), bytes.size());
    b.visit(io);
    io.finish();
    EXPECT_EQ(b.number, 77);
    EXPECT_EQ(b.big, 1u);
    EXPECT_FALSE(b.flag);
    EXPECT_EQ(b.hue, colour::green);
    EXPECT_EQ(b.level, -3.5f);
    EXPECT_EQ(b.when, (emu_time{9, 123456789}));
    EXPECT_EQ(b.words, a.words);
    EXPECT_EQ(b.memory, a.memory);
    EXPECT_EQ(b.queue, a.queue);
    EXPECT_EQ(hashed(b), hashed(a));
    // Little-endian on every host: the int32 -> 77 follows the section's length and name.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 7, bytes.begin() + 11), (std::vector<uint8_t>{77, 0, 0, 0}));
}

TEST(StateIo, LoadRefusesWhatDoesNotFit) {
    sample_state good;
    const std::vector<uint8_t> bytes = saved(good);
    const size_t flag_at = 7 + 4 + 8, hue_at = flag_at + 1, when_at = hue_at + 1 + 4;
    auto changed = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> b = bytes;
        b[at] = value;
        return b;
    };
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    const std::vector<uint8_t> queue_too_long = [&] {
        sample_state s;
        s.queue.assign(9, 1);
        return saved(s);
    }();
    const std::vector<uint8_t> other_memory_size = [&] {
        sample_state s;
        s.memory.resize(10);
        return saved(s);
    }();
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"cut short", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)},
        {"empty", {}},
        {"bytes left over", longer},
        {"another section", changed(1, 'S')},
        {"a flag of 2", changed(flag_at, 2)},
        {"an enum out of range", changed(hue_at, 3)},
        {"a negative time", changed(when_at + 3, 0x80)},
        {"a queue over its limit", queue_too_long},
        {"a memory of another size", other_memory_size},
    };
    for (const auto& [name, data] : cases) {
        sample_state s;
        EXPECT_THROW(
            {
                state_io io = state_io::loader(data.data(), data.size());
                s.visit(io);
                io.finish();
            },
            state_error)
            << name;
    }
}

TEST(StateIo, BlockHashesFollowTheDirtyMarks) {
    sample_state s;
    const uint64_t first = hashed(s);
    EXPECT_EQ(hashed(s), first);
    s.write(700, 1);
    const uint64_t changed = hashed(s);
    EXPECT_NE(changed, first);
    EXPECT_EQ(changed, hashed(s, false));
    s.write(700, 7);
    EXPECT_EQ(hashed(s), first);
    // Every kind of value takes part.
    const std::function<void(sample_state&)> changes[] = {
        [](sample_state& x) { x.number++; },     [](sample_state& x) { x.flag = !x.flag; },
        [](sample_state& x) { x.level = 0.5f; }, [](sample_state& x) { x.when.attoseconds++; },
        [](sample_state& x) { x.words[2]++; },   [](sample_state& x) { x.queue.push_back(0); },
    };
    for (const auto& change : changes) {
        sample_state other;
        change(other);
        EXPECT_NE(hashed(other), first);
    }
}

TEST(StateIo, RewindRecordsKeepOnlyChangedBlocksAndStepBackExactly) {
    sample_state s;
    std::vector<uint16_t> loose(2000, 3);  // a memory without dirty marks: blocks compared instead
    auto visit = [&](state_io& io) {
        s.visit(io);
        io.memory(loose.data(), loose.size() * 2, nullptr);
        io.finish();
    };
    state_block_image image;
    std::vector<uint8_t> small[4];
    state_undo undo[4];
    auto record = [&](int k) {
        state_io io = state_io::recorder(small[k], image, undo[k]);
        visit(io);
    };
    record(0);
    EXPECT_EQ(image.bytes.size(), (3u + 4u) * state_block_bytes);
    EXPECT_TRUE(undo[0].blocks.empty());
    const uint64_t at_first = hashed(s);

    s.write(10, 99);   // block 0 of the tracked memory
    s.write(900, 7);   // marked, but the same value: compared and left out
    loose[1999] = 4;   // the loose memory's last block
    s.number = 1;      // a small value
    record(1);
    EXPECT_EQ(undo[1].blocks, (std::vector<uint32_t>{0, 6}));
    EXPECT_EQ(undo[1].bytes.size(), 2 * state_block_bytes);

    record(2);
    EXPECT_TRUE(undo[2].blocks.empty()) << "nothing changed";

    loose.resize(1000);  // a memory grown smaller (a picture of fewer rows): its tail is undone too
    record(3);
    EXPECT_EQ(image.bytes.size(), (3u + 2u) * state_block_bytes);
    EXPECT_EQ(undo[3].blocks, (std::vector<uint32_t>{5, 6}));

    // Stepping back: each frame's undo puts the image back as the frame before left it.
    for (int k = 3; k >= 1; --k) {
        image.bytes.resize(undo[k].image_bytes_before);
        for (size_t i = 0; i < undo[k].blocks.size(); ++i)
            std::memcpy(image.bytes.data() + undo[k].blocks[i] * state_block_bytes,
                        undo[k].bytes.data() + i * state_block_bytes, state_block_bytes);
    }
    loose.resize(2000);
    state_io io = state_io::restorer(small[0].data(), small[0].size(), image);
    visit(io);
    EXPECT_EQ(s.memory[10], 7);
    EXPECT_EQ(s.number, -5);
    EXPECT_EQ(loose, std::vector<uint16_t>(2000, 3));
    EXPECT_EQ(hashed(s), at_first);
}

// Two timers of a machine and a processor that counts: saved part-way and loaded into a freshly
// built machine, everything fires at the same times as in the machine that went on.
class counting_cpu final : public cpu_device {
public:
    counting_cpu() : cpu_device("counter", 1'000'000) { set_icount(&icount_); }
    void execute_run() override {
        while (icount_ > 0) {
            ++instructions;
            icount_ -= 3;
        }
    }
    void visit_state(state_io& io) {
        cpu_device::visit_state(io);
        io.item(instructions);
    }
    int32_t icount_ = 0;
    uint64_t instructions = 0;
};

struct timed_machine {
    running_machine machine;
    counting_cpu cpu;
    std::vector<std::pair<int, emu_time>> log;
    emu_timer* periodic;
    emu_timer* once;
    timed_machine() {
        cpu.set_machine(machine);
        machine.add_cpu(cpu);
        periodic = machine.timer_alloc("test.periodic", [this](int32_t p) { log.emplace_back(p, machine.time_now()); });
        once = machine.timer_alloc("test.once", [this](int32_t p) {
            log.emplace_back(p, machine.time_now());
            once->arm(microseconds(7 * p), p + 1);
        });
    }
    void visit(state_io& io) {
        machine.visit_state(io);
        cpu.visit_state(io);
    }
};

TEST(StateIo, TimersAndProcessorsResumeAtTheSameTimes) {
    timed_machine a;
    a.periodic->arm(microseconds(5), 100, microseconds(13));
    a.once->arm(microseconds(2), 1);
    a.machine.run_until(microseconds(50));
    std::vector<uint8_t> bytes;
    {
        state_io io = state_io::saver(bytes);
        a.visit(io);
    }
    timed_machine b;
    state_io io = state_io::loader(bytes.data(), bytes.size());
    b.visit(io);
    io.finish();
    a.log.clear();
    a.machine.run_until(microseconds(400));
    b.machine.run_until(microseconds(400));
    EXPECT_FALSE(a.log.empty());
    EXPECT_EQ(b.log, a.log);
    EXPECT_EQ(b.cpu.instructions, a.cpu.instructions);
    EXPECT_EQ(b.cpu.cycles_done(), a.cpu.cycles_done());
}

TEST(StateIo, MachinesRefuseStatesTheyCannotHold) {
    timed_machine a;
    std::vector<uint8_t> bytes;
    a.machine.fire_once(microseconds(5), [](int32_t) {});
    {
        state_io io = state_io::saver(bytes);
        EXPECT_THROW(a.visit(io), state_error) << "a pending one-shot's callback cannot be saved";
    }
    a.machine.run_until(microseconds(10));
    bytes.clear();
    {
        state_io io = state_io::saver(bytes);
        a.visit(io);
    }
    timed_machine extra;
    extra.machine.timer_alloc("test.extra", {});
    state_io io = state_io::loader(bytes.data(), bytes.size());
    EXPECT_THROW(extra.visit(io), state_error) << "a machine with another set of timers";
}

// Sample counts are exact integers: any split of a span gives the same samples, even at a rate
// that is not a whole number per second (the OKI's 1 MHz / 132).
TEST(SampleCounter, SpansSplitAnyWayCountTheSameSamples) {
    const sample_rate oki{1'000'000, 132};
    sample_counter whole, pieces;
    EXPECT_EQ(whole.advance(emu_time{1, 0}, oki), 7575u);
    uint64_t total = 0;
    for (int i = 0; i < 1000; ++i) total += pieces.advance(microseconds(1000), oki);
    EXPECT_EQ(total, 7575u);
    EXPECT_DOUBLE_EQ(pieces.fraction(oki), whole.fraction(oki));
    EXPECT_NEAR(whole.fraction(oki), 1'000'000.0 / 132.0 - 7575.0, 1e-9);
    // A second more lands on 15151 (= floor(2 s x 7575.75...)).
    EXPECT_EQ(whole.advance(emu_time{1, 0}, oki) + 7575u, 15151u);
}

}  // namespace
