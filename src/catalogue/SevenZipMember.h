// The first member of a 7z archive, read with libarchive, for the member rules of ZipMember.h.
#pragma once

#include <memory>
#include <string>

#include "catalogue/MemberSource.h"

namespace tarvelin {

// The archive at path as a member source; one that cannot be opened as a 7z archive describes
// itself as NotArchive.
std::unique_ptr<FirstMemberSource> OpenSevenZipArchive(const std::string& path);

}  // namespace tarvelin
