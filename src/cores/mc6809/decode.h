// The opcode map of the MC6809E, a constant table: for every opcode of the three pages
// (plain, after the 0x10 prefix, after 0x11) its handler, its operand form and its cycle count
// from the data sheet's tables (prefix included; indexed post-byte extras are added when the
// post-byte is decoded, a taken long conditional branch adds one). Each handler is the
// operation compiled together with its address form (ops.h); being constant, the execution
// loop's dispatch (instructions.cpp) compiles each opcode's handler into its own case. The
// disassembler reads the same map (decode.cpp).
#pragma once

#include <utility>

#include "cores/mc6809/ops.h"

namespace mc6809_decode {
using mode = mc6809_mode;
constexpr uint8_t none = 0;  // no such form of the instruction
}  // namespace mc6809_decode


// Fills the map. Handlers are template instances, so the rows name their operation as a
// template argument and the form as a function argument.
struct mc6809_map_builder {
    using D = mc6809e_device;
    using mode = mc6809_mode;
    static constexpr uint8_t none = mc6809_decode::none;

    D::decode_tables& t;

    template <mc6809_handler on_bus, mc6809_handler in_window, mode m>
    constexpr void put(int page, int opcode, const char* mnemonic, uint8_t cycles) {
        t.ops[size_t(page)][size_t(opcode)] = {on_bus, in_window, cycles};
        t.info[size_t(page)][size_t(opcode)] = {mnemonic, m, cycles};
    }
    template <D::operation op, mode m>
    constexpr void set(int page, int opcode, const char* mnemonic, uint8_t cycles) {
        put<&D::handler<op, m, false>, &D::handler<op, m, true>, m>(page, opcode, mnemonic, cycles);
    }
    // Operations on the operand's value (8-bit ones are told apart by their type).
    template <D::operation8 op, mode m>
    constexpr void set(int page, int opcode, const char* mnemonic, uint8_t cycles) {
        put<&D::handler8<op, m, false>, &D::handler8<op, m, true>, m>(page, opcode, mnemonic, cycles);
    }
    template <D::operation16 op, mode m>
    constexpr void set16(int page, int opcode, const char* mnemonic, uint8_t cycles) {
        put<&D::handler16<op, m, false>, &D::handler16<op, m, true>, m>(page, opcode, mnemonic, cycles);
    }

    // Read-modify-write on memory: direct 0x0n, indexed 0x6n, extended 0x7n; the same
    // operation on A is 0x4n and on B 0x5n.
    template <D::operation memory, D::operation on_a, D::operation on_b>
    constexpr void unary(int low, const char* name, const char* name_a, const char* name_b) {
        set<memory, mode::direct>(0, 0x00 + low, name, 6);
        set<memory, mode::indexed>(0, 0x60 + low, name, 6);
        set<memory, mode::extended>(0, 0x70 + low, name, 7);
        set<on_a, mode::inherent>(0, 0x40 + low, name_a, 2);
        set<on_b, mode::inherent>(0, 0x50 + low, name_b, 2);
    }

