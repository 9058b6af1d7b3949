#include "game/model/GXmlReading.h"

#include "engine/platform/files/IFileSystem.h"
#include "tests/engine/platform/files/TestFiles.h"
#include "tests/support/XmlReadingFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace corvado;
using namespace quorvane;
using corvado::testing::CTempFolder;
using quorvane::fixtures::LogCapture;

namespace {

// Counts the documents it was given.
struct SCountingTarget {
    bool load(IXMLReader*)
    {
        ++loads;
        return true;
    }
    int loads = 0;
};

// A configuration document that is missing is named once per path, one far
// larger than any configuration is not read; both leave the target as it was.
TEST(GXmlReading, AMissingDocumentIsNamedOnceAndAHugeOneIsNotRead)
{
    CTempFolder folder;
    CSharedRef<IFileSystem> files(createFileSystem());
    const std::string good = folder.at("good.xml").c_str();
    const std::string huge = folder.at("huge.xml").c_str();
    const std::string missing = folder.at("missing.xml").c_str();
    folder.write("good.xml", "<Logos/>");
    folder.write("huge.xml", "<Logos/>");
    ASSERT_EQ(0, truncate(huge.c_str(), maxConfigurationBytes + 1));

    LogCapture log;
    SCountingTarget target;
    for (int attempt = 0; attempt < 2; ++attempt) {
        loadDocument(files.get(), &target, missing.c_str());
        loadDocument(files.get(), &target, huge.c_str());
        loadDocument(files.get(), &target, good.c_str());
    }
    EXPECT_EQ(2, target.loads);
    const std::vector<std::string> expected = {
        "1|Missing content|" + missing,
        "2|Configuration document is too large, not read|" + huge,
        "2|Configuration document is too large, not read|" + huge,
    };
    EXPECT_EQ(expected, log.lines);
}

} // namespace
