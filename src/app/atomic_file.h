// Replacing a file so that it is never seen half-written.
#pragma once

#include <cstddef>
#include <string>

// Writes `size` bytes to a temporary file beside `path`, then renames it over `path`.
// Missing parent folders are created. Returns false, leaving any old file intact and no
// temporary file behind, when any step fails.
bool write_file_atomically(const std::string& path, const void* data, size_t size);

// Removes from `folder` the temporary files of writes that never finished (their process has
// gone); returns how many.
int remove_stale_temporaries(const std::string& folder);
