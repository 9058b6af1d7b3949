// docs/LEVELS.md against the readers: every kind a reader's table knows is
// documented and every documented kind exists, every attribute a kind reads
// is listed with it (and nothing it does not read), every listed attribute
// is described with type, default, bounds and example, and each level
// property's documented type and example read without a warning.
#include "engine/core/CSharedRef.h"
#include "engine/core/IXMLReader.h"
#include "game/model/GLevelConfiguration.h"
#include "game/model/GLevelModifierList.h"
#include "game/model/GLevelValueSource.h"
#include "game/model/GObjective.h"
#include "game/model/GRequest.h"
#include "game/play/GTutorialAction.h"
#include "tests/support/XmlReadingFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifndef QUORVANE_SOURCE_ASSETS
#error "the folder's CMakeLists.txt passes the assets folder to this test"
#endif

namespace quorvane {
namespace {
namespace levelformat {

using namespace corvado;
using Names = std::set<std::string>;

// The compile-time assets folder's parent, so a relative path such as docs/LEVELS.md or
// game/model/GObjective.cpp resolves from one root.
const std::string sourceRoot = std::string(QUORVANE_SOURCE_ASSETS) + "/..";

// A file that can't be opened gives an empty string instead of an error. A wrong path therefore
// shows up later, as an empty set of names in a comparison.
std::string fileText(const std::string& relative)
{
    std::ifstream in(sourceRoot + "/" + relative);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every first group of pattern in a source file of the tree.
Names sourceNames(const std::string& relative, const char* pattern)
{
    // The text and the expression need to be named locals: the iterator keeps positions in the one
    // and a pointer to the other, so temporaries would leave it dangling.
    const std::string text = fileText(relative);
    Names found;
    const std::regex expression(pattern);
    for (std::sregex_iterator at(text.begin(), text.end(), expression), end; at != end; ++at)
        found.insert((*at)[1].str());
    // Being a set, the result drops repeats and order, so a test can compare it directly with the
    // documented names.
    return found;
}

// The names between backticks in a table cell.
Names backticked(const std::string& cell)
{
    // A cell "`A`, `B`" gives A and B; a cell without backticks gives an empty set, which stands
    // for a kind with no attributes.
    Names names;
    size_t at = 0;
    while ((at = cell.find('`', at)) != std::string::npos) {
        const size_t end = cell.find('`', at + 1);
        // A last backtick without a partner ends the scan; the names found before it are kept.
        if (end == std::string::npos)
            break;
        names.insert(cell.substr(at + 1, end - at - 1));
        // Stepping past the closing backtick keeps it from being taken as the opening one of the
        // next name.
        at = end + 1;
    }
    return names;
}

// Only spaces are cut, not tabs. A blank cell becomes the empty string, which the checks for
// filled columns count on.
std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    // The test for npos has to come first, because substr throws on such a start. For "  int "
    // first is 2 and last is 4, so three characters from 2 give "int".
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

using Row = std::vector<std::string>;

// A Markdown table: its header's cells and its rows'.
struct STable {
    Row header;
    std::vector<Row> rows;
};

// The line must begin with a pipe, which is cut off so that it doesn't make an empty first cell.
// "| a | b |" gives "a" and "b": nothing follows the last pipe, so getline stops there. A pipe
// inside a cell would split it.
Row cellsOf(const std::string& line)
{
    Row cells;
    std::stringstream parts(line.substr(1));
    std::string cell;
    while (std::getline(parts, cell, '|'))
        cells.push_back(trimmed(cell));
    return cells;
}

// The tables of the section whose heading is title, up to the next heading.
std::vector<STable> tablesUnder(const std::string& title)
{
    std::stringstream document(fileText("docs/LEVELS.md"));
    std::vector<STable> tables;
    std::string line;
    bool inside = false;
    bool inTable = false;
    while (std::getline(document, line)) {
        // A heading of any depth ends the section, so tables under a subheading don't belong to
        // the title above it.
        if (line.rfind("#", 0) == 0) {
            // All the text after the first space must equal the title: "## Properties" is cut at
            // index 3 and matches "Properties".
            inside = line.substr(line.find(' ') + 1) == title;
            inTable = false;
            continue;
        }
        if (!inside)
            continue;
        // Any line that isn't part of a table closes the current one, so the next line with a pipe
        // is read as a new header.
        if (line.rfind("|", 0) != 0) {
            inTable = false;
            continue;
        }
        if (!inTable) {
            tables.push_back(STable{cellsOf(line), {}});
            inTable = true;
        } else if (line.rfind("|---", 0) != 0) {
            // The line of dashes under the header is left out when it starts with "|---"; the rows
            // after it go to the newest table.
            tables.back().rows.push_back(cellsOf(line));
        }
    }
    return tables;
}

// What a section documents: each kind with its attributes, each field's row.
struct SSection {
    // Filled from tables whose first column is headed "Type"; the attribute names come from the
    // second column.
    std::map<std::string, Names> kinds;
    // Keyed by the name in the first cell, with the whole row as value. If a section describes a
    // name twice, the later row wins.
    std::map<std::string, Row> fields;
    Names elements; // the rows of an "element" table
};

SSection section(const std::string& title)
{
    SSection found;
    for (const STable& table : tablesUnder(title)) {
        // The first header cell decides how the rows are used, and its case counts: "Type" lists
        // kinds, while "attribute", "property" and "element" describe fields.
        const std::string first = table.header.empty() ? std::string() : table.header[0];
        for (const Row& row : table.rows) {
            const Names name = backticked(row[0]);
            // Rows whose first cell doesn't hold exactly one name in backticks are passed over
            // without a failure.
            if (name.size() != 1)
                continue;
            if (first == "Type")
                found.kinds[*name.begin()] = row.size() > 1 ? backticked(row[1]) : Names();
            else if (first == "attribute" || first == "property" || first == "element")
                found.fields[*name.begin()] = row;
            // An element's row is kept among the fields too, so it can also serve as the
            // description of an attribute of the same name.
            if (first == "element")
                found.elements.insert(*name.begin());
        }
    }
    return found;
}

Names keysOf(const std::map<std::string, Names>& kinds)
{
    Names keys;
    for (const auto& kind : kinds)
        keys.insert(kind.first);
    return keys;
}

// A reader over another that notes each attribute asked for by name.
class CRecordingReader : public IXMLReader {
public:
    // The wrapped reader has to be held here, since recordingOn lets go of its own reference on
    // return while this reader lives on.
    explicit CRecordingReader(IXMLReader* wrapped) : inner(CSharedRef<IXMLReader>::share(wrapped)) {}

    bool read() override { return inner->read(); }
    bool isEmptyElement() const override { return inner->isEmptyElement(); }
    EXMLNodeType getNodeType() const override { return inner->getNodeType(); }
    const core::stringw& getNodeName() const override { return inner->getNodeName(); }
    const core::stringw& getNodeData() const override { return inner->getNodeData(); }
    u32 getAttributeCount() const override { return inner->getAttributeCount(); }
    const core::stringw& getAttributeName(s32 index) const override { return inner->getAttributeName(index); }
    // The name is noted before the lookup, so an attribute counts as asked for even when the
    // element lacks it. That is how a nearly bare element reveals what its reader wants.
    const core::stringw& getAttributeValue(const core::stringw& name) const override
    {
        note(name);
        return inner->getAttributeValue(name);
    }
    const core::stringw& getAttributeValue(s32 index) const override { return inner->getAttributeValue(index); }
    // Access by index passes straight through and leaves no trace in asked().
    s32 getAttributeValueAsInt(s32 index, s32 fallback) const override
    {
        return inner->getAttributeValueAsInt(index, fallback);
    }
    s32 getAttributeValueAsInt(const core::stringw& name, s32 fallback) const override
    {
        note(name);
        return inner->getAttributeValueAsInt(name, fallback);
    }
    f32 getAttributeValueAsFloat(s32 index, f32 fallback) const override
    {
        return inner->getAttributeValueAsFloat(index, fallback);
    }
    f32 getAttributeValueAsFloat(const core::stringw& name, f32 fallback) const override
    {
        note(name);
        return inner->getAttributeValueAsFloat(name, fallback);
    }

    // What was asked for, the kind's own Type aside.
    Names asked() const
    {
        // The erase works on a copy, so the notes stay whole. Since Type is taken out, the
        // documentation must not list it among a kind's attributes.
        Names names = noted;
        names.erase("Type");
        return names;
    }

private:
    // Const because the getters that call it are const, which is also why the set is mutable. Each
    // wide character is narrowed to a char, so only plain ASCII names come through unchanged.
    void note(const core::stringw& name) const { noted.insert(std::string(name.c_str(), name.c_str() + name.size())); }

    CSharedRef<IXMLReader> inner;
    mutable Names noted;
};

// A recording reader standing on the first element of the document.
CSharedRef<CRecordingReader> recordingOn(const std::string& document, const wchar_t* element)
{
    CSharedRef<IXMLReader> plain = fixtures::readerFor(document);
    CSharedRef<CRecordingReader> reader(new CRecordingReader(plain.get()));
    // EXPECT instead of ASSERT, since gtest's ASSERT macros can't be used in a function that
    // returns a value. The reader is returned even when the element isn't found.
    EXPECT_TRUE(fixtures::moveToElement(reader.get(), element)) << document;
    return reader;
}

core::stringw wide(const std::string& text)
{
    return core::stringw(text.c_str());
}

// Used for failure messages; an empty set is written out as "(none)" so that it can't be mistaken
// for a missing message.
std::string listed(const Names& names)
{
    std::string text;
    for (const std::string& name : names)
        text += " " + name;
    return text.empty() ? " (none)" : text;
}

// Every attribute the kinds list has a full row: name, type, default,
// bounds, example, meaning.
void expectEveryAttributeDescribed(const SSection& documented)
{
    // An ASSERT here leaves only this function, not the test that called it, and the attributes
    // after the first undescribed one go unchecked.
    for (const auto& kind : documented.kinds) {
        for (const std::string& attribute : kind.second) {
            const auto row = documented.fields.find(attribute);
            ASSERT_NE(documented.fields.end(), row) << kind.first << " lists " << attribute << ", described nowhere";
            // Guards the indexing below, which reads cells 0 to 5. Further cells are allowed and
            // not looked at.
            ASSERT_GE(row->second.size(), 6u) << attribute;
            for (size_t cell = 0; cell < 6; ++cell)
                EXPECT_FALSE(row->second[cell].empty()) << attribute << " column " << cell;
        }
    }
}

// The kinds of a section against a reader's table (pattern over its source
// file), and each kind's attributes against what reading its element (made
// by element from the kind's name) asks for. read makes the kind and reads
// it; false when it knows no such kind.
template <class Read>
SSection expectKindsAsRead(const std::string& title, const std::string& source, const char* pattern,
                           const wchar_t* element, std::string (*elementFor)(const std::string& kind), Read read)
{
    const SSection documented = section(title);
    // Equality of the two sets catches both directions: a kind in the source that isn't documented
    // and a documented one that isn't in the source.
    EXPECT_EQ(sourceNames(source, pattern), keysOf(documented.kinds));
    // The loop goes over the documented kinds, so a kind found only in the source fails above but
    // is not read here.
    for (const auto& kind : documented.kinds) {
        SCOPED_TRACE(kind.first);
        // Each kind gets a new recorder, so the names asked for by one kind don't carry over to
        // the next.
        const CSharedRef<CRecordingReader> reader = recordingOn(elementFor(kind.first), element);
        EXPECT_TRUE(read(wide(kind.first), reader.get()));
        // The element holds only what elementFor wrote, so an attribute that a reader asks for
        // only when another one is present would not be noted.
        EXPECT_EQ(kind.second, reader->asked()) << "read:" << listed(reader->asked());
    }
    expectEveryAttributeDescribed(documented);
    return documented;
}

// Nothing but the Type is written, so every other attribute the objective asks for is absent from
// the element.
std::string objectiveFor(const std::string& kind)
{
    return "<Objective Type=\"" + kind + "\"/>";
}

std::string eventFor(const std::string& kind)
{
    return "<Event Type=\"" + kind + "\"/>";
}

// The modifier sits inside its list because the test loads the whole list. The list holds one
// modifier, which is what the count of 1 in the test relies on.
std::string modifiersFor(const std::string& kind)
{
    return "<LevelModifiers><Modifier Type=\"" + kind + "\" Value=\"2\"/></LevelModifiers>";
}

std::string actionFor(const std::string& kind)
{
    return "<Action Type=\"" + kind + "\"/>";
}

TEST(LevelFormat, EveryObjectiveKindAndAttributeTheReaderKnowsIsDocumented)
{
    expectKindsAsRead("Objectives", "game/model/GObjective.cpp", R"re(\{L"(\w+)", &makeObjective<)re", L"Objective",
                      &objectiveFor, [](const core::stringw& kind, IXMLReader* reader) {
                          // An unknown kind gives null, which turns into a false result and fails
                          // the caller's EXPECT_TRUE instead of crashing. The pointer owns the
                          // objective and deletes it after reading.
                          std::unique_ptr<GObjective> objective(GObjective::create(kind));
                          if (objective)
                              objective->read(reader, GLevelValueSource());
                          return objective != nullptr;
                      });
}

TEST(LevelFormat, EveryEventKindAndAttributeTheReaderKnowsIsDocumented)
{
    // The pattern wants a true or false between the name and the EGM_ value, so it has to change
    // along with the layout of the table's entries.
    expectKindsAsRead("Random events", "game/model/GRequest.cpp", R"re(\{L"(\w+)", (?:true|false), EGM_)re",
                      L"Event", &eventFor, [](const core::stringw& kind, IXMLReader* reader) {
                          const CSharedRef<GRequest> request(GRequest::create(kind));
                          if (request)
                              request->read(reader, GLevelValueSource());
                          return bool(request);
                      });
}

TEST(LevelFormat, EveryModifierTypeTheReaderKnowsIsDocumented)
{
    expectKindsAsRead("Level modifiers", "game/model/GLevelModifier.cpp", R"re(\{L"(\w+)", ELMC_)re",
                      L"LevelModifiers", &modifiersFor, [](const core::stringw&, IXMLReader* reader) {
                          // The kind passed in isn't needed, as the list takes it from the Type
                          // attribute in the document. Success is judged by the count: the single
                          // modifier must have been kept.
                          const CSharedRef<GLevelModifierList> list(new GLevelModifierList());
                          list->load(reader);
                          return list->getCount() == 1;
                      });
}

TEST(LevelFormat, EveryTutorialActionAndHintElementTheReaderKnowsIsDocumented)
{
    const SSection documented =
        expectKindsAsRead("Tutorial scripts", "game/play/GTutorialAction.cpp", R"re(\{L"(\w+)", makeAction<)re",
                          L"Action", &actionFor, [](const core::stringw& kind, IXMLReader* reader) {
                              const CSharedRef<GTutorialAction> action(GTutorialAction::create(kind));
                              if (action)
                                  action->load(reader);
                              return bool(action);
                          });
    // A hint's elements and flags, as its reader names them.
    Names hintFields = sourceNames("game/play/GTutorialHint.cpp", R"re(name == L"(\w+)")re");
    // A hint's names come from two places in its source, the comparisons with an element's name
    // and the calls to readFlag. Both go into one set, to be matched with the "element" tables of
    // the same section.
    for (const std::string& flag : sourceNames("game/play/GTutorialHint.cpp", R"re(readFlag\(reader, L"(\w+)")re"))
        hintFields.insert(flag);
    EXPECT_EQ(hintFields, documented.elements);
}

// The documented type of a property as the element that writes it.
std::string elementOf(const std::string& type)
{
    // Only the beginning of the cell is compared, so a type with a remark after it, such as "int,
    // at least 0", still gives "int". None of the four is the beginning of another, so their order
    // doesn't matter. Everything else is written as a string.
    for (const char* numeric : {"int", "float", "bool", "vector2d"}) {
        if (type.rfind(numeric, 0) == 0)
            return numeric;
    }
    return "string";
}

TEST(LevelFormat, EveryLevelPropertyTheReaderKnowsIsDocumentedAndItsExampleReadsWithoutAWarning)
{
    const SSection documented = section("Properties");
    Names known = sourceNames("game/model/GLevelConfiguration.cpp", R"re(\{"(\w+)", &GLevelConfiguration::)re");
    // Properties are read in two ways, through table entries that name a member and through direct
    // bag.get calls, so both patterns are needed for the full set.
    for (const std::string& name : sourceNames("game/model/GLevelConfiguration.cpp", R"re(bag\.get\("(\w+)"\))re"))
        known.insert(name);
    Names listedProperties;
    for (const auto& field : documented.fields)
        listedProperties.insert(field.first);
    EXPECT_EQ(known, listedProperties);
    for (const auto& field : documented.fields) {
        SCOPED_TRACE(field.first);
        // Guards the fixed columns used below: 1 is the type and 4 the example. A failed ASSERT in
        // the test body ends the test, so the remaining properties are not tried.
        ASSERT_GE(field.second.size(), 6u);
        for (size_t cell = 0; cell < 6; ++cell)
            EXPECT_FALSE(field.second[cell].empty()) << "column " << cell;
        const Names example = backticked(field.second[4]);
        // The example cell must hold exactly one value in backticks, since that value is what gets
        // loaded.
        ASSERT_EQ(1u, example.size());
        // The example goes into the attribute as it stands, so it must be valid there. A type of
        // "int" with the example 3 writes an int element with Value="3".
        const std::string document = "<Level><Properties><" + elementOf(field.second[1]) + " Name=\"" + field.first +
                                     "\" Value=\"" + *example.begin() + "\"/></Properties></Level>";
        const CSharedRef<GLevelConfiguration> configuration(new GLevelConfiguration());
        // Made before the load and anew for each property, so a line found in it belongs to this
        // property's example.
        fixtures::LogCapture log;
        CSharedRef<IXMLReader> reader = fixtures::readerFor(document);
        EXPECT_TRUE(configuration->load(reader.get()));
        // The message is evaluated only when the check fails, so front() is never called on an
        // empty list.
        EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    }
}

} // namespace levelformat
} // namespace
} // namespace quorvane
