/*
 * Gives each fuzz process its own directory under TMPDIR, or /tmp when that is unset or empty, so
 * parallel runs can reuse the same file names without overwriting each other. A function-local
 * static owns the directory and its destructor deletes it at normal exit. A failed Require aborts,
 * which skips that destructor and leaves the last files in place.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tarvelin::fuzz {

namespace {

struct Scratch {
    std::string dir;
    Scratch() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tarvelin-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        dir = pattern + "/";
    }
    ~Scratch() {
        std::error_code error;
        std::filesystem::remove_all(dir, error);
    }
};

}  // namespace

const std::string& ScratchDir() {
    static Scratch scratch;
    return scratch.dir;
}

void WriteFile(const std::string& path, const uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void WriteFile(const std::string& path, std::string_view bytes) {
    WriteFile(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

bool KeyValue(const std::string& text, uint32_t& crc) {
    if (text.size() != 8) return false;
    crc = 0;
    for (char c : text) {
        uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<uint32_t>(c - 'a' + 10);
        } else {
            return false;
        }
        // Eight digits of four bits fill the 32 bits exactly: "0000001f" gives 1, then 1 << 4 | 15
        // = 31. After a bad digit crc holds a partial value, so use it only on true.
        crc = crc << 4 | digit;
    }
    return true;
}

void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}

}  // namespace tarvelin::fuzz
