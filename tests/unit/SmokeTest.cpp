/*
 * Checks that RomImageCrc skips the first 16 bytes, using the CRC-32 check value of "123456789".
 */
#include <gtest/gtest.h>
#include "catalogue/RomIdentity.h"
TEST(Smoke, CheckValue) {
    const char* digits = "0123456789abcdef0123456789";
    std::vector<uint8_t> image(digits, digits + 16);
    for (char c : std::string("123456789")) image.push_back(static_cast<uint8_t>(c));
    EXPECT_EQ(tarvelin::RomImageCrc(image), 0xCBF43926u);
}
