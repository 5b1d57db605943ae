// The online menu's keys and the lobby's start of a client, in the headless App with a host
// played by hand on loopback: the rows and their limits, typing and pasting the host text,
// and every reason a client cannot start the host's game (told to the host before closing).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "net/net_rig.h"
#include "boards/board_factory.h"
#include "roms/rom_store.h"
#include "support/headless_app.h"
#include "system_test_data/system_test_images.h"

namespace fs = std::filesystem;
using namespace net_test;

namespace {

// Builds an SDL text-input event and queues it; strncpy stops one byte short of the buffer, so the
// zeroed event always keeps its terminating null. The text is only read when iterate() pumps
// events.
void push_text(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, text, sizeof event.text.text - 1);
    SDL_PushEvent(&event);
}

// Every test starts in the online menu with English text and the local addresses already marked as
// taken; only the main-menu test clears that flag to see them taken afresh.
class online_menu : public headless_app {
protected:
    void SetUp() override {
        headless_app::SetUp();
        english = true;
        app->mode = AppMode::OnlineMenu;
        app->online_ui.addresses_taken = true;
    }
    // One main-loop iteration of the menu with the given actions.
    void press(void (*set)(MenuActions&)) {
        // The actions are reset first, so a flag set by an earlier press cannot carry over into
        // this iteration.
        app->actions = MenuActions{};
        set(app->actions);
        app->online_menu();
    }
    // One iteration with real events through the event pump.
    void iterate() {
        // Events can leave the menu (Enter after typing moves to the lobby), so online_menu() only
        // runs while the mode is still the menu.
        app->poll_events();
        if (app->mode == AppMode::OnlineMenu) app->online_menu();
    }
};

}  // namespace

// Row 4 is the last row: up from row 0 wraps to 4, and down from 4 wraps back to 0.
TEST_F(online_menu, rows_wrap_and_the_port_and_delay_stay_within_their_limits) {
    press([](MenuActions& a) { a.up = true; });
    EXPECT_EQ(app->online_ui.cursor, 4);
    press([](MenuActions& a) { a.down = true; });
    EXPECT_EQ(app->online_ui.cursor, 0);

    struct case_ {
        int32_t row, start;
        bool left, right;
        int32_t want;
    };
    // Row 2 edits the port within 1024 to 65535, and row 3 edits the input delay within 1 to 10.
    // When left and right are both pressed, the net result is one step up, as in 7845 to 7846 and
    // 4 to 5.
    for (const case_ c : {case_{2, 1024, true, false, 1024}, case_{2, 1024, false, true, 1025},
                          case_{2, 65535, false, true, 65535}, case_{2, 7845, true, false, 7844},
                          case_{2, 7845, true, true, 7846}, case_{3, 1, true, false, 1}, case_{3, 10, false, true, 10},
                          case_{3, 4, true, true, 5}, case_{3, 4, true, false, 3}}) {
        app->online_ui.cursor = c.row;
        // The reference picks the settings field that the row edits, so value reads back whatever
        // online_menu() changed.
        int32_t& value = c.row == 2 ? app->settings.port : app->settings.input_delay;
        value = c.start;
        app->actions = MenuActions{};
        app->actions.left = c.left;
        app->actions.right = c.right;
        app->online_menu();
        EXPECT_EQ(value, c.want) << "row " << c.row << " from " << c.start;
    }
    // Confirm on row 4 returns to the main menu, and so does back.
    app->online_ui.cursor = 4;
    press([](MenuActions& a) { a.confirm = true; });
    EXPECT_EQ(app->mode, AppMode::MainMenu);
    app->mode = AppMode::OnlineMenu;
    press([](MenuActions& a) { a.back = true; });
    EXPECT_EQ(app->mode, AppMode::MainMenu);
}

