// The real program started as a user would under a virtual X display of a laptop's size
// (1366 x 768): it reaches the main menu where OpenGL is refused (indirect GLX, which the X
// server turns down) or switched off, its whole window lies on the screen, and Escape quits
// with status 0. Also its command line, which needs no display at all.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "support/host_tools.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Starts the program with the given environment, waits for its window, notes the window's
// place and size and the screen's, captures the screen, then quits with Escape.
const char* session_script = R"(set -u
cd "$1"
unset SDL_VIDEODRIVER   # the test suite's headless default: this one wants the X display
env $2 SDL_AUDIODRIVER=dummy ./dunkora_recomp > program.log 2>&1 &
pid=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Dunkora Recomp$' | head -n 1)
[ -n "$wid" ] || { echo "no window"; kill $pid; exit 1; }
sleep 1
kill -0 $pid || { echo "the program ended"; exit 1; }
xdotool getwindowgeometry --shell "$wid" > geometry.txt
xdotool getdisplaygeometry > screen.txt
import -window root screen.png
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid"
xdotool key --window "$wid" Escape
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && { echo "Escape did not quit"; kill $pid; exit 1; }
wait $pid
)";

struct start_case {
    const char* name;
    const char* environment;
    const char* settings;
    bool opengl_refused;  // the log says why OpenGL is not used
};

class desktop_start : public ::testing::TestWithParam<start_case> {};

TEST_P(desktop_start, reaches_the_menu_with_the_whole_window_on_a_1366_x_768_screen) {
    if (!have("xvfb-run") || !have("xdotool") || !have("import"))
        GTEST_SKIP() << "needs xvfb-run, xdotool and ImageMagick's import";
    const start_case& c = GetParam();
    temp_folder folder;
    const fs::path base = folder.path();
    fs::copy_file(fs::path(DUNKORA_BINARY_DIR) / "dunkora_recomp", base / "dunkora_recomp");
    std::ofstream(base / "dunkora_recomp.ini") << c.settings;
    std::ofstream(base / "session.sh") << session_script;

    const std::string command = "xvfb-run -a -s '-screen 0 1366x768x24' bash '" + (base / "session.sh").string() +
                                "' '" + base.string() + "' '" + c.environment + "' > '" +
                                (base / "session.log").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_EQ(status, 0) << read_text(base / "session.log") << read_text(base / "program.log");

    std::istringstream geometry(read_text(base / "geometry.txt"));
    int x = -1, y = -1, w = 0, h = 0;
    for (std::string line; std::getline(geometry, line);) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X") x = value;
        if (key == "Y") y = value;
        if (key == "WIDTH") w = value;
        if (key == "HEIGHT") h = value;
    }
    EXPECT_EQ(read_text(base / "screen.txt"), "1366 768\n");
    EXPECT_EQ(w, 800) << "the default 3x does not fit 768 rows, 2x does";
    EXPECT_EQ(h, 600);
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 0);
    EXPECT_LE(x + w, 1366);
    EXPECT_LE(y + h, 768);
    const std::string log = read_text(base / "program.log");
    EXPECT_EQ(log.find("OpenGL:") != std::string::npos, c.opengl_refused) << log;
    EXPECT_NE(read_text(base / "dunkora_recomp.ini").find("\nscale=3\n"), std::string::npos);
    if (const char* keep = std::getenv("DUNKORA_CAPTURES"))
        fs::copy_file(base / "screen.png", fs::path(keep) / (std::string("start_") + c.name + "_1366x768.png"),
                      fs::copy_options::overwrite_existing);
}

INSTANTIATE_TEST_SUITE_P(
    cases, desktop_start,
    ::testing::Values(start_case{"defaults", "", "", true},  // Mesa's software OpenGL is passed over
                      start_case{"indirect_glx", "LIBGL_ALWAYS_INDIRECT=1", "", true},
                      start_case{"opengl_off", "", "opengl=0\n", false}),
    [](const ::testing::TestParamInfo<start_case>& info) { return info.param.name; });

// Runs the program with arguments and no display; gives the exit status and what it printed.
int run_program(const std::string& arguments, std::string& out, std::string& err) {
    temp_folder folder;
    const std::string command = "env -u DISPLAY '" + (fs::path(DUNKORA_BINARY_DIR) / "dunkora_recomp").string() +
                                "' " + arguments + " > '" + (folder.path() / "out").string() + "' 2> '" +
                                (folder.path() / "err").string() + "'";
    const int status = std::system(command.c_str());
    out = read_text(folder.path() / "out");
    err = read_text(folder.path() / "err");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(command_line, help_version_and_errors_with_status_2) {
    std::string out, err;
    EXPECT_EQ(run_program("--help", out, err), 0);
    EXPECT_NE(out.find("Usage: dunkora_recomp [OPTION]... [GAME]"), std::string::npos) << out;
    EXPECT_NE(out.find((fs::path(DUNKORA_BINARY_DIR) / "roms").string() + "/"), std::string::npos) << out;

    EXPECT_EQ(run_program("--version", out, err), 0);
    EXPECT_EQ(out.rfind("Dunkora Recomp 20", 0), 0u) << out;

    EXPECT_EQ(run_program("--frobnicate", out, err), 2);
    EXPECT_EQ(err, "dunkora_recomp: unknown option '--frobnicate'\nTry 'dunkora_recomp --help' for more information.\n");
    EXPECT_EQ(out, "");

    EXPECT_EQ(run_program("nba_jam", out, err), 2);
    EXPECT_EQ(err.rfind("dunkora_recomp: unknown game 'nba_jam' (the games are dunkora, ", 0), 0u) << err;
}

}  // namespace
