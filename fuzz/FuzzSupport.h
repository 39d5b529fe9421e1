// What the fuzz targets share: a scratch directory of their own for the files they hand to the
// loaders, and a check that stops the run with a message when a property of the result fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvelin::fuzz {

// A directory made for this process on first use and removed at exit, with its trailing separator.
const std::string& ScratchDir();

// Writes the bytes to path, replacing the file.
void WriteFile(const std::string& path, const uint8_t* data, std::size_t size);
void WriteFile(const std::string& path, std::string_view bytes);

// The CRC that a database key text stands for, when it is one: eight lower-case hexadecimal digits.
bool KeyValue(const std::string& text, uint32_t& crc);

// Aborts with the message when ok is false, so that libFuzzer keeps the input as a crash.
void Require(bool ok, const char* what);

}  // namespace tarvelin::fuzz
