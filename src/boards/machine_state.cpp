// Saved machine states: header, checks, and the board's state visit.
#include "boards/machine_state.h"

#include <cstring>
#include <stdexcept>

#include <zlib.h>

#include "boards/arcade_machine.h"
#include "emu/state_io.h"

namespace {
// The first eight bytes of every state file; load_machine_state refuses any file that does not
// begin with them, before reading anything else.
constexpr char magic[8] = {'D', 'K', 'R', 'S', 'T', 'A', 'T', 'E'};

// Little-endian, low byte first: 0x01020304 is written as 04 03 02 01, which is the order
// header_reader::number reassembles.
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void put_u64(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
// One length byte, then the text itself, so a name longer than 255 bytes is stored cut to its
// first 255.
void put_text(std::vector<uint8_t>& out, const std::string& text) {
    const size_t length = std::min<size_t>(text.size(), 255);
    out.push_back(uint8_t(length));
    out.insert(out.end(), text.begin(), text.begin() + ptrdiff_t(length));
}

// Reads the header fields without ever passing the end of the file.
class header_reader {
public:
    // Holds a reference to the bytes, so the vector must outlive the reader; pos_ advances only
    // when a whole field was read.
    explicit header_reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    bool u32(uint32_t& v) { return number(v, 4); }
    bool u64(uint64_t& v) { return number(v, 8); }
    bool text(std::string& v) {
        if (pos_ >= bytes_.size()) return false;
        const size_t length = bytes_[pos_++];
        // pos_ is at most the size after the increment, so this subtraction cannot wrap; a length
        // byte promising more than remains fails the read.
        if (bytes_.size() - pos_ < length) return false;
        v.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
        pos_ += length;
        return true;
    }
    size_t position() const { return pos_; }

private:
    template <typename T>
    bool number(T& v, size_t size) {
        // pos_ never passes the end, so the remaining count is exact; for example, three bytes
        // left and a u32 asked for returns false.
        if (bytes_.size() - pos_ < size) return false;
        v = 0;
        for (size_t i = 0; i < size; ++i) v |= T(bytes_[pos_ + i]) << (8 * i);
        pos_ += size;
        return true;
    }
    const std::vector<uint8_t>& bytes_;
    size_t pos_ = 0;
};

// zlib's crc32 takes a uInt length, so large buffers are fed in pieces of at most 2^30 bytes; the
// running CRC equals that of one call.
uint32_t crc_of(const uint8_t* data, size_t size) {
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0) {
        const uInt chunk = uInt(std::min<size_t>(size, 1u << 30));
        crc = crc32(crc, data, chunk);
        data += chunk;
        size -= chunk;
    }
    return uint32_t(crc);
}

state_load_result refuse(state_refusal why, std::string detail = {}) { return {why, std::move(detail)}; }
}  // namespace

// The payload is built first because the header carries its length and CRC; the header fields are
// written in exactly the order load_machine_state reads them.
std::vector<uint8_t> save_machine_state(arcade_machine& board, const std::string& game, uint64_t frame) {
    std::vector<uint8_t> payload;
    state_io io = state_io::saver(payload);
    board.visit_state(io);
    io.finish();

    std::vector<uint8_t> file(magic, magic + sizeof(magic));
    put_u32(file, machine_state_version);
    put_text(file, board.board_name());
    put_text(file, game);
    put_u32(file, board.rom_hash());
    put_u64(file, frame);
    put_u64(file, payload.size());
    put_u32(file, crc_of(payload.data(), payload.size()));
    // Deflated: most of a machine's memory is zeros or repeats, so a 2 MB state packs small.
    uLongf packed_size = compressBound(uLong(payload.size()));
    std::vector<uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, payload.data(), uLong(payload.size()), Z_BEST_SPEED) != Z_OK)
        throw std::runtime_error("cannot compress the machine state");
    file.insert(file.end(), packed.begin(), packed.begin() + ptrdiff_t(packed_size));
    return file;
}

