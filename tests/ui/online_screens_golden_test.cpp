// The online menu and both lobby pictures against committed golden pictures, drawn at a fixed
// clock (the background's stripes, the typing cursor and the waiting dots follow it) with a
// fixed list of local addresses.
#include <gtest/gtest.h>

#include "support/headless_app.h"
#include "ui/golden.h"

namespace {

// 1500 ms: the typing cursor shows (1500 / 400 is odd) and three waiting dots.
uint32_t fixed_clock() { return 1500; }

class online_screens : public headless_app {
protected:
    void SetUp() override {
        headless_app::SetUp();
        app->background_ticks = fixed_clock;
        app->online_ui.addresses_taken = true;
        app->online_ui.local_addresses = {"192.168.1.20", "10.0.0.7"};
        app->settings.port = 7845;
        app->settings.input_delay = 4;
        app->menu_cursor = 0;
        app->actions = MenuActions{};
    }
};

}  // namespace

TEST_F(online_screens, online_menu_while_typing_in_english) {
    english = true;
    app->mode = AppMode::OnlineMenu;
    app->online_ui.cursor = 1;
    app->text_entry_active = true;
    app->text_entry = "192.168.1.2";
    app->online_menu();
    app->text_entry_active = false;
    EXPECT_TRUE(matches_golden(frame.pixels, frame.width, frame.height, "online_menu_typing_english.png"));
}

TEST_F(online_screens, online_menu_on_the_port_row_in_spanish_with_a_long_host_cut_from_the_left) {
    english = false;
    app->mode = AppMode::OnlineMenu;
    app->online_ui.cursor = 2;
    app->settings.last_host = "a-very-long-host-name.somewhere.example.org:7846";
    app->settings.input_delay = 10;
    app->online_ui.local_addresses.clear();  // shown as "?"
    app->online_menu();
    EXPECT_TRUE(matches_golden(frame.pixels, frame.width, frame.height, "online_menu_spanish.png"));
}

TEST_F(online_screens, host_lobby_alone_in_english) {
    english = true;
    std::string status;
    ASSERT_TRUE(app->session.host_session(0, status)) << status;
    app->mode = AppMode::Lobby;
    app->lobby();
    EXPECT_TRUE(matches_golden(frame.pixels, frame.width, frame.height, "lobby_host_english.png"));
}

TEST_F(online_screens, client_lobby_waiting_for_an_answer_in_spanish) {
    english = false;
    app->settings.last_host = "127.0.0.1";
    std::string status;
    ASSERT_TRUE(app->session.join_session("127.0.0.1", 7845, status)) << status;
    app->mode = AppMode::Lobby;
    app->lobby();
    EXPECT_TRUE(matches_golden(frame.pixels, frame.width, frame.height, "lobby_client_spanish.png"));
}
