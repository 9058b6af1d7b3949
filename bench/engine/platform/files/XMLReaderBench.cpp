// Reads one generated 5 MB scene document with the engine's XML reader, with
// Irrlicht's irrXML (8-bit and wide) and with pugixml, and prints the speeds
// and their ratios on one line at the end. Ours and pugixml also read the
// same document in every encoding our reader takes (unmarked bytes, UTF-8
// with its mark, UTF-16 and UTF-32 of both byte orders), each pair on the
// same bytes; the load average is printed beside the figures.
#include "bench/support/BenchSupport.h"
#include "engine/core/CSharedRef.h"
#include "engine/core/IXMLReader.h"
#include "engine/platform/files/CVirtualFile.h"
#include "engine/platform/files/XMLFactory.h"

#include <benchmark/benchmark.h>
#include <irrlicht/irrXML.h>
#include <pugixml.hpp>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace corvado;

namespace {

// A scene as the engine writes it: nested SceneNode elements with many
// attributes, each with a Properties child of typed values.
class CSceneGenerator {
public:
    // The size is checked between top-level trees, so the result passes targetBytes by up to one
    // whole tree plus the closing tag. One node(1, 7) call writes 1 + 3 + 9 + ... + 729 = 1093
    // SceneNode elements.
    std::string make(size_t targetBytes)
    {
        out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        out += "<SceneNode Type=\"SceneNode\" Name=\"Scene\" ClassOverride=\"GMenuScene\">\n";
        while (out.size() < targetBytes)
            node(1, 7);
        out += "</SceneNode>\n";
        return out;
    }

private:
    void indent(u32 depth) { out.append(depth, '\t'); }

    void node(u32 depth, u32 levels)
    {
        // Taken before the recursion, so ids run in document order and a parent's id is lower than
        // its children's. Id 5, for example, gives a TextNode named Node5 at 5;5 with Alpha
        // 0.000005.
        const u32 id = next++;
        const char* types[] = {"SpriteNode", "TextNode", "ButtonNode", "SceneNode"};
        // Both formatted pieces must fit: snprintf would cut a longer one short and leave a broken
        // tag in the document. The deepest node has depth 7, so the second piece holds at most 3 *
        // 9 tabs besides its text.
        char line[512];
        indent(depth);
        std::snprintf(line, sizeof(line),
                      "<SceneNode Type=\"%s\" Name=\"Node%u\" Position=\"%u.000000;%u.000000\" Size=\"128;64\" "
                      "Visible=\"1\" Layer=\"%u\" Alpha=\"0.%06u\">\n",
                      types[id % 4], id, id % 1024, id % 768, depth, id % 1000000);
        out += line;
        indent(depth + 1);
        out += "<Properties>\n";
        // One call formats four lines. The first gets its tabs from indent() below, the other
        // three from the %s arguments, whose temporary strings live until snprintf returns. The
        // Text value carries a two-byte character and three entities, so the readers also meet
        // text that is not plain ASCII.
        std::snprintf(line, sizeof(line),
                      "<int Name=\"Id\" Value=\"%u\" />\n"
                      "%s<color Name=\"Color\" Value=\"ff%06x\" />\n"
                      "%s<rect Name=\"Source\" Value=\"0;0;%u;%u\" />\n"
                      "%s<stringw Name=\"Text\" Value=\"Gr\xC3\xBCn &amp; Co. &lt;%u&gt;\" />\n",
                      id, std::string(depth + 2, '\t').c_str(), id & 0xFFFFFF, std::string(depth + 2, '\t').c_str(),
                      id % 512, id % 256, std::string(depth + 2, '\t').c_str(), id);
        indent(depth + 2);
        out += line;
        indent(depth + 1);
        out += "</Properties>\n";
        // levels counts down while depth counts up, so the recursion ends at levels 1, whose nodes
        // hold nothing but their Properties.
        if (levels > 1) {
            for (int i = 0; i < 3; ++i)
                node(depth + 1, levels - 1);
        }
        indent(depth);
        out += "</SceneNode>\n";
    }

    std::string out;
    // Not reset between top-level trees, which keeps node names unique across the document.
    u32 next = 0;
};

// Built on the first call and kept until the program ends, so callers may hold the reference. The
// benchmarks call it ahead of their timed loops, which keeps the generation out of the figures.
const std::string& document()
{
    static const std::string text = CSceneGenerator().make(5 * 1024 * 1024);
    return text;
}

// The encodings the reader takes, by their mark.
enum EEncoding { EE_UNMARKED, EE_UTF8, EE_UTF16LE, EE_UTF16BE, EE_UTF32LE, EE_UTF32BE, EE_COUNT };
// Indexed by EEncoding, whose values are also the benchmark arguments: the order here must follow
// the enum.
const char* const encodingNames[EE_COUNT] = {"unmarked", "UTF-8", "UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE"};

// The code points of the generated document (ASCII and two-byte UTF-8 only).
std::vector<u32> codePoints(const std::string& text)
{
    std::vector<u32> points;
    points.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const u8 b = static_cast<u8>(text[i]);
        // A byte from 0xC0 up leads a two-byte sequence: five bits come from it and six from the
        // next byte, which ++i consumes. C3 BC gives (0x03 << 6) | 0x3C = 0xFC. A generator that
        // wrote longer sequences would need more cases here.
        if (b >= 0xC0 && i + 1 < text.size())
            points.push_back(((b & 0x1Fu) << 6) | (static_cast<u8>(text[++i]) & 0x3Fu));
        else
            points.push_back(b);
    }
    return points;
}

