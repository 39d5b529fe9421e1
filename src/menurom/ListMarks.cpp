/*
 * Searches and lists the rows of kListMarks in table order, so moving a row also moves its name in
 * the texts. The lookups hand out references and pointers into that constant table, which nobody
 * has to free.
 */
#include "menurom/ListMarks.h"

#include <string>

namespace tarvelin {

const ListMark& ListMarkOf(RomMark mark) {
    for (const ListMark& row : kListMarks)
        if (row.mark == mark) return row;
    return kListMarks[0];  // not reached: every mark has its row
}

const ListMark* FindListMark(std::string_view name) {
    for (const ListMark& row : kListMarks)
        if (name == row.name) return &row;
    return nullptr;
}

std::string ListMarkNames(std::string_view separator) {
    std::string names;
    for (const ListMark& row : kListMarks) names += (names.empty() ? "" : std::string(separator)) + row.name;
    return names;
}

std::string ListMarkChoice() {
    std::string names;
    for (std::size_t i = 0; i < kListMarks.size(); ++i) {
        // The last name gets " or " before it, the middle ones a comma.
        if (i > 0) names += i + 1 == kListMarks.size() ? " or " : ", ";
        names += kListMarks[i].name;
    }
    return names;
}

}  // namespace tarvelin
