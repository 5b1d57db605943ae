// Test helper: writes ZIP archives with libzip at test time.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <zip.h>

class zip_builder {
public:
    // Members are written in the order added. Stored members keep their bytes verbatim in
    // the archive, which lets a test find and damage them.
    zip_builder& add(std::string name, std::vector<uint8_t> data, bool stored = false) {
        members_.push_back({std::move(name), std::move(data), stored, false});
        return *this;
    }
    zip_builder& add_directory(std::string name) {
        members_.push_back({std::move(name), {}, false, true});
        return *this;
    }

    void write(const std::filesystem::path& path) const {
        std::filesystem::create_directories(path.parent_path());
        int error = 0;
        zip_t* archive = zip_open(path.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!archive) throw std::runtime_error("zip_open failed for " + path.string());
        for (const member& m : members_) {
            zip_int64_t index;
            if (m.directory) {
                index = zip_dir_add(archive, m.name.c_str(), ZIP_FL_ENC_UTF_8);
            } else {
                zip_source_t* source = zip_source_buffer(archive, m.data.data(), m.data.size(), 0);
                index = source ? zip_file_add(archive, m.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
                if (index >= 0 && m.stored)
                    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
                else if (index >= 0)
                    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
            }
            if (index < 0) {
                zip_discard(archive);
                throw std::runtime_error("cannot add " + m.name);
            }
        }
        if (zip_close(archive) != 0) {
            zip_discard(archive);
            throw std::runtime_error("zip_close failed for " + path.string());
        }
    }

private:
    struct member {
        std::string name;
        std::vector<uint8_t> data;
        bool stored;
        bool directory;
    };
    // A deque keeps each member's bytes in place until zip_close reads them.
    std::deque<member> members_;
};
