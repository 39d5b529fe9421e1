// A menu ROM whose chain of headers breaks is never called sound: not when the bytes behind the
// emulator image could pass for a splash, not when a first ROM of a splash's length is damaged, not
// with more ROMs than a menu holds; and a title of any bytes reads back.
#include <gtest/gtest.h>

#include <optional>

#include "menurom/MenuRomExtract.h"
#include "menurom/MenuRomFixture.h"
#include "menurom/MenuRomReader.h"

namespace tarvelin {
// Named, not anonymous: the suites of a folder are compiled together.
namespace menu_rom_chain_test {

using testing::Append;
using testing::Bytes;
using testing::EmulatorBytes;
using testing::ExpectedHeader;
using testing::InesImage;
using testing::MenuRomFixture;
using testing::WriteBytes;

constexpr uint64_t kImage = 5001, kFirst = 5004;  // the fixture's image, and where its first header goes

void PutLe32(Bytes& bytes, uint64_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

MenuRomFaultAt VerifyWith(const std::string& path, std::optional<uint64_t> image) {
    return VerifyMenuRom(ReadMenuRom(path, {.emulatorImageLength = image}));
}

struct Case {
    const char* name;
    std::size_t romLength;  // each of the three ROMs
    bool splash, padded;
    std::function<void(Bytes&, uint64_t first)> damage;
    MenuRomFault fault;  // of ROM 1
};

TEST(MenuRomChain, ADamagedFirstHeaderIsTheFaultWithOrWithoutASplash) {
    const Case cases[] = {
        // The ROM ends well inside what a splash would take, and zeros follow to the padded length.
        {"a size past the end, the rest zero padding", 65552, false, true,
         [](Bytes& b, uint64_t first) { PutLe32(b, first + 32, 0x00F00000); }, MenuRomFault::SizePastEnd},
        {"the same with a splash", 65552, true, true,
         [](Bytes& b, uint64_t first) { PutLe32(b, first + 32, 0x00F00000); }, MenuRomFault::SizePastEnd},
        // Header and ROM together take just what a splash does, so the second header sits where the
        // first would behind a splash.
        {"a first ROM of a splash's length without its magic", kSplashBytes - 48, false, false,
         [](Bytes& b, uint64_t first) { b[first + 48] = 'X'; }, MenuRomFault::NoInesMagic},
        {"a first ROM of a splash's length with a size off by 4", kSplashBytes - 48, false, false,
         [](Bytes& b, uint64_t first) { PutLe32(b, first + 32, kSplashBytes - 48 + 2); },
         MenuRomFault::SizeNotMultipleOf4},
        {"a first ROM of a splash's length without its magic, behind a splash", kSplashBytes - 48, true, false,
         [](Bytes& b, uint64_t first) { b[first + 48] = 'X'; }, MenuRomFault::NoInesMagic},
    };
    for (const Case& c : cases) {
        MenuRomFixture f;
        f.settings.usesplash = c.splash;
        f.settings.padsize = c.padded;
        for (const char* title : {"A", "B", "C"}) f.Add(std::string(title) + ".nes", title, InesImage(c.romLength, 1));
        Bytes bytes = f.Build();
        const uint64_t first = kFirst + (c.splash ? kSplashBytes : 0);
        c.damage(bytes, first);
        WriteBytes(f.settings.romfile, bytes);
        for (const auto image : {std::optional<uint64_t>(kImage), std::optional<uint64_t>()}) {
            SCOPED_TRACE(::testing::Message() << c.name << (image ? ", image known" : ", by search"));
            const MenuRomContents contents = ReadMenuRom(f.settings.romfile, {.emulatorImageLength = image});
            const MenuRomFaultAt fault = VerifyMenuRom(contents);
            EXPECT_EQ(fault.kind, c.fault);
            EXPECT_EQ(fault.rom, 1);
            EXPECT_EQ(fault.offset, first);
            EXPECT_EQ(contents.splash, c.splash);
            EXPECT_TRUE(contents.entries.empty());
        }
    }
}

// An empty menu behind a splash is sound: no header stands where the splash is.
TEST(MenuRomChain, ASplashWithNoRomsIsSound) {
    MenuRomFixture f;
    f.settings.usesplash = 1;
    f.Build();
    const MenuRomContents contents = ReadMenuRom(f.settings.romfile, {.emulatorImageLength = kImage});
    EXPECT_EQ(VerifyMenuRom(contents), MenuRomFaultAt{});
    EXPECT_TRUE(contents.splash);
    EXPECT_TRUE(contents.entries.empty());
}

// ROMs of 32 bytes: 960 of them, with their headers, take just what a splash does, so a chain that
// begins where a splash would end holds too, with 960 ROMs fewer.
TEST(MenuRomChain, MoreRomsThanAMenuHoldsIsAFault) {
    const Bytes rom = InesImage(32, 3);
    for (const int count : {kMaxMenuRoms, kMaxMenuRoms + 1}) {
        Bytes file = EmulatorBytes(kImage);
        file.resize(kFirst, 0);
        for (int i = 0; i < count; ++i) {
            Append(file, ExpectedHeader("Game " + std::to_string(i + 1), 32, 0, 0));
            Append(file, rom);
        }
        testing::TempDir dir;
        WriteBytes(dir.File("m.gba"), file);
        for (const auto image : {std::optional<uint64_t>(kImage), std::optional<uint64_t>()}) {
            SCOPED_TRACE(::testing::Message() << count << " ROMs" << (image ? ", image known" : ", by search"));
            const MenuRomFaultAt fault = VerifyWith(dir.File("m.gba"), image);
            if (count == kMaxMenuRoms) {
                EXPECT_EQ(fault, MenuRomFaultAt{});
            } else {
                EXPECT_EQ(fault.kind, MenuRomFault::TooManyRoms);
                EXPECT_EQ(fault.rom, kMaxMenuRoms + 1);
            }
        }
    }
}

// A file name with a control character goes into the header as it stands; every ROM after it still
// reads, and its extracted name has the character made safe.
TEST(MenuRomChain, TitlesOfAnyBytesReadBack) {
    MenuRomFixture f;
    const char* titles[] = {"Bell\x07Game", "Tab\tHere",
                            "\x7F"
                            "Del",
                            "Plain"};
    for (const char* title : titles) f.Add(std::string(title) + ".nes", title, InesImage(4112, 2));
    f.Build();
    for (const auto image : {std::optional<uint64_t>(kImage), std::optional<uint64_t>()}) {
        SCOPED_TRACE(image ? "image known" : "by search");
        const MenuRomContents contents = ReadMenuRom(f.settings.romfile, {.emulatorImageLength = image});
        EXPECT_EQ(VerifyMenuRom(contents), MenuRomFaultAt{});
        ASSERT_EQ(contents.entries.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(contents.entries[i].title, titles[i]);
    }
    EXPECT_EQ(SafeRomFileName("Bell\x07Game", 1), "Bell_Game");
}

}  // namespace menu_rom_chain_test
}  // namespace tarvelin
