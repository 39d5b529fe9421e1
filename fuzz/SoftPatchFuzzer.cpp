// Fuzzes the IPS, BPS and UPS readers. The first byte picks the format and the second the length of
// the source image that follows; the rest is the patch. A patch is applied whole or refused: a
// refusal gives no image, and an applied patch never grows the image past the bound asked for.
#include <cstdint>
#include <span>

#include "FuzzSupport.h"
#include "catalogue/SoftPatch.h"

using namespace tarvelin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const PatchFormat format = kPatchPreference[data[0] % 3];
    const std::span<const uint8_t> rest(data + 2, size - 2);
    const std::size_t sourceSize = std::min<std::size_t>(data[1], rest.size());
    const auto source = rest.first(sourceSize);
    const auto patch = rest.subspan(sourceSize);
    // A small bound, so that records far out are refused rather than filling memory.
    constexpr uint64_t kBound = uint64_t{1} << 20;
    const PatchResult result = ApplyPatch(format, source, patch, kBound);
    if (result.status == PatchStatus::Applied)
        fuzz::Require(result.image.size() <= kBound, "a patched image stays within the bound");
    else
        fuzz::Require(result.image.empty(), "a refused patch gives no image");
    fuzz::Require(result.status >= PatchStatus::Applied && result.status <= PatchStatus::PatchFileTooLarge,
                  "every result is one of the statuses");
    return 0;
}
