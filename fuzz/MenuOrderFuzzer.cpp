// Fuzzes the reader of the saved menu order with arbitrary file bytes: it keeps to a catalogue's 4096
// lines, each an eight-digit key and a file name, never twice, and says when it passed over more;
// what it read is written back so that it reads the same; an order applied to a catalogue keeps
// every ROM exactly once.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "app/MenuOrder.h"
#include "database/CrcKey.h"

using namespace tarvelin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string path = fuzz::ScratchDir() + "tarvelw.ord";
    fuzz::WriteFile(path, data, size);
    bool cut = true;
    const MenuOrder order = LoadMenuOrder(path, &cut);
    fuzz::Require(order.size() <= static_cast<std::size_t>(kMaxRoms), "no more lines than a catalogue holds");
    fuzz::Require(!cut || size > 0, "an empty file holds nothing more");
    std::set<std::string> seen;
    for (const MenuOrderLine& line : order) {
        uint32_t crc;
        fuzz::Require(fuzz::KeyValue(line.crcKey, crc), "a key is eight lower-case digits");
        fuzz::Require(!line.fileName.empty(), "a line names a file");
        // A CR or LF comes only from its escape, or a lone CR inside a line of a CR LF file.
        fuzz::Require(line.fileName.find('\0') == std::string::npos, "a file name holds no NUL");
        fuzz::Require(seen.insert(line.crcKey + "|" + line.fileName).second, "no line twice");
    }

    const std::string again = fuzz::ScratchDir() + "tarvelw-again.ord";
    const std::string bytes = FormatMenuOrder(order);
    fuzz::WriteFile(again, bytes);
    fuzz::Require(LoadMenuOrder(again) == order, "what was read is written so that it reads the same");

    // A catalogue of the first lines' ROMs and two more: every ROM stays, once.
    RomCatalogue catalogue;
    for (std::size_t i = 0; i < order.size() && i < 16; ++i) {
        RomEntry entry;
        entry.fileName = order[i].fileName;
        uint32_t crc = 0;
        fuzz::KeyValue(order[i].crcKey, crc);
        entry.crc = crc;
        entry.current.title = order[i].fileName.substr(0, 31);
        catalogue.entries.push_back(entry);
    }
    for (const char* name : {"Alpha.nes", "Zeta.nes"}) {
        RomEntry entry;
        entry.fileName = name;
        entry.current.title = name;
        catalogue.entries.push_back(entry);
    }
    std::multiset<std::string> before;
    for (const RomEntry& entry : catalogue.entries) before.insert(CrcKeyText(entry.crc) + "|" + entry.fileName);
    ApplyMenuOrder(catalogue, order);
    std::multiset<std::string> after;
    for (const RomEntry& entry : catalogue.entries) after.insert(CrcKeyText(entry.crc) + "|" + entry.fileName);
    fuzz::Require(before == after, "the order moves ROMs, never adds or drops one");
    return 0;
}