// Appends unit as bytes single bytes. A UTF-16 point goes out as one unit without surrogates,
// which is enough because two-byte UTF-8 ends at 0x7FF.
void putUnit(std::string& out, u32 unit, u32 bytes, bool bigEndian)
{
    for (u32 k = 0; k < bytes; ++k) {
        // For 0xFEFF in two bytes, little endian shifts by 0 then 8 and writes FF FE; big endian
        // shifts by 8 then 0 and writes FE FF.
        const u32 shift = 8 * (bigEndian ? bytes - 1 - k : k);
        out += static_cast<char>((unit >> shift) & 0xFF);
    }
}

// The document in encoding, with its byte-order mark.
const std::string& encodedDocument(int encoding)
{
    // One slot per encoding, filled on first use; an empty slot means not built yet. The array
    // never moves, so returned references stay valid.
    static std::string texts[EE_COUNT];
    std::string& text = texts[encoding];
    if (!text.empty())
        return text;
    if (encoding == EE_UNMARKED)
        return text = document();
    if (encoding == EE_UTF8)
        return text = "\xEF\xBB\xBF" + document();
    const u32 bytes = encoding == EE_UTF16LE || encoding == EE_UTF16BE ? 2 : 4;
    const bool bigEndian = encoding == EE_UTF16BE || encoding == EE_UTF32BE;
    const std::vector<u32> points = codePoints(document());
    // The extra unit is the mark, which makes this the exact final size.
    text.reserve((points.size() + 1) * bytes);
    // The mark takes the same path as the text, so its byte order matches what follows.
    putUnit(text, 0xFEFF, bytes, bigEndian);
    for (u32 point : points)
        putUnit(text, point, bytes, bigEndian);
    return text;
}

// Feeds irrXML from memory. It keeps a reference to the bytes, which must outlive it, and a
// position that only moves forward, so every pass over the document needs a new object.
class CMemoryCallBack : public irr::io::IFileReadCallBack {
public:
    explicit CMemoryCallBack(const std::string& bytes) : data(bytes), at(0) {}
    int read(void* buffer, int sizeToRead) override
    {
        // count never exceeds left, so at stops at data.size() and this subtraction cannot wrap;
        // at the end read returns 0.
        const size_t left = data.size() - at;
        const size_t count = static_cast<size_t>(sizeToRead) < left ? static_cast<size_t>(sizeToRead) : left;
        std::memcpy(buffer, data.data() + at, count);
        at += count;
        return static_cast<int>(count);
    }
    long getSize() const override { return static_cast<long>(data.size()); }

private:
    const std::string& data;
    size_t at;
};

// Every node, its name and every attribute's name and value are touched.
template <class Reader>
u64 walkIrr(Reader* reader)
{
    // The callers hand the sum to DoNotOptimize, which keeps the compiler from dropping the reads
    // as unused.
    u64 sum = 0;
    while (reader->read()) {
        sum += reader->getNodeType();
        if (reader->getNodeType() == irr::io::EXN_ELEMENT) {
            sum += reader->getNodeName()[0];
            const int count = reader->getAttributeCount();
            for (int i = 0; i < count; ++i)
                sum += reader->getAttributeName(i)[0] + reader->getAttributeValue(i)[0];
        }
    }
    return sum;
}

