// --cart-size on `list` and `build`: the cartridge that the menu ROM is to fit, for this command only;
// without it the size kept in tarvelw.cfg counts (as the window's options set it, or `set cartsize`).
#include "cli/Commands.h"
#include "menurom/CartridgeFit.h"
#include "settings/WindowState.h"

namespace tarvelin {

void AddCartSizeOption(CLI::App* command, std::string& text) {
    command
        ->add_option("--cart-size", text,
                     "The cartridge size, 1M to 32M (default: the size kept by `set cartsize`, else 32M)")
        ->type_name("SIZE")
        ->check(CLI::Validator(
            [](const std::string& value) {
                return ParseCartSize(value) ? std::string()
                                            : "a cartridge size is a whole number of MiB from 1M to "
                                              "32M, such as 8M, not \"" +
                                                  value + "\"";
            },
            "SIZE"));
}

void ApplyCartSize(const std::string& text, AppState& state) {
    if (const auto size = ParseCartSize(text)) state.config.Set("cartsize", *size);
}

}  // namespace tarvelin
