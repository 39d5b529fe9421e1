// A menu ROM made with the real writer from a few ROM files in a temporary folder, for the tests that
// read one back: the emulator image holds no iNES magic, and every ROM's file stays beside it.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/RomCatalogue.h"
#include "menurom/MenuRomWriter.h"
#include "settings/Settings.h"
#include "splash/Splash.h"
#include "support/RomFixtures.h"

namespace tarvelin::testing {

// Bytes that never hold "NES" 0x1A, with the top bit of many odd bytes set as code has it.
inline Bytes EmulatorBytes(std::size_t length) {
    Bytes image(length);
    for (std::size_t i = 0; i < length; ++i) image[i] = static_cast<uint8_t>((i * 37 + 11) & 0xFF);
    return image;
}

// One screen of 15-bit pixels, bit 15 clear.
inline Bytes SplashBytes() {
    Bytes splash(kSplashBytes);
    for (std::size_t i = 0; i < splash.size(); ++i) splash[i] = static_cast<uint8_t>(i % 2 ? (i / 2) & 0x7F : i & 0xFF);
    return splash;
}

struct MenuRomFixture {
    TempDir dir;
    Settings settings;
    RomCatalogue catalogue;
    Bytes emulator = EmulatorBytes(5001);

    MenuRomFixture() {
        std::filesystem::create_directory(dir.Path() / "roms");
        settings.rompath = dir.Dir() + "roms/";
        settings.kestrix = dir.File("kestrix.gba");
        settings.romfile = dir.File("menu.gba");
        settings.splashfile = dir.File("splash.raw");
        WriteBytes(settings.kestrix, emulator);
        WriteBytes(settings.splashfile, SplashBytes());
    }
    std::string Rom(const std::string& name) const { return settings.rompath + name; }

    // A catalogue entry as the scan leaves it: the size rounded up to 4, the CRC after the iNES
    // header (of an archive member zero-filled to the size).
    RomEntry& Add(const std::string& fileName, const std::string& title, const Bytes& image, bool zipped = false) {
        if (zipped) {
            WriteZippedRom(Rom(fileName), title + ".nes", image);
        } else {
            WriteBytes(Rom(fileName), image);
        }
        RomEntry entry;
        entry.fileName = fileName;
        entry.current.title = title;
        entry.current.size = static_cast<uint32_t>((image.size() + 3) & ~std::size_t{3});
        Bytes scanned = image;
        if (zipped) scanned.resize(entry.current.size, 0);
        entry.crc = ZlibCrc(scanned, 16);
        entry.header = ScannedHeader(scanned);
        catalogue.entries.push_back(entry);
        return catalogue.entries.back();
    }

    // Writes the menu ROM and returns its bytes; throws when not every ROM could be written.
    Bytes Build() {
        const BuildResult result = WriteMenuRom(catalogue, BuildRequest::Of(settings));
        if (result.status != BuildStatus::Written || !result.leftOut.empty())
            throw std::runtime_error("the menu ROM was not written whole");
        return ReadBytes(settings.romfile);
    }
};

}  // namespace tarvelin::testing
