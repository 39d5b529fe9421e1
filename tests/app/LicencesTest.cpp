// The licences that users read: the MIT licence of Tarvelin, and the libraries of the about box's
// list, which the README must list alike.
#include <gtest/gtest.h>

#include <string>

#include "app/Messages.h"
#include "support/RomFixtures.h"

namespace tarvelin {
namespace {

using testing::ReadText;

TEST(Licences, LicenseFileIsMit) {
    const std::string licence = ReadText(std::string(TARVELIN_SOURCE_DIR) + "/LICENSE");
    EXPECT_EQ(licence.rfind("MIT License\n\nCopyright (c) 2026 the Tarvelin developers\n\n", 0), 0u) << licence;
    EXPECT_NE(licence.find("THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND"), std::string::npos);
}

// A row "| name | licence | use |" of the README's table for every library of the about box.
TEST(Licences, ReadmeListsEveryLibraryOfTheAboutBox) {
    const std::string readme = ReadText(std::string(TARVELIN_SOURCE_DIR) + "/README.md");
    for (const ThirdPartyLibrary& library : kThirdPartyLibraries) {
        const std::string row =
            std::string("\n| ") + library.name + " | " + library.licence + " | " + library.use + " |\n";
        EXPECT_NE(readme.find(row), std::string::npos) << "README.md lacks the row" << row;
    }
}

}  // namespace
}  // namespace tarvelin
