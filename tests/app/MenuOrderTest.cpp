// The saved menu order and the catalogue: writing the catalogue's order, and how the file reorders the
// title-sorted catalogue: named ROMs in the file's order, the others placed by title.
#include "app/MenuOrder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "database/CrcKey.h"
#include "support/TestFiles.h"

namespace tarvelin::testing {
namespace {

// ROMs by title in title order, each with the file name TITLE.nes and the CRC of its place plus one.
RomCatalogue Catalogue(const std::vector<std::string>& titles) {
    RomCatalogue catalogue;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        RomEntry entry;
        entry.fileName = titles[i] + ".nes";
        entry.crc = static_cast<uint32_t>(i + 1);
        entry.current.title = titles[i];
        catalogue.entries.push_back(entry);
    }
    return catalogue;
}

std::vector<std::string> Titles(const RomCatalogue& catalogue) {
    std::vector<std::string> titles;
    for (const RomEntry& entry : catalogue.entries) titles.push_back(entry.current.title);
    return titles;
}

TEST(MenuOrder, NamedRomsComeInTheFilesOrderAndTheOthersWhereTheirTitlesGo) {
    const std::vector<std::string> titles = {"Alpha", "beta", "Delta", "gamma", "Omega"};
    struct Case {
        const char* name;
        std::vector<std::string> named;  // titles of the catalogue, or "Zeta" for a ROM not in the folder
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"no order: title order", {}, titles},
        {"every ROM named", {"Omega", "gamma", "Delta", "beta", "Alpha"}, {"Omega", "gamma", "Delta", "beta", "Alpha"}},
        {"unnamed ROMs go before the first named one whose title sorts after theirs",
         {"gamma", "Alpha"},
         {"beta", "Delta", "gamma", "Alpha", "Omega"}},
        {"titles are compared with A-Z folded", {"Omega", "Delta"}, {"Alpha", "beta", "gamma", "Omega", "Delta"}},
        {"a named ROM missing from the folder is passed over",
         {"Delta", "Zeta", "Alpha"},
         {"beta", "Delta", "Alpha", "gamma", "Omega"}},
        {"only missing ROMs named: title order", {"Zeta"}, titles},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RomCatalogue catalogue = Catalogue(titles);
        MenuOrder order;
        for (const std::string& title : c.named) {
            const auto place = std::find(titles.begin(), titles.end(), title) - titles.begin();
            order.push_back({CrcKeyText(static_cast<uint32_t>(place + 1)), title + ".nes"});
        }
        ApplyMenuOrder(catalogue, order);
        EXPECT_EQ(Titles(catalogue), c.expected);
    }
}

TEST(MenuOrder, ARomIsNamedByItsKeyAndFileNameTogether) {
    RomCatalogue catalogue = Catalogue({"Alpha", "Beta", "Gamma"});
    // Gamma's key with another file name, and Alpha's file name with another key: neither names a ROM.
    ApplyMenuOrder(catalogue,
                   {{CrcKeyText(3), "Other.nes"}, {CrcKeyText(9), "Alpha.nes"}, {CrcKeyText(2), "Beta.nes"}});
    EXPECT_EQ(Titles(catalogue), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    ApplyMenuOrder(catalogue, {{CrcKeyText(3), "Gamma.nes"}, {CrcKeyText(1), "Alpha.nes"}});
    EXPECT_EQ(Titles(catalogue), (std::vector<std::string>{"Beta", "Gamma", "Alpha"}));
}

TEST(MenuOrder, SaveWritesEveryRomInTheCataloguesOrder) {
    TempDir dir;
    const std::string path = dir.File("tarvelw.ord");
    RomCatalogue catalogue = Catalogue({"Alpha", "Beta", "Gamma"});
    std::swap(catalogue.entries[0], catalogue.entries[2]);
    ASSERT_TRUE(SaveMenuOrder(path, catalogue));
    EXPECT_EQ(ReadText(path), "00000003|Gamma.nes\r\n00000002|Beta.nes\r\n00000001|Alpha.nes\r\n");
    // Read back, it gives the same order to a freshly sorted catalogue.
    RomCatalogue loaded = Catalogue({"Alpha", "Beta", "Gamma"});
    ApplyMenuOrder(loaded, LoadMenuOrder(path));
    EXPECT_EQ(Titles(loaded), (std::vector<std::string>{"Gamma", "Beta", "Alpha"}));
    EXPECT_FALSE(SaveMenuOrder(dir.File("no/such/dir/tarvelw.ord"), catalogue));
}

}  // namespace
}  // namespace tarvelin::testing
