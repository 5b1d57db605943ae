// Building the five shader programs with a stand-in driver: the desktop version line first,
// the ES line for drivers that take only that (carried over to the later shaders), and the
// error texts of compile and link failures.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "video/gl_shaders.h"

namespace {

// A driver that accepts sources starting with the listed version lines and links whatever it
// is given unless told otherwise; it records every compile attempt.
struct fake_driver {
    explicit fake_driver(std::vector<std::string> versions, bool fail_links = false)
        : accepted_versions(std::move(versions)), link_fails(fail_links) {}

    std::vector<std::string> accepted_versions;
    bool link_fails;
    std::vector<std::string> attempts;  // "v:<version line>" or "f:<version line>"
    std::vector<uint32_t> deleted;
    uint32_t next_name = 1;

    gl_shader_backend backend() {
        gl_shader_backend b;
        b.compile = [this](bool fragment, const std::string& source, std::string& log) -> uint32_t {
            const std::string line = source.substr(0, source.find('\n') + 1);
            attempts.push_back(std::string(fragment ? "f:" : "v:") + line);
            for (const std::string& v : accepted_versions)
                if (line == v) return next_name++;
            log = "version not supported";
            return 0;
        };
        b.delete_shader = [this](uint32_t shader) { deleted.push_back(shader); };
        b.link = [this](uint32_t, uint32_t, std::string& log) -> uint32_t {
            if (!link_fails) return next_name++;
            log = "link error";
            return 0;
        };
        return b;
    }
};

}  // namespace

TEST(gl_programs, desktop_driver_builds_all_five_with_glsl_110) {
    fake_driver driver({"#version 110\n", "#version 100\n"});
    uint32_t programs[5] = {};
    int32_t count = 0;
    std::string error;
    ASSERT_TRUE(build_gl_programs(driver.backend(), programs, count, error)) << error;
    EXPECT_EQ(count, 5);
    EXPECT_EQ(driver.attempts.size(), 10u);
    for (const std::string& attempt : driver.attempts) EXPECT_EQ(attempt.substr(2), "#version 110\n");
    // The fragment texts carry the shared header, so one text compiles on desktop and ES.
    EXPECT_NE(std::string(gl_fragment_header).find("#ifdef GL_ES\nprecision highp float;\n#endif\n"),
              std::string::npos);
    // Flat and curved CRT come from one body; the others each have their own.
    EXPECT_EQ(gl_shader_table[3].fragment_body, gl_shader_table[4].fragment_body);
    EXPECT_NE(gl_shader_table[0].fragment_body, gl_shader_table[1].fragment_body);
}

TEST(gl_programs, es_only_driver_falls_back_once_and_keeps_the_es_line) {
    fake_driver driver({"#version 100\n"});
    uint32_t programs[5] = {};
    int32_t count = 0;
    std::string error;
    ASSERT_TRUE(build_gl_programs(driver.backend(), programs, count, error)) << error;
    EXPECT_EQ(count, 5);
    // One failed desktop vertex compile, then every shader with the ES line only.
    ASSERT_EQ(driver.attempts.size(), 11u);
    EXPECT_EQ(driver.attempts[0], "v:#version 110\n");
    for (size_t i = 1; i < driver.attempts.size(); ++i) EXPECT_EQ(driver.attempts[i].substr(2), "#version 100\n");
    for (uint32_t p : programs) EXPECT_NE(p, 0u);
}

TEST(gl_programs, a_fragment_that_fails_deletes_its_vertex_shader_and_retries_with_es) {
    // Vertex shaders compile with either line, fragment shaders only with the ES one.
    fake_driver driver({"#version 110\n", "#version 100\n"});
    gl_shader_backend backend = driver.backend();
    auto compile = backend.compile;
    backend.compile = [&](bool fragment, const std::string& source, std::string& log) -> uint32_t {
        if (fragment && source.rfind("#version 110\n", 0) == 0) {
            driver.attempts.push_back("f:#version 110\n");
            log = "no";
            return 0;
        }
        return compile(fragment, source, log);
    };
    uint32_t programs[5] = {};
    int32_t count = 0;
    std::string error;
    ASSERT_TRUE(build_gl_programs(backend, programs, count, error)) << error;
    EXPECT_EQ(count, 5);
    EXPECT_EQ(driver.deleted, (std::vector<uint32_t>{1}));  // the desktop vertex shader
    EXPECT_EQ(driver.attempts.size(), 12u);
}

// Mesa's OpenGL ES driver takes a desktop version line at compile time and fails the link.
TEST(gl_programs, a_program_that_links_only_with_the_es_line_is_rebuilt_with_it) {
    fake_driver driver({"#version 110\n", "#version 100\n"});
    gl_shader_backend backend = driver.backend();
    int links = 0;
    backend.link = [&](uint32_t, uint32_t, std::string& log) -> uint32_t {
        if (++links == 1) {
            log = "vertex shader lacks `main'";
            return 0;
        }
        return 100u + uint32_t(links);
    };
    uint32_t programs[5] = {};
    int32_t count = 0;
    std::string error;
    ASSERT_TRUE(build_gl_programs(backend, programs, count, error)) << error;
    EXPECT_EQ(count, 5);
    EXPECT_EQ(links, 6);
    ASSERT_EQ(driver.attempts.size(), 12u);
    EXPECT_EQ(driver.attempts[0], "v:#version 110\n");
    EXPECT_EQ(driver.attempts[1], "f:#version 110\n");
    for (size_t i = 2; i < driver.attempts.size(); ++i) EXPECT_EQ(driver.attempts[i].substr(2), "#version 100\n");
}

TEST(gl_programs, failures_name_the_shader_and_carry_the_driver_log) {
    struct failure_case {
        std::vector<std::string> versions;
        bool link_fails;
        const char* error;
    };
    const failure_case cases[] = {
        {{}, false, "shader 'Nitido (pixel perfect)': version not supported"},
        {{"#version 110\n", "#version 100\n"}, true, "shader 'Nitido (pixel perfect)': link error"},
    };
    for (const failure_case& c : cases) {
        fake_driver driver(c.versions, c.link_fails);
        uint32_t programs[5] = {};
        int32_t count = 7;
        std::string error;
        EXPECT_FALSE(build_gl_programs(driver.backend(), programs, count, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(count, 0);
    }
}
