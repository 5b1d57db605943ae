// The opcode map of the MC6809E, built once: for every opcode of the three pages (plain, after
// the 0x10 prefix, after 0x11) its handler, its operand form and its cycle count from the data
// sheet's tables (prefix included; indexed post-byte extras are added when the post-byte is
// decoded, a taken long conditional branch adds one). The disassembler reads the same map.
#include "cores/mc6809/mc6809.h"

namespace {
using mode = mc6809_mode;
constexpr uint8_t none = 0;  // no such form of the instruction
}  // namespace

const mc6809e_device::decode_tables& mc6809e_device::tables() {
    static const decode_tables built = build_tables();
    return built;
}

const mc6809_opcode_info& mc6809e_device::opcode_info(int page, uint8_t opcode) {
    return tables().info[size_t(page)][opcode];
}

mc6809e_device::decode_tables mc6809e_device::build_tables() {
    using D = mc6809e_device;
    decode_tables t{};

    // Undefined opcodes run as a NOP of the bytes fetched so far (see undefined_page0).
    const exec_fn undefined[3] = {&D::undefined_page0, &D::undefined_page1, &D::undefined_page2};
    for (int page = 0; page < 3; ++page) {
        for (int op = 0; op < 256; ++op) {
            t.ops[page][op] = {undefined[page], &D::address_none, 2};
            t.info[page][op] = {nullptr, mode::undefined, 2};
        }
    }

    auto address_of = [](mode m) -> address_fn {
        switch (m) {
            case mode::immediate8:
            case mode::register_pair:
            case mode::register_list_s:
            case mode::register_list_u: return &D::address_immediate8;
            case mode::immediate16: return &D::address_immediate16;
            case mode::direct: return &D::address_direct;
            case mode::extended: return &D::address_extended;
            case mode::indexed: return &D::address_indexed;
            case mode::relative8: return &D::address_relative8;
            case mode::relative16: return &D::address_relative16;
            default: return &D::address_none;
        }
    };
    auto set = [&](int page, int op, const char* mnemonic, mode m, exec_fn exec, uint8_t cycles) {
        t.ops[page][op] = {exec, address_of(m), cycles};
        t.info[page][op] = {mnemonic, m, cycles};
    };

    // Read-modify-write on memory: direct 0x0n, indexed 0x6n, extended 0x7n; the same
    // operation on A is 0x4n and on B 0x5n.
    struct unary_row {
        int low;
        const char* name;
        exec_fn memory, on_a, on_b;
    };
    static const unary_row unary[] = {
        {0x0, "neg", &D::neg_m, &D::nega, &D::negb}, {0x3, "com", &D::com_m, &D::coma, &D::comb},
        {0x4, "lsr", &D::lsr_m, &D::lsra, &D::lsrb}, {0x6, "ror", &D::ror_m, &D::rora, &D::rorb},
        {0x7, "asr", &D::asr_m, &D::asra, &D::asrb}, {0x8, "lsl", &D::asl_m, &D::asla, &D::aslb},
        {0x9, "rol", &D::rol_m, &D::rola, &D::rolb}, {0xA, "dec", &D::dec_m, &D::deca, &D::decb},
        {0xC, "inc", &D::inc_m, &D::inca, &D::incb}, {0xD, "tst", &D::tst_m, &D::tsta, &D::tstb},
        {0xF, "clr", &D::clr_m, &D::clra, &D::clrb},
    };
    static const char* const names_a[16] = {"nega", 0, 0, "coma", "lsra", 0, "rora", "asra",
                                            "lsla", "rola", "deca", 0, "inca", "tsta", 0, "clra"};
    static const char* const names_b[16] = {"negb", 0, 0, "comb", "lsrb", 0, "rorb", "asrb",
                                            "lslb", "rolb", "decb", 0, "incb", "tstb", 0, "clrb"};
    for (const unary_row& r : unary) {
        set(0, 0x00 + r.low, r.name, mode::direct, r.memory, 6);
        set(0, 0x60 + r.low, r.name, mode::indexed, r.memory, 6);
        set(0, 0x70 + r.low, r.name, mode::extended, r.memory, 7);
        set(0, 0x40 + r.low, names_a[r.low], mode::inherent, r.on_a, 2);
        set(0, 0x50 + r.low, names_b[r.low], mode::inherent, r.on_b, 2);
    }
    set(0, 0x0E, "jmp", mode::direct, &D::jmp, 3);
    set(0, 0x6E, "jmp", mode::indexed, &D::jmp, 3);
    set(0, 0x7E, "jmp", mode::extended, &D::jmp, 4);

    // Prefixes: their cycles are in the second page's counts.
    t.ops[0][0x10] = {&D::page1, &D::address_none, 0};
    t.ops[0][0x11] = {&D::page2, &D::address_none, 0};

    set(0, 0x12, "nop", mode::inherent, &D::nop, 2);
    set(0, 0x13, "sync", mode::inherent, &D::sync, 4);
    set(0, 0x16, "lbra", mode::relative16, &D::jmp, 5);
    set(0, 0x17, "lbsr", mode::relative16, &D::jsr, 9);
    set(0, 0x19, "daa", mode::inherent, &D::daa, 2);
    set(0, 0x1A, "orcc", mode::immediate8, &D::orcc_i, 3);
    set(0, 0x1C, "andcc", mode::immediate8, &D::andcc_i, 3);
    set(0, 0x1D, "sex", mode::inherent, &D::sex, 2);
    set(0, 0x1E, "exg", mode::register_pair, &D::exg_r, 8);
    set(0, 0x1F, "tfr", mode::register_pair, &D::tfr_r, 6);

    static const char* const branches[16] = {"bra", "brn", "bhi", "bls", "bhs", "blo", "bne", "beq",
                                             "bvc", "bvs", "bpl", "bmi", "bge", "blt", "bgt", "ble"};
    static const char* const long_branches[16] = {"lbra", "lbrn", "lbhi", "lbls", "lbhs", "lblo",
                                                  "lbne", "lbeq", "lbvc", "lbvs", "lbpl", "lbmi",
                                                  "lbge", "lblt", "lbgt", "lble"};
    set(0, 0x20, branches[0], mode::relative8, &D::jmp, 3);
    for (int cond = 1; cond < 16; ++cond) {
        set(0, 0x20 + cond, branches[cond], mode::relative8, &D::branch, 3);
        set(1, 0x20 + cond, long_branches[cond], mode::relative16, &D::long_branch, 5);
    }

    set(0, 0x30, "leax", mode::indexed, &D::leax, 4);
    set(0, 0x31, "leay", mode::indexed, &D::leay, 4);
    set(0, 0x32, "leas", mode::indexed, &D::leas, 4);
    set(0, 0x33, "leau", mode::indexed, &D::leau, 4);
    set(0, 0x34, "pshs", mode::register_list_s, &D::pshs_l, 5);
    set(0, 0x35, "puls", mode::register_list_s, &D::puls_l, 5);
    set(0, 0x36, "pshu", mode::register_list_u, &D::pshu_l, 5);
    set(0, 0x37, "pulu", mode::register_list_u, &D::pulu_l, 5);
    set(0, 0x39, "rts", mode::inherent, &D::rts, 5);
    set(0, 0x3A, "abx", mode::inherent, &D::abx, 3);
    set(0, 0x3B, "rti", mode::inherent, &D::rti, 6);
    set(0, 0x3C, "cwai", mode::immediate8, &D::cwai_i, 20);
    set(0, 0x3D, "mul", mode::inherent, &D::mul, 11);
    set(0, 0x3F, "swi", mode::inherent, &D::swi, 19);
    set(1, 0x3F, "swi2", mode::inherent, &D::swi2, 20);
    set(2, 0x3F, "swi3", mode::inherent, &D::swi3, 20);

    // Register-memory operations: immediate at 0xn, direct 0xn + 0x10, indexed + 0x20,
    // extended + 0x30. Columns are the cycle counts of the four forms.
    struct register_row {
        int page, op;
        const char* name;
        exec_fn exec;
        bool wide;  // 16-bit immediate
        uint8_t immediate, direct, indexed, extended;
    };
    static const register_row rows[] = {
        {0, 0x80, "suba", &D::suba, false, 2, 4, 4, 5}, {0, 0xC0, "subb", &D::subb, false, 2, 4, 4, 5},
        {0, 0x81, "cmpa", &D::cmpa, false, 2, 4, 4, 5}, {0, 0xC1, "cmpb", &D::cmpb, false, 2, 4, 4, 5},
        {0, 0x82, "sbca", &D::sbca, false, 2, 4, 4, 5}, {0, 0xC2, "sbcb", &D::sbcb, false, 2, 4, 4, 5},
        {0, 0x83, "subd", &D::subd, true, 4, 6, 6, 7},  {0, 0xC3, "addd", &D::addd, true, 4, 6, 6, 7},
        {0, 0x84, "anda", &D::anda, false, 2, 4, 4, 5}, {0, 0xC4, "andb", &D::andb, false, 2, 4, 4, 5},
        {0, 0x85, "bita", &D::bita, false, 2, 4, 4, 5}, {0, 0xC5, "bitb", &D::bitb, false, 2, 4, 4, 5},
        {0, 0x86, "lda", &D::lda, false, 2, 4, 4, 5},   {0, 0xC6, "ldb", &D::ldb, false, 2, 4, 4, 5},
        {0, 0x87, "sta", &D::sta, false, none, 4, 4, 5}, {0, 0xC7, "stb", &D::stb, false, none, 4, 4, 5},
        {0, 0x88, "eora", &D::eora, false, 2, 4, 4, 5}, {0, 0xC8, "eorb", &D::eorb, false, 2, 4, 4, 5},
        {0, 0x89, "adca", &D::adca, false, 2, 4, 4, 5}, {0, 0xC9, "adcb", &D::adcb, false, 2, 4, 4, 5},
        {0, 0x8A, "ora", &D::ora, false, 2, 4, 4, 5},   {0, 0xCA, "orb", &D::orb, false, 2, 4, 4, 5},
        {0, 0x8B, "adda", &D::adda, false, 2, 4, 4, 5}, {0, 0xCB, "addb", &D::addb, false, 2, 4, 4, 5},
        {0, 0x8C, "cmpx", &D::cmpx, true, 4, 6, 6, 7},  {0, 0xCC, "ldd", &D::ldd, true, 3, 5, 5, 6},
        {0, 0x8D, "jsr", &D::jsr, true, none, 7, 7, 8}, {0, 0xCD, "std", &D::std_, true, none, 5, 5, 6},
        {0, 0x8E, "ldx", &D::ldx, true, 3, 5, 5, 6},    {0, 0xCE, "ldu", &D::ldu, true, 3, 5, 5, 6},
        {0, 0x8F, "stx", &D::stx, true, none, 5, 5, 6}, {0, 0xCF, "stu", &D::stu, true, none, 5, 5, 6},
        {1, 0x83, "cmpd", &D::cmpd, true, 5, 7, 7, 8},  {1, 0x8C, "cmpy", &D::cmpy, true, 5, 7, 7, 8},
        {1, 0x8E, "ldy", &D::ldy, true, 4, 6, 6, 7},    {1, 0xCE, "lds", &D::lds, true, 4, 6, 6, 7},
        {1, 0x8F, "sty", &D::sty, true, none, 6, 6, 7}, {1, 0xCF, "sts", &D::sts, true, none, 6, 6, 7},
        {2, 0x83, "cmpu", &D::cmpu, true, 5, 7, 7, 8},  {2, 0x8C, "cmps", &D::cmps, true, 5, 7, 7, 8},
    };
    for (const register_row& r : rows) {
        if (r.immediate != none)
            set(r.page, r.op, r.name, r.wide ? mode::immediate16 : mode::immediate8, r.exec, r.immediate);
        set(r.page, r.op + 0x10, r.name, mode::direct, r.exec, r.direct);
        set(r.page, r.op + 0x20, r.name, mode::indexed, r.exec, r.indexed);
        set(r.page, r.op + 0x30, r.name, mode::extended, r.exec, r.extended);
    }
    // BSR sits in the immediate column of JSR.
    set(0, 0x8D, "bsr", mode::relative8, &D::jsr, 7);
    return t;
}