// The alternate action in the main menu enters the online menu on row 0 even when the cursor was
// left on row 3. It also clears addresses_taken, so the next menu iteration gathers the addresses
// again, and none of them may be a loopback 127. address.
TEST_F(online_menu, n_in_the_main_menu_enters_on_the_first_row_with_the_addresses_taken_afresh) {
    app->mode = AppMode::MainMenu;
    app->online_ui.cursor = 3;
    app->actions = MenuActions{};
    app->actions.alternate = true;
    app->main_menu();
    EXPECT_EQ(app->mode, AppMode::OnlineMenu);
    EXPECT_EQ(app->online_ui.cursor, 0);
    EXPECT_FALSE(app->online_ui.addresses_taken);
    app->online_menu();
    EXPECT_TRUE(app->online_ui.addresses_taken);
    for (const std::string& a : app->online_ui.local_addresses) EXPECT_NE(a.rfind("127.", 0), 0u) << a;
}

TEST_F(online_menu, typing_takes_addresses_and_paste_skips_white_space_up_to_60_characters) {
    app->online_ui.cursor = 1;
    // last_host is still empty here, so confirm opens text entry with an empty buffer instead of
    // joining.
    press([](MenuActions& a) { a.confirm = true; });  // no host yet: typing starts
    ASSERT_TRUE(app->text_entry_active);
    EXPECT_EQ(app->text_entry, "");

    push_text("1 2");
    push_text("7.0.0.1:x_");
    iterate();
    EXPECT_EQ(app->text_entry, "127.0.0.1:x");
    // The two backspaces remove 'x' and then ':'.
    push_key(SDLK_BACKSPACE);
    push_key(SDLK_BACKSPACE);
    iterate();
    EXPECT_EQ(app->text_entry, "127.0.0.1");
    EXPECT_EQ(app->mode, AppMode::OnlineMenu);  // Backspace and keys are not menu keys here

    app->text_entry.clear();
    // The clipboard's trailing newline is white space, so the paste leaves it out.
    SDL_SetClipboardText("192.168.1.20\n");
    push_key(SDLK_v, KMOD_LCTRL);
    iterate();
    EXPECT_EQ(app->text_entry, "192.168.1.20");

    // Escape ends typing and changes nothing.
    app->settings.last_host = "old";
    push_key(SDLK_ESCAPE);
    iterate();
    EXPECT_FALSE(app->text_entry_active);
    EXPECT_EQ(app->settings.last_host, "old");
    EXPECT_EQ(app->mode, AppMode::OnlineMenu);

    // Left on the row starts typing from the last host; the buffer holds 60 characters.
    press([](MenuActions& a) { a.left = true; });
    ASSERT_TRUE(app->text_entry_active);
    EXPECT_EQ(app->text_entry, "old");
    // "old" plus 80 pasted nines: only 57 fit before the 60-character limit, and the "1" typed
    // afterwards is dropped, so the size stays 60.
    SDL_SetClipboardText(std::string(80, '9').c_str());
    push_key(SDLK_v, KMOD_RCTRL);
    iterate();
    EXPECT_EQ(app->text_entry, "old" + std::string(57, '9'));
    push_text("1");
    iterate();
    EXPECT_EQ(app->text_entry.size(), 60u);
}

TEST_F(online_menu, enter_after_typing_joins_and_a_known_host_is_joined_at_once) {
    raw_peer host;
    // Port 1 in the settings cannot be the host's port, so a successful join shows the port came
    // from the typed text.
    app->settings.port = 1;  // the typed text names the port
    app->online_ui.cursor = 1;
    press([](MenuActions& a) { a.confirm = true; });
    const std::string text = "127.0.0.1:" + std::to_string(host.address().port);
    push_text(text.c_str());
    push_key(SDLK_RETURN);
    iterate();
    EXPECT_FALSE(app->text_entry_active);
    EXPECT_EQ(app->settings.last_host, text);
    ASSERT_EQ(app->mode, AppMode::Lobby);
    EXPECT_EQ(app->session.role(), session_role::client);

    // After the session is closed, last_host is set, so confirm on row 1 joins straight away
    // without opening text entry.
    app->session.close_session();
    app->mode = AppMode::OnlineMenu;
    press([](MenuActions& a) { a.confirm = true; });  // the last host, at once
    EXPECT_EQ(app->mode, AppMode::Lobby);
    EXPECT_FALSE(app->text_entry_active);
}

