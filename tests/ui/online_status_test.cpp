// The overlay's online lines over a game frame: the badge always, the desync band once the
// flag is set, and the waiting message only while the current frame's controls have been
// missing for more than 400 ms.
#include <gtest/gtest.h>

#include "net/net_rig.h"
#include "roms/language.h"
#include "ui/online_screens.h"
#include "ui/text.h"

using namespace net_test;

namespace {

constexpr uint32_t yellow = rgb(255, 255, 64), green = rgb(128, 255, 128);

int32_t count(const Canvas& c, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool (*match)(uint32_t)) {
    int32_t n = 0;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) n += match(c.at(x, y));
    return n;
}

// A host whose one client (played by hand) never sends a control: its game stalls at the
// end of the prefilled frames.
struct stalled_host : session_rig {
    stalled_host() {
        host = &add(std::make_unique<scripted_transport>());
        std::string status;
        host->host_session(7845, status);
        deliver(*host, client, datagram('h').u16(1));
        host->start_game_as_host("dunkora", 1, dip_settings{}, std::vector<uint8_t>(10, 1), 2);
        deliver(*host, client, datagram('a').u8(1).u32(1).u32(0).u8(1).text(""));
        for (int f = 0; f < 2; ++f) {
            host->exchange_inputs({});
            host->end_frame(0);
        }
    }
    Canvas draw() {
        Canvas canvas(400, 254, rgb(0, 0, 64));
        draw_online_status(canvas, *host);
        return canvas;
    }
    net_address client{loopback, 40000};
    net_session* host = nullptr;
};

}  // namespace

TEST(online_status, the_waiting_message_follows_the_stall_and_the_band_the_desync_flag) {
    language_guard language;
    english = true;
    stalled_host rig;
    rig.step(10);  // the stall starts here
    auto waiting = [](const Canvas& c) {
        return count(c, 0, 127 - 4, 400, 127 + 4, [](uint32_t p) { return p == yellow; });
    };
    auto band = [](const Canvas& c) {
        return count(c, 0, 22, 400, 24, [](uint32_t p) { return ((p >> 16) & 0xFF) >= 100 && (p & 0xFF) < 60; });
    };

    Canvas c = rig.draw();
    EXPECT_EQ(waiting(c), 0);
    EXPECT_EQ(band(c), 0);
    // The badge hugs the top right corner: "NET P1 0ms" is 10 characters.
    EXPECT_GT(count(c, 400 - 83, 0, 400, 10, [](uint32_t p) { return p == green; }), 20);
    EXPECT_EQ(count(c, 0, 0, 400 - 87, 10, [](uint32_t p) { return p == green; }), 0);

    rig.now += 400;
    EXPECT_EQ(rig.host->stall_time(), 400u);
    EXPECT_EQ(waiting(rig.draw()), 0);
    rig.now += 1;
    c = rig.draw();
    const std::string text = "Waiting for the network...";
    EXPECT_GT(waiting(c), 20);
    EXPECT_EQ(count(c, 0, 0, 200 - 4 * int32_t(text.size()), 254, [](uint32_t p) { return p == yellow; }), 0)
        << "centred";

    // The client reports a hash for frame 0: never compared. Then one for frame 30 that differs.
    deliver(*rig.host, rig.client, datagram('i').u8(1).u32(0).u32(0).u8(0).u32(0).u32(0xBAD));
    EXPECT_EQ(band(rig.draw()), 0);
    for (uint32_t f = 2; f <= 30; ++f)
        deliver(*rig.host, rig.client, datagram('i').u8(1).u32(0).u32(f).u8(1).u16(0).u32(0).u32(0));
    for (int f = 2; f < 31; ++f) {
        ASSERT_TRUE(rig.host->can_advance()) << f;
        rig.host->exchange_inputs({});
        rig.host->end_frame(0x600D);
    }
    deliver(*rig.host, rig.client, datagram('i').u8(1).u32(0).u32(0).u8(0).u32(30).u32(0xBAD));
    ASSERT_TRUE(rig.host->desync());
    c = rig.draw();
    EXPECT_EQ(band(c), 2 * 400);
    EXPECT_GT(count(c, 0, 14, 400, 22, [](uint32_t p) { return p == rgb(255, 255, 255); }), 50);
}
