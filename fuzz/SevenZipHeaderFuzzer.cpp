// Fuzzes the judging of a 7z archive's header, on the input as the whole archive: whatever the bytes,
// the verdict comes without a crash or an allocation that the bytes do not justify, a readable one
// needs no more memory than a reader may take, and the member source that the scan uses agrees.
#include <algorithm>
#include <cstdint>
#include <span>

#include "FuzzSupport.h"
#include "catalogue/SevenZipHeader.h"
#include "catalogue/ZipMember.h"

using namespace tarvelin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    DecodeBudget budget;
    const SevenZipLayout layout = InspectSevenZip(ReadAtBytes(bytes), bytes.size(), budget);
    if (layout.verdict == SevenZipVerdict::Readable) {
        fuzz::Require(layout.memory <= kMaxDecodeNeed, "a readable archive needs what a reader may take");
        fuzz::Require(layout.members <= kMaxArchiveMembers, "a readable archive declares a bounded count");
    }
    fuzz::Require(layout.verdict != SevenZipVerdict::TooManyMembers || layout.members > kMaxArchiveMembers,
                  "a count is refused only past the bound");

    // The same bytes as a ".7z" in the folder, read as the scan reads them.
    const std::string path = fuzz::ScratchDir() + "game.7z";
    fuzz::WriteFile(path, data, size);
    ZipMember member;
    const ZipMemberStatus status = ReadFirstZipMember(path, false, member);
    if (status == ZipMemberStatus::Read && member.complete)
        fuzz::Require(member.bytesRead == member.size, "a complete member gave its declared size");
    return 0;
}