    // Register-memory operations: immediate at 0xn, direct 0xn + 0x10, indexed + 0x20,
    // extended + 0x30, with the cycle counts of the four forms (none: no immediate form).
    // memory16 is for the 16-bit operations that read their operand, stores16 for the 16-bit
    // stores and JSR, which take its address.
    template <auto op, mode immediate = mode::immediate8, bool value16 = false>
    constexpr void memory(int page, int opcode, const char* name, uint8_t cycles_immediate, uint8_t cycles_direct,
                uint8_t cycles_indexed, uint8_t cycles_extended) {
        const auto form = [&](auto m, int at, uint8_t cycles) {
            if constexpr (value16) set16<op, decltype(m)::value>(page, at, name, cycles);
            else set<op, decltype(m)::value>(page, at, name, cycles);
        };
        if (cycles_immediate != none) form(std::integral_constant<mode, immediate>{}, opcode, cycles_immediate);
        form(std::integral_constant<mode, mode::direct>{}, opcode + 0x10, cycles_direct);
        form(std::integral_constant<mode, mode::indexed>{}, opcode + 0x20, cycles_indexed);
        form(std::integral_constant<mode, mode::extended>{}, opcode + 0x30, cycles_extended);
    }
    template <D::operation16 op>
    constexpr void memory16(int page, int opcode, const char* name, uint8_t cycles_immediate, uint8_t cycles_direct,
                  uint8_t cycles_indexed, uint8_t cycles_extended) {
        memory<op, mode::immediate16, true>(page, opcode, name, cycles_immediate, cycles_direct, cycles_indexed,
                                            cycles_extended);
    }
    template <D::operation op>
    constexpr void stores16(int page, int opcode, const char* name, uint8_t cycles_direct, uint8_t cycles_indexed,
                  uint8_t cycles_extended) {
        memory<op, mode::immediate16>(page, opcode, name, none, cycles_direct, cycles_indexed, cycles_extended);
    }

    // Short branches 0x20-0x2F; long conditional branches after the 0x10 prefix.
    template <int... condition>
    constexpr void branches(std::integer_sequence<int, condition...>) {
        constexpr const char* names[16] = {"bra", "brn", "bhi", "bls", "bhs", "blo", "bne", "beq",
                                           "bvc", "bvs", "bpl", "bmi", "bge", "blt", "bgt", "ble"};
        constexpr const char* long_names[16] = {"lbra", "lbrn", "lbhi", "lbls", "lbhs", "lblo", "lbne", "lbeq",
                                                "lbvc", "lbvs", "lbpl", "lbmi", "lbge", "lblt", "lbgt", "lble"};
        (set<&D::branch<condition>, mode::relative8>(0, 0x20 + condition, names[condition], 3), ...);
        ((condition != 0 ? set<&D::long_branch<condition>, mode::relative16>(1, 0x20 + condition,
                                                                            long_names[condition], 5)
                         : void()),
         ...);
    }
};

