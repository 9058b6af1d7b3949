// Reads one generated 5 MB scene document with the engine's XML reader, with
// Irrlicht's irrXML (8-bit and wide) and with pugixml, and prints the speeds
// and their ratios on one line at the end.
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
        const u32 id = next++;
        const char* types[] = {"SpriteNode", "TextNode", "ButtonNode", "SceneNode"};
        char line[512];
        indent(depth);
        std::snprintf(line, sizeof(line),
                      "<SceneNode Type=\"%s\" Name=\"Node%u\" Position=\"%u.000000;%u.000000\" Size=\"128;64\" "
                      "Visible=\"1\" Layer=\"%u\" Alpha=\"0.%06u\">\n",
                      types[id % 4], id, id % 1024, id % 768, depth, id % 1000000);
        out += line;
        indent(depth + 1);
        out += "<Properties>\n";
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
        if (levels > 1) {
            for (int i = 0; i < 3; ++i)
                node(depth + 1, levels - 1);
        }
        indent(depth);
        out += "</SceneNode>\n";
    }

    std::string out;
    u32 next = 0;
};

const std::string& document()
{
    static const std::string text = CSceneGenerator().make(5 * 1024 * 1024);
    return text;
}

class CMemoryCallBack : public irr::io::IFileReadCallBack {
public:
    explicit CMemoryCallBack(const std::string& bytes) : data(bytes), at(0) {}
    int read(void* buffer, int sizeToRead) override
    {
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

void BM_CorvadoReader(benchmark::State& state)
{
    const std::string& text = document();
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
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CorvadoReader)->Unit(benchmark::kMillisecond);

void BM_IrrXML8(benchmark::State& state)
{
    const std::string& text = document();
    for (auto _ : state) {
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
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_IrrXMLWide)->Unit(benchmark::kMillisecond);

void BM_Pugixml(benchmark::State& state)
{
    const std::string& text = document();
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(text.data(), text.size());
        u64 sum = 0;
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
BENCHMARK(BM_Pugixml)->Unit(benchmark::kMillisecond);

// Keeps the console output and remembers each benchmark's speed.
class CSummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto found = run.counters.find("bytes_per_second");
            if (found != run.counters.end())
                megabytesPerSecond[run.benchmark_name()] = found->second.value / (1024.0 * 1024.0);
        }
    }
    std::map<std::string, double> megabytesPerSecond;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CSummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto speed = [&reporter](const char* name) {
        auto found = reporter.megabytesPerSecond.find(name);
        return found == reporter.megabytesPerSecond.end() ? 0.0 : found->second;
    };
    const double ours = speed("BM_CorvadoReader"), irr8 = speed("BM_IrrXML8"), irrWide = speed("BM_IrrXMLWide"),
                 pugi = speed("BM_Pugixml");
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("XML read, %.1f MB scene document: CXMLReader %.1f MB/s, irrXML 8-bit %.1f MB/s, irrXML wide %.1f MB/s, "
                "pugixml %.1f MB/s; CXMLReader/irrXML-8-bit %.2f, CXMLReader/irrXML-wide %.2f, pugixml/CXMLReader %.2f\n",
                document().size() / (1024.0 * 1024.0), ours, irr8, irrWide, pugi, ratio(ours, irr8),
                ratio(ours, irrWide), ratio(pugi, ours));
    return 0;
}
