/*
 * Builds the info text of one ROM by appending one label and value line after another to a single
 * string, so the order of the calls is the order on screen. Most values come from the entry's
 * current copy, while the custom settings line compares two other copies of the entry.
 */
#include "cli/RomView.h"

#include <cstdio>

#include "app/FlagCaptions.h"
#include "app/RomEdits.h"
#include "catalogue/RomIdentity.h"

namespace tarvelin {

namespace {

// The value starts at column 24: "CRC:" gets 19 blanks after it. The buffer cuts a label at 31
// characters, but only when a value follows.
void AddLine(std::string& text, const char* label, const std::string& value) {
    char padded[32];
    std::snprintf(padded, sizeof padded, "%-23s", label);
    // An empty value leaves no blanks at the end of the line.
    text += value.empty() ? std::string(label) : padded + PrintableText(value);
    text += '\n';
}

const char* OnOff(bool on) { return on ? "on" : "off"; }

}  // namespace

std::string RomInfoText(const RomEntry& entry) {
    const RomMenuInfo& info = entry.current;
    std::string text;
    AddLine(text, "File:", entry.fileName);
    if (!entry.patchFile.empty()) AddLine(text, "Patch:", entry.patchFile);
    AddLine(text, "CRC:", CrcKeyText(entry.crc));
    AddLine(text, "Name:", info.title);
    AddLine(text, "Full name:", entry.fullName);
    AddLine(text, "Comment:", entry.comment);
    AddLine(text, "Country:", info.country);
    // Whole KB, with the remainder dropped: 1536 bytes show as "1KB".
    AddLine(text, "Size:", std::to_string(static_cast<int32_t>(info.size) / 1024) + "KB");
    AddLine(text, "Mapper:", std::to_string(info.mapper));
    AddLine(text, "Status:", DumpStatusText(info.status));
    AddLine(text, "Exclude Rom:", OnOff(info.excluded != 0));
    for (const EmulatorFlag& flag : kEmulatorFlags)
        AddLine(text, (PlainLabel(flag) + ":").c_str(), OnOff((info.flags & flag.bit) != 0));
    AddLine(text, (info.flags & kFlagFollowMemory) ? "Memory Value:" : "Sprite Value:",
            std::to_string(static_cast<int32_t>(info.follow)));
    // An edit that is only in the current copy shows in the lines above but does not change this
    // answer.
    AddLine(text, "Custom settings:", MenuSettingsEqual(entry.committed, entry.defaults) ? "no" : "yes");
    return text;
}

}  // namespace tarvelin