constexpr mc6809e_device::decode_tables mc6809e_device::build_tables() {
    using D = mc6809e_device;
    using mode = mc6809_mode;
    using mc6809_decode::none;
    decode_tables t{};
    mc6809_map_builder map{t};

    // Undefined opcodes run as a NOP of the bytes fetched so far (see log_undefined).
    for (int op = 0; op < 256; ++op) {
        map.set<&D::undefined<0>, mode::undefined>(0, op, nullptr, 2);
        map.set<&D::undefined<1>, mode::undefined>(1, op, nullptr, 2);
        map.set<&D::undefined<2>, mode::undefined>(2, op, nullptr, 2);
    }

    constexpr auto a = &mc6809_registers::a;
    constexpr auto b = &mc6809_registers::b;
    map.unary<&D::neg_m, &D::neg_acc<a>, &D::neg_acc<b>>(0x0, "neg", "nega", "negb");
    map.unary<&D::com_m, &D::com_acc<a>, &D::com_acc<b>>(0x3, "com", "coma", "comb");
    map.unary<&D::lsr_m, &D::lsr_acc<a>, &D::lsr_acc<b>>(0x4, "lsr", "lsra", "lsrb");
    map.unary<&D::ror_m, &D::ror_acc<a>, &D::ror_acc<b>>(0x6, "ror", "rora", "rorb");
    map.unary<&D::asr_m, &D::asr_acc<a>, &D::asr_acc<b>>(0x7, "asr", "asra", "asrb");
    map.unary<&D::asl_m, &D::asl_acc<a>, &D::asl_acc<b>>(0x8, "lsl", "lsla", "lslb");
    map.unary<&D::rol_m, &D::rol_acc<a>, &D::rol_acc<b>>(0x9, "rol", "rola", "rolb");
    map.unary<&D::dec_m, &D::dec_acc<a>, &D::dec_acc<b>>(0xA, "dec", "deca", "decb");
    map.unary<&D::inc_m, &D::inc_acc<a>, &D::inc_acc<b>>(0xC, "inc", "inca", "incb");
    map.unary<&D::tst_m, &D::tst_acc<a>, &D::tst_acc<b>>(0xD, "tst", "tsta", "tstb");
    map.unary<&D::clr_m, &D::clr_acc<a>, &D::clr_acc<b>>(0xF, "clr", "clra", "clrb");
    map.set<&D::jmp, mode::direct>(0, 0x0E, "jmp", 3);
    map.set<&D::jmp, mode::indexed>(0, 0x6E, "jmp", 3);
    map.set<&D::jmp, mode::extended>(0, 0x7E, "jmp", 4);

    // Prefixes: their cycles are in the second page's counts; the map keeps them undefined
    // for the disassembler, which reads the prefix itself.
    t.ops[0][0x10] = {&D::handler<&D::page1, mode::inherent, false>, &D::handler<&D::page1, mode::inherent, true>, 0};
    t.ops[0][0x11] = {&D::handler<&D::page2, mode::inherent, false>, &D::handler<&D::page2, mode::inherent, true>, 0};

    map.set<&D::nop, mode::inherent>(0, 0x12, "nop", 2);
    map.set<&D::sync, mode::inherent>(0, 0x13, "sync", 4);
    map.set<&D::branch<0>, mode::relative16>(0, 0x16, "lbra", 5);
    map.set<&D::jsr, mode::relative16>(0, 0x17, "lbsr", 9);
    map.set<&D::daa, mode::inherent>(0, 0x19, "daa", 2);
    map.set<&D::orcc_i, mode::immediate8>(0, 0x1A, "orcc", 3);
    map.set<&D::andcc_i, mode::immediate8>(0, 0x1C, "andcc", 3);
    map.set<&D::sex, mode::inherent>(0, 0x1D, "sex", 2);
    map.set<&D::exg_r, mode::register_pair>(0, 0x1E, "exg", 8);
    map.set<&D::tfr_r, mode::register_pair>(0, 0x1F, "tfr", 6);
    map.branches(std::make_integer_sequence<int, 16>{});

    map.set<&D::leax, mode::indexed>(0, 0x30, "leax", 4);
    map.set<&D::leay, mode::indexed>(0, 0x31, "leay", 4);
    map.set<&D::leas, mode::indexed>(0, 0x32, "leas", 4);
    map.set<&D::leau, mode::indexed>(0, 0x33, "leau", 4);
    map.set<&D::pshs_l, mode::register_list_s>(0, 0x34, "pshs", 5);
    map.set<&D::puls_l, mode::register_list_s>(0, 0x35, "puls", 5);
    map.set<&D::pshu_l, mode::register_list_u>(0, 0x36, "pshu", 5);
    map.set<&D::pulu_l, mode::register_list_u>(0, 0x37, "pulu", 5);
    map.set<&D::rts, mode::inherent>(0, 0x39, "rts", 5);
    map.set<&D::abx, mode::inherent>(0, 0x3A, "abx", 3);
    map.set<&D::rti, mode::inherent>(0, 0x3B, "rti", 6);
    map.set<&D::cwai_i, mode::immediate8>(0, 0x3C, "cwai", 20);
    map.set<&D::mul, mode::inherent>(0, 0x3D, "mul", 11);
    map.set<&D::swi, mode::inherent>(0, 0x3F, "swi", 19);
    map.set<&D::swi2, mode::inherent>(1, 0x3F, "swi2", 20);
    map.set<&D::swi3, mode::inherent>(2, 0x3F, "swi3", 20);

    map.memory<&D::suba>(0, 0x80, "suba", 2, 4, 4, 5);    map.memory<&D::subb>(0, 0xC0, "subb", 2, 4, 4, 5);
    map.memory<&D::cmpa>(0, 0x81, "cmpa", 2, 4, 4, 5);    map.memory<&D::cmpb>(0, 0xC1, "cmpb", 2, 4, 4, 5);
    map.memory<&D::sbca>(0, 0x82, "sbca", 2, 4, 4, 5);    map.memory<&D::sbcb>(0, 0xC2, "sbcb", 2, 4, 4, 5);
    map.memory16<&D::subd>(0, 0x83, "subd", 4, 6, 6, 7);  map.memory16<&D::addd>(0, 0xC3, "addd", 4, 6, 6, 7);
    map.memory<&D::anda>(0, 0x84, "anda", 2, 4, 4, 5);    map.memory<&D::andb>(0, 0xC4, "andb", 2, 4, 4, 5);
    map.memory<&D::bita>(0, 0x85, "bita", 2, 4, 4, 5);    map.memory<&D::bitb>(0, 0xC5, "bitb", 2, 4, 4, 5);
    map.memory<&D::lda>(0, 0x86, "lda", 2, 4, 4, 5);      map.memory<&D::ldb>(0, 0xC6, "ldb", 2, 4, 4, 5);
    map.memory<&D::sta>(0, 0x87, "sta", none, 4, 4, 5);   map.memory<&D::stb>(0, 0xC7, "stb", none, 4, 4, 5);
    map.memory<&D::eora>(0, 0x88, "eora", 2, 4, 4, 5);    map.memory<&D::eorb>(0, 0xC8, "eorb", 2, 4, 4, 5);
    map.memory<&D::adca>(0, 0x89, "adca", 2, 4, 4, 5);    map.memory<&D::adcb>(0, 0xC9, "adcb", 2, 4, 4, 5);
    map.memory<&D::ora>(0, 0x8A, "ora", 2, 4, 4, 5);      map.memory<&D::orb>(0, 0xCA, "orb", 2, 4, 4, 5);
    map.memory<&D::adda>(0, 0x8B, "adda", 2, 4, 4, 5);    map.memory<&D::addb>(0, 0xCB, "addb", 2, 4, 4, 5);
    map.memory16<&D::cmpx>(0, 0x8C, "cmpx", 4, 6, 6, 7);  map.memory16<&D::ldd>(0, 0xCC, "ldd", 3, 5, 5, 6);
    map.stores16<&D::jsr>(0, 0x8D, "jsr", 7, 7, 8);       map.stores16<&D::std_>(0, 0xCD, "std", 5, 5, 6);
    map.memory16<&D::ldx>(0, 0x8E, "ldx", 3, 5, 5, 6);    map.memory16<&D::ldu>(0, 0xCE, "ldu", 3, 5, 5, 6);
    map.stores16<&D::stx>(0, 0x8F, "stx", 5, 5, 6);       map.stores16<&D::stu>(0, 0xCF, "stu", 5, 5, 6);
    map.memory16<&D::cmpd>(1, 0x83, "cmpd", 5, 7, 7, 8);  map.memory16<&D::cmpy>(1, 0x8C, "cmpy", 5, 7, 7, 8);
    map.memory16<&D::ldy>(1, 0x8E, "ldy", 4, 6, 6, 7);    map.memory16<&D::lds>(1, 0xCE, "lds", 4, 6, 6, 7);
    map.stores16<&D::sty>(1, 0x8F, "sty", 6, 6, 7);       map.stores16<&D::sts>(1, 0xCF, "sts", 6, 6, 7);
    map.memory16<&D::cmpu>(2, 0x83, "cmpu", 5, 7, 7, 8);  map.memory16<&D::cmps>(2, 0x8C, "cmps", 5, 7, 7, 8);
    // BSR sits in the immediate column of JSR.
    map.set<&D::jsr, mode::relative8>(0, 0x8D, "bsr", 7);
    return t;
}

inline constexpr mc6809e_device::decode_tables mc6809e_device::decode_map = mc6809e_device::build_tables();