TEST_F(online_menu, hosting_needs_the_selected_game_and_a_free_port) {
    // All five games are unavailable, and confirm on the host row shows the selected game's status
    // as the notice.
    app->game_available.assign(5, false);
    app->game_status.assign(5, "Copy dunkora.zip to roms/");
    app->menu_cursor = 0;
    press([](MenuActions& a) { a.confirm = true; });
    EXPECT_EQ(app->mode, AppMode::OnlineMenu);
    EXPECT_EQ(app->notice, "Copy dunkora.zip to roms/");

    app->game_available[0] = true;
    // holder keeps its port bound for the rest of the test, so hosting on that port fails with a
    // "Network: " notice.
    raw_peer holder;  // the port is taken
    app->settings.port = holder.address().port;
    press([](MenuActions& a) { a.confirm = true; });
    EXPECT_EQ(app->mode, AppMode::OnlineMenu);
    EXPECT_EQ(app->notice.rfind("Network: ", 0), 0u) << app->notice;

    // The port is taken from the process id and falls in 20000 to 49999, so parallel test
    // processes rarely collide; for example, pid 41234 gives 20000 + 11234 = 31234.
    app->settings.port = 20000 + getpid() % 30000;
    press([](MenuActions& a) { a.confirm = true; });
    EXPECT_EQ(app->mode, AppMode::Lobby);
    EXPECT_EQ(app->session.role(), session_role::host);
}

namespace {

// A client in the lobby of a host the test plays, with board A's system test as the only game.
class client_start : public online_menu {
protected:
    // The fixture writes board A's system-test images where rom_store looks for the game, then
    // rescans so game 0 is available. It joins the test's host on loopback, and one lobby
    // iteration sends the client's first datagram, whose sender port becomes the client's address.
    // After the host's 'w' datagram, the client must hold slot 1.
    void SetUp() override {
        online_menu::SetUp();
        const board_a_images images =
            system_test_images::build(fs::path(DUNKORA_SOURCE_DIR) / "tests" / "boards" / "system_test");
        const fs::path data = fs::path(folder.base()) / "data" / "dunkora";
        write_file(data / "program.bin", images.program);
        write_file(data / "gfx.bin", images.graphics);
        write_file(data / "sound" / "u3.bin", images.sound_program);
        write_file(data / "sound" / "u12.bin", images.sound_u12);
        write_file(data / "sound" / "u13.bin", images.sound_u13);
        app->roms = std::make_unique<rom_store>(folder.base());
        app->scan_games();
        ASSERT_TRUE(app->game_available[0]);
        std::string status;
        ASSERT_TRUE(app->session.join_session("127.0.0.1", host.address().port, status));
        app->mode = AppMode::Lobby;
        lobby_iteration();
        client_port = host.receive_all().at(0).first;
        send(datagram('w').u8(1).u8(2));
        ASSERT_EQ(app->session.my_slot(), 1);
    }
    void lobby_iteration() {
        app->actions = MenuActions{};
        if (app->mode == AppMode::Lobby) app->lobby();
    }
    // The 20 ms pause lets the datagram reach the client's loopback socket before the lobby
    // iteration reads it.
    void send(const std::vector<uint8_t>& bytes) {
        host.send(client_port, bytes);
        usleep(20000);
        lobby_iteration();
    }
    // The start of `name` with 2 KiB of game data and the switches, both chunks.
    void start(const std::string& name, uint32_t rom_hash) {
        start_fields s;
        s.name = name;
        s.hash = rom_hash;
        s.size = 2048;
        s.chunks = 2;
        s.free_play = 0;
        s.country = 1;
        send(start_message(s));
        send(chunk_message(0, game_data));
        send(chunk_message(1, game_data));
    }
    // The status and message of the client's last report.
    std::pair<int, std::string> report() {
        int status = -1;
        std::string message;
        for (const auto& a : host.receive_type('a')) {
            status = a.at(19);
            message = text_of(a, 20);
        }
        return {status, message};
    }
    // The hash of the locally loaded game 0, which makes a start message match this client's ROMs.
    uint32_t right_hash() {
        std::string error;
        return load_machine(*app->roms, 0, error)->rom_hash();
    }

