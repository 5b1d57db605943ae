// poll_inputs through SDL's own keyboard state and virtual game controllers.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "app/input.h"

namespace {

// Byte offsets into the 40-byte record.
constexpr int control_byte(int player, player_control control) { return player * 9 + control; }
constexpr int service_byte = 36;
constexpr int test_byte = 37;

std::vector<int> set_bytes(const player_inputs& inputs)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&inputs);
    std::vector<int> set;
    for (int i = 0; i < static_cast<int>(sizeof inputs); ++i) {
        EXPECT_LE(bytes[i], 1) << "byte " << i;
        if (bytes[i])
            set.push_back(i);
    }
    return set;
}

class PollInputs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        int count = 0;
        // SDL 2 has no public call to press a key without a window system; its state array
        // is ordinary writable memory, so tests set and clear keys in it directly.
        keyboard = const_cast<Uint8*>(SDL_GetKeyboardState(&count));
        key_count = static_cast<size_t>(count);
        std::memset(keyboard, 0, key_count);
    }

    void TearDown() override
    {
        for (SDL_GameController* pad : pads)
            SDL_GameControllerClose(pad);
        while (SDL_NumJoysticks() > 0)
            SDL_JoystickDetachVirtual(0);
        std::memset(keyboard, 0, key_count);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    // A virtual pad with every standard button and axis, mapped one to one by SDL.
    SDL_GameController* attach_pad()
    {
        int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                              SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_GameController* pad = SDL_GameControllerOpen(index);
        EXPECT_NE(pad, nullptr) << SDL_GetError();
        pads.push_back(pad);
        return pad;
    }

    static void set_axis(SDL_GameController* pad, SDL_GameControllerAxis axis, Sint16 value)
    {
        SDL_JoystickSetVirtualAxis(SDL_GameControllerGetJoystick(pad), axis, value);
        SDL_GameControllerUpdate();
    }

    static void set_button(SDL_GameController* pad, SDL_GameControllerButton button, bool down)
    {
        SDL_JoystickSetVirtualButton(SDL_GameControllerGetJoystick(pad), button, down);
        SDL_GameControllerUpdate();
    }

    std::vector<int> poll(bool test_switch = false)
    {
        return set_bytes(poll_inputs(settings, pads, test_switch));
    }

    Uint8* keyboard = nullptr;
    size_t key_count = 0;
    app_settings settings;
    std::vector<SDL_GameController*> pads;
};

TEST_F(PollInputs, KeysSetTheirPlayersBytes)
{
    struct key_case {
        std::vector<SDL_Scancode> held;
        std::vector<int> bytes;
    };
    const key_case cases[] = {
        {{}, {}},
        {{SDL_SCANCODE_Z, SDL_SCANCODE_1}, {4, 7}},
        {{SDL_SCANCODE_F}, {13}},
        {{SDL_SCANCODE_KP_ENTER, SDL_SCANCODE_SEMICOLON}, {control_byte(2, control_turbo),
                                                           control_byte(3, control_pass)}},
        {{SDL_SCANCODE_8, SDL_SCANCODE_UP}, {0, control_byte(3, control_coin)}},
        {{SDL_SCANCODE_9}, {service_byte}},
        {{SDL_SCANCODE_Q, SDL_SCANCODE_F2}, {}},  // unbound keys, and F2 is the App's toggle
    };
    for (const key_case& c : cases) {
        for (SDL_Scancode code : c.held)
            keyboard[code] = 1;
        EXPECT_EQ(poll(), c.bytes) << "first held key " << (c.held.empty() ? "none" : SDL_GetScancodeName(c.held[0]));
        for (SDL_Scancode code : c.held)
            keyboard[code] = 0;
    }
}

TEST_F(PollInputs, KeyBoundTwiceSetsBothPlayers)
{
    settings.keys[1][control_shoot] = SDL_SCANCODE_Z;
    keyboard[SDL_SCANCODE_Z] = 1;
    EXPECT_EQ(poll(), (std::vector<int>{control_byte(0, control_shoot), control_byte(1, control_shoot)}));
    keyboard[SDL_SCANCODE_F] = 1;  // F is no longer anyone's
    EXPECT_EQ(poll(), (std::vector<int>{control_byte(0, control_shoot), control_byte(1, control_shoot)}));
}

