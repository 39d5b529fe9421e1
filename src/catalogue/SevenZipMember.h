// The first member of a 7z archive, for the member rules of ZipMember.h: the header is judged first
// (SevenZipHeader.h), then the member is read with libarchive.
#pragma once

#include <memory>
#include <string>

#include "catalogue/DecodeBudget.h"
#include "catalogue/MemberSource.h"

namespace tarvelin {

// The archive at path as a member source; one that cannot be opened as a 7z archive describes
// itself as NotArchive. Decoding takes its memory from budget.
std::unique_ptr<FirstMemberSource> OpenSevenZipArchive(const std::string& path, DecodeBudget& budget);

}  // namespace tarvelin
