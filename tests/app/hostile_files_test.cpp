// Files the user (or a broken disk) may have put under the program's names: a folder, a FIFO,
// a device, a link, a file far too large. Every read is refused without blocking or flooding
// the program, the program goes on with its fallback and says so; a failed save is never silent.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "app/atomic_file.h"
#include "app/user_file.h"
#include "support/headless_app.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> read_bytes(const fs::path& path) {
    std::vector<uint8_t> bytes;
    read_user_file(path.string(), 1 << 20, bytes);
    return bytes;
}

TEST(UserFile, OnlyRegularFilesOfBoundedSizeAreRead) {
    temp_folder folder;
    const fs::path dir = folder.path();
    write_file(dir / "good", {1, 2, 3});
    fs::create_directory(dir / "folder");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "zero");
    fs::create_symlink(dir / "good", dir / "link");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    {
        const int fd = ::open((dir / "huge").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t(1) << 31), 0);  // 2 GiB, sparse
        ::close(fd);
    }
    const std::pair<const char*, user_file_status> cases[] = {
        {"good", user_file_status::ok},           {"link", user_file_status::ok},
        {"absent", user_file_status::missing},    {"dangling", user_file_status::missing},
        {"folder", user_file_status::not_regular}, {"fifo", user_file_status::not_regular},
        {"zero", user_file_status::not_regular},  {"huge", user_file_status::too_large},
    };
    for (const auto& [name, expected] : cases) {
        std::vector<uint8_t> bytes{9};
        EXPECT_EQ(read_user_file((dir / name).string(), 1 << 20, bytes), expected) << name;
        if (expected == user_file_status::ok)
            EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3})) << name;
        else
            EXPECT_EQ(bytes, (std::vector<uint8_t>{9})) << name << " left the output alone";
    }
}

TEST(UserFile, StaleTemporariesOfDeadWritersAreRemoved) {
    temp_folder folder;
    const fs::path dir = folder.path();
    // pid 0 never names a live writer here; a very large pid is not running either.
    for (const char* name : {"a.nv.tmp999999999-0", "b.ini.tmp999999998-12"}) write_file(dir / name, {1});
    const std::string mine = "c.state.tmp" + std::to_string(::getpid()) + "-3";
    const std::string live = "d.nv.tmp1-0";  // pid 1 is always running
    for (const std::string& name : {mine, live}) write_file(dir / name, {1});
    for (const char* name : {"e.nv", "notes.tmp", "f.tmp12x-3", "g.tmp-3"}) write_file(dir / name, {1});
    EXPECT_EQ(remove_stale_temporaries(dir.string()), 3);
    for (const char* kept : {"d.nv.tmp1-0", "e.nv", "notes.tmp", "f.tmp12x-3", "g.tmp-3"})
        EXPECT_TRUE(fs::exists(dir / kept)) << kept;
}

using hostile_files = headless_app;

TEST_F(hostile_files, a_fifo_for_the_settings_file_starts_with_defaults_and_says_so) {
    app->shutdown();
    app.reset();
    const fs::path ini = folder.path() / "dunkora_recomp.ini";
    fs::remove(ini);
    ASSERT_EQ(mkfifo(ini.c_str(), 0600), 0);
    english = true;
    app = std::make_unique<App>(folder.base());
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(app->startup());  // a blocking open would hang here
    // The notice may give way to the OpenGL fall-back's under the dummy driver; the log stays.
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(
                  "cannot read " + app->ini_path + " (not a regular file): using the default settings"),
              std::string::npos);
    EXPECT_EQ(app->settings, app_settings{});
    EXPECT_FALSE(fs::is_regular_file(ini)) << "the FIFO is left alone";
}

TEST_F(hostile_files, a_failed_save_is_reported_and_the_previous_one_kept) {
    english = true;
    const fs::path saves = folder.path() / "saves";
    write_file(saves / "dunkora.nv", {5, 5});
    fake_board& board = run_fake_game();
    board.nvram = {6, 6, 6};
    app->leave_game();
    EXPECT_EQ(read_bytes(saves / "dunkora.nv"), (std::vector<uint8_t>{6, 6, 6}));
    EXPECT_EQ(read_bytes(saves / "dunkora.nv.bak"), (std::vector<uint8_t>{5, 5}));

    // The save cannot be written: a folder stands where the file goes.
    fs::remove(saves / "dunkora.nv");
    fs::create_directory(saves / "dunkora.nv");
    run_fake_game();
    app->leave_game();
    EXPECT_EQ(app->notice, "could not save the game's memory to " + app->nvram_path(0));
    EXPECT_FALSE(app->shutdown()) << "the exit status tells of the lost save";
    app.reset();
}

TEST_F(hostile_files, a_read_only_program_folder_keeps_settings_and_saves_in_the_xdg_folders) {
    app->shutdown();
    app.reset();
    temp_folder home;
    const fs::path config = home.path() / "config", data = home.path() / "data";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    // The settings beside the program are where the moved ones start from.
    std::ofstream(folder.path() / "dunkora_recomp.ini") << "volume=0.3\n";
    app = std::make_unique<App>(folder.base());
    app->can_write = [](const std::string&) { return false; };
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(app->startup());
    const std::string said = ::testing::internal::GetCapturedStdout();
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");

    EXPECT_EQ(app->ini_path, (config / "dunkora-recomp" / "dunkora_recomp.ini").string());
    EXPECT_EQ(app->user_dir, (data / "dunkora-recomp").string());
    EXPECT_NE(said.find("settings go to " + (config / "dunkora-recomp").string()), std::string::npos) << said;
    EXPECT_FLOAT_EQ(app->settings.volume, 0.3f);
    EXPECT_TRUE(fs::is_regular_file(app->ini_path));

    fake_board& board = run_fake_game();
    board.nvram = {4, 2};
    app->leave_game();
    EXPECT_EQ(read_bytes(data / "dunkora-recomp" / "saves" / "dunkora.nv"), (std::vector<uint8_t>{4, 2}));
    EXPECT_FALSE(fs::exists(folder.path() / "saves"));
}

}  // namespace