TEST_F(PollInputs, TestSwitchIsPassedThroughEveryFrame)
{
    EXPECT_EQ(poll(true), std::vector<int>{test_byte});
    EXPECT_EQ(poll(true), std::vector<int>{test_byte});
    EXPECT_EQ(poll(false), std::vector<int>{});
}

TEST_F(PollInputs, StickThresholdsAreStrict)
{
    SDL_GameController* pad = attach_pad();
    struct stick_case {
        Sint16 x, y;
        std::vector<int> bytes;
    };
    const stick_case cases[] = {
        {0, 0, {}},
        {-12000, 12000, {}},
        {12000, -12000, {}},
        {-12001, 0, {control_left}},
        {12001, 0, {control_right}},
        {0, -12001, {control_up}},
        {0, 12001, {control_down}},
        {-32768, 32767, {control_down, control_left}},
    };
    for (const stick_case& c : cases) {
        set_axis(pad, SDL_CONTROLLER_AXIS_LEFTX, c.x);
        set_axis(pad, SDL_CONTROLLER_AXIS_LEFTY, c.y);
        EXPECT_EQ(poll(), c.bytes) << "stick at " << c.x << ", " << c.y;
    }
}

TEST_F(PollInputs, StickAndDpadCombine)
{
    SDL_GameController* pad = attach_pad();
    set_axis(pad, SDL_CONTROLLER_AXIS_LEFTX, -20000);
    set_button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    EXPECT_EQ(poll(), (std::vector<int>{control_left, control_right}));
}

TEST_F(PollInputs, ButtonsMapToControls)
{
    SDL_GameController* pad = attach_pad();
    const std::pair<SDL_GameControllerButton, player_control> cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, control_up},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, control_down},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, control_left},
        {SDL_CONTROLLER_BUTTON_A, control_shoot},
        {SDL_CONTROLLER_BUTTON_Y, control_shoot},
        {SDL_CONTROLLER_BUTTON_B, control_pass},
        {SDL_CONTROLLER_BUTTON_X, control_turbo},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, control_turbo},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, control_turbo},
        {SDL_CONTROLLER_BUTTON_START, control_start},
        {SDL_CONTROLLER_BUTTON_BACK, control_coin},
    };
    for (const auto& [button, control] : cases) {
        set_button(pad, button, true);
        EXPECT_EQ(poll(), std::vector<int>{control}) << SDL_GameControllerGetStringForButton(button);
        set_button(pad, button, false);
    }
    // Buttons the game has no use for.
    for (auto button : {SDL_CONTROLLER_BUTTON_GUIDE, SDL_CONTROLLER_BUTTON_LEFTSTICK,
                        SDL_CONTROLLER_BUTTON_RIGHTSTICK}) {
        set_button(pad, button, true);
        EXPECT_EQ(poll(), std::vector<int>{}) << SDL_GameControllerGetStringForButton(button);
        set_button(pad, button, false);
    }
}

TEST_F(PollInputs, RightTriggerIsTurboPastThreshold)
{
    SDL_GameController* pad = attach_pad();
    // SDL stretches the joystick's full range over the trigger's 0-32767, so the raw values
    // are chosen by reading the trigger back.
    set_axis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -9000);
    ASSERT_LE(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT), 12000);
    EXPECT_EQ(poll(), std::vector<int>{});
    set_axis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -8000);
    ASSERT_GT(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT), 12000);
    EXPECT_EQ(poll(), std::vector<int>{control_turbo});
    // The left trigger is not turbo.
    set_axis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    set_axis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    EXPECT_EQ(poll(), std::vector<int>{});
}

TEST_F(PollInputs, ControllersAreFirstFourPlayersInOrder)
{
    for (int i = 0; i < 5; ++i)
        set_button(attach_pad(), SDL_CONTROLLER_BUTTON_START, true);
    EXPECT_EQ(poll(), (std::vector<int>{control_byte(0, control_start), control_byte(1, control_start),
                                        control_byte(2, control_start), control_byte(3, control_start)}));

    // The fifth pad alone changes nothing.
    for (int i = 0; i < 4; ++i)
        set_button(pads[i], SDL_CONTROLLER_BUTTON_START, false);
    set_button(pads[4], SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(poll(), std::vector<int>{});

    // Keys and a pad add up for the same player.
    set_button(pads[1], SDL_CONTROLLER_BUTTON_B, true);
    keyboard[SDL_SCANCODE_W] = 1;
    EXPECT_EQ(poll(), (std::vector<int>{control_byte(1, control_up), control_byte(1, control_pass)}));
}

}  // namespace