    raw_peer host;
    uint16_t client_port = 0;
    std::vector<uint8_t> game_data = pattern(2048, 5);
};

}  // namespace

TEST_F(client_start, the_same_game_is_set_up_from_the_host_and_waits_for_the_first_frames) {
    // On success the client runs online, and its NVRAM begins with the host's 2048 bytes.
    start("dunkora", right_hash());
    ASSERT_EQ(app->mode, AppMode::Running);
    EXPECT_TRUE(app->online);
    ASSERT_TRUE(app->machine);
    const std::vector<uint8_t> nvram = app->machine->save_nvram();
    ASSERT_GE(nvram.size(), game_data.size());
    EXPECT_TRUE(std::equal(game_data.begin(), game_data.end(), nvram.begin())) << "the host's memory";
    // The report goes out on the next slow tick of the running game's frame step.
    bool ready = false;
    // The frame step is polled up to 20 times, 20 ms apart, until a report with status 1 arrives.
    for (int i = 0; i < 20 && !ready; ++i) {
        usleep(20000);
        app->step_frame();
        ready = report().first == 1;
    }
    EXPECT_TRUE(ready);
    // The session stays in transfer, and step_frame() advances nothing until the host's first
    // frame arrives.
    EXPECT_EQ(app->session.state(), session_state::transfer);  // until the first 'f'
    EXPECT_FALSE(app->step_frame());
}

TEST_F(client_start, every_reason_the_host_game_cannot_start_here_is_told_to_both) {
    struct case_ {
        const char* name;
        bool hash_right;
        bool available;
        const char* text;
    };
    for (const case_ c : {case_{"nosuch", true, true, "unknown game: nosuch"},
                          case_{"dunkorate", true, true, "you don't have Dunkora Tournament Edition"},
                          case_{"dunkora", true, false, "you don't have Dunkora"},
                          case_{"dunkora", false, true, "your ROMs are not the same as the host's"}}) {
        SCOPED_TRACE(c.text);
        app->game_available[0] = c.available;
        // A hash of 0x12345678 stands in for ROMs that differ from the host's. Each failure closes
        // the session, so the end of the loop joins again the same way SetUp() does.
        start(c.name, c.hash_right ? right_hash() : 0x12345678);
        EXPECT_EQ(app->mode, AppMode::OnlineMenu);
        EXPECT_EQ(app->session.role(), session_role::none);
        EXPECT_EQ(app->session.closing_message(), c.text);
        EXPECT_EQ(app->notice, std::string("Network: ") + c.text);
        EXPECT_FALSE(app->online);
        EXPECT_FALSE(app->machine);
        EXPECT_EQ(report(), std::make_pair(2, std::string(c.text)));
        // Join again for the next case.
        std::string status;
        ASSERT_TRUE(app->session.join_session("127.0.0.1", host.address().port, status));
        app->mode = AppMode::Lobby;
        lobby_iteration();
        client_port = host.receive_all().at(0).first;
        send(datagram('w').u8(1).u8(2));
    }
}

TEST_F(client_start, a_game_that_cannot_be_loaded_is_told_too) {
    const uint32_t hash = right_hash();
    // gfx.bin is removed only after the hash is taken, so the name and hash still match while
    // loading the game fails.
    fs::remove(fs::path(folder.base()) / "data" / "dunkora" / "gfx.bin");
    start("dunkora", hash);
    EXPECT_EQ(app->mode, AppMode::OnlineMenu);
    EXPECT_EQ(app->notice, "Network: the game could not be loaded");
    EXPECT_EQ(report(), std::make_pair(2, std::string("the game could not be loaded")));
}