// The argument is an EEncoding value. Encoding the text and filling the file happen before the
// loop and are not timed; creating, running and releasing the reader are.
void BM_CorvadoReader(benchmark::State& state)
{
    const std::string& text = encodedDocument(static_cast<int>(state.range(0)));
    CSharedRef<CVirtualFile> file(new CVirtualFile("scene.xml"));
    file->write(text.data(), static_cast<u32>(text.size()));
    for (auto _ : state) {
        CSharedRef<IXMLReader> reader(createXMLReader(file.get()));
        u64 sum = 0;
        while (reader->read()) {
            sum += reader->getNodeType();
            if (reader->getNodeType() == EXN_ELEMENT) {
                sum += reader->getNodeName()[0];
                const s32 count = static_cast<s32>(reader->getAttributeCount());
                for (s32 i = 0; i < count; ++i)
                    sum += reader->getAttributeName(i)[0] + reader->getAttributeValue(i)[0];
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    // Sets the bytes_per_second counter that CSummaryReporter collects. It counts encoded bytes,
    // so a UTF-32 run is credited four bytes per character.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
// Registers BM_CorvadoReader/0 to BM_CorvadoReader/5, the names main looks up.
BENCHMARK(BM_CorvadoReader)->DenseRange(0, EE_COUNT - 1)->Unit(benchmark::kMillisecond);

void BM_IrrXML8(benchmark::State& state)
{
    const std::string& text = document();
    for (auto _ : state) {
        // Made anew each round because the last one has been read to its end, and declared before
        // the reader so that it outlives it.
        CMemoryCallBack callBack(text);
        irr::io::IrrXMLReader* reader = irr::io::createIrrXMLReader(&callBack);
        benchmark::DoNotOptimize(walkIrr(reader));
        delete reader;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_IrrXML8)->Unit(benchmark::kMillisecond);

// The wide reader Irrlicht's own file system hands out (wchar_t is 32-bit).
void BM_IrrXMLWide(benchmark::State& state)
{
    const std::string& text = document();
    for (auto _ : state) {
        CMemoryCallBack callBack(text);
        irr::io::IrrXMLReaderUTF32* reader = irr::io::createIrrXMLReaderUTF32(&callBack);
        benchmark::DoNotOptimize(walkIrr(reader));
        delete reader;
    }
    // Counts the source bytes, not the 32-bit characters they become, so the figure compares
    // directly with the 8-bit one.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_IrrXMLWide)->Unit(benchmark::kMillisecond);

// Times building the whole tree, walking it and freeing it. load_buffer parses a copy of its own,
// so the shared text stays intact for the next round.
void BM_Pugixml(benchmark::State& state)
{
    const std::string& text = encodedDocument(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(text.data(), text.size());
        u64 sum = 0;
        // An explicit stack replaces recursion. Siblings come off in reverse order, which does not
        // matter to a sum.
        std::vector<pugi::xml_node> stack(1, doc);
        while (!stack.empty()) {
            const pugi::xml_node node = stack.back();
            stack.pop_back();
            sum += node.type();
            if (node.type() == pugi::node_element) {
                sum += node.name()[0];
                for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
                     attribute = attribute.next_attribute())
                    sum += attribute.name()[0] + attribute.value()[0];
            }
            for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
                stack.push_back(child);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Pugixml)->DenseRange(0, EE_COUNT - 1)->Unit(benchmark::kMillisecond);

// Keeps the console output and remembers each benchmark's speed.
class CSummaryReporter : public benchmark::ConsoleReporter {
public:
    // Stores one speed per benchmark name. The library reports aggregates after the single runs,
    // so with repetitions the median replaces the value a single run left under the same key.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the median stands for each benchmark.
        for (const Run& run : runs) {
            auto found = run.counters.find("bytes_per_second");
            std::string name = run.benchmark_name();
            const std::string median = "_median";
            // The length test comes first so that the subtraction cannot wrap on a short name.
            // BM_Pugixml/0_median is stored as BM_Pugixml/0.
            const bool isMedian = name.size() > median.size() &&
                                  name.compare(name.size() - median.size(), median.size(), median) == 0;
            if (isMedian)
                name.erase(name.size() - median.size());
            // Drops the other aggregates, such as mean and standard deviation, and runs without a
            // speed.
            if (found != run.counters.end() && (isMedian || run.run_type != Run::RT_Aggregate))
                megabytesPerSecond[name] = found->second.value / (1024.0 * 1024.0);
        }
    }
    std::map<std::string, double> megabytesPerSecond;
};

} // namespace

int main(int argc, char** argv)
{
    // Removes the flags it knows from argv, so what the next check finds is unknown.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CSummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // A benchmark left out by a filter has no entry and counts as 0, which ratio turns into 0.00
    // instead of dividing by it.
    auto speed = [&reporter](const char* name) {
        auto found = reporter.megabytesPerSecond.find(name);
        return found == reporter.megabytesPerSecond.end() ? 0.0 : found->second;
    };
    const double ours = speed("BM_CorvadoReader/0"), irr8 = speed("BM_IrrXML8"), irrWide = speed("BM_IrrXMLWide"),
                 pugi = speed("BM_Pugixml/0");
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    // The last ratio has pugixml on top, the reverse of the line printed after it: 2.00 here
    // appears there as 0.50 for the unmarked bytes.
    std::printf("XML read, %.1f MB scene document: CXMLReader %.1f MB/s, irrXML 8-bit %.1f MB/s, irrXML wide %.1f MB/s, "
                "pugixml %.1f MB/s; CXMLReader/irrXML-8-bit %.2f, CXMLReader/irrXML-wide %.2f, pugixml/CXMLReader %.2f\n",
                document().size() / (1024.0 * 1024.0), ours, irr8, irrWide, pugi, ratio(ours, irr8),
                ratio(ours, irrWide), ratio(pugi, ours));
    // Each pair read the same bytes: the speeds' ratio is the times' ratio.
    std::printf("CXMLReader/pugixml on the same bytes (goal 1.0 or more):");
    // e selects the name and, as the suffix, the benchmark argument, so /2 is UTF-16LE on both
    // sides.
    for (int e = 0; e < EE_COUNT; ++e) {
        const std::string suffix = "/" + std::to_string(e);
        std::printf(" %s %.2f%s", encodingNames[e],
                    ratio(speed(("BM_CorvadoReader" + suffix).c_str()), speed(("BM_Pugixml" + suffix).c_str())),
                    e + 1 < EE_COUNT ? "," : "");
    }
    std::printf("; load average %.1f\n", bench::loadAverage());
    return 0;
}
