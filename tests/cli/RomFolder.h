// The fixture folder of the per-ROM commands' tests: three ROMs, one known to the main database and
// one with a record of its own in the custom database.
#pragma once

#include <string>

#include "cli/CliRun.h"

namespace tarvelin::testing {

// Three ROMs in list order: Alpha Quest (in the main database, with flag bits beyond the four boxes),
// Beta (unknown) and My Gamma (renamed in the custom database).
struct RomFolder : CliFolder {
    const Bytes alpha = InesImage(16400, 1);
    const Bytes beta = InesImage(16400, 2);
    const Bytes gamma = InesImage(16400, 3);
    const std::string a = KeyOf(alpha), b = KeyOf(beta), g = KeyOf(gamma);

    RomFolder() {
        WriteText("kestrix.gba", "KTRX");
        Write("Alpha (U).nes", alpha);
        Write("Beta (E).nes", beta);
        Write("Gamma.nes", gamma);
        WriteText("tarvelw.mdb", MainDatabaseText({a + "|Alpha Quest (U)|69|7 (x)"}));
        WriteText("tarvelw.cdb", CustomDatabaseText({g + "|My Gamma|2|0|0"}));
    }
};

}  // namespace tarvelin::testing
