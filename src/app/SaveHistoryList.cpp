// The list of steps of the undo history, tarvelw.undo/steps, as bytes: a line a step in one of its two
// forms, read and written, and the rules that a list must keep to be acted on.
#include "app/SaveHistory.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "common/LineReader.h"
#include "common/TextLines.h"
#include "common/Texts.h"
#include "common/Utf8.h"

namespace tarvelin {

namespace {

constexpr std::string_view kHeader = "# Tarvelin undo history: one save a line, the oldest first";
// Descriptions are cut to this, so that every line of the list stays short.
constexpr std::size_t kMaxDescriptionBytes = 1024;

bool IsHistoryFileName(std::string_view name) { return name == kCustomDatabaseFileName || name == kMenuOrderFileName; }

std::vector<std::string_view> Fields(std::string_view line, std::size_t count) {
    std::vector<std::string_view> fields;
    while (fields.size() + 1 < count) {
        const auto bar = line.find('|');
        if (bar == std::string_view::npos) break;
        fields.push_back(line.substr(0, bar));
        line.remove_prefix(bar + 1);
    }
    fields.push_back(line);  // the description, which may hold "|" itself
    return fields;
}

bool ParseNumber(std::string_view text, int64_t& value) {
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    value = std::stoll(std::string(text));
    return true;
}

// "none", or "LENGTH:CRC" with the CRC as eight lower-case hexadecimal digits.
bool ParseCheck(std::string_view text, bool& hadFile, FileCheck& check) {
    check = {};
    hadFile = text != "none";
    if (!hadFile) return true;
    const auto colon = text.find(':');
    int64_t length = 0;
    if (colon == std::string_view::npos || !ParseNumber(text.substr(0, colon), length)) return false;
    const std::string_view crc = text.substr(colon + 1);
    if (crc.size() != 8 || !std::all_of(crc.begin(), crc.end(), IsLowerHexDigit)) return false;
    check.length = static_cast<uint64_t>(length);
    check.crc = static_cast<uint32_t>(std::stoul(std::string(crc), nullptr, 16));
    return true;
}

std::string CheckText(bool hadFile, const FileCheck& check) {
    return hadFile ? std::to_string(check.length) + ":" + HexDigits(check.crc, 8) : "none";
}

struct StateName {
    std::string_view name;
    bool done;
    StepUnderWay underWay;
};
constexpr StateName kStateNames[] = {
    {"done", true, StepUnderWay::None},        {"undone", false, StepUnderWay::None},
    {"saving", true, StepUnderWay::Saving},    {"undoing", true, StepUnderWay::Undoing},
    {"redoing", false, StepUnderWay::Redoing},
};

// The fields the two forms share, ID and FILE, and TIME and DESCRIPTION.
bool ParseCommonFields(std::string_view id, std::string_view file, std::string_view time, std::string_view text,
                       HistoryStep& step) {
    int64_t number = 0;
    if (!ParseNumber(id, number) || number <= 0 || number > kMaxStepId || !ParseNumber(time, step.savedAt))
        return false;
    step.id = static_cast<int>(number);
    step.fileName = std::string(file);
    step.description = std::string(text);
    // Only our two files: a list written by hand never makes an undo write anything else.
    return IsHistoryFileName(step.fileName);
}

// The older form, "ID|FILE|OLD|NEW|TIME|DESCRIPTION": OLD "kept" or "none", NEW "-" while the step
// is done, else "kept" or "none"; it kept no checks of its copies.
bool ParseOlderStepLine(std::string_view line, HistoryStep& step) {
    const auto fields = Fields(line, 6);
    if (fields.size() != 6 || !ParseCommonFields(fields[0], fields[1], fields[4], fields[5], step)) return false;
    if (fields[2] != "kept" && fields[2] != "none") return false;
    step.hadFileBefore = fields[2] == "kept";
    if (fields[3] != "-" && fields[3] != "kept" && fields[3] != "none") return false;
    step.done = fields[3] == "-";
    step.hadFileAfter = fields[3] != "none";
    step.checked = false;
    return true;
}

// "ID|FILE|STATE|BEFORE|AFTER|TIME|DESCRIPTION"; false when the line is not one, in either form.
bool ParseStepLine(std::string_view line, HistoryStep& step) {
    const auto head = Fields(line, 4);
    if (head.size() == 4 && (head[2] == "kept" || head[2] == "none")) return ParseOlderStepLine(line, step);
    const auto fields = Fields(line, 7);
    if (fields.size() != 7 || !ParseCommonFields(fields[0], fields[1], fields[5], fields[6], step)) return false;
    const auto state = std::find_if(std::begin(kStateNames), std::end(kStateNames),
                                    [&](const StateName& s) { return s.name == fields[2]; });
    if (state == std::end(kStateNames)) return false;
    step.done = state->done;
    step.underWay = state->underWay;
    step.checked = true;
    return ParseCheck(fields[3], step.hadFileBefore, step.before) &&
           ParseCheck(fields[4], step.hadFileAfter, step.after);
}

// A description as a line holds it: on one line, and short.
std::string OneLine(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
    text.resize(Utf8CutLength(text, kMaxDescriptionBytes));
    return text;
}

std::string FormatStepLine(const HistoryStep& step) {
    const std::string description = OneLine(step.description);
    const std::string time = std::to_string(step.savedAt);
    if (!step.checked && step.underWay == StepUnderWay::None) {
        return std::to_string(step.id) + "|" + step.fileName + "|" + (step.hadFileBefore ? "kept" : "none") + "|" +
               (step.done           ? "-"
                : step.hadFileAfter ? "kept"
                                    : "none") +
               "|" + time + "|" + description;
    }
    const auto state = std::find_if(std::begin(kStateNames), std::end(kStateNames), [&](const StateName& s) {
        return s.underWay == step.underWay && (s.underWay != StepUnderWay::None || s.done == step.done);
    });
    return std::to_string(step.id) + "|" + step.fileName + "|" + std::string(state->name) + "|" +
           CheckText(step.hadFileBefore, step.before) + "|" + CheckText(step.hadFileAfter, step.after) + "|" + time +
           "|" + description;
}

// The done steps first, each id once and growing; at most one step under way: a save only as the last
// step, an undo only of the last done one, a redo only of the first undone one.
bool IsInOrder(const std::vector<HistoryStep>& steps) {
    int underWay = 0;
    std::size_t most = kMaxHistorySteps;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const HistoryStep& step = steps[i];
        const bool last = i + 1 == steps.size();
        if (step.underWay != StepUnderWay::None) ++underWay;
        if (step.underWay == StepUnderWay::Saving) {
            if (!last) return false;
            ++most;
            continue;
        }
        if (i > 0 && (step.id <= steps[i - 1].id || (step.done && !steps[i - 1].done))) return false;
        if (step.underWay == StepUnderWay::Undoing && !last && steps[i + 1].done &&
            steps[i + 1].underWay != StepUnderWay::Saving)
            return false;
        if (step.underWay == StepUnderWay::Redoing && i > 0 && !steps[i - 1].done) return false;
    }
    if (steps.size() > 1 && steps.back().underWay == StepUnderWay::Saving &&
        steps.back().id <= steps[steps.size() - 2].id)
        return false;
    return underWay <= 1 && steps.size() <= most;
}

}  // namespace

SaveHistory ParseSaveHistory(std::string_view bytes) {
    SaveHistory history;
    if (bytes.size() > kMaxStepListBytes) {
        history.readable = false;
        return history;
    }
    while (!bytes.empty()) {
        const auto end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        line = UpToNul(line);
        if (line.empty() || line.front() == '#') continue;
        HistoryStep step;
        if (history.steps.size() > static_cast<std::size_t>(kMaxHistorySteps) || !ParseStepLine(line, step)) {
            history.readable = false;
            history.steps.clear();
            return history;
        }
        history.steps.push_back(step);
    }
    if (!IsInOrder(history.steps)) {
        history.readable = false;
        history.steps.clear();
    }
    return history;
}

std::string FormatSaveHistory(const SaveHistory& history) {
    std::string text = std::string(kHeader) + kLineEnd;
    for (const HistoryStep& step : history.steps) text += FormatStepLine(step) + kLineEnd;
    return text;
}
}  // namespace tarvelin
