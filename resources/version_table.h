#pragma once
// The version data of every Vozedu executable, in one place: the Windows resource script
// (vozedu_version.rc) and the Linux ELF block (platform/version_embed.cpp) are both built from this
// table. The four numbers come from the CMake project version through version_numbers.h.
//
// Text is UTF-8. ProductVersion is the string "1.0.0.0" on purpose: the released string table
// has always said so, while the fixed part carries the project version in both places.

#include "version_numbers.h"

// Language of the resource and of the one string table: Swedish, Windows-1252.
#define VOZEDU_VERSION_LANGUAGE 0x041D
#define VOZEDU_VERSION_CODEPAGE 0x04E4
#define VOZEDU_VERSION_TABLE "041D04E4"

// Fixed part beyond the version numbers: every flag may be set, none is; 32-bit Windows;
// an application.
#define VOZEDU_VERSION_FLAGS_MASK 0x3F
#define VOZEDU_VERSION_FLAGS 0x0
#define VOZEDU_VERSION_OS 0x4
#define VOZEDU_VERSION_TYPE 0x1
#define VOZEDU_VERSION_SUBTYPE 0x0

// The string table, key and value, in the order the keys are stored.
#define VOZEDU_VERSION_STRINGS(X)                                                               \
    X("CompanyName", "Vozedu-verkstan")                                                        \
    X("FileDescription", "Beräkna en cirkel från 3 eller fler punkter")                        \
    X("FileVersion", VOZEDU_VERSION_TEXT)                                                      \
    X("InternalName", "")                                                                      \
    X("LegalCopyright", "")                                                                    \
    X("LegalTrademarks", "")                                                                   \
    X("OriginalFilename", "")                                                                  \
    X("ProductName", "Vozedu")                                                                 \
    X("ProductVersion", "1.0.0.0")                                                             \
    X("Comments", "vozedu@example.org")

// Beside the version resource, whose LegalCopyright stays empty: the copyright year and the
// licence (an SPDX identifier) that --version, the manual pages and the package state, and the
// date of this version's release, for the AppStream data, the manual pages and the package's
// change log. The packaging reads these three lines and the string table above as they stand.
#define VOZEDU_COPYRIGHT_YEAR "2026"
#define VOZEDU_LICENSE "MIT"
#define VOZEDU_RELEASE_DATE "2026-12-16"
