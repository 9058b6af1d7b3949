/*
 * Gives tests a scratch folder on disk and a view of the engine log, each bound to the lifetime of
 * a local object. CTempFolder resolves the relative names it is given against its own folder.
 * CLogCapture installs itself as the sink of the shared CEngineLog instance and collects SLogLine
 * records that tests can count or inspect.
 */
#pragma once
// Test helpers for the file classes: a fresh folder removed afterwards, whole
// files written and read, and the log lines captured while a test runs.
#include "engine/core/CEngineLog.h"
#include "engine/core/Types.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace corvado {
namespace testing {

class CTempFolder {
public:
    CTempFolder()
    {
        std::random_device seed;
        // Two random numbers make it unlikely that test runs side by side share a folder.
        folder = std::filesystem::temp_directory_path() / ("corvado-files-" + std::to_string(seed()) + std::to_string(seed()));
        std::filesystem::create_directories(folder);
    }
    ~CTempFolder()
    {
        std::error_code ignored;
        // This overload reports failure through the error code; an exception leaving the
        // destructor would end the program.
        std::filesystem::remove_all(folder, ignored);
    }
    // A copy would remove the same folder a second time, while the other object may still be using
    // it.
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    std::string path() const { return folder.string(); }
    core::stringc at(const std::string& relative) const { return core::stringc((folder / relative).string().c_str()); }

    // Creates missing parent folders and replaces old content. The stream closes on return, so the
    // bytes can be read back at once.
    void write(const std::string& relative, const std::string& bytes) const
    {
        const std::filesystem::path target = folder / relative;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // A missing file gives "", the same as an empty one.
    std::string read(const std::string& relative) const
    {
        std::ifstream in(folder / relative, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::filesystem::path folder;
};

struct SLogLine {
    s32 level;
    std::string text;
    std::string hint;
};

// Captures every line logged while it lives.
class CLogCapture {
public:
    CLogCapture()
    {
        CEngineLog::Instance().setSink([this](s32 level, const c8* text, const c8* hint) {
            // Null text or hint becomes "", since a std::string must not be built from a null
            // pointer.
            lines.push_back(SLogLine{level, text ? text : "", hint ? hint : ""});
        });
    }
    // Installs an empty sink and does not bring back an earlier one, so captures must not be
    // nested: the inner one would silence the outer.
    ~CLogCapture() { CEngineLog::Instance().setSink(CEngineLog::Sink()); }
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

    // Compares the text exactly and ignores level and hint.
    size_t count(const std::string& text) const
    {
        size_t found = 0;
        for (const SLogLine& line : lines)
            found += line.text == text;
        return found;
    }
    // Counts lines of level 2 and above.
    size_t errors() const
    {
        size_t found = 0;
        for (const SLogLine& line : lines)
            found += line.level >= 2;
        return found;
    }

    std::vector<SLogLine> lines;
};

} // namespace testing
} // namespace corvado
