// Fuzzes the reading of a scan cache file, which lives in the user's home where anything may have
// written it. The first byte says whether the file's checksum is made right, so that the fuzzer gets
// past it to the records; the rest is the file. Whatever it holds, it is read within bounds, and a
// file whose records are not taken finds nothing.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "catalogue/RomIdentity.h"
#include "catalogue/ScanCache.h"
#include "common/Bytes.h"
#include "common/FileProbe.h"

using namespace tarvelin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1 && bytes.size() >= 4) {
        uint8_t crc[4];
        WriteLittleEndian(crc, UpdateCrc32(0, {data + 1, bytes.size() - 4}));
        bytes.replace(bytes.size() - 4, 4, reinterpret_cast<const char*>(crc), 4);
    }
    const std::string path = fuzz::ScratchDir() + "cache.scan";
    fuzz::WriteFile(path, bytes);
    const ScanCache cache = ScanCache::Load(path, "/fuzz/");
    fuzz::Require(!cache.Find({FileStamp{.name = "a.nes"}}) || cache.LoadedCount() > 0,
                  "only loaded records are found");
    return 0;
}
