// What dedupe --prefer says of a list of regions that it refuses.
#include <gtest/gtest.h>

#include "app/Messages.h"
#include "catalogue/GameVersions.h"

namespace tarvelin {
namespace {

TEST(RegionPreferenceText, NamesTheWordThatIsNoRegion) {
    struct Case {
        const char* text;
        const char* said;
    };
    const Case cases[] = {
        {"U,E,J", ""},
        {"U,X", "\"X\" is not a region; use codes such as U, E, J, F, G or names such as USA, Europe, Japan"},
        {"", "no region is given; for example U,E,J"},
        {" , ", "no region is given; for example U,E,J"},
    };
    for (const Case& c : cases) EXPECT_EQ(RegionPreferenceFaultText(ParseRegionPreference(c.text)), c.said) << c.text;
}

}  // namespace
}  // namespace tarvelin
