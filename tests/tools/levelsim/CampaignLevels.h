#pragma once
// The map's business levels, in its order: the campaign tests' table rows;
// and a reader over one of the demo's documents.
#include "engine/core/CSharedRef.h"
#include "engine/core/IXMLReader.h"
#include "engine/platform/files/CMemoryReadFile.h"
#include "engine/platform/files/XMLFactory.h"
#include "tests/tools/levelsim/LevelsimProgram.h"

#include <string>

namespace quorvane {
namespace levelsimtest {

// An XML reader over a copy of an asset document's text, which it holds.
struct SAssetDocument {
    SAssetDocument(const std::string& assets, const std::string& path) : text(readFile(assets + "/" + path))
    {
        corvado::CSharedRef<corvado::IReadFile> file(new corvado::CMemoryReadFile(
            text.data(), static_cast<long>(text.size()), path.c_str(), false));
        reader = corvado::CSharedRef<corvado::IXMLReader>(corvado::createXMLReader(file.get()));
    }
    std::string text;
    corvado::CSharedRef<corvado::IXMLReader> reader;
};

inline const char* const campaignBusinessLevels[] = {
    "level1",  "level2",  "level3",  "level4",  "level5",  "level6",  "level7",  "level8",  "level9",  "level10", "level11",
    "level12", "level13", "level14", "level15", "level16", "level17", "level18", "level19", "level20", "level35"};

} // namespace levelsimtest
} // namespace quorvane