state_load_result load_machine_state(arcade_machine& board, const std::string& game, const std::vector<uint8_t>& file) {
    if (file.size() < sizeof(magic) || std::memcmp(file.data(), magic, sizeof(magic)) != 0)
        return refuse(state_refusal::not_a_state);
    if (file.size() > max_machine_state_bytes) return refuse(state_refusal::damaged);
    // A copy without the magic, so header positions count from zero and header.position() later
    // marks the start of the compressed payload.
    std::vector<uint8_t> rest(file.begin() + sizeof(magic), file.end());
    header_reader header(rest);
    uint32_t version = 0, rom_hash = 0, crc = 0;
    uint64_t length = 0, frame = 0;
    std::string board_name, game_name;
    if (!header.u32(version)) return refuse(state_refusal::not_a_state);
    // The version is checked before any other field, so a file whose header has another layout is
    // reported as another version rather than as damaged.
    if (version != machine_state_version) return refuse(state_refusal::other_version, std::to_string(version));
    if (!header.text(board_name) || !header.text(game_name) || !header.u32(rom_hash) || !header.u64(frame) || !header.u64(length) ||
        !header.u32(crc))
        return refuse(state_refusal::damaged);
    if (board_name != board.board_name()) return refuse(state_refusal::other_board, board_name);
    if (game_name != game) return refuse(state_refusal::other_game, game_name);
    if (rom_hash != board.rom_hash()) return refuse(state_refusal::other_roms);
    // The declared length is capped before it sizes the allocation below.
    if (length > max_machine_state_bytes) return refuse(state_refusal::damaged);
    std::vector<uint8_t> unpacked(static_cast<size_t>(length));
    uLongf unpacked_size = uLongf(length);
    const uint8_t* packed = rest.data() + header.position();
    // The inflated payload must fill exactly the declared length and match the stored CRC-32.
    if (uncompress(unpacked.data(), &unpacked_size, packed, uLong(rest.size() - header.position())) != Z_OK ||
        unpacked_size != length || crc_of(unpacked.data(), unpacked.size()) != crc)
        return refuse(state_refusal::damaged);
    const uint8_t* payload = unpacked.data();

    // Whatever the payload holds, the board must come out of this either loaded or unchanged.
    std::vector<uint8_t> before;
    // A snapshot of the board as it is now, taken only after every header and payload check has
    // passed.
    state_io keep = state_io::saver(before);
    board.visit_state(keep);
    keep.finish();
    try {
        state_io io = state_io::loader(payload, size_t(length));
        board.visit_state(io);
        io.finish();
    } catch (const state_error& error) {
        state_io back = state_io::loader(before.data(), before.size());
        board.visit_state(back);
        return refuse(state_refusal::malformed, error.what());
    }
    state_load_result loaded;
    loaded.frame = frame;
    return loaded;
}

// Visits the board with a hasher instead of a saver; use_block_cache is passed straight to
// state_io::hasher.
uint64_t machine_state_hash(arcade_machine& board, bool use_block_cache) {
    state_io io = state_io::hasher(use_block_cache);
    board.visit_state(io);
    return io.hash();
}

std::string state_refusal_text(const state_load_result& result, bool english) {
    switch (result.refusal) {
    case state_refusal::none:
        return english ? "State loaded" : "Estado cargado";
    case state_refusal::not_a_state:
        return english ? "Not a saved state" : "No es un estado guardado";
    case state_refusal::other_version:
        return english ? "State from another version of the program" : "Estado de otra version del programa";
    case state_refusal::other_board:
        return english ? "State from another board" : "Estado de otra placa";
    case state_refusal::other_game:
        return english ? "State from another game: " + result.detail : "Estado de otro juego: " + result.detail;
    case state_refusal::other_roms:
        return english ? "State made with other ROM files" : "Estado hecho con otras ROMs";
    case state_refusal::damaged:
        return english ? "The state file is damaged" : "El archivo de estado esta danado";
    case state_refusal::malformed:
        return english ? "The state does not fit this machine" : "El estado no encaja en esta maquina";
    }
    // Reached only for a value outside the listed refusals.
    return {};
}
